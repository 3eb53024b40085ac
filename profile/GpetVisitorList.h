#pragma once
#include <cstddef>
#include <memory>

#include "GContainers.h"

class GOVisitorBase;
class GOVDefaultSelect;
class GOVSelect;
class GOVDefaultCheck;
class GOVDefaultChange;
class GOVDefaultRemoveBase;
class GOVDefaultAdd;
class GOVDefaultInform;
class GOVSettings;
class GOVSetReportContext;
class GOVResetReportContext;
class GpetRestrictionSelection;

// An ordered list of visitors that profile items and the compiler fill. An owning list (the
// default) deletes its visitors when it is cleared or destroyed; after VisitorListRelease
// the receiving table owns them.
class GpetVisitorList {
public:
    GpetVisitorList() = default;
    ~GpetVisitorList();
    GpetVisitorList(const GpetVisitorList&) = delete;
    GpetVisitorList& operator=(const GpetVisitorList&) = delete;

    bool ownsVisitors = true;
    GTable<GOVisitorBase*> visitors;
};

void VisitorListDestroy(GpetVisitorList& list);
void VisitorListClear(GpetVisitorList& list);
long VisitorListGetCount(const GpetVisitorList& list);
GTable<GOVisitorBase*>& VisitorListGetVisitors(GpetVisitorList& list);
// Gives up ownership and hands out the table, so that a visitor table can take the visitors.
GTable<GOVisitorBase*>& VisitorListRelease(GpetVisitorList& list);

// Typed appends: the list takes the visitor (and, when owning, its ownership; a released list
// hands it on to the table that took its visitors). A null visitor is ignored. Selections
// include the select operators and the save and restore of selections.
void VisitorListAppendSelect(GpetVisitorList& list, std::unique_ptr<GOVSelect> visitor);
void VisitorListAppendCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> visitor);
void VisitorListAppendChange(GpetVisitorList& list, std::unique_ptr<GOVDefaultChange> visitor);
void VisitorListAppendRemove(GpetVisitorList& list, std::unique_ptr<GOVDefaultRemoveBase> visitor);
void VisitorListAppendAdd(GpetVisitorList& list, std::unique_ptr<GOVDefaultAdd> visitor);
void VisitorListAppendInform(GpetVisitorList& list, std::unique_ptr<GOVDefaultInform> visitor);
void VisitorListAppendSettings(GpetVisitorList& list, std::unique_ptr<GOVSettings> visitor);
void VisitorListAppendSetReportContext(GpetVisitorList& list, std::unique_ptr<GOVSetReportContext> visitor);
void VisitorListAppendResetReportContext(GpetVisitorList& list, std::unique_ptr<GOVResetReportContext> visitor);
void VisitorListAppend(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> visitor);
inline void VisitorListAppend(GpetVisitorList&, std::nullptr_t) {}

// The same appends for a visitor held by a plain pointer: the list takes it from the call on.
void VisitorListAppendSelect(GpetVisitorList& list, GOVSelect* visitor);
void VisitorListAppendCheck(GpetVisitorList& list, GOVDefaultCheck* visitor);
void VisitorListAppendChange(GpetVisitorList& list, GOVDefaultChange* visitor);
void VisitorListAppendRemove(GpetVisitorList& list, GOVDefaultRemoveBase* visitor);
void VisitorListAppendAdd(GpetVisitorList& list, GOVDefaultAdd* visitor);
void VisitorListAppendInform(GpetVisitorList& list, GOVDefaultInform* visitor);
void VisitorListAppendSettings(GpetVisitorList& list, GOVSettings* visitor);
void VisitorListAppendSetReportContext(GpetVisitorList& list, GOVSetReportContext* visitor);
void VisitorListAppendResetReportContext(GpetVisitorList& list, GOVResetReportContext* visitor);
void VisitorListAppend(GpetVisitorList& list, GOVisitorBase* visitor);

// Appends the table's visitors themselves (no copies); the list takes them over and the
// caller only frees the table.
void VisitorListAppendTable(GpetVisitorList& list, const GTable<GOVisitorBase*>& table);

// Append a new copy of every visitor of the other list, in order.
void VisitorListAppendClones(GpetVisitorList& list, const GpetVisitorList& other);
void VisitorListAppendSelectClones(GpetVisitorList& list, const GpetVisitorList& other);
void VisitorListAppendCheckClones(GpetVisitorList& list, const GpetVisitorList& other);
void VisitorListAppendFixClones(GpetVisitorList& list, const GpetVisitorList& other);

// Moves every visitor of the other list, in order, to the end of the list (the other list is
// empty afterwards): for a list made only to be handed on, where a copy would be dropped with
// the list at once. A list that gave its visitors away (VisitorListRelease) hands on copies.
void VisitorListAppendMoved(GpetVisitorList& list, GpetVisitorList& other);

// A non-empty list whose first visitor is not a selection gets a new selection of
// everything in front.
void VisitorListEnsureLeadingSelect(GpetVisitorList& list);

// Appends the selection run of text and line art: the text objects, the paths and sub-paths,
// then their union.
void VisitorListAppendTextAndPathSelection(GpetVisitorList& list);

// Restricts the list's runs to a restriction's selection (GpetRestriction.h).
void ApplyRestriction(GpetVisitorList& list, GpetRestrictionSelection& restriction);
void InsertRestrictionSelection(GpetVisitorList& list, long position, GpetRestrictionSelection& restriction);
