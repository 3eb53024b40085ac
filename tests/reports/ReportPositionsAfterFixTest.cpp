// Where the XML report places findings on a page that a fix changed after the checks
// logged them: on the objects as they stand in the saved file, judged by poppler.
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>

#include "FlaggedAfterFixRun.h"
#include "GrXMLReportGeneratorV1.h"
#include "PdfBuilderTestDir.h"
#include "ReportTestSupport.h"
#include "OutsideJudges.h"
#include "XmllintXPath.h"

namespace {

class ReportPositionsAfterFix : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RequireTools("xmllint", "pdftotext", "pdfimages");
        StartRealFileReports();
        ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("input.pdf")));
        fDoc = std::make_unique<GODocument>(GPathName(Path("input.pdf")));
        FlaggedAfterFixRun::CheckThenFix(*fDoc, fDatabase);
    }
    void TearDown() override {
        fDoc.reset();
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }

    // Saves the document (judged by qpdf) and writes the XML report over it (judged by
    // xmllint); answers the report's path.
    std::string SaveAndReport(const std::string& leaf) {
        fSaved = Path(leaf + ".pdf");
        fDoc->Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(fSaved)));
        std::string qpdf;
        EXPECT_TRUE(QpdfCheck(fSaved, &qpdf)) << qpdf;
        const std::string xml = Path(leaf + ".xml");
        GrXMLReportGeneratorV1 writer(&fDatabase, fDoc->GetGADoc(), GPathName(xml));
        writer.Generate();
        const auto lint = RunTestCommand("xmllint --valid --noout " + ShellQuote(xml) + " 2>&1");
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
        return xml;
    }
    // Saves and reports the document; the text's and the image's Locations must be their
    // boxes on the saved page, as poppler reads it.
    void ExpectLocatedOnTheSavedPage(const std::string& leaf) {
        const std::string xml = SaveAndReport(leaf);
        // The fix took the three squares out: the text is the first object of the saved page.
        EXPECT_EQ(FlaggedAfterFixRun::KindAt(fSaved, 0, 0), "text");

        const auto words = WordBoxes();
        ASSERT_EQ(words.size(), 2u);
        const std::string text = kTextLocation;
        EXPECT_EQ(XPath(xml, "string(" + text + "/@page)"), "0");
        EXPECT_NEAR(std::stod(XPath(xml, "string(" + text + "/@minX)")), words[0][0], 1.0);
        EXPECT_NEAR(std::stod(XPath(xml, "string(" + text + "/@maxX)")), words[1][2], 1.0);
        // Text boxes run from descent to ascent; poppler's from its own font box: a point or two.
        EXPECT_NEAR(std::stod(XPath(xml, "string(" + text + "/@minY)")), words[0][1], 2.5);
        EXPECT_NEAR(std::stod(XPath(xml, "string(" + text + "/@maxY)")), words[0][3], 2.5);

        // The image: on the page pdfimages names, where its matrix puts it.
        std::istringstream rows(RunTestCommand("pdfimages -list " + ShellQuote(fSaved)).output);
        std::string line;
        std::getline(rows, line);
        std::getline(rows, line);
        ASSERT_TRUE(std::getline(rows, line));
        int imagePage = 0;
        std::istringstream(line) >> imagePage;
        const std::string image = kImageLocation;
        EXPECT_EQ(XPath(xml, "string(" + image + "/@page)"), std::to_string(imagePage - 1));
        EXPECT_EQ(XPath(xml, "string(" + image + "/@minX)"), "72");
        EXPECT_EQ(XPath(xml, "string(" + image + "/@minY)"), "500");
        EXPECT_EQ(XPath(xml, "string(" + image + "/@maxX)"), "172");
        EXPECT_EQ(XPath(xml, "string(" + image + "/@maxY)"), "600");
    }

    static std::string XPath(const std::string& path, const std::string& expression) {
        return XmllintXPath(path, expression);
    }
    // pdftotext's word boxes of the saved file's first page, in page space (xMin, yMin,
    // xMax, yMax).
    std::vector<std::array<double, 4>> WordBoxes() const {
        const std::string html = RunTestCommand("pdftotext -f 1 -l 1 -bbox " + ShellQuote(fSaved) + " -").output;
        std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<std::array<double, 4>> words;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
            words.push_back(
                {std::stod((*it)[1]), 792 - std::stod((*it)[4]), std::stod((*it)[3]), 792 - std::stod((*it)[2])});
        return words;
    }

    static constexpr const char* kTextLocation =
        "//Occurence[VarPairs/VarPair[VarName='FontName']/VarValue='Helvetica']/Location";
    static constexpr const char* kImageLocation =
        "//PreflightResultEntry[.//VarName='EffectiveResolution']//Occurence/Location";

    std::unique_ptr<GODocument> fDoc;
    GrReportDatabase fDatabase;
    std::string fSaved;
};

// The checks before the fix and, as profiles compile them, the fix (which logs the
// objects it removes) before the checks: either way the findings land on the saved page's
// objects.
TEST_F(ReportPositionsAfterFix, FlaggedObjectsAreLocatedWhereTheSavedPageHasThem) {
    ExpectLocatedOnTheSavedPage("checked-then-fixed");
}

TEST_F(ReportPositionsAfterFix, FindingsLoggedAfterTheFixRenumberedThePageAreLocatedToo) {
    ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("fix-first.pdf")));
    fDoc = std::make_unique<GODocument>(GPathName(Path("fix-first.pdf")));
    fDatabase.Clear();
    FlaggedAfterFixRun::FixThenCheck(*fDoc, fDatabase);
    ExpectLocatedOnTheSavedPage("fixed-then-checked");
}

TEST_F(ReportPositionsAfterFix, AnObjectThatNoLongerMatchesGetsThePageOnly) {
    // After the run the text moves 400 points down: the page no longer holds the object
    // the finding was logged for, so the report must not give the old box (where the
    // saved page shows nothing) nor another object's.
    FlaggedAfterFixRun::MoveTheText(*fDoc);
    const std::string xml = SaveAndReport("moved");
    const auto words = WordBoxes();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_LT(words[0][3], 400);

    const std::string text = kTextLocation;
    EXPECT_EQ(XPath(xml, "count(" + text + ")"), "1");
    EXPECT_EQ(XPath(xml, "string(" + text + "/@page)"), "0");
    EXPECT_EQ(XPath(xml, "count(" + text + "/@minX)"), "0");
    EXPECT_EQ(XPath(xml, "count(" + text + "/@maxY)"), "0");
    // The image did not change and is still found.
    const std::string image = kImageLocation;
    EXPECT_EQ(XPath(xml, "string(" + image + "/@minX)"), "72");
    EXPECT_EQ(XPath(xml, "string(" + image + "/@maxY)"), "600");
}

TEST_F(ReportPositionsAfterFix, FindingsWithoutAKeptPageSignatureGetThePageOnly) {
    // The same findings read over another document of the same page: nothing was kept for
    // it, so its content objects are not placed.
    ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("other.pdf")));
    GODocument other{GPathName(Path("other.pdf"))};
    const std::string xml = Path("other.xml");
    GrXMLReportGeneratorV1 writer(&fDatabase, other.GetGADoc(), GPathName(xml));
    writer.Generate();
    EXPECT_EQ(XPath(xml, std::string("string(") + kTextLocation + "/@page)"), "0");
    EXPECT_EQ(XPath(xml, std::string("count(") + kTextLocation + "/@minX)"), "0");
    EXPECT_EQ(XPath(xml, std::string("count(") + kImageLocation + "/@minX)"), "0");
}

}  // namespace
