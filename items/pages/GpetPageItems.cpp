#include "GpetPageItems.h"

#include "GpetPageCountItems.h"
#include "GpetProfileItemManager.h"

namespace {
template <class Item> void Register()
{
    GpetRegisterItemClass(Item::kTypeID, []() -> GpetProfileItem* { return new Item; });
}
}  // namespace

void GpetRegisterPageItems()
{
    static const bool registered = [] {
        Register<GpetEmptyPage>();
        Register<GpetNumberOfPages>();
        return true;
    }();
    (void)registered;
}
