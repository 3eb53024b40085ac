/*
 * Hands a fixed list of item classes to the item manager, covering document information, PDF
 * version, font embedding, images, OPI and other objects. The work sits in the initializer of a
 * local static, so it runs on the first call and later calls pass over it.
 */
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

void GpetRegisterDocumentCheckItems() {
    // C++ runs this initializer once, even when several threads make the first call together. The
    // lambda returns a value just so that there is something to initialize.
    static const bool registered = [] {
        // A new class of this group has to be added to this list and its header included above.
        GpetRegisterItemClasses<
            GpetDocumentInfoTitle, GpetDocumentInfoSubject, GpetDocumentInfoAuthor, GpetInfoKeyword,
            GpetDocumentInfoProducer, GpetDocumentInfoCreator, GpetPDFVersionCheck, GpetFontNotEmbedded,
            GpetFontEmbeddedOpenType, GpetFontsEmbeddedCompletely, GpetFontsEmbeddedAcrobatFont,
            GpetFontsEmbeddedForComposite, GpetImagesResolution, GpetImagesColorGrayCmpr, GpetImagesBlackWhiteCmpr,
            GpetImageJPEGCompRatio, GpetImagesAlternateImages, GpetImages16BitsPerChannel, GpetImagesFlipped,
            GpetImagesRotatedImage, GpetImagesScaled, GpetImagesSkewed, GpetImagesOPI, GpetImagesIncompatibleOPI,
            GpetImagesOPIMissing, GpetOtherObjectsJavaScript, GpetOtherObjectsActions, GpetOtherObjectsFormFields,
            GpetOtherObjectsThumbnails, GpetOtherObjectsBookmarks, GpetOtherObjectsArticleThreads,
            GpetOtherObjectsUnusedDestinations, GpetOtherObjectsMarkedContent>();
        return true;
    }();
    (void)registered;
}
