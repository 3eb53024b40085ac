/*
 * Checks the visitors that shrink oversized pages to a maximum size, first as a bare table and
 * then by running them. The second test builds one PDF with a page per case, selects everything,
 * applies the visitors, saves and reads each page box back from the saved file.
 */
#include <gtest/gtest.h>

#include <string>

#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GrAnnotatedPageSizeVisitors.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {
using namespace GrAnnotatedReportSupport;

TEST(AnnotatedPageSizeVisitors, TableHoldsBothOrientationsAndTheFinalScale) {
    // The table must have the same length for a portrait, a square and a landscape maximum, and
    // must pass the syntax check for each.
    for (const GSize size : {GSize(595.2756, 841.8898), GSize(500, 500), GSize(900, 300)}) {
        GOVTable table;
        AppendPageSizeVisitors(table, 2, size);
        EXPECT_EQ(table.GetCount(), 36u);
        GString message;
        long index = -1;
        EXPECT_EQ(table.CheckSyntax(message, index, true), GOVTable::kSyntaxOK) << message.GetUTF8();
    }
}

class AnnotatedPageSizeTest : public PdfBuilderTestDir {};

TEST_F(AnnotatedPageSizeTest, LargePagesAreScaledDownToTheMaximumInTheirOrientation) {
    struct Case {
        const char* mediaBox;
        double width, height;  // expected size afterwards
    };
    const Case cases[] = {
        {"[0 0 842 1191]", 595.2756, 841.8898},      // A3 portrait -> A4 portrait
        {"[0 0 1191 842]", 841.8898, 595.2756},      // A3 landscape -> A4 landscape
        {"[0 0 420 595]", 420, 595},                 // A5 stays
        {"[0 0 1000 1000]", 595.2756, 595.2756},     // square: fits the shorter side
        {"[0 0 600 845]", 600, 845},                 // within the tolerance
        {"[100 100 1291 942]", 841.8898, 595.2756},  // not at the origin
    };
    PdfBuilder pdf;
    // The fill reaches far beyond every page, so a size taken from the content instead of the page
    // box would show.
    for (const Case& c : cases) pdf.AddPage(std::string("/MediaBox ") + c.mediaBox, "0 0 1 rg 0 0 10000 10000 re f\n");
    const std::string input = Path("input.pdf"), output = Path("output.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));
    {
        GODocument document{GPathName(input)};
        GOVTable table;
        // The visitors work on a selection, so everything is selected before them and again after
        // them.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        AppendPageSizeVisitors(table, 2, GSize(595.2756, 841.8898));
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        GOVDefaultActor actor;
        actor.Act(table, document, GOVScope(GOVScope::kWholeDocument));
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    }
    std::string qpdf;
    EXPECT_TRUE(QpdfCheck(output, &qpdf)) << qpdf;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].mediaBox);
        PdfInfoBox box;
        // The page number passed here starts at 1, while the cases are indexed from 0.
        ASSERT_TRUE(PdfInfoPageBox(output, int(i + 1), "CropBox", box));
        // Width and height are taken as differences, so a page may keep an origin other than 0.
        // The 0.5 allows for a side that does not fit exactly: 1191 scaled to 841.89 turns 842
        // into about 595.19, not 595.28.
        EXPECT_NEAR(box.urx - box.llx, cases[i].width, 0.5);
        EXPECT_NEAR(box.ury - box.lly, cases[i].height, 0.5);
    }
}

}  // namespace
