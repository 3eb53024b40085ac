#include "GpetVisitorList.h"

#include "GOVFamilies.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"

GpetVisitorList::~GpetVisitorList() {
    VisitorListDestroy(*this);
}

void VisitorListDestroy(GpetVisitorList& list) {
    VisitorListClear(list);
    list.visitors.Items().shrink_to_fit();
}

void VisitorListClear(GpetVisitorList& list) {
    if (list.ownsVisitors) {
        auto& items = list.visitors.Items();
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

GTable<GOVisitorBase*>& VisitorListRelease(GpetVisitorList& list) {
    list.ownsVisitors = false;
    return list.visitors;
}

void VisitorListAppend(GpetVisitorList& list, GOVisitorBase* visitor) {
    if (visitor) list.visitors.Insert(list.visitors.GetCount(), visitor);
}

void VisitorListAppendSelect(GpetVisitorList& list, GOVSelect* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendCheck(GpetVisitorList& list, GOVDefaultCheck* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendChange(GpetVisitorList& list, GOVDefaultChange* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendRemove(GpetVisitorList& list, GOVDefaultRemoveBase* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendAdd(GpetVisitorList& list, GOVDefaultAdd* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendInform(GpetVisitorList& list, GOVDefaultInform* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendSettings(GpetVisitorList& list, GOVSettings* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendSetReportContext(GpetVisitorList& list, GOVSetReportContext* visitor) {
    VisitorListAppend(list, visitor);
}
void VisitorListAppendResetReportContext(GpetVisitorList& list, GOVResetReportContext* visitor) {
    VisitorListAppend(list, visitor);
}

void VisitorListAppendTable(GpetVisitorList& list, const GTable<GOVisitorBase*>& table) {
    for (GOVisitorBase* visitor : table) VisitorListAppend(list, visitor);
}

void VisitorListAppendClones(GpetVisitorList& list, const GpetVisitorList& other) {
    for (const GOVisitorBase* visitor : other.visitors)
        if (visitor) VisitorListAppend(list, visitor->CreateClone());
}

void VisitorListAppendSelectClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}
void VisitorListAppendCheckClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}
void VisitorListAppendFixClones(GpetVisitorList& list, const GpetVisitorList& other) {
    VisitorListAppendClones(list, other);
}

void VisitorListEnsureLeadingSelect(GpetVisitorList& list) {
    if (list.visitors.IsEmpty()) return;
    if (list.visitors[0]->GetType() == GOVisitorBase::kSelect) return;
    list.visitors.Insert(0, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
}
