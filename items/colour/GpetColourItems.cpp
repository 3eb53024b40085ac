/*
 * Passes the colour item classes, including the annotation and rendering-intent ones, to the
 * registration template in one list. An item class of this group that is missing from the list
 * isn't registered here, and adding one also needs its header above.
 */
#include "GpetColourItems.h"

#include "GpetAnnotationItems.h"
#include "GpetBinding.h"
#include "GpetColorICCItems.h"
#include "GpetColorICCTagItems.h"
#include "GpetColorImpureGray.h"
#include "GpetColorManagement.h"
#include "GpetColorNoOfSeparations.h"
#include "GpetColorRGB.h"
#include "GpetColorSpotColor.h"
#include "GpetColorWrongTint.h"
#include "GpetSpotColourNameItems.h"
#include "GpetSpotColorItems.h"
#include "GpetRenderingIntentItems.h"
#include "GpetColorSpaceItems.h"
#include "GpetProfileItemManager.h"

void GpetRegisterColourItems() {
    // The initialiser of a function-local static runs once, even if several threads make the first
    // call together; the others wait for it. If registration throws, the static stays
    // uninitialised and the next call tries again.
    static const bool registered = [] {
        GpetRegisterItemClasses<
            GpetColorCalGray, GpetColorCalRGB, GpetColorLab, GpetColorIndexed, GpetColorPatternShading,
            GpetColorNChannel, GpetColorImpureBlack, GpetColorNonCalibratedColorUsed, GpetColorNonGrayOrRGBUsed,
            GpetColorRGB, GpetColorImpureGray, GpetColorSpotColor, GpetColorNoOfSeparations, GpetColorSpotColorAll,
            GpetColorWrongSpotColor, GpetColorWrongTint, GpetBinding, GpetAnnotationsTextType, GpetAnnotationsOtherType,
            GpetAnnotationsPrintSetting, GpetAnnotationsHyperlink, GpetAnnotationInPrintableArea, GpetColorManagement,
            GpetColorICCBased, GpetColorICCDefaultColorSpaces, GpetColorICCXText, GpetColorICCXImage,
            GpetColorICCTaggedText, GpetColorICCTaggedImage, GpetSpotColorBadSuffix, GpetSpotColorAmbiguous,
            GpetSpotColorAlternate, GpetRenderingIntent, GpetRenderingWrongIntentText,
            GpetRenderingWrongIntentImages>();
        return true;
    }();
    (void)registered;
}
