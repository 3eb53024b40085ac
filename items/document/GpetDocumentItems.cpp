#include "GpetDocumentItems.h"

#include "GpetDocumentCheckItems.h"
#include "GpetDocumentPropertyItems.h"
#include "GpetGeneral.h"
#include "GpetProfileItemManager.h"

void GpetRegisterDocumentItems()
{
    static const bool registered = [] {
        GpetRegisterItemClass(GpetGeneral::kTypeID, []() -> GpetProfileItem* { return new GpetGeneral; });
        GpetRegisterDocumentCheckItems();
        GpetRegisterDocumentPropertyItems();
        return true;
    }();
    (void)registered;
}
