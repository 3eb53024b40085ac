#include "GpetFontItems.h"

#include "GpetFontCorrupt.h"
#include "GpetFontName.h"
#include "GpetFontStyle.h"
#include "GpetFontTypeItems.h"
#include "GpetFontVendor.h"
#include "GpetProfileItemManager.h"

namespace {
template <class Item>
GpetProfileItem* Create() {
    return new Item;
}
}  // namespace

void GpetRegisterFontItems() {
    static const bool registered = [] {
        GpetRegisterItemClass(GpetFontTrueType::kTypeID, &Create<GpetFontTrueType>);
        GpetRegisterItemClass(GpetFontType1::kTypeID, &Create<GpetFontType1>);
        GpetRegisterItemClass(GpetFontType3::kTypeID, &Create<GpetFontType3>);
        GpetRegisterItemClass(GpetFontMultipleMaster::kTypeID, &Create<GpetFontMultipleMaster>);
        GpetRegisterItemClass(GpetFontComposite::kTypeID, &Create<GpetFontComposite>);
        GpetRegisterItemClass(GpetFontCity::kTypeID, &Create<GpetFontCity>);
        GpetRegisterItemClass(GpetFontFromVendor::kTypeID, &Create<GpetFontFromVendor>);
        GpetRegisterItemClass(GpetFontName::kTypeID, &Create<GpetFontName>);
        GpetRegisterItemClass(GpetFontStyleBold::kTypeID, &Create<GpetFontStyleBold>);
        GpetRegisterItemClass(GpetFontsFontStyleItalic::kTypeID, &Create<GpetFontsFontStyleItalic>);
        GpetRegisterItemClass(GpetFontStyleOutline::kTypeID, &Create<GpetFontStyleOutline>);
        GpetRegisterItemClass(GpetFontCorrupt::kTypeID, &Create<GpetFontCorrupt>);
        return true;
    }();
    (void)registered;
}
