#include "GOVDefaultRemove.h"

#include "GOContent.h"
#include "GOForm.h"
#include "GOVDocModelAccess.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

GOVDefaultRemove::GOVDefaultRemove(bool removeEmptyForms)
    : GOVDefaultRemoveBase(kGOVActionDefaultRemove, 1, kGOVStrTitleDefaultRemove), fRemoveEmptyForms(removeEmptyForms) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVDefaultRemove::LogConfiguration() {
    NewLoggingConfiguration(kGOVStrObjectRemoved);
}

void GOVDefaultRemove::RunPage(GOVRunScope& scope) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    // Ascending, in the numbering of the page as it was when the visitor started; a
    // selected form takes its content with it, so objects inside it are passed over.
    long coveredUntil = -1;
    std::vector<GOContent*> touchedForms;
    for (long i = 0; i < extent.numContents; ++i) {
        if (i <= coveredUntil || !selected.ContainsContent(i))
            continue;
        GOContentObject* object = objects.GetContentObject(i);
        if (!object)
            continue;
        std::vector<GOContentObject*> inner;
        if (auto* form = dynamic_cast<GOForm*>(object))
            if (form->GetContent())
                GOVDocModelAccess::FlattenContent(*form->GetContent(), inner);
        coveredUntil = i + long(inner.size());
        const GRect before = object->GetBoundingBox(1);
        scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
        LogCurrentObject();
        GOContent* parent = object->GetParentContent();
        if (!scope.RemoveContentObject(i))
            continue;
        ++fRemoved;
        if (fBBoxLogging)
            GOVBBoxLogger::GetInstance()->LogBBoxes(before, GRect());
        GOVChangeLogger::GetInstance()->LogChange(*this, before, GRect());
        if (auto* fc = dynamic_cast<GOFormContent*>(parent))
            touchedForms.push_back(fc);
    }
    if (!fRemoveEmptyForms)
        return;
    // Forms left without content go too (their own numbering is still the old one).
    for (GOContent* content : touchedForms) {
        auto* fc = static_cast<GOFormContent*>(content);
        if (fc->GetCount() != 0 || !fc->GetForm())
            continue;
        const long at = objects.FindContentObject(fc->GetForm());
        if (at >= 0 && scope.RemoveContentObject(at))
            ++fRemoved;
    }
}

void GOVDefaultRemove::SaveSelf(GOVisitorSettings& s) const { s.GetDict().PutBoolean(1, fRemoveEmptyForms); }
void GOVDefaultRemove::LoadSelf(const GOVisitorSettings& s) { s.GetDict().GetBoolean(1, fRemoveEmptyForms); }
