#pragma once
// The checks many report tests run over real documents, and running a visitor table over a
// whole document into a findings database. Header only: the tests that include it link the
// check visitors.
#include "GODocument.h"
#include "GOImage.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GrReportDatabase.h"

// The two checks AppendFontAndImageChecks appended, for callers that set their level or action.
struct FontAndImageChecks {
    GOVCheckFontEmbedded* fonts = nullptr;
    GOVCheckImageResolution* images = nullptr;
};

// Appends the checks: fonts that are not embedded (errors), then images below 150 ppi.
inline FontAndImageChecks AppendFontAndImageChecks(GOVTable& table) {
    FontAndImageChecks checks;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectFontEmbedded(false));
    table.Append(checks.fonts = new GOVCheckFontEmbedded(true, false));
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectType(GOImageInterface::GetClassType()));
    table.Append(checks.images = new GOVCheckImageResolution(0, GOVCheckImageResolution::kBelow, 150));
    return checks;
}

// Runs the table over the whole document: the findings go into the database, whose logging
// is then finished.
inline void RunTableOverDocument(GOVTable& table, GODocument& document, GrReportDatabase& database) {
    GOVDocModelAccess access(document);
    GOVRun run(table, access, GOVScope(), &database);
    run.Execute();
    database.FinishLogging(GRange());
}
