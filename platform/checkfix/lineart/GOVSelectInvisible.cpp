/*
 * Tests an object against each requested kind in turn and selects it at the first match. The first
 * two kinds apply to text and paths only, while the two geometric ones compare boxes of any
 * painting element. The page test depends on the run scope to supply the page.
 */
#include "GOVSelectInvisible.h"

#include "GOVCheckColorType.h"

#include "GOContent.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVLineArtVisitors.h"
#include "GOVRenderingStandardsIDs.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"

namespace {
// Boxes that touch count as overlapping (a hairline has a box of no width).
bool InvisibleBoxesTouch(const GRect& a, const GRect& b) {
    // With the edges included, a vertical hairline at 10 still touches a clip that ends at 10 and
    // is not selected.
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

bool InvisiblePaintsMarks(const GOContentObject& object) {
    using namespace GOClassBits;
    const uint32_t painting = kText | kPath | kImageXObject | kInlineImage | kShading | kForm;
    return (object.GetObjectType().GetWord(0) & painting) != 0;
}
}  // namespace

GOVSelectInvisible::GOVSelectInvisible(long kinds)
    : GOVContentSelect(kGOVActionSelectInvisible, 1, kStrTitleSelectInvisible), fKinds(kinds) {}

bool GOVSelectInvisible::Select(GOContentObject& object) {
    // Selections run over every object of every page: the kind comes from the class bits.
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    // The kind takes the place of a dynamic_cast, so these casts are valid only while
    // GOVPaintedKindOf reports the kind truthfully.
    auto* text = kind == GOVPaintedKind::kText ? static_cast<const GOText*>(&object) : nullptr;
    auto* path = kind == GOVPaintedKind::kPath ? static_cast<const GOPath*>(&object) : nullptr;
    if (fKinds & kNotPainted) {
        if (text && text->GetRenderMode() == 3) return true;
        if (path && (path->GetNrSubPaths() == 0 || (!path->IsFilled() && !path->IsStroked()))) return true;
    }
    if ((fKinds & kFullyTransparent) && ((text && GOVTextIsInvisible(*text)) || (path && GOVPathIsInvisible(*path))))
        return true;
    auto* element = kind != GOVPaintedKind::kNothing ? static_cast<const GOElement*>(&object) : nullptr;
    // Objects that paint nothing stop here, so their position alone never selects them.
    if (!element || !InvisiblePaintsMarks(object)) return false;
    if (fKinds & kClippedAway) {
        GRect clip, box;
        // Both boxes must be available; an object without a clip box or content box does not count
        // as clipped away.
        if (element->GetClipBox(clip) && object.GetContentBox(box) && !InvisibleBoxesTouch(clip, box)) return true;
    }
    if (fKinds & kOutsidePage) {
        GOVRunScope* scope = GetRunScope();
        GOPage* page = scope ? scope->GetPage() : nullptr;
        GRect box;
        // GetContentBox serves here only to tell whether the object has a box; the comparison uses
        // GetBoundingBox(1). Without a scope or page this kind matches nothing.
        if (page && object.GetContentBox(box) &&
            !InvisibleBoxesTouch(object.GetBoundingBox(1), page->GetPageBox(GOPage::kMediaBox)))
            return true;
    }
    return false;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectInvisible, GOVField<&GOVSelectInvisible::fKinds>(1, "Kinds"))
