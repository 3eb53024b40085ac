#include "GpetDocumentPropertyItems.h"

#include "GpetCompression.h"
#include "GpetDocumentDates.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentFlags.h"
#include "GpetLayers.h"
#include "GpetProfileItemManager.h"
#include "GpetSecurity.h"
#include "GpetTrappingItems.h"

namespace {
template <class Item>
GpetProfileItem* Create() {
    return new Item;
}
}  // namespace

void GpetRegisterDocumentPropertyItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetDocumentInfoDate::kTypeID, &Create<GpetDocumentInfoDate>);
        GpetRegisterItemClass(GpetDocumentEncoding::kTypeID, &Create<GpetDocumentEncoding>);
        GpetRegisterItemClass(GpetHighResolutionPrinting::kTypeID, &Create<GpetHighResolutionPrinting>);
        GpetRegisterItemClass(GpetCopyExtractContent::kTypeID, &Create<GpetCopyExtractContent>);
        GpetRegisterItemClass(GpetContentAccessibility::kTypeID, &Create<GpetContentAccessibility>);
        GpetRegisterItemClass(GpetEditingAnnotations::kTypeID, &Create<GpetEditingAnnotations>);
        GpetRegisterItemClass(GpetSecurityPrinting::kTypeID, &Create<GpetSecurityPrinting>);
        GpetRegisterItemClass(GpetSecurityEditingContent::kTypeID, &Create<GpetSecurityEditingContent>);
        GpetRegisterItemClass(GpetSecurityFillingFormFields::kTypeID, &Create<GpetSecurityFillingFormFields>);
        GpetRegisterItemClass(GpetSecurityDocAssembly::kTypeID, &Create<GpetSecurityDocAssembly>);
        GpetRegisterItemClass(GpetSecurityUsage::kTypeID, &Create<GpetSecurityUsage>);
        GpetRegisterItemClass(GpetTrapnetAnnotation::kTypeID, &Create<GpetTrapnetAnnotation>);
        GpetRegisterItemClass(GpetPSDeviceNeeds::kTypeID, &Create<GpetPSDeviceNeeds>);
        GpetRegisterItemClass(GpetUnknownObjects::kTypeID, &Create<GpetUnknownObjects>);
        GpetRegisterItemClass(GpetCompressionOptimal::kTypeID, &Create<GpetCompressionOptimal>);
        GpetRegisterItemClass(GpetCompressedObjects::kTypeID, &Create<GpetCompressedObjects>);
        GpetRegisterItemClass(GpetDamaged::kTypeID, &Create<GpetDamaged>);
        GpetRegisterItemClass(GpetFastWebView::kTypeID, &Create<GpetFastWebView>);
        GpetRegisterItemClass(GpetLayers::kTypeID, &Create<GpetLayers>);
        return true;
    }();
    (void)registered;
}
