/*
 * Checks region selection against a trim box by counting: a selector with a given relation runs
 * first, then a font check that logs the texts left over. The font isn't embedded, so a selected
 * text leaves a log.
 */
#include <gtest/gtest.h>

#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "SamplePdf.h"

namespace {

class SelectInRegion : public CheckfixFileTest {};

TEST_F(SelectInRegion, RelationsToTheTrimBox) {
    // Trim box 50..250: one text inside, one outside, one across the right edge.
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // At 10 points the third text starts 20 points before the right edge at 250 and is longer than
    // that, so it crosses.
    pdf.AddPage("/MediaBox [0 0 300 300] /TrimBox [50 50 250 250] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> >>",
                "BT /F1 10 Tf 100 100 Td (in) Tj ET BT /F1 10 Tf 5 5 Td (out) Tj ET "
                "BT /F1 10 Tf 230 150 Td (across the edge) Tj ET");
    const std::string path = ::testing::TempDir() + "region.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    struct Case {
        long relation;
        size_t found;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {9, 0}};
    for (const Case& c : cases) {
        GOVTable table;
        // Relations 4 and 5 expect two logs although there is one font, so the count is of texts,
        // not fonts.
        table.Append(new GOVSelectInRegion(c.relation, true, true, false, true));
        table.Append(new GOVCheckFontEmbedded(true, false));
        GODocument doc{GPathName(path)};
        GrReportDatabase db;
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        EXPECT_EQ(db.GetNumLogs(), c.found) << c.relation;
    }
    // The inner box shares its left and bottom edges (50) with the region; the last argument
    // decides whether that contact is allowed.
    EXPECT_TRUE(GOVSelectInRegion::Matches(GRect(50, 50, 60, 60), GRect(50, 50, 250, 250), 1, true));
    EXPECT_FALSE(GOVSelectInRegion::Matches(GRect(50, 50, 60, 60), GRect(50, 50, 250, 250), 1, false));
}

}  // namespace
