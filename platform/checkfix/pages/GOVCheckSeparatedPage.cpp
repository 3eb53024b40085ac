/*
 * Logs a page whose dictionary holds a SeparationInfo dictionary, along with the colorant named
 * there.
 */
#include "GOVCheckSeparatedPage.h"

#include "GOPage.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsAuxIDs.h"
#include "GrRecordConfiguration.h"

GOVCheckSeparatedPage::GOVCheckSeparatedPage()
    : GOVDefaultCheck(kGOVActionCheckSeparatedPage, 1, kStrTitleCheckSeparatedPage) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckSeparatedPage, kStrSeparatedPage, "Colorant")

void GOVCheckSeparatedPage::Visit(GOPage& page) {
    GADict info;
    if (!page.GetPageDict().GetDict("SeparationInfo", info)) return;
    // Stays empty when DeviceColorant is missing or is neither a name nor a string; the page is
    // logged all the same.
    GString colorant;
    const GAObject value = info.Get("DeviceColorant");
    if (value.IsName())
        colorant = GString(value.GetName().Str().c_str());
    else if (value.IsString())
        colorant = value.GetText();
    GrNamedValues values;
    GrSetNamedValue(values, "Colorant", GrValue(colorant));
    LogCurrentObject(values);
}
