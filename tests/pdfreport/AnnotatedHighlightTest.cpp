/*
 * Checks how a finding on a PDF page is turned into a highlight that dims everything but the
 * object found. The first tests feed hand-made quads to the static geometry steps: growing a quad,
 * sorting quads into groups and building the dimming path. The fixture then runs a real thin-line
 * check over a one-page file and keeps its single finding, which the later tests look up again in
 * a document, compare with the XML report, and draw as an annotation in a copy. That copy is saved
 * and rendered so that the result is judged by its pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GADocSaveParams.h"
#include "GOAnnotation.h"
#include "GOColor.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVLineWidthVisitors.h"
#include "GOVTable.h"
#include "GrAnnotatedReportItems.h"
#include "GrHighlightAnnotationBuilder.h"
#include "GrReportDatabase.h"
#include "GrReportItem.h"
#include "GrReportStrings.h"
#include "GrXMLReportGeneratorV2.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportDrawingTestSupport.h"

namespace {
using Builder = GrHighlightAnnotationBuilder;

// Keeps the corners in the order given, since ExpectQuad compares them by index, and marks the
// quad valid.
GQuadPoint Quad(GPoint a, GPoint b, GPoint c, GPoint d) {
    GQuadPoint q;
    q.p[0] = a;
    q.p[1] = b;
    q.p[2] = c;
    q.p[3] = d;
    q.valid = true;
    return q;
}
// Corners run counterclockwise from the lower left.
GQuadPoint RectQuad(double l, double b, double r, double t) {
    return Quad({l, b}, {r, b}, {r, t}, {l, t});
}

// Compares corner by corner, so the same shape started at another corner fails. The valid flag is
// not compared.
void ExpectQuad(const GQuadPoint& actual, const GQuadPoint& expected) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual.p[i].x, expected.p[i].x, 1e-6) << "corner " << i;
        EXPECT_NEAR(actual.p[i].y, expected.p[i].y, 1e-6) << "corner " << i;
    }
}

// Covers quads without area as well: the single point (10, 20) becomes the square from (5, 15) to
// (15, 25). A quad given clockwise has to grow outward too and keep its corner order, so the edge
// direction alone must not decide which side is outside. For the diamond, h is about 7.07, which
// moves the lowest corner from y = -10 to about -17.07.
TEST(HighlightQuads, GrowingMovesEveryEdgeOutwardByFive) {
    struct Case {
        const char* name;
        GQuadPoint quad;
        GQuadPoint grown;
    };
    const double h = 5 * std::sqrt(2.0);  // a 45-degree edge moved by 5 shifts its corners by this along the axes
    const Case cases[] = {
        {"one point", Quad({10, 20}, {10, 20}, {10, 20}, {10, 20}), RectQuad(5, 15, 15, 25)},
        {"horizontal segment", Quad({10, 20}, {30, 20}, {30, 20}, {10, 20}),
         Quad({35, 15}, {35, 25}, {5, 25}, {5, 15})},
        {"vertical segment", Quad({10, 20}, {10, 40}, {10, 40}, {10, 20}), RectQuad(5, 15, 15, 45)},
        {"axis-aligned rectangle", RectQuad(10, 20, 30, 50), RectQuad(5, 15, 35, 55)},
        {"rectangle given clockwise", Quad({10, 20}, {10, 50}, {30, 50}, {30, 20}),
         Quad({5, 15}, {5, 55}, {35, 55}, {35, 15})},
        {"diamond", Quad({0, -10}, {10, 0}, {0, 10}, {-10, 0}),
         Quad({0, -10 - h}, {10 + h, 0}, {0, 10 + h}, {-10 - h, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GQuadPoint q = c.quad;
        Builder::GrowQuad(q, 5.0);
        // The segment cases may start at another corner: compare as sets of corners.
        if (std::string(c.name).find("segment") != std::string::npos) {
            // Bounds are enough here because each expected result is an upright rectangle.
            GRect a = q.GetBounds(), e = c.grown.GetBounds();
            EXPECT_NEAR(a.left, e.left, 1e-6);
            EXPECT_NEAR(a.bottom, e.bottom, 1e-6);
            EXPECT_NEAR(a.right, e.right, 1e-6);
            EXPECT_NEAR(a.top, e.top, 1e-6);
        } else {
            ExpectQuad(q, c.grown);
        }
    }
}

// Boxes in one group must not overlap each other, and a box covered by another one adds nothing.
// In the last row the box from (0, 0) to (10, 10) arrives third but replaces the first one, which
// it contains, so it is expected at index 0, ahead of the box that came second.
TEST(HighlightQuads, GroupsKeepOverlappingBoxesApart) {
    struct Case {
        const char* name;
        std::vector<GQuadPoint> quads;
        std::vector<std::vector<GRect>> groups;  // bounds of the members
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"disjoint boxes share a group",
         {RectQuad(0, 0, 10, 10), RectQuad(20, 0, 30, 10)},
         {{GRect(0, 0, 10, 10), GRect(20, 0, 30, 10)}}},
        {"overlapping boxes go to two groups",
         {RectQuad(0, 0, 10, 10), RectQuad(5, 5, 15, 15)},
         {{GRect(0, 0, 10, 10)}, {GRect(5, 5, 15, 15)}}},
        {"a box inside an earlier one is dropped",
         {RectQuad(0, 0, 10, 10), RectQuad(2, 2, 8, 8)},
         {{GRect(0, 0, 10, 10)}}},
        {"an equal box is dropped", {RectQuad(0, 0, 10, 10), RectQuad(0, 0, 10, 10)}, {{GRect(0, 0, 10, 10)}}},
        {"a box holding an earlier one takes its place",
         {RectQuad(2, 2, 8, 8), RectQuad(20, 0, 30, 10), RectQuad(0, 0, 10, 10)},
         {{GRect(0, 0, 10, 10), GRect(20, 0, 30, 10)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder::Quads quads;
        for (const auto& q : c.quads) quads.Add(q);
        Builder::QuadGroups groups;
        Builder::GroupQuads(quads, groups);
        // The counts are asserted before the loops because the indexing below would otherwise run
        // past the end of a shorter result. Members are then compared in order, not as a set.
        ASSERT_EQ(groups.GetSize(), c.groups.size());
        for (size_t g = 0; g < c.groups.size(); ++g) {
            ASSERT_EQ(groups[g].GetSize(), c.groups[g].size());
            for (size_t m = 0; m < c.groups[g].size(); ++m) EXPECT_EQ(groups[g][m].GetBounds(), c.groups[g][m]);
        }
    }
}

// Disjoint quads give the outer rectangle plus one hole each, 1 + 2 = 3 subpaths. Overlapping
// quads fall into two groups, so the path keeps only its outer rectangle and gets two clip objects
// instead. Without quads only the rectangle is left, and all of it is dimmed.
TEST(HighlightQuads, DimmingPathHasOneHolePerQuadOrOneClipPerGroup) {
    const GRect rect(-100, -100, 200, 200);
    Builder::Quads disjoint{RectQuad(0, 0, 10, 10), RectQuad(20, 0, 30, 10)};
    auto path = Builder::BuildDimmingPath(rect, disjoint);
    EXPECT_EQ(path->GetNrSubPaths(), 3u);
    EXPECT_TRUE(path->GetClipObjects().empty());
    Builder::Quads overlapping{RectQuad(0, 0, 10, 10), RectQuad(5, 5, 15, 15)};
    path = Builder::BuildDimmingPath(rect, overlapping);
    EXPECT_EQ(path->GetNrSubPaths(), 1u);
    EXPECT_EQ(path->GetClipObjects().size(), 2u);
    path = Builder::BuildDimmingPath(rect, Builder::Quads());
    EXPECT_EQ(path->GetNrSubPaths(), 1u);
}

// A page with a hair line (the finding) and a grey box; the thin-line check runs over it.
class AnnotatedHighlightTest : public PdfBuilderTestDir {
protected:
    // Runs from x = 50 to x = 120 at y = 50 with width 0.05, under the 0.14 given to the check in
    // SetUp. The tests below rely on these coordinates.
    static constexpr const char* kLine = "q 0.05 w 0 0 1 RG 50 50 m 120 50 l S Q\n";
    static constexpr const char* kBox = "0.5 g 200 200 60 40 re f\n";

    // Writes the page, runs the check and builds fItem from the one log it leaves. The file must
    // be written before the document opens it. A failed assertion here keeps the test body from
    // running, so the tests can use fItem without checking it.
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        AddReportStrings();
        fProcessed = Path("processed.pdf");
        PdfBuilder pdf;
        pdf.AddPage("/MediaBox [0 0 300 300]", std::string(kBox) + kLine);
        ASSERT_TRUE(pdf.WriteTo(fProcessed));
        GOVTable table;
        table.Append(new GOVCheckLineWidth(0.14, 1));
        GODocument document{GPathName(fProcessed)};
        GOVDocModelAccess access(document);
        GOVRun run(table, access, GOVScope(), &fDatabase);
        run.Execute();
        ASSERT_EQ(fDatabase.GetNumLogs(), 1u);
        const auto& log = fDatabase.GetLog(0);
        fItem = std::make_unique<GrReportItem>(log.configuration, GRect());
        fItem->TryAdd(log.values.get(), log.values->GetPageIndex());
    }

    // The box the XML report gives for the finding.
    GRect XmlLocation(const GADoc& doc) {
        const std::string xml = Path("report.xml");
        GrXMLReportGeneratorV2 writer(&fDatabase, doc, GPathName(xml));
        writer.Generate();
        auto attribute = [&](const char* name) {
            const auto r =
                RunTestCommand("xmllint --xpath " + ShellQuote(std::string("string(//Location[1]/@") + name + ")") +
                               " " + ShellQuote(xml) + " 2>/dev/null");
            // std::stod throws on empty output, so a missing attribute or a failed command ends
            // the test instead of passing as 0.
            return std::stod(r.output);
        };
        return GRect(attribute("minX"), attribute("minY"), attribute("maxX"), attribute("maxY"));
    }

    std::string fProcessed;
    GrReportDatabase fDatabase;
    // Built from the first log of fDatabase and declared after it, so it is destroyed first. The
    // tests pass the raw pointer both as an entry of the item list and as the key to its quads.
    std::unique_ptr<GrReportItem> fItem;
};

// The quad found for the item must match the XML box to 0.01. The checks against 50 and 120 tie
// both to the line as drawn, so the two cannot agree on a wrong place.
TEST_F(AnnotatedHighlightTest, ItemQuadsAreWhereTheXmlReportPlacesTheFinding) {
    GODocument processed{GPathName(fProcessed)};
    const GRect expected = XmlLocation(processed.GetGADoc());
    GrAnnotatedReportItems items(&processed, &fDatabase, {fItem.get()});
    ASSERT_EQ(items.GetItems().size(), 1u);
    // Only the sum is checked, so the test does not depend on whether the finding counts as an
    // error or a warning.
    EXPECT_EQ(items.GetNumErrors() + items.GetNumWarnings(), 1);
    const auto& quads = items.GetItemQuads(0, fItem.get());
    ASSERT_EQ(quads.GetSize(), 1u);
    const GRect box = quads[0].GetBounds();
    EXPECT_NEAR(box.left, expected.left, 0.01);
    EXPECT_NEAR(box.bottom, expected.bottom, 0.01);
    EXPECT_NEAR(box.right, expected.right, 0.01);
    EXPECT_NEAR(box.top, expected.top, 0.01);
    EXPECT_NEAR(box.left, 50, 0.1);
    EXPECT_NEAR(box.right, 120, 0.1);
}

// The finding was recorded while the line was the second object on the page. The rows make it the
// first and the third, so looking it up by its old position alone would give the box or nothing
// useful. The expected place stays the same, because the line itself does not move.
TEST_F(AnnotatedHighlightTest, ObjectsAreFoundAfterThePageContentChanged) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"objects swapped", std::string(kLine) + kBox},
        {"an object inserted before", std::string("0 1 0 rg 10 250 20 20 re f\n") + kBox + kLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The processed file is rewritten in place, so the findings still name it.
        PdfBuilder pdf;
        pdf.AddPage("/MediaBox [0 0 300 300]", c.content);
        ASSERT_TRUE(pdf.WriteTo(fProcessed));
        GODocument processed{GPathName(fProcessed)};
        GrAnnotatedReportItems items(&processed, &fDatabase, {fItem.get()});
        const auto& quads = items.GetItemQuads(0, fItem.get());
        ASSERT_EQ(quads.GetSize(), 1u);
        const GRect box = quads[0].GetBounds();
        EXPECT_NEAR(box.left, 50, 0.1);
        EXPECT_NEAR(box.right, 120, 0.1);
        EXPECT_NEAR((box.bottom + box.top) / 2, 50, 0.1);
    }
}

TEST_F(AnnotatedHighlightTest, AnnotationDimsThePageExceptAroundTheObject) {
    const std::string copyPath = Path("copy.pdf");
    // Two documents with equal content are needed: the findings are looked up in the processed
    // file, while the annotation is added to the copy.
    std::filesystem::copy_file(fProcessed, copyPath);
    GODocument processed{GPathName(fProcessed)};
    GrAnnotatedReportItems items(&processed, &fDatabase, {fItem.get()});
    GODocument copy{GPathName(copyPath)};
    const GOColorSpec red(GOColorSpaceResource::GetDeviceRGB(), GORGBValue(1, 0, 0));
    Builder builder(&copy, &items, red);
    GADict dict = builder.CreateItemAnnotation(0, fItem.get());
    EXPECT_EQ(dict.GetNameValue("Subtype"), GName("QVZL:AnnotatedReport"));
    EXPECT_EQ(dict.GetIntegerValue("F"), 192);
    // The page box grown by four page heights each way.
    EXPECT_EQ(dict.GetRealsValue("Rect"), (std::vector<double>{-1200, -1200, 1500, 1500}));
    const std::string out = Path("annotated.pdf");
    copy.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    std::string qpdf;
    EXPECT_TRUE(QpdfCheck(out, &qpdf)) << qpdf;

    // At 72 dpi one pixel is one point, so the 300-point page is 300 pixels wide and the samples
    // below can use page coordinates.
    const auto image = ReportDrawingTest::RenderRgb(out, Path("render"), 72);
    ASSERT_EQ(image.width, 300);
    // Image rows count from the top and PDF y from the bottom: y = 53 reads row 247.
    auto at = [&](double x, double y) { return image.At(int(x), int(300 - y)); };
    // Around the line, within the 5-point margin: not dimmed.
    for (auto p : {at(85, 53), at(85, 47), at(47, 50), at(123, 50)}) {
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 255);
        EXPECT_EQ(p.b, 255);
    }
    // Elsewhere: red at 30 % over white.
    for (auto p : {at(150, 150), at(85, 60), at(20, 20)}) {
        EXPECT_EQ(p.r, 255);
        EXPECT_NEAR(p.g, 178, 3);
        EXPECT_NEAR(p.b, 178, 3);
    }
    // The grey box is dimmed too.
    const auto grey = at(230, 220);
    // An undimmed grey has equal red and green, so a clear lead of red shows that the colour lies
    // over the box as well.
    EXPECT_GT(grey.r, grey.g + 20);
}

TEST_F(AnnotatedHighlightTest, NoItemAnnotationIsSharedPerRunOfRequestsForAPage) {
    PdfBuilder pdf;
    for (int i = 0; i < 5; ++i) pdf.AddPage("/MediaBox [0 0 100 100]");
    const std::string path = Path("pages.pdf");
    ASSERT_TRUE(pdf.WriteTo(path));
    GODocument processed{GPathName(fProcessed)};
    GrAnnotatedReportItems items(&processed, &fDatabase, {});
    GODocument copy{GPathName(path)};
    Builder builder(&copy, &items, GOColorSpec());
    // Page numbers count from 0. Two requests in a row for page 3 share one annotation, but after
    // a request for page 4 the next one for page 3 adds a second, as only an unbroken run is
    // shared.
    EXPECT_TRUE(builder.GetNoItemAnnotation(3).IsEqual(builder.GetNoItemAnnotation(3)));
    EXPECT_EQ(copy.GetPage(3)->GetNumAnnotations(), 1);
    builder.GetNoItemAnnotation(4);
    builder.GetNoItemAnnotation(3);
    EXPECT_EQ(copy.GetPage(3)->GetNumAnnotations(), 2);
    EXPECT_EQ(copy.GetPage(4)->GetNumAnnotations(), 1);
    builder.CreateClearAnnotation();
    // The clear annotation lands on the first page, which had none before.
    EXPECT_EQ(copy.GetPage(0)->GetNumAnnotations(), 1);
}

}  // namespace
