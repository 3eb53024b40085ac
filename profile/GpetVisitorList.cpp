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

void VisitorListAppend(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> visitor) {
    if (!visitor) return;
    list.visitors.Insert(list.visitors.GetCount(), visitor.get());
    visitor.release();  // held by the list (or the table it was released to) from here on
}
void VisitorListAppend(GpetVisitorList& list, GOVisitorBase* visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(visitor));
}

void VisitorListAppendSelect(GpetVisitorList& list, std::unique_ptr<GOVSelect> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendSelect(GpetVisitorList& list, GOVSelect* visitor) {
    VisitorListAppendSelect(list, std::unique_ptr<GOVSelect>(visitor));
}
void VisitorListAppendCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendCheck(GpetVisitorList& list, GOVDefaultCheck* visitor) {
    VisitorListAppendCheck(list, std::unique_ptr<GOVDefaultCheck>(visitor));
}
void VisitorListAppendChange(GpetVisitorList& list, std::unique_ptr<GOVDefaultChange> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendChange(GpetVisitorList& list, GOVDefaultChange* visitor) {
    VisitorListAppendChange(list, std::unique_ptr<GOVDefaultChange>(visitor));
}
void VisitorListAppendRemove(GpetVisitorList& list, std::unique_ptr<GOVDefaultRemoveBase> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendRemove(GpetVisitorList& list, GOVDefaultRemoveBase* visitor) {
    VisitorListAppendRemove(list, std::unique_ptr<GOVDefaultRemoveBase>(visitor));
}
void VisitorListAppendAdd(GpetVisitorList& list, std::unique_ptr<GOVDefaultAdd> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendAdd(GpetVisitorList& list, GOVDefaultAdd* visitor) {
    VisitorListAppendAdd(list, std::unique_ptr<GOVDefaultAdd>(visitor));
}
void VisitorListAppendInform(GpetVisitorList& list, std::unique_ptr<GOVDefaultInform> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendInform(GpetVisitorList& list, GOVDefaultInform* visitor) {
    VisitorListAppendInform(list, std::unique_ptr<GOVDefaultInform>(visitor));
}
void VisitorListAppendSettings(GpetVisitorList& list, std::unique_ptr<GOVSettings> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendSettings(GpetVisitorList& list, GOVSettings* visitor) {
    VisitorListAppendSettings(list, std::unique_ptr<GOVSettings>(visitor));
}
void VisitorListAppendSetReportContext(GpetVisitorList& list, std::unique_ptr<GOVSetReportContext> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendSetReportContext(GpetVisitorList& list, GOVSetReportContext* visitor) {
    VisitorListAppendSetReportContext(list, std::unique_ptr<GOVSetReportContext>(visitor));
}
void VisitorListAppendResetReportContext(GpetVisitorList& list, std::unique_ptr<GOVResetReportContext> visitor) {
    VisitorListAppend(list, std::unique_ptr<GOVisitorBase>(std::move(visitor)));
}
void VisitorListAppendResetReportContext(GpetVisitorList& list, GOVResetReportContext* visitor) {
    VisitorListAppendResetReportContext(list, std::unique_ptr<GOVResetReportContext>(visitor));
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

void VisitorListAppendTextAndPathSelection(GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectType(GOText::GetClassType()));
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    VisitorListAppendSelect(list, new GOVSelectType(paths));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
}

void VisitorListEnsureLeadingSelect(GpetVisitorList& list) {
    if (list.visitors.IsEmpty()) return;
    if (list.visitors[0]->GetType() == GOVisitorBase::kSelect) return;
    list.visitors.Insert(0, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
}
