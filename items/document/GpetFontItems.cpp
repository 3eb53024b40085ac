/*
 * Hands twelve font item classes to the item manager. The static initializer runs its lambda on
 * the first call only, even with concurrent callers, so later calls register nothing again.
 */
#include "GpetFontItems.h"

#include "GpetFontCorrupt.h"
#include "GpetFontName.h"
#include "GpetFontStyle.h"
#include "GpetFontTypeItems.h"
#include "GpetFontVendor.h"
#include "GpetProfileItemManager.h"

void GpetRegisterFontItems() {
    static const bool registered = [] {
        GpetRegisterItemClasses<GpetFontTrueType, GpetFontType1, GpetFontType3, GpetFontMultipleMaster,
                                GpetFontComposite, GpetFontCity, GpetFontFromVendor, GpetFontName, GpetFontStyleBold,
                                GpetFontsFontStyleItalic, GpetFontStyleOutline, GpetFontCorrupt>();
        return true;
    }();
    (void)registered;
}
