/*
 * Runs visitor tables over PDFs written to disk and checks which objects a selection hands to the
 * visitors behind it. Visitors act in table order on the current selection, so a probe appended
 * after a selector shows what that selector left. The probes report through their own counter or a
 * shared vector, and the page values are read from a report database and compared with what
 * pdfinfo prints for the same file.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOObjectType.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "FixRunSupport.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SamplePdf.h"
#include "OutsideJudges.h"

namespace {

using Scopes = CheckfixFileTest;

// A check that counts its document visits.
class DocumentVisits : public GOVCheck {
public:
    DocumentVisits() : GOVCheck(900200) {}
    GOV_DECLARE_CLONE(DocumentVisits)
    void Visit(GODocument&) override { ++fVisits; }
    int fVisits = 0;
};

TEST_F(Scopes, TheDocumentIsAnObjectOfTheSelection) {
    // The three probes stay reachable through plain pointers after they are appended, so their
    // counts have to be read while the table still exists.
    GODocument doc{GPathName(MakeSamplePdf(::testing::TempDir()))};
    GOVTable table;
    auto* afterAll = new DocumentVisits;
    auto* afterText = new DocumentVisits;
    auto* afterDocument = new DocumentVisits;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(afterAll);
    table.Append(new GOVSelectType(GOClassBits::Type(GOClassBits::kText)));
    table.Append(afterText);
    table.Append(new GOVSelectType(GOClassBits::Type(GOClassBits::kDocument)));
    table.Append(afterDocument);
    GOVActor::GetInstance()->Act(table, doc, GOVScope());
    EXPECT_EQ(afterAll->fVisits, 1);
    EXPECT_EQ(afterText->fVisits, 0);
    EXPECT_EQ(afterDocument->fVisits, 1);
}

// Records the annotations selected on each page with their boxes.
class AnnotationBoxes : public GOVCheck {
public:
    // The results go into a vector held by shared pointer: a copy of the check writes to the same
    // vector, and the test can read it whatever happens to the check.
    explicit AnnotationBoxes(std::shared_ptr<std::vector<std::pair<long, GRect>>> out)
        : GOVCheck(900201), fOut(std::move(out)) {}
    GOV_DECLARE_CLONE(AnnotationBoxes)
    void RunPage(GOVRunScope& scope) override {
        for (const GOVObjectRef& ref : scope.GetState().GetCurrent().GetObjects()) {
            EXPECT_EQ(ref.kind, GOVObjectKind::kAnnotation);
            fOut->push_back({ref.pageIndex, scope.GetObjects().GetBoundingBox(ref)});
        }
    }

private:
    std::shared_ptr<std::vector<std::pair<long, GRect>>> fOut;
};

TEST_F(Scopes, AnnotationsAreSelectedWithTheirRectangles) {
    PdfBuilder b;
    const int a1 = b.AddObject("<< /Type /Annot /Subtype /Square /Rect [10 20 110 70] >>");
    // The corners are given in the wrong order on purpose: x runs from 300 to 200 and y from 400
    // to 350, so the expected box is 200, 350, 300, 400.
    const int a2 = b.AddObject("<< /Type /Annot /Subtype /Link /Rect [300 400 200 350] /Border [0 0 0] >>");
    b.AddPage("/MediaBox [0 0 612 792]");
    b.AddPage("/MediaBox [0 0 612 792] /Annots [" + std::to_string(a1) + " 0 R " + std::to_string(a2) + " 0 R]");
    const std::string path = ::testing::TempDir() + "/annotations.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    GODocument doc{GPathName(path)};
    auto seen = std::make_shared<std::vector<std::pair<long, GRect>>>();
    GOVTable table;
    table.Append(new GOVSelectType(GOClassBits::Type(GOClassBits::kAnnotation)));
    table.Append(new AnnotationBoxes(seen));
    GOVActor::GetInstance()->Act(table, doc, GOVScope());
    ASSERT_EQ(seen->size(), 2u);
    // Page indices count from 0. Only the second page has annotations, hence 1.
    EXPECT_EQ(seen->at(0).first, 1);
    EXPECT_EQ(seen->at(0).second, GRect(10, 20, 110, 70));
    EXPECT_EQ(seen->at(1).second, GRect(200, 350, 300, 400));  // normalised
}

TEST_F(Scopes, PageInformAgreesWithPdfinfo) {
    RequireTools("pdfinfo");
    PdfBuilder b;
    // Page 1 has no entries of its own, so its boxes show that inheritance is followed.
    b.SetRootPagesEntries("/MediaBox [0 0 600 800]");  // inherited by both pages
    b.AddPage("");
    b.AddPage("/CropBox [10 10 590 790] /TrimBox [20 20 580 780] /Rotate 90 /UserUnit 2");
    const std::string path = ::testing::TempDir() + "/page-boxes.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    // Declared outside the block so that the logged values are still there once the document is
    // closed.
    GrReportDatabase db;
    {
        GODocument doc{GPathName(path)};
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(Logging(new GOVInformPages));
        GOVActor::GetInstance()->Act(table, doc, GOVScope(), &db);
    }
    ASSERT_EQ(db.GetNumLogs(), 2u);

    const std::string info = RunTestCommand("pdfinfo -box -f 1 -l 2 " + ShellQuote(path)).output;
    std::regex boxLine(
        R"re(Page +(\d+) (MediaBox|CropBox|BleedBox|TrimBox|ArtBox): +([\d.-]+) +([\d.-]+) +([\d.-]+) +([\d.-]+))re");
    std::regex rotLine(R"re(Page +(\d+) rot: +(\d+))re");
    int compared = 0;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), boxLine); it != std::sregex_iterator(); ++it) {
        // pdfinfo counts pages from 1 and the log from 0. Using the page as the log index assumes
        // one log per page in page order, which the page index comparison below confirms.
        const size_t page = size_t(std::stoi((*it)[1])) - 1;
        ASSERT_LT(page, 2u);
        const GrLoggedValues& values = *db.GetLog(page).values;
        EXPECT_EQ(values.GetPageIndex(), long(page));
        const GrValue* v = values.GetValue(GName((*it)[2].str()));
        ASSERT_TRUE(v) << (*it)[2];
        const GRect r = v->GetRect();
        EXPECT_NEAR(r.left, std::stod((*it)[3]), 0.01) << info;
        EXPECT_NEAR(r.bottom, std::stod((*it)[4]), 0.01) << info;
        EXPECT_NEAR(r.right, std::stod((*it)[5]), 0.01) << info;
        EXPECT_NEAR(r.top, std::stod((*it)[6]), 0.01) << info;
        ++compared;
    }
    // Two pages with five boxes each. Without this count, a change in pdfinfo's output that the
    // pattern misses would let the loop pass without comparing anything.
    EXPECT_EQ(compared, 10);
    for (auto it = std::sregex_iterator(info.begin(), info.end(), rotLine); it != std::sregex_iterator(); ++it) {
        const size_t page = size_t(std::stoi((*it)[1])) - 1;
        EXPECT_EQ(db.GetLog(page).values->GetValue("Rotate")->GetInt(), std::stoi((*it)[2]));
    }
    // Compared with the /UserUnit 2 written above, not with pdfinfo's output.
    EXPECT_DOUBLE_EQ(db.GetLog(1).values->GetValue("PageScalingFactor")->GetReal(), 2.0);
}

}  // namespace
