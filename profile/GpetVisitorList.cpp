/*
 * Manages ordered lists of visitor pointers and the question of who deletes them. The append
 * functions end in the VisitorListAppend that takes a unique_ptr; the clone functions feed it
 * copies and the move function the visitors themselves. The ownsVisitors flag decides whether
 * clearing deletes the visitors or just forgets them, and VisitorListRelease turns it off.
 */
#include "GpetVisitorList.h"

#include "GOVFamilies.h"
#include "GOVReportContext.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"

GpetVisitorList::~GpetVisitorList() {
    VisitorListDestroy(*this);
}

// The list stays usable, and a second call finds it empty, so the destructor may follow an
// explicit destroy.
void VisitorListDestroy(GpetVisitorList& list) {
    VisitorListClear(list);
    list.visitors.Items().shrink_to_fit();
}

void VisitorListClear(GpetVisitorList& list) {
    if (list.ownsVisitors) {
        auto& items = list.visitors.Items();
        // Deletes from last to first, the reverse of the list order.
        for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
    }
    list.visitors.Clear();
}

long VisitorListGetCount(const GpetVisitorList& list) {
    return static_cast<long>(list.visitors.GetCount());
}

GTable<GOVisitorBase*>& VisitorListGetVisitors(GpetVisitorList& list) {
    return list.visitors;
}

// The reference points into the list itself, so the list must outlive its use.
GTable<GOVisitorBase*>& VisitorListRelease(GpetVisitorList& list) {
    list.ownsVisitors = false;
    return list.visitors;
}

void VisitorListAppend(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> visitor) {
    if (!visitor) return;
    // Inserted before the release: if the table throws while growing, the unique_ptr still deletes
    // the visitor.
    list.visitors.Insert(list.visitors.GetCount(), visitor.get());
    visitor.release();  // held by the list (or the table it was released to) from here on
}
void VisitorListAppend(GpetVisitorList& list, GOVisitorBase* visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(visitor));
}

// Defines the two typed appends of one visitor kind, VisitorListAppend<Kind> for an owned
// visitor and for one held by a plain pointer; both hand the visitor on to VisitorListAppend.
#define GPET_DEFINE_TYPED_APPEND(Kind, VisitorClass)                                             \
    void VisitorListAppend##Kind(GpetVisitorList& list, std::unique_ptr<VisitorClass> visitor) { \
        VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));             \
    }                                                                                            \
    void VisitorListAppend##Kind(GpetVisitorList& list, VisitorClass* visitor) {                 \
        VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(visitor));                        \
    }

// The typed names differ just in the class the compiler accepts; the visitor's kind is not checked
// at run time.
GPET_DEFINE_TYPED_APPEND(Select, GOVSelect)
GPET_DEFINE_TYPED_APPEND(Check, GOVDefaultCheck)
GPET_DEFINE_TYPED_APPEND(Change, GOVDefaultChange)
GPET_DEFINE_TYPED_APPEND(Remove, GOVDefaultRemoveBase)
GPET_DEFINE_TYPED_APPEND(Add, GOVDefaultAdd)
GPET_DEFINE_TYPED_APPEND(Inform, GOVDefaultInform)
GPET_DEFINE_TYPED_APPEND(Settings, GOVSettings)
GPET_DEFINE_TYPED_APPEND(SetReportContext, GOVSetReportContext)
GPET_DEFINE_TYPED_APPEND(ResetReportContext, GOVResetReportContext)

#undef GPET_DEFINE_TYPED_APPEND

void VisitorListAppendTable(GpetVisitorList& list, const GTable<GOVisitorBase*>& table) {
    // The table keeps its pointers, so its owner must not delete the visitors as well. It must not
    // be the list's own table, which would grow while being walked.
    for (GOVisitorBase* visitor : table) VisitorListAppend(list, visitor);
}

// The two lists must be different ones, as this walks one while the other grows.
void VisitorListAppendClones(GpetVisitorList& list, const GpetVisitorList& other) {
    for (const GOVisitorBase* visitor : other.visitors)
        if (visitor) VisitorListAppend(list, visitor->CreateClone());
}

// This and the next two add no filter by kind: whatever the other list holds is copied.
void VisitorListAppendSelectClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}
void VisitorListAppendCheckClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}
void VisitorListAppendFixClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}

void VisitorListAppendMoved(GpetVisitorList& list, GpetVisitorList& other) {
    // Moving a list onto itself would end in the Clear below and lose its visitors.
    if (&list == &other) return;
    // These visitors belong to another table; sharing the pointers with an owning list would
    // delete them twice.
    if (!other.ownsVisitors) {
        VisitorListAppendClones(list, other);
        return;
    }
    for (GOVisitorBase* visitor : other.visitors)
        if (visitor) VisitorListAppend(list, visitor);
    // Drops the pointers alone. VisitorListClear would delete the visitors that the list has just
    // taken over.
    other.visitors.Clear();
}

void VisitorListAppendTextAndPathSelection(GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectType(GOText::GetClassType()));
    GOObjectType paths = GOPath::GetClassType();
    // One selection covers both path types, so a single union with the text is enough.
    paths |= GOSubPath::GetClassType();
    VisitorListAppendSelect(list, new GOVSelectType(paths));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
}

void VisitorListEnsureLeadingSelect(GpetVisitorList& list) {
    if (list.visitors.IsEmpty()) return;
    if (list.visitors[0]->GetType() == GOVisitorBase::kSelect) return;
    // A list of one check becomes select all, check. A leading settings visitor also counts as no
    // selection and gets the same start.
    list.visitors.Insert(0, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
}
