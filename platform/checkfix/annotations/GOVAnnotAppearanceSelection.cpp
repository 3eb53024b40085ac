#include "GOVAnnotAppearanceSelection.h"

#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOForm.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVRunScope.h"
#include "GOVSelectionState.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

namespace {
// Whether the annotation of an appearance prints: its Print flag is set and its Hidden flag is
// not (a NoView annotation is kept off the screen, not off the press).
bool Prints(const GOForm& appearance) {
    QPDFObjectHandle annotation = appearance.GetAnnotation();
    if (!annotation.isDictionary()) return false;
    QPDFObjectHandle f = annotation.getKey("/F");
    const long long flags = f.isInteger() ? f.getIntValue() : 0;
    return (flags & GOAnnotation::kPrint) && !(flags & GOAnnotation::kHidden);
}
}  // namespace

GOVSelectAnnotAppearanceContentsFromAnnot::GOVSelectAnnotAppearanceContentsFromAnnot(long mode)
    : GOVSelect(kGOVActionSelectAnnotAppearanceContents, 1, kStrTitleSelectAnnotAppearanceContents), fMode(mode) {}

void GOVSelectAnnotAppearanceContentsFromAnnot::ApplySelection(GOVRunScope& scope) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    GOVObjectSet result(extent);
    // Mode 1 widens what follows to the appearance contents and keeps the scope's own object
    // (the document, or the page) selected, so that the document- and page-level visitors
    // after the annotation selection still run.
    if (fMode == 1) result.SetBit(0, true);
    if (!extent.IsDocument()) {
        const GOVObjectSet input = scope.GetState().GetCurrent();
        // Whether the input holds the annotation an appearance belongs to.
        auto held = [&](const GOForm& appearance) {
            const QPDFObjectHandle annotation = appearance.GetAnnotation();
            for (long j = 0; j < extent.numAnnotations; ++j) {
                GOAnnotation* a = objects.GetAnnotation(j);
                if (a && a->GetDict().GetHandle().isSameObjectAs(annotation)) return input.ContainsAnnotation(j);
            }
            return false;
        };
        // A page without annotations has no appearance the input holds: mode 1 takes each of
        // its objects, the other modes none.
        if (extent.numAnnotations == 0) {
            if (fMode == 1)
                for (long i = 0; i < extent.numContents; ++i)
                    if (objects.ContentObjectAt(i)) result.SetBit(size_t(1 + i), true);
            scope.GetState().Push(std::move(result));
            return;
        }
        for (long i = 0; i < extent.numContents; ++i) {
            GOContentObject* object = objects.ContentObjectAt(i);
            if (!object) continue;
            const GOForm* appearance = object->GetEnclosingAppearance();
            const bool take = fMode == 1 ? !appearance || (!held(*appearance) && Prints(*appearance))
                                         : appearance && held(*appearance);
            if (take) result.SetBit(size_t(1 + extent.numAnnotations + i), true);
        }
    }
    scope.GetState().Push(std::move(result));
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectAnnotAppearanceContentsFromAnnot,
                          GOVField<&GOVSelectAnnotAppearanceContentsFromAnnot::fMode>(1, "Mode"))
