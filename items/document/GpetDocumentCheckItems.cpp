#include "GpetDocumentCheckItems.h"

#include "GpetDocInfoItems.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetImageCompression.h"
#include "GpetAlternateImages.h"
#include "GpetImageBitDepth.h"
#include "GpetImageGeometry.h"
#include "GpetImagesResolution.h"
#include "GpetOPIItems.h"
#include "GpetOtherObjectsItems.h"
#include "GpetPDFVersionCheck.h"
#include "GpetProfileItemManager.h"

namespace {
template <class Item>
GpetProfileItem* Create() {
    return new Item;
}
}  // namespace

void GpetRegisterDocumentCheckItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetDocumentInfoTitle::kTypeID, &Create<GpetDocumentInfoTitle>);
        GpetRegisterItemClass(GpetDocumentInfoSubject::kTypeID, &Create<GpetDocumentInfoSubject>);
        GpetRegisterItemClass(GpetDocumentInfoAuthor::kTypeID, &Create<GpetDocumentInfoAuthor>);
        GpetRegisterItemClass(GpetInfoKeyword::kTypeID, &Create<GpetInfoKeyword>);
        GpetRegisterItemClass(GpetDocumentInfoProducer::kTypeID, &Create<GpetDocumentInfoProducer>);
        GpetRegisterItemClass(GpetDocumentInfoCreator::kTypeID, &Create<GpetDocumentInfoCreator>);
        GpetRegisterItemClass(GpetPDFVersionCheck::kTypeID, &Create<GpetPDFVersionCheck>);
        GpetRegisterItemClass(GpetFontNotEmbedded::kTypeID, &Create<GpetFontNotEmbedded>);
        GpetRegisterItemClass(GpetFontEmbeddedOpenType::kTypeID, &Create<GpetFontEmbeddedOpenType>);
        GpetRegisterItemClass(GpetFontsEmbeddedCompletely::kTypeID, &Create<GpetFontsEmbeddedCompletely>);
        GpetRegisterItemClass(GpetFontsEmbeddedAcrobatFont::kTypeID, &Create<GpetFontsEmbeddedAcrobatFont>);
        GpetRegisterItemClass(GpetFontsEmbeddedForComposite::kTypeID, &Create<GpetFontsEmbeddedForComposite>);
        GpetRegisterItemClass(GpetImagesResolution::kTypeID, &Create<GpetImagesResolution>);
        GpetRegisterItemClass(GpetImagesColorGrayCmpr::kTypeID, &Create<GpetImagesColorGrayCmpr>);
        GpetRegisterItemClass(GpetImagesBlackWhiteCmpr::kTypeID, &Create<GpetImagesBlackWhiteCmpr>);
        GpetRegisterItemClass(GpetImageJPEGCompRatio::kTypeID, &Create<GpetImageJPEGCompRatio>);
        GpetRegisterItemClass(GpetImagesAlternateImages::kTypeID, &Create<GpetImagesAlternateImages>);
        GpetRegisterItemClass(GpetImages16BitsPerChannel::kTypeID, &Create<GpetImages16BitsPerChannel>);
        GpetRegisterItemClass(GpetImagesFlipped::kTypeID, &Create<GpetImagesFlipped>);
        GpetRegisterItemClass(GpetImagesRotatedImage::kTypeID, &Create<GpetImagesRotatedImage>);
        GpetRegisterItemClass(GpetImagesScaled::kTypeID, &Create<GpetImagesScaled>);
        GpetRegisterItemClass(GpetImagesSkewed::kTypeID, &Create<GpetImagesSkewed>);
        GpetRegisterItemClass(GpetImagesOPI::kTypeID, &Create<GpetImagesOPI>);
        GpetRegisterItemClass(GpetImagesIncompatibleOPI::kTypeID, &Create<GpetImagesIncompatibleOPI>);
        GpetRegisterItemClass(GpetImagesOPIMissing::kTypeID, &Create<GpetImagesOPIMissing>);
        GpetRegisterItemClass(GpetOtherObjectsJavaScript::kTypeID, &Create<GpetOtherObjectsJavaScript>);
        GpetRegisterItemClass(GpetOtherObjectsActions::kTypeID, &Create<GpetOtherObjectsActions>);
        GpetRegisterItemClass(GpetOtherObjectsFormFields::kTypeID, &Create<GpetOtherObjectsFormFields>);
        GpetRegisterItemClass(GpetOtherObjectsThumbnails::kTypeID, &Create<GpetOtherObjectsThumbnails>);
        GpetRegisterItemClass(GpetOtherObjectsBookmarks::kTypeID, &Create<GpetOtherObjectsBookmarks>);
        GpetRegisterItemClass(GpetOtherObjectsArticleThreads::kTypeID, &Create<GpetOtherObjectsArticleThreads>);
        GpetRegisterItemClass(GpetOtherObjectsUnusedDestinations::kTypeID, &Create<GpetOtherObjectsUnusedDestinations>);
        GpetRegisterItemClass(GpetOtherObjectsMarkedContent::kTypeID, &Create<GpetOtherObjectsMarkedContent>);
        return true;
    }();
    (void)registered;
}
