#include "GpetPageItems.h"

#include "GpetInkCoverageItems.h"
#include "GpetLineArtItems.h"
#include "GpetPageBoxLayoutItems.h"
#include "GpetPageConsistencyItems.h"
#include "GpetPageCountItems.h"
#include "GpetPageEdgeItems.h"
#include "GpetPagePositionItems.h"
#include "GpetPageSizeItems.h"
#include "GpetPageZoneItems.h"
#include "GpetProfileItemManager.h"
#include "GpetRenderingItems.h"
#include "GpetTextItems.h"
#include "GpetTransparencyItems.h"

namespace {
template <class Item>
void Register() {
    GpetRegisterItemClass(Item::kTypeID, []() -> GpetProfileItem* { return new Item; });
}
}  // namespace

void GpetRegisterPageItems() {
    static const bool registered = [] {
        Register<GpetDifferentPageOrientations>();
        Register<GpetDifferentPageSize>();
        Register<GpetEmptyPage>();
        Register<GpetNumberOfPages>();
        Register<GpetPositionMediaBox>();
        Register<GpetScaledPage>();
        Register<GpetPageSize>();
        Register<GpetPageSizeFitToColumns>();
        Register<GpetPageSizeFitToRows>();
        Register<GpetPageSafeTypeZone>();
        Register<GpetPageBoxLayout>();
        Register<GpetLineArtNodes>();
        Register<GpetLineArtInvisible>();
        Register<GpetLineArtFlatness>();
        Register<GpetLineArtLineWeight>();
        Register<GpetLineArtWhiteKnockout>();
        Register<GpetInkCoverage>();
        Register<GpetTextSize>();
        Register<GpetTextWhiteText>();
        Register<GpetTextBlackText>();
        Register<GpetInvisibleText>();
        Register<GpetObjectsOutsidePageBox>();
        Register<GpetPageBleed>();
        Register<GpetRenderingCustomXferCurve>();
        Register<GpetRenderingCustomHalftone>();
        Register<GpetRenderingCustomUCR>();
        Register<GpetRenderingCustomBG>();
        Register<GpetRenderingHalftonePhase>();
        Register<GpetTransparency>();
        Register<GpetTransparencyWithSpotColor>();
        Register<GpetTransparencyWithOverprint>();
        Register<GpetTransparencyBlendingCS>();
        return true;
    }();
    (void)registered;
}
