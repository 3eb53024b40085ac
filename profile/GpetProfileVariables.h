#pragma once
#include "GContainers.h"
#include "GPathName.h"

class GmActionList;
class GmProfile;
class GOVariableAttribute;
class GpetProfileItem;
struct GpetVariableContext;

// Where an item-based profile binds settings to variables: item parameters (also those of
// the standards fix items), the enabled state of restrictions (major 4 and above), the
// enabled state of embedded action lists, and the settings of the actions in its lists.

// Appends every binding of the profile, in the order found.
void CollectProfileVariables(GmProfile* profile, GTable<GOVariableAttribute>& out);
// The parts of CollectProfileVariables, for readings of a profile's items that collect its
// bindings on the way: the bindings of one item of a category that is on (major 3 and
// above), in the order CollectProfileVariables appends them, and those of the embedded and
// restricting lists, which follow the items'.
void CollectProfileItemVariables(GmProfile* profile, long category, const GpetProfileItem& item,
                                 GTable<GOVariableAttribute>& out);
void CollectProfileListVariables(GmProfile* profile, GTable<GOVariableAttribute>& out);
// A new table of the profile's bindings (the caller deletes it).
GTable<GOVariableAttribute>* GetProfileVariables(GmProfile* profile);
bool ProfileUsesVariables(GmProfile* profile);
// The bindings of an item and, for the standards items, of their fix items.
void CollectItemVariables(const GpetProfileItem& item, GTable<GOVariableAttribute>& out);
void CollectEmbeddedListVariables(GmProfile* profile, long section, GTable<GOVariableAttribute>& out);
void CollectRestrictingListVariables(GmProfile* profile, GTable<GOVariableAttribute>& out);

bool HasCategoryRestriction(GmProfile* profile, long category, long id);
bool IsRestrictionEnabledOrAbsent(GmProfile* profile, long category, long id);
GOVariableAttribute GetRestrictionVariable(GmProfile* profile, long category, long id);
// The placement kind of the embedded lists tool for a section: 0 -> 0, 2 -> 2, else 1.
long GetSectionKind(long section);

// Writes the values of the profile's variables in place of their bindings (the profile is
// the compiler's working copy). False when a value cannot be had or bound.
bool ApplyProfileVariables(GpetVariableContext* context, GmProfile& profile);

// 0 nothing bound, 1 values applied, 2 a value could not be had.
long ApplyItemVariables(GpetVariableContext* context, GpetProfileItem& item);
long ApplyRestrictionVariable(GpetVariableContext* context, GmProfile* profile, long category, long id);
long ApplyActionListVariable(GpetVariableContext* context, GmProfile* profile, long section, long index);
// Rewrites the enabled lists of a section with their values in place; false when a list's
// values could not be bound.
bool ResolveEmbeddedActionLists(GpetVariableContext* context, GmProfile* profile, long section);
bool ResolveRestrictingActionLists(GpetVariableContext* context, GmProfile* profile);
// Replaces the list at (section, index) by a copy with its values in place, written through
// the file; answers ResolveActionListVariables' result.
long ReplaceActionListWithoutVariables(GpetVariableContext* context, GmProfile* profile, long section, long index,
                                       long restriction, GmActionList& list, const GPathName& file);
