/*
 * Builds a two-page PDF with known text and an image, runs the font and image checks over it, and
 * holds the XML report of the findings against what outside tools say of the same file. The
 * fixture's SetUp does the work in order: it writes the PDF, opens it as fDoc and fills fDatabase
 * with findings. The test then writes the report from that database and reads it back through
 * xmllint queries. Counts are compared with a second generator over the same database, places with
 * the output of pdftotext and pdfimages.
 */
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>

#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOImage.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GrXMLReportGeneratorV1.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportTestSupport.h"
#include "OutsideJudges.h"
#include "FontAndImageChecks.h"
#include "XmllintXPath.h"

namespace {

// A report over the findings of real checks on a real file, judged by poppler and xmllint.
class RealPdfReportTest : public PdfBuilderTestDir {
protected:
    // A failed ASSERT here leaves SetUp early, and GoogleTest then skips the test body but still
    // calls TearDown, which copes with an fDoc that was never set.
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RequireTools("xmllint", "pdftotext", "pdfimages");
        StartRealFileReports();
        GOVActor::SetInstance(new GOVDefaultActor);
        fPdf = Path("input.pdf");
        PdfBuilder b;
        const FindableObjects found = AddFindableObjects(b);
        const int helv = found.helvetica, times = found.times, image = found.image;
        b.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(helv) +
                      " 0 R >> /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                  "BT /F1 12 Tf 72 700 Td (Hello World) Tj ET\nq 100 0 0 100 72 500 cm /Im1 Do Q\n");
        b.AddPage("/MediaBox [0 0 595 842] /Resources << /Font << /F2 " + std::to_string(times) + " 0 R >> >>",
                  "BT /F2 24 Tf 100 600 Td (Second page) Tj ET\n");
        ASSERT_TRUE(b.WriteTo(fPdf));
        fDoc = std::make_unique<GODocument>(GPathName(fPdf));

        // The table is needed just for this run; what the test uses later is the findings left in
        // fDatabase.
        GOVTable table;
        AppendFontAndImageChecks(table);
        RunTableOverDocument(table, *fDoc, fDatabase);
    }
    void TearDown() override {
        // The document is closed while the actor and the actions layer are still up, and before
        // the base class does its own teardown.
        fDoc.reset();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }
    static std::string XPath(const std::string& path, const std::string& expression) {
        return XmllintXPath(path, expression);
    }
    // std::stod throws on an empty string, so a location missing from the report fails the test
    // instead of passing as 0.
    double Number(const std::string& path, const std::string& expression) { return std::stod(XPath(path, expression)); }

    std::string fPdf;
    std::unique_ptr<GODocument> fDoc;
    GrReportDatabase fDatabase;
};

TEST_F(RealPdfReportTest, ReportValidatesCountsAndLocatesTheObjects) {
    const std::string xml = Path("out/report.xml");
    GrXMLReportGeneratorV1 writer(&fDatabase, fDoc->GetGADoc(), GPathName(xml));
    writer.Generate();
    // The --valid option checks the report against its DTD, and 2>&1 puts xmllint's complaints
    // into lint.output for the failure message.
    const auto lint = RunTestCommand("xmllint --valid --noout " + ShellQuote(xml) + " 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    CountingGenerator stats(&fDatabase);
    stats.Generate();
    // Without at least one error the comparison of counts below could pass with nothing found.
    EXPECT_GT(stats.GetNumErrors(), 0);
    EXPECT_EQ(XPath(xml, "string(//PreflightResult/@errors)"), std::to_string(stats.GetNumErrors()));
    EXPECT_EQ(XPath(xml, "string(//PreflightResult/@warnings)"), std::to_string(stats.GetNumWarnings()));

    // The text objects against pdftotext's word boxes (top-left origin; words of one line
    // joined): within a point.
    const std::string html = RunTestCommand("pdftotext -bbox " + ShellQuote(fPdf) + " -").output;
    // Groups 1 to 4 are the box's edges, read as numbers below; group 5 is the word itself.
    std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<std::array<double, 4>> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    // Hello, World, Second and page: two words on each page, which the index arithmetic below
    // relies on.
    ASSERT_EQ(words.size(), 4u) << html;
    // Page heights turn pdftotext's downward y into the report's upward y: on the 792-point page a
    // yMin of 92 means a top edge at 700.
    const double heights[] = {792, 842};
    const char* fonts[] = {"Helvetica", "Times-Roman"};
    for (int p = 0; p < 2; ++p) {
        const std::string loc =
            std::string("//Occurence[VarPairs/VarPair[VarName='FontName']/VarValue='") + fonts[p] + "']/Location/";
        // Pages in the report count from 0. This is an ASSERT because the number queries below
        // would throw if the font had no location.
        ASSERT_EQ(XPath(xml, "string(" + loc + "@page)"), std::to_string(p)) << fonts[p];
        const auto& first = words[size_t(2 * p)];
        // Page 0 uses words 0 and 1, page 1 words 2 and 3; the line's left edge comes from the
        // first word and its right edge from the last.
        const auto& last = words[size_t(2 * p + 1)];
        EXPECT_NEAR(Number(xml, "string(" + loc + "@minX)"), first[0], 1.0) << fonts[p];
        EXPECT_NEAR(Number(xml, "string(" + loc + "@maxX)"), last[2], 1.0) << fonts[p];
        // Text boxes run from descent to ascent; poppler's from its own font box: a point or two.
        EXPECT_NEAR(Number(xml, "string(" + loc + "@maxY)"), heights[p] - first[1], 2.5) << fonts[p];
        EXPECT_NEAR(Number(xml, "string(" + loc + "@minY)"), heights[p] - first[3], 2.5) << fonts[p];
    }

    // The image: on the page pdfimages names, where its matrix puts it (72,500 100 x 100).
    const std::string list = RunTestCommand("pdfimages -list " + ShellQuote(fPdf)).output;
    std::istringstream rows(list);
    std::string line;
    // The list opens with a line of column titles and a line of dashes, so the first image is on
    // the third line.
    std::getline(rows, line);
    std::getline(rows, line);
    int imagePage = 0;
    ASSERT_TRUE(std::getline(rows, line)) << list;
    std::istringstream(line) >> imagePage;
    const std::string image =
        "//PreflightResultEntry[PreflightResultEntryMessage/StringContext/ConstantPairs/ConstantPair"
        "[ConstantName='ActionID']][.//VarName='EffectiveResolution']//Occurence/Location/";
    // pdfimages counts pages from 1 and the report from 0, so page 1 is expected as "0".
    EXPECT_EQ(XPath(xml, "string(" + image + "@page)"), std::to_string(imagePage - 1));
    EXPECT_NEAR(Number(xml, "string(" + image + "@minX)"), 72, 0.01);
    EXPECT_NEAR(Number(xml, "string(" + image + "@minY)"), 500, 0.01);
    // The matrix scales the unit square by 100 and moves it by 72 and 500, so the right edge is 72
    // + 100 = 172 and the top edge 500 + 100 = 600.
    EXPECT_NEAR(Number(xml, "string(" + image + "@maxX)"), 172, 0.01);
    EXPECT_NEAR(Number(xml, "string(" + image + "@maxY)"), 600, 0.01);
}

}  // namespace
