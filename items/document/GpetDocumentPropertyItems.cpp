/*
 * Hands the classes for dates, encoding, security, trapping, compression, flags and layers to the
 * item manager. The initializer of a local static does it, so repeated calls register nothing
 * again.
 */
#include "GpetDocumentPropertyItems.h"

#include "GpetCompression.h"
#include "GpetDocumentDates.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentFlags.h"
#include "GpetLayers.h"
#include "GpetProfileItemManager.h"
#include "GpetSecurity.h"
#include "GpetTrappingItems.h"

void GpetRegisterDocumentPropertyItems() {
    static const bool registered = [] {
        // A new class of this group belongs in this list, with its header included above.
        GpetRegisterItemClasses<GpetDocumentInfoDate, GpetDocumentEncoding, GpetHighResolutionPrinting,
                                GpetCopyExtractContent, GpetContentAccessibility, GpetEditingAnnotations,
                                GpetSecurityPrinting, GpetSecurityEditingContent, GpetSecurityFillingFormFields,
                                GpetSecurityDocAssembly, GpetSecurityUsage, GpetTrapnetAnnotation, GpetPSDeviceNeeds,
                                GpetUnknownObjects, GpetCompressionOptimal, GpetCompressedObjects, GpetDamaged,
                                GpetFastWebView, GpetLayers>();
        return true;
    }();
    (void)registered;
}
