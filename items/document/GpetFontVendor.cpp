/*
 * Checks fonts by vendor, with a mode that turns the match round: 0 looks for the named vendor,
 * any other value for all vendors but that one. Mode and name are item parameters, filled by the
 * import and read again by the check, the comparison and the summary.
 */
#include "GpetFontVendor.h"

#include "GOVFontKindChecks.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetFontItemSupport.h"
#include "GpetVisitorList.h"

const GpetParameterTable& GpetFontFromVendor::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kMode, 0), GpetTextRow(kVendor, "")},
                                          {GpetMissingKey::kCarryOver, true});
    return table;
}

void GpetFontFromVendor::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const bool otherVendors = GetLongParameter(kMode) != 0;
    VisitorListAppendCheck(
        list, GpetWithItemSeverity(*this, new GOVCheckFontVendor(GetStringParameter(kVendor), otherVendors)));
}

long GpetFontFromVendor::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1015, 18005, {18005, 18006, 18007}, [&] {
        // The mode is stored as the integer found, since the summary tells 0 and 1 apart by value.
        SetParameter(kMode, GValue(long(profile.GetString(18006).GetInt32())));
        SetParameter(kVendor, GValue(profile.GetString(18007)));
    });
}

// "Not A" is stricter than "B", as B's fonts are among those not of A. With the same vendor on
// both sides the two sets are disjoint, so the result is false.
bool GpetFontFromVendor::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Every font not of vendor A takes in every font of another vendor B.
    return other.GetLongParameter(kMode) == 0 && GetLongParameter(kMode) != 0 &&
           GetStringParameter(kVendor) != other.GetStringParameter(kVendor);
}

void GpetFontFromVendor::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, 200815);
    const long mode = GetLongParameter(kMode);
    if (mode == 0) GpetAddSummaryLine(summary.checkLines, 200816);
    if (mode == 1) GpetAddSummaryLine(summary.checkLines, 200817);
    GpetAddSummaryLine(summary.checkLines, 200840);
    GpetAddSummaryText(summary.checkLines, GetStringParameter(kVendor));
}
