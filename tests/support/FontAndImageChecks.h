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
#include "PdfBuilder.h"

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

// Objects those checks find, for pages to use: Helvetica and Times-Roman, neither embedded,
// and a 16 x 16 RGB image (below 150 ppi when drawn larger than about 8 pt).
struct FindableObjects {
    int helvetica = 0;
    int times = 0;
    int image = 0;
};

inline FindableObjects AddFindableObjects(PdfBuilder& b) {
    FindableObjects o;
    o.helvetica = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    o.times = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    o.image =
        b.AddStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                    std::string(16 * 16 * 3, '\x80'));
    return o;
}
