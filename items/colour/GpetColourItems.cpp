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

namespace {
template <class Item>
GpetProfileItem* Create() {
    return new Item;
}
}  // namespace

void GpetRegisterColourItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetColorCalGray::kTypeID, &Create<GpetColorCalGray>);
        GpetRegisterItemClass(GpetColorCalRGB::kTypeID, &Create<GpetColorCalRGB>);
        GpetRegisterItemClass(GpetColorLab::kTypeID, &Create<GpetColorLab>);
        GpetRegisterItemClass(GpetColorIndexed::kTypeID, &Create<GpetColorIndexed>);
        GpetRegisterItemClass(GpetColorPatternShading::kTypeID, &Create<GpetColorPatternShading>);
        GpetRegisterItemClass(GpetColorNChannel::kTypeID, &Create<GpetColorNChannel>);
        GpetRegisterItemClass(GpetColorImpureBlack::kTypeID, &Create<GpetColorImpureBlack>);
        GpetRegisterItemClass(GpetColorNonCalibratedColorUsed::kTypeID, &Create<GpetColorNonCalibratedColorUsed>);
        GpetRegisterItemClass(GpetColorNonGrayOrRGBUsed::kTypeID, &Create<GpetColorNonGrayOrRGBUsed>);
        GpetRegisterItemClass(GpetColorRGB::kTypeID, &Create<GpetColorRGB>);
        GpetRegisterItemClass(GpetColorImpureGray::kTypeID, &Create<GpetColorImpureGray>);
        GpetRegisterItemClass(GpetColorSpotColor::kTypeID, &Create<GpetColorSpotColor>);
        GpetRegisterItemClass(GpetColorNoOfSeparations::kTypeID, &Create<GpetColorNoOfSeparations>);
        GpetRegisterItemClass(GpetColorSpotColorAll::kTypeID, &Create<GpetColorSpotColorAll>);
        GpetRegisterItemClass(GpetColorWrongSpotColor::kTypeID, &Create<GpetColorWrongSpotColor>);
        GpetRegisterItemClass(GpetColorWrongTint::kTypeID, &Create<GpetColorWrongTint>);
        GpetRegisterItemClass(GpetBinding::kTypeID, &Create<GpetBinding>);
        GpetRegisterItemClass(GpetAnnotationsTextType::kTypeID, &Create<GpetAnnotationsTextType>);
        GpetRegisterItemClass(GpetAnnotationsOtherType::kTypeID, &Create<GpetAnnotationsOtherType>);
        GpetRegisterItemClass(GpetAnnotationsPrintSetting::kTypeID, &Create<GpetAnnotationsPrintSetting>);
        GpetRegisterItemClass(GpetAnnotationsHyperlink::kTypeID, &Create<GpetAnnotationsHyperlink>);
        GpetRegisterItemClass(GpetAnnotationInPrintableArea::kTypeID, &Create<GpetAnnotationInPrintableArea>);
        GpetRegisterItemClass(GpetColorManagement::kTypeID, &Create<GpetColorManagement>);
        GpetRegisterItemClass(GpetColorICCBased::kTypeID, &Create<GpetColorICCBased>);
        GpetRegisterItemClass(GpetColorICCDefaultColorSpaces::kTypeID, &Create<GpetColorICCDefaultColorSpaces>);
        GpetRegisterItemClass(GpetColorICCXText::kTypeID, &Create<GpetColorICCXText>);
        GpetRegisterItemClass(GpetColorICCXImage::kTypeID, &Create<GpetColorICCXImage>);
        GpetRegisterItemClass(GpetColorICCTaggedText::kTypeID, &Create<GpetColorICCTaggedText>);
        GpetRegisterItemClass(GpetColorICCTaggedImage::kTypeID, &Create<GpetColorICCTaggedImage>);
        GpetRegisterItemClass(GpetSpotColorBadSuffix::kTypeID, &Create<GpetSpotColorBadSuffix>);
        GpetRegisterItemClass(GpetSpotColorAmbiguous::kTypeID, &Create<GpetSpotColorAmbiguous>);
        GpetRegisterItemClass(GpetSpotColorAlternate::kTypeID, &Create<GpetSpotColorAlternate>);
        GpetRegisterItemClass(GpetRenderingIntent::kTypeID, &Create<GpetRenderingIntent>);
        GpetRegisterItemClass(GpetRenderingWrongIntentText::kTypeID, &Create<GpetRenderingWrongIntentText>);
        GpetRegisterItemClass(GpetRenderingWrongIntentImages::kTypeID, &Create<GpetRenderingWrongIntentImages>);
        return true;
    }();
    (void)registered;
}
