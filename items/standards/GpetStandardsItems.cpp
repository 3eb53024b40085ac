/*
 * Calls six registration functions once, in the listed order, from the initializer of a static
 * local: concurrent first callers wait for it to finish, and if one throws, the next call starts
 * again from the first.
 */
#include "GpetStandardsItems.h"

#include "GpetColourStandardFixes.h"
#include "GpetDocumentStandardFixes.h"
#include "GpetOutputIntentItems.h"
#include "GpetPDFACompliancy.h"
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
        GpetRegisterPDFACompliancy();
        return true;
    }();
    (void)registered;
}
