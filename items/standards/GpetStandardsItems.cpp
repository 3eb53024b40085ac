#include "GpetStandardsItems.h"

#include "GpetProfileItemManager.h"

void GpetRegisterStandardsItems() {
    static const bool registered = [] {
        // Each family of standards items and fix kinds registers itself here.
        return true;
    }();
    (void)registered;
}
