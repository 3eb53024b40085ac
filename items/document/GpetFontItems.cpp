#include "GpetFontItems.h"

#include "GpetFontCorrupt.h"
#include "GpetFontName.h"
#include "GpetFontStyle.h"
#include "GpetFontTypeItems.h"
#include "GpetFontVendor.h"
#include "GpetProfileItemManager.h"

namespace {
template <class Item>
GpetProfileItem* CreateFontItem() {
    return new Item;
}
}  // namespace

void GpetRegisterFontItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetFontTrueType::kTypeID, &CreateFontItem<GpetFontTrueType>);
        GpetRegisterItemClass(GpetFontType1::kTypeID, &CreateFontItem<GpetFontType1>);
        GpetRegisterItemClass(GpetFontType3::kTypeID, &CreateFontItem<GpetFontType3>);
        GpetRegisterItemClass(GpetFontMultipleMaster::kTypeID, &CreateFontItem<GpetFontMultipleMaster>);
        GpetRegisterItemClass(GpetFontComposite::kTypeID, &CreateFontItem<GpetFontComposite>);
        GpetRegisterItemClass(GpetFontCity::kTypeID, &CreateFontItem<GpetFontCity>);
        GpetRegisterItemClass(GpetFontFromVendor::kTypeID, &CreateFontItem<GpetFontFromVendor>);
        GpetRegisterItemClass(GpetFontName::kTypeID, &CreateFontItem<GpetFontName>);
        GpetRegisterItemClass(GpetFontStyleBold::kTypeID, &CreateFontItem<GpetFontStyleBold>);
        GpetRegisterItemClass(GpetFontsFontStyleItalic::kTypeID, &CreateFontItem<GpetFontsFontStyleItalic>);
        GpetRegisterItemClass(GpetFontStyleOutline::kTypeID, &CreateFontItem<GpetFontStyleOutline>);
        GpetRegisterItemClass(GpetFontCorrupt::kTypeID, &CreateFontItem<GpetFontCorrupt>);
        return true;
    }();
    (void)registered;
}
