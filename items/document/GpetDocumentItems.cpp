/*
 * Registers the general item and then the check, property and font groups, once per process,
 * through the initializer of a local static.
 */
#include "GpetDocumentItems.h"

#include "GpetDocumentCheckItems.h"
#include "GpetDocumentPropertyItems.h"
#include "GpetFontItems.h"
#include "GpetGeneral.h"
#include "GpetProfileItemManager.h"

void GpetRegisterDocumentItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetGeneral::kTypeID, []() -> GpetProfileItem* { return new GpetGeneral; });
        GpetRegisterDocumentCheckItems();
        GpetRegisterDocumentPropertyItems();
        GpetRegisterFontItems();
        return true;
    }();
    (void)registered;
}
