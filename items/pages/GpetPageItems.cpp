/*
 * Registers the page item classes with the item manager in one call, by naming them as template
 * arguments. A new page item needs its header included here and its class added to that list.
 */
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

void GpetRegisterPageItems() {
    // The initialiser of a function-local static runs on the first call only, and C++ guards it
    // against concurrent first calls. Later calls therefore do nothing, and no class is registered
    // twice through this function.
    static const bool registered = [] {
        GpetRegisterItemClasses<
            GpetDifferentPageOrientations, GpetDifferentPageSize, GpetEmptyPage, GpetNumberOfPages,
            GpetPositionMediaBox, GpetScaledPage, GpetPageSize, GpetPageSizeFitToColumns, GpetPageSizeFitToRows,
            GpetPageSafeTypeZone, GpetPageBoxLayout, GpetLineArtNodes, GpetLineArtInvisible, GpetLineArtFlatness,
            GpetLineArtLineWeight, GpetLineArtWhiteKnockout, GpetInkCoverage, GpetTextSize, GpetTextWhiteText,
            GpetTextBlackText, GpetInvisibleText, GpetObjectsOutsidePageBox, GpetPageBleed,
            GpetRenderingCustomXferCurve, GpetRenderingCustomHalftone, GpetRenderingCustomUCR, GpetRenderingCustomBG,
            GpetRenderingHalftonePhase, GpetTransparency, GpetTransparencyWithSpotColor, GpetTransparencyWithOverprint,
            GpetTransparencyBlendingCS>();
        return true;
    }();
    (void)registered;
}
