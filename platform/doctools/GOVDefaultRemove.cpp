/*
 * Removes a page's selected annotations and then its selected content objects, logging each while
 * it still exists. RunPage works from a copy of the selection and the extent taken at the start,
 * so indexes keep their meaning while objects disappear. Forms that lose content are remembered
 * and, if the option is on, looked at again once the main loop is done. The annotation logging is
 * a free function that other removing visitors can share.
 */
#include "GOVDefaultRemove.h"

#include <set>

#include "GOContent.h"
#include "GOAnnotation.h"
#include "GOForm.h"
#include "GOPage.h"
#include "GOVDocModelAccess.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

GOVDefaultRemove::GOVDefaultRemove(bool removeEmptyForms)
    : GOVDefaultRemoveBase(kGOVActionDefaultRemove, 1, kGOVStrTitleDefaultRemove, kGOVFixFindings),
      fRemoveEmptyForms(removeEmptyForms) {}

void GOVDefaultRemove::LogConfiguration() {
    NewLoggingConfiguration(kGOVStrObjectRemoved);
}

void GOVDefaultRemove::RunPage(GOVRunScope& scope) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    RemoveSelectedAnnotations(scope);
    // Ascending, in the numbering of the page as it was when the visitor started; a
    // selected form takes its content with it, so objects inside it are passed over.
    long coveredUntil = -1;
    // Holds the form contents that lost a direct child; a form that was already empty before the
    // run is not in it and stays.
    std::vector<GOContent*> touchedForms;
    for (long i = 0; i < extent.numContents; ++i) {
        if (i <= coveredUntil || !selected.ContainsContent(i)) continue;
        GOContentObject* object = objects.GetContentObject(i);
        if (!object) continue;
        std::vector<GOContentObject*> inner;
        if (auto* form = dynamic_cast<GOForm*>(object))
            if (form->GetContent()) GOVDocModelAccess::FlattenContent(*form->GetContent(), inner);
        // A selected form at index 4 with 3 objects inside covers up to 7, so the next index
        // considered is 8. For an object without inner content this is just i.
        coveredUntil = i + long(inner.size());
        // The box, the finding and the parent are all taken before the removal, because afterwards
        // the object can no longer be asked.
        const GRect before = object->GetBoundingBox(1);
        scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
        LogCurrentObject();
        GOContent* parent = object->GetParentContent();
        if (!scope.RemoveContentObject(i)) continue;
        ++fRemoved;
        if (fBBoxLogging) GOVBBoxLogger::GetInstance()->LogBBoxes(before, GRect());
        GOVChangeLogger::GetInstance()->LogChange(*this, before, GRect());
        if (auto* fc = dynamic_cast<GOFormContent*>(parent)) touchedForms.push_back(fc);
    }
    if (!fRemoveEmptyForms) return;
    // Forms left without content go too (their own numbering is still the old one).
    for (GOContent* content : touchedForms) {
        // The cast holds because only GOFormContent pointers are put into the list.
        auto* fc = static_cast<GOFormContent*>(content);
        if (fc->GetCount() != 0 || !fc->GetForm()) continue;
        // The lookup goes by pointer and gives the index that RemoveContentObject expects; a
        // negative result means the form is not among the page's objects, and it is skipped.
        const long at = objects.FindContentObject(fc->GetForm());
        if (at >= 0 && scope.RemoveContentObject(at)) ++fRemoved;
    }
}

// Only logs and collects: the annotations must still be on the page during the call, and the
// caller passes the returned indexes on for removal. An index without an annotation is left out of
// the set.
std::set<long> GOVLogAnnotationRemovals(GOVisitorBase& visitor, GOVRunScope& scope, bool bboxLogging,
                                        GrNamedValues (*describe)(const GOAnnotation& annotation)) {
    const GOVScopeExtent extent = scope.GetObjects().GetExtent();
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    std::set<long> indexes;
    for (long i = 0; i < extent.numAnnotations; ++i) {
        if (!selected.ContainsAnnotation(i)) continue;
        GOAnnotation* annotation = scope.GetObjects().GetAnnotation(i);
        if (!annotation) continue;
        indexes.insert(i);
        // Set before LogCurrentObject, so that the finding is about this annotation and not the
        // previous one.
        scope.SetCurrentObject(GOVObjectRef::Annotation(extent.pageIndex, i));
        visitor.LogCurrentObject(describe(*annotation));
        const GRect rect = annotation->GetRect();
        // The empty rectangle as the box after the change stands for an object that is gone.
        if (bboxLogging) GOVBBoxLogger::GetInstance()->LogBBoxes(rect, GRect());
        GOVChangeLogger::GetInstance()->LogChange(visitor, rect, GRect());
    }
    scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
    return indexes;
}

void GOVDefaultRemove::RemoveSelectedAnnotations(GOVRunScope& scope) {
    GOPage* page = scope.GetPage();
    if (!page) return;
    // The finding names the annotation's subtype as it was.
    auto subtypeValues = [](const GOAnnotation& annotation) {
        GrNamedValues values;
        const GName subtype = annotation.GetSubType();
        GrSetNamedValue(values, "AnnotationType",
                        GrValue(subtype.IsEmpty() ? GString("(none)") : GString(subtype.GetString())));
        return values;
    };
    // The argument is evaluated first, so every annotation is logged before RemoveAnnotations
    // takes any away.
    const long removed = page->RemoveAnnotations(GOVLogAnnotationRemovals(*this, scope, fBBoxLogging, subtypeValues));
    // The run is marked as changed by what was really removed, not by how many annotations were
    // selected.
    if (removed > 0) {
        fRemoved += removed;
        scope.MarkChanged();
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVDefaultRemove, GOVField<&GOVDefaultRemove::fRemoveEmptyForms>(1, nullptr))
