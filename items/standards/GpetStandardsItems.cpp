#include "GpetStandardsItems.h"

#include "GpetColourStandardFixes.h"
#include "GpetDocumentStandardFixes.h"
#include "GpetOutputIntentItems.h"
#include "GpetPDFXAuxItems.h"
#include "GpetPDFXCompliancy.h"
#include "GpetProfileItemManager.h"

void GpetRegisterStandardsItems() {
    static const bool registered = [] {
        // Each family of standards items and fix kinds registers itself here.
        GpetRegisterDocumentStandardFixes();
        GpetRegisterPDFXAuxItems();
        GpetRegisterOutputIntentItems();
        GpetRegisterColourStandardFixes();
        GpetRegisterPDFXCompliancy();
        return true;
    }();
    (void)registered;
}
