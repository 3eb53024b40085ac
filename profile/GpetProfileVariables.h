#pragma once
#include "GContainers.h"

class GmProfile;
class GOVariableAttribute;
class GpetProfileItem;
struct GpetVariableContext;

// Where an item-based profile binds settings to variables: item parameters (also those of
// the standards fix items), the enabled state of restrictions (major 4 and above), the
// enabled state of embedded action lists, and the settings of the actions in its lists.

// Appends every binding of the profile, in the order found.
void CollectProfileVariables(GmProfile* profile, GTable<GOVariableAttribute>& out);
bool ProfileUsesVariables(GmProfile* profile);
// The bindings of an item and, for the standards items, of their fix items.
void CollectItemVariables(const GpetProfileItem& item, GTable<GOVariableAttribute>& out);

// Writes the values of the profile's variables in place of their bindings (the profile is
// the compiler's working copy). False when a value cannot be had.
bool ApplyProfileVariables(GpetVariableContext* context, GmProfile& profile);
