/*
 * Builds the parameter table, old-profile import and summary of items whose only possible setting
 * is a fix switch, all from one GpetSwitchedFixRow in which a fixKey of 0 means there is no fix.
 */
#include "GpetSwitchedFixItem.h"

#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"

GpetParameterTable GpetSwitchedFixParameters(const GpetSwitchedFixRow& row) {
    if (row.fixKey == 0) return GpetParameterTable();
    return GpetParameterTable({GpetBoolRow(row.fixKey, false)}, row.missing);
}

long GpetImportSwitchedFixCheck(GpetProfileItem& item, GmProfile& profile, const GpetSwitchedFixRow& row) {
    if (row.fixKey == 0)
        return GpetImportDocumentLegacyCheck(item, profile, row.legacySection, row.legacyCheck, {row.legacyCheck});
    // Any nonzero old number turns the switch on.
    return GpetImportDocumentLegacyCheck(
        item, profile, row.legacySection, row.legacyCheck, {row.legacyCheck, row.legacyFix},
        [&] { item.SetParameter(row.fixKey, GValue(GpetLegacyNumber(profile, row.legacyFix) != 0)); });
}

void GpetDescribeSwitchedFix(const GpetProfileItem& item, const GpetSwitchedFixRow& row, GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(row.checkLine)));
    // Testing fixKey first keeps an item without a fix from looking up parameter 0.
    if (row.fixKey != 0 && item.GetBoolParameter(row.fixKey)) summary.fixLines.Add(GLngString(int32_t(row.fixLine)));
}
