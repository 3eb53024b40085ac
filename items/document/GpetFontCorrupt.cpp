/*
 * Sets up the check for text whose font cannot show it, and describes it with one line or two
 * depending on the setting.
 */
#include "GpetFontCorrupt.h"

#include "GOVFontKindChecks.h"
#include "GOVisitorSettings.h"
#include "GpetFontItemSupport.h"
#include "GpetVisitorList.h"

const GpetParameterTable& GpetFontCorrupt::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kMissingCharacters, true)});
    return table;
}

// The setting is passed negated: on, the default, gives the visitor false, and off gives it true.
void GpetFontCorrupt::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Off: only damaged programs are reported.
    VisitorListAppendCheck(
        list, GpetWithItemSeverity(*this, new GOVCheckMissingCharacters(!GetBoolParameter(kMissingCharacters))));
}

void GpetFontCorrupt::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, 206100);
    if (GetBoolParameter(kMissingCharacters)) GpetAddSummaryLine(summary.checkLines, 206101);
}
