#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GADocSaveParams.h"
#include "GEncoding.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVActor.h"
#include "GOVAddContentObject.h"
#include "GOVChangeSplitInCharacters.h"
#include "GOVDocModelAccess.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GtxTextInfo.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {

std::string GatherTempPath(const std::string& leaf) {
    return (std::filesystem::temp_directory_path() / leaf).string();
}

// The numbers of a gathered item, kept after the page it came from is gone.
struct GatheredItem {
    GPoint start, end, firstSpace;
    double pointSize = 0, mSize = 0, top = 0, bottom = 0, charSpacing = 0, wordSpacing = 0, angle = 0;
    bool selected = false;
};

std::vector<GatheredItem> CopyItems(const GtxTextInfoReport& report) {
    std::vector<GatheredItem> out;
    for (const GtxTextInfo* info : report.GetItems()) {
        GatheredItem i;
        info->GetBaseLine(i.start, i.end);
        i.firstSpace = info->GetFirstSpacePoint();
        i.pointSize = info->GetPointSize();
        i.mSize = info->GetMSize();
        i.top = info->GetTop();
        i.bottom = info->GetBottom();
        i.charSpacing = info->GetCharSpacing();
        i.wordSpacing = info->GetWordSpacing();
        i.angle = info->GetAngle();
        i.selected = info->IsSelected();
        out.push_back(i);
    }
    return out;
}

// Gathers the first page of a file in a visitor-table run behind the given selection steps.
std::vector<GatheredItem> GatherInRun(const std::string& path, int32_t onlySelected = 0, int32_t mode = 0,
                                      std::vector<GOVisitorBase*> selection = {}) {
    GODocument document{GPathName(path)};
    GtxTextInfoReport report(mode);
    GOVTable table;
    for (GOVisitorBase* v : selection) table.Append(v);
    table.Append(new GtxGatherTextItemsVisitor(onlySelected, &report));
    GOVDocModelAccess access(document);
    GOVRun run(table, access, GOVScope(), nullptr);
    run.Execute();
    return CopyItems(report);
}

// The texts of the first page's content, forms included.
long CountPageTexts(const std::string& path) {
    GODocument document{GPathName(path)};
    std::vector<GOContentObject*> objects;
    const auto page = document.GetPage(0);
    page->GetContent().Flatten(objects);
    long n = 0;
    for (GOContentObject* o : objects)
        if (dynamic_cast<GOText*>(o)) ++n;
    return n;
}

// One word box of `pdftotext -bbox` (top-down page coordinates).
struct PdftotextWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

std::vector<PdftotextWord> PdftotextWords(const std::string& path, double& pageHeight) {
    const auto out = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " -");
    std::vector<PdftotextWord> words;
    std::smatch m;
    std::string s = out.output;
    const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    if (std::regex_search(s, m, page)) pageHeight = std::stod(m[2]);
    const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(s.begin(), s.end(), word), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The standard metrics (ascender, descender in em) with which the judge draws its boxes.
struct FontBoxMetrics {
    double ascent, descent;
};

// What pdftotext says of one text: the box of its words, turned into baseline, size and
// direction through the font's ascender and descender. The words are those whose box holds
// the item's baseline start.
struct JudgedBaseline {
    GPoint start, end;
    double size = 0;
    double angle = 0;
    int words = 0;
};

JudgedBaseline JudgeAgainstWords(const GatheredItem& item, const std::vector<PdftotextWord>& words, double height,
                                 const FontBoxMetrics& metrics) {
    // Quarter turn of the item, as pdftotext groups its words.
    const int rot = int(std::lround(item.angle / (M_PI / 2))) & 3;
    JudgedBaseline j;
    double lo = 1e9, hi = -1e9, across0 = 0, across1 = 0;
    const double sx = item.start.x, sy = height - item.start.y, ex = item.end.x, ey = height - item.end.y;
    for (const PdftotextWord& w : words) {
        const bool onLine = rot == 0 || rot == 2 ? (w.yMin <= sy && sy <= w.yMax) : (w.xMin <= sx && sx <= w.xMax);
        if (!onLine) continue;
        const double a = rot == 0 || rot == 2 ? w.xMin : w.yMin, b = rot == 0 || rot == 2 ? w.xMax : w.yMax;
        const double from = rot == 0 || rot == 2 ? std::min(sx, ex) : std::min(sy, ey);
        const double to = rot == 0 || rot == 2 ? std::max(sx, ex) : std::max(sy, ey);
        if (b < from - 1 || a > to + 1) continue;
        ++j.words;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        across0 = rot == 0 || rot == 2 ? w.yMin : w.xMin;
        across1 = rot == 0 || rot == 2 ? w.yMax : w.xMax;
    }
    if (!j.words) return j;
    j.size = (across1 - across0) / (metrics.ascent - metrics.descent);
    const double up = metrics.ascent * j.size;  // from the box's top-side edge to the baseline
    switch (rot) {
        case 0:  // left to right, y down in the box
            j.start = GPoint(lo, height - (across0 + up));
            j.end = GPoint(hi, j.start.y);
            break;
        case 1:  // upwards: ascent to the left
            j.start = GPoint(across0 + up, height - hi);
            j.end = GPoint(j.start.x, height - lo);
            break;
        case 2:  // right to left: ascent below
            j.start = GPoint(hi, height - (across1 - up));
            j.end = GPoint(lo, j.start.y);
            break;
        default:  // downwards: ascent to the right
            j.start = GPoint(across1 - up, height - lo);
            j.end = GPoint(j.start.x, height - hi);
            break;
    }
    j.angle = rot * M_PI / 2;
    // The word box ends with the last glyph; the baseline runs on by the character spacing
    // that follows it.
    j.end.x += std::cos(j.angle) * item.charSpacing;
    j.end.y += std::sin(j.angle) * item.charSpacing;
    return j;
}

double GatherAngleDifference(double a, double b) {
    return std::fabs(std::remainder(a - b, 2 * M_PI));
}

void ExpectAgreesWithPdftotext(const std::vector<GatheredItem>& items, const std::string& path,
                               const std::vector<FontBoxMetrics>& metrics) {
    double height = 0;
    const auto words = PdftotextWords(path, height);
    ASSERT_GT(height, 0);
    ASSERT_EQ(items.size(), metrics.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const JudgedBaseline j = JudgeAgainstWords(items[i], words, height, metrics[i]);
        ASSERT_GT(j.words, 0);
        EXPECT_NEAR(items[i].start.x, j.start.x, 0.5);
        EXPECT_NEAR(items[i].start.y, j.start.y, 0.5);
        EXPECT_NEAR(items[i].end.x, j.end.x, 0.5);
        EXPECT_NEAR(items[i].end.y, j.end.y, 0.5);
        EXPECT_NEAR(items[i].pointSize, j.size, 0.5);
        EXPECT_LT(GatherAngleDifference(items[i].angle, j.angle), 0.01);
    }
}

const FontBoxMetrics kHelveticaBox{0.718, -0.207};
const FontBoxMetrics kTimesBox{0.683, -0.217};

// The standard fonts' metrics come from the installed URW fonts.
class TextGathering : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }
};

}  // namespace

// A page that ghostscript wrote from PostScript: plain, turned by a quarter and by a half
// turn, another font and size, letter- and word-spaced text (ashow / widthshow) and a
// horizontally squeezed font.
TEST_F(TextGathering, GhostscriptPageAgreesWithPdftotext) {
    RequireTools("gs", "pdftotext");
    const std::string ps =
        "%!PS\n<< /PageSize [400 400] >> setpagedevice\n"
        "/Helvetica findfont 12 scalefont setfont\n"
        "50 300 moveto (Hello world) show\n"
        "gsave 200 100 translate 90 rotate 0 0 moveto (Turned) show grestore\n"
        "gsave 350 50 translate 180 rotate 0 0 moveto (Upside) show grestore\n"
        "/Times-Roman findfont 20 scalefont setfont\n"
        "50 200 moveto (Big text) show\n"
        "/Helvetica findfont 10 scalefont setfont\n"
        "50 350 moveto 2 0 (spaced out) ashow\n"
        "50 250 moveto 6 0 32 (wide words here) widthshow\n"
        "/Helvetica findfont [8 0 0 10 0 0] makefont setfont\n"
        "50 150 moveto (squeezed) show\n"
        "showpage\n";
    const std::string pdf = GatherTempPath("gs.pdf");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(ps, pdf));

    const auto items = GatherInRun(pdf);
    EXPECT_EQ(long(items.size()), CountPageTexts(pdf));
    // Identify the items by where they start.
    std::vector<FontBoxMetrics> metrics;
    for (const GatheredItem& i : items) metrics.push_back(std::fabs(i.start.y - 200) < 1 ? kTimesBox : kHelveticaBox);
    ExpectAgreesWithPdftotext(items, pdf, metrics);

    bool sawTurned = false, sawUpside = false;
    for (const GatheredItem& i : items) {
        if (std::fabs(i.start.x - 200) < 0.5 && std::fabs(i.start.y - 100) < 0.5) {
            sawTurned = true;
            EXPECT_NEAR(i.angle, M_PI / 2, 1e-6);
        }
        if (std::fabs(i.start.x - 350) < 0.5 && std::fabs(i.start.y - 50) < 0.5) {
            sawUpside = true;
            EXPECT_NEAR(std::fabs(i.angle), M_PI, 1e-6);
        }
    }
    EXPECT_TRUE(sawTurned);
    EXPECT_TRUE(sawUpside);
}

// A page that the object model writes: texts with character spacing, word spacing,
// horizontal scaling and turned text matrices, gathered from the saved file.
TEST_F(TextGathering, FactoryPageAgreesWithPdftotext) {
    RequireTools("pdftotext", "qpdf");
    const std::string pdf = GatherTempPath("factory.pdf");
    {
        GODocument doc(true);
        auto page = doc.InsertPage(0, GRect(0, 0, 400, 400));
        auto helvetica =
            GOObjectFactory::CreateBase14Font(GString("Helvetica"), &GWinAnsiEncoding::GetInstance(), doc.GetGADoc());
        auto times =
            GOObjectFactory::CreateBase14Font(GString("Times-Roman"), &GWinAnsiEncoding::GetInstance(), doc.GetGADoc());
        struct Case {
            const char* text;
            std::shared_ptr<GOFontResource> font;
            double size, tc, tw, tz;
            GMatrix tm;
        };
        const Case cases[] = {
            {"Plain text", helvetica, 12, 0, 0, 100, GMatrix(1, 0, 0, 1, 40, 360)},
            {"Letter spaced", helvetica, 12, 1.5, 0, 100, GMatrix(1, 0, 0, 1, 40, 330)},
            {"Word spaced out", times, 14, 0, 8, 100, GMatrix(1, 0, 0, 1, 40, 300)},
            {"Squeezed words", helvetica, 12, 0.5, 3, 70, GMatrix(1, 0, 0, 1, 40, 270)},
            {"Scaled matrix", times, 10, 0, 0, 100, GMatrix(1.5, 0, 0, 1.5, 40, 240)},
            {"Going up", helvetica, 12, 0, 0, 100, GMatrix(0, 1, -1, 0, 300, 60)},
            {"Upside down", helvetica, 12, 1, 2, 100, GMatrix(-1, 0, 0, -1, 250, 40)},
        };
        for (const Case& c : cases) {
            GOGraphicState state;
            state.SetFont(c.font);
            state.SetFontSize(c.size);
            auto t = std::make_unique<GOText>(GString(c.text), state);
            t->SetCharSpacing(c.tc);
            t->SetWordSpacing(c.tw);
            t->SetHorizontalScale(c.tz);
            t->SetStartMatrix(c.tm);
            page->GetContent().Append(std::move(t));
        }
        page->SaveContent();
        doc.Save(GADocSaveParams(1, GPathName(pdf)));
    }
    ASSERT_TRUE(QpdfCheck(pdf));

    const auto items = GatherInRun(pdf);
    ASSERT_EQ(items.size(), 7u);
    ExpectAgreesWithPdftotext(
        items, pdf, {kHelveticaBox, kHelveticaBox, kTimesBox, kHelveticaBox, kTimesBox, kHelveticaBox, kHelveticaBox});
    // The spacings as page lengths: Tc and Tw times the horizontal scale (and the matrix).
    EXPECT_NEAR(items[1].charSpacing, 1.5, 1e-9);
    EXPECT_NEAR(items[2].wordSpacing, 8, 1e-9);
    EXPECT_NEAR(items[3].charSpacing, 0.35, 1e-9);
    EXPECT_NEAR(items[3].wordSpacing, 2.1, 1e-9);
    EXPECT_NEAR(items[4].pointSize, 15, 1e-9);
    EXPECT_NEAR(items[5].angle, M_PI / 2, 1e-9);
    EXPECT_NEAR(std::fabs(items[6].angle), M_PI, 1e-9);
    // Top and bottom measured across the baseline: the same for the turned texts as for the
    // upright one of the same font and size.
    EXPECT_GT(items[0].top, 0.5 * 12);
    EXPECT_LT(items[0].bottom, -0.1 * 12);
    for (size_t i : {size_t(5), size_t(6)}) {
        EXPECT_NEAR(items[i].top, items[0].top, 1e-6) << i;
        EXPECT_NEAR(items[i].bottom, items[0].bottom, 1e-6) << i;
    }
}

namespace {

// A one-page file (300 x 300) with Helvetica as /F1 and a form /Fm1 whose content is given.
std::string WriteGatherPage(const std::string& leaf, const std::string& content, const std::string& formContent = "",
                            const std::string& formMatrix = "1 0 0 1 0 0") {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string xobjects;
    if (!formContent.empty()) {
        const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix [" + formMatrix +
                                         "] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                                     formContent);
        xobjects = " /XObject << /Fm1 " + std::to_string(form) + " 0 R >>";
    }
    b.AddPage(
        "/MediaBox [0 0 300 300] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >>" + xobjects + " >>",
        content);
    const std::string path = GatherTempPath(leaf);
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

bool AllFinite(const GatheredItem& i) {
    for (double v : {i.start.x, i.start.y, i.end.x, i.end.y, i.firstSpace.x, i.firstSpace.y, i.pointSize, i.mSize,
                     i.top, i.bottom, i.charSpacing, i.wordSpacing, i.angle})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// Text in a form drawn through a matrix and a changed CTM lands where pdftotext sees it.
TEST_F(TextGathering, TextInFormIsGatheredInPageSpace) {
    RequireTools("pdftotext");
    const std::string path = WriteGatherPage("form.pdf", "q 1 0 0 1 20 30 cm /Fm1 Do Q\n",
                                             "BT /F1 10 Tf 30 40 Td (Inside the form) Tj ET\n", "2 0 0 2 10 0");
    const auto items = GatherInRun(path);
    ASSERT_EQ(items.size(), 1u);
    // (30, 40) through the form matrix (x2, +10) and the CTM (+20, +30).
    EXPECT_NEAR(items[0].start.x, 90, 1e-6);
    EXPECT_NEAR(items[0].start.y, 110, 1e-6);
    EXPECT_NEAR(items[0].pointSize, 20, 1e-6);
    ExpectAgreesWithPdftotext(items, path, {kHelveticaBox});
}

// Clip texts count as texts of their own: a pure clip text (mode 7) through the element it
// clips, a filled-and-clipping text (mode 4) as the painted text and as its clip text. Each
// clip is gathered once, even when several elements share it.
TEST_F(TextGathering, ClipTextsAreGatheredOnce) {
    const std::string path =
        WriteGatherPage("clip.pdf",
                        "q BT 7 Tr /F1 12 Tf 20 200 Td (Clip only) Tj ET\n"
                        "0 0 300 300 re f 10 10 20 20 re f Q\n"
                        "q BT 4 Tr /F1 12 Tf 20 100 Td (Fill and clip) Tj ET 0 0 300 300 re f Q\n");
    for (bool inRun : {true, false}) {
        SCOPED_TRACE(inRun ? "in a run" : "over the content");
        std::vector<GatheredItem> items;
        if (inRun) {
            items = GatherInRun(path);
        } else {
            GODocument document{GPathName(path)};
            const auto page = document.GetPage(0);
            GtxTextInfoReport report;
            GtxGatherTextItemsVisitor gather(0, &report);
            gather.GatherContent(page->GetContent());
            items = CopyItems(report);
        }
        ASSERT_EQ(items.size(), 3u);
        int at200 = 0, at100 = 0;
        for (const GatheredItem& i : items) {
            EXPECT_NEAR(i.start.x, 20, 1e-6);
            if (std::fabs(i.start.y - 200) < 1e-6) ++at200;
            if (std::fabs(i.start.y - 100) < 1e-6) ++at100;
        }
        EXPECT_EQ(at200, 1);
        EXPECT_EQ(at100, 2);
    }
}

// Broken or odd texts: none crashes or gives positions that are not numbers. A text without
// a font, or whose font the page lacks, has no baseline and adds no item.
TEST_F(TextGathering, BadTextsGiveNoItemOrFiniteOnes) {
    struct Case {
        const char* name;
        const char* content;
        size_t items;
    };
    const Case cases[] = {
        {"no font", "BT 20 20 Td (No font) Tj ET\n", 0},
        {"font the page lacks", "BT /F9 12 Tf 20 20 Td (Missing) Tj ET\n", 0},
        {"zero size", "BT /F1 0 Tf 20 20 Td (Zero) Tj ET\n", 1},
        {"singular CTM", "q 0 0 0 0 0 0 cm BT /F1 12 Tf 20 20 Td (Flat) Tj ET Q\n", 1},
        {"singular text matrix", "BT /F1 12 Tf 0 0 0 0 20 20 Tm (Flat) Tj ET\n", 1},
        {"empty string", "BT /F1 12 Tf 20 20 Td () Tj ET\n", 1},
        {"zero scale", "BT /F1 12 Tf 0 Tz 20 20 Td (Thin) Tj ET\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = GatherInRun(WriteGatherPage("bad.pdf", c.content));
        ASSERT_EQ(items.size(), c.items);
        for (const GatheredItem& i : items) EXPECT_TRUE(AllFinite(i));
    }
}

// The first space point, and the baselines of the three modes.
TEST_F(TextGathering, FirstSpacePointAndModes) {
    RequireTools("pdftotext");
    const std::string path = WriteGatherPage("modes.pdf",
                                             "BT /F1 10 Tf 100 100 Td (ab cd) Tj ET\n"
                                             "BT /F1 10 Tf 100 50 Td (abcd) Tj ET\n");
    const auto mode0 = GatherInRun(path, 0, 0);
    ASSERT_EQ(mode0.size(), 2u);
    // The space starts where pdftotext's first word ends.
    double height = 0;
    const auto words = PdftotextWords(path, height);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0].text, "ab");
    EXPECT_NEAR(mode0[0].firstSpace.x, words[0].xMax, 0.01);
    EXPECT_NEAR(mode0[0].firstSpace.y, 100, 1e-9);
    // Without a space: the end point.
    EXPECT_EQ(mode0[1].firstSpace, mode0[1].end);
    EXPECT_NEAR(mode0[0].angle, 0, 1e-12);

    // Mode 1 leaves horizontal texts as they are.
    const auto mode1 = GatherInRun(path, 0, 1);
    ASSERT_EQ(mode1.size(), 2u);
    EXPECT_EQ(mode1[0].start, mode0[0].start);
    EXPECT_EQ(mode1[0].end, mode0[0].end);

    // Mode 2: a baseline from one point size above the start down to the start, turned by -90 degrees.
    const auto mode2 = GatherInRun(path, 0, 2);
    ASSERT_EQ(mode2.size(), 2u);
    EXPECT_NEAR(mode2[0].start.x, 100, 1e-9);
    EXPECT_NEAR(mode2[0].start.y, 110, 1e-9);
    EXPECT_EQ(mode2[0].end, mode0[0].start);
    EXPECT_NEAR(mode2[0].angle, -M_PI / 2, 1e-12);
    // The space point of a text without a space follows the moved end point.
    EXPECT_EQ(mode2[1].firstSpace, mode2[1].end);
}

// The report owns its items and collects their content objects; the selected flag of an
// item is its own.
TEST_F(TextGathering, ReportCollectsAndDeletes) {
    const std::string path = WriteGatherPage("report.pdf",
                                             "BT /F1 10 Tf 10 10 Td (one) Tj ET BT /F1 10 Tf 10 30 Td (two) Tj ET\n"
                                             "BT /F1 10 Tf 10 50 Td (three) Tj ET\n");
    GODocument document{GPathName(path)};
    const auto page = document.GetPage(0);
    GtxTextInfoReport report(2);
    GtxGatherTextItemsVisitor gather(0, &report);
    gather.GatherContent(page->GetContent());
    ASSERT_EQ(report.GetItems().GetCount(), 3u);
    GTable<GOContentObject*> objects;
    report.CollectContentObjects(false, objects);
    ASSERT_EQ(objects.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(objects[i], page->GetContent().GetObject(i));
    // Outside a run every text is selected; deselect one.
    report.GetItems()[1]->SetSelected(false);
    report.CollectContentObjects(true, objects);
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_EQ(objects[1], page->GetContent().GetObject(2));
    for (GtxTextInfo* item : report.GetItems()) item->SetSelected(false);
    report.CollectContentObjects(true, objects);
    EXPECT_TRUE(objects.IsEmpty());

    // A clone gathers into the same report, with the report's mode.
    std::unique_ptr<GOVisitorBase> clone(gather.CreateClone());
    static_cast<GtxGatherTextItemsVisitor&>(*clone).GatherContent(page->GetContent());
    EXPECT_EQ(report.GetItems().GetCount(), 6u);
    EXPECT_NEAR(report.GetItems()[5]->GetAngle(), -M_PI / 2, 1e-12);

    report.DeleteItem(0);
    EXPECT_EQ(report.GetItems().GetCount(), 5u);
    report.DeleteItem(99);  // out of range: nothing happens
    EXPECT_EQ(report.GetItems().GetCount(), 5u);
    report.DeleteAllItems();
    EXPECT_TRUE(report.GetItems().IsEmpty());
}

// The flow of the report page builder: a text added to the page's content, split into
// characters and gathered with only-selected set gives one item per character of the added
// text, standing where pdftotext sees the characters; the text that was on the page is not
// gathered.
TEST_F(TextGathering, AddedSplitTextGivesOneItemPerCharacter) {
    RequireTools("pdftotext");
    const std::string in = WriteGatherPage("flow.pdf", "BT /F1 10 Tf 10 250 Td (Already here) Tj ET\n");
    GODocument scratch(true);
    GOGraphicState state;
    state.SetFont(
        GOObjectFactory::CreateBase14Font(GString("Helvetica"), &GWinAnsiEncoding::GetInstance(), scratch.GetGADoc()));
    state.SetFontSize(20);
    auto added = std::make_shared<GOText>(GString("Wave"), state);
    added->SetStartMatrix(GMatrix(1, 0, 0, 1, 50, 100));

    const std::string out = GatherTempPath("flow-out.pdf");
    GtxTextInfoReport report;
    std::vector<GatheredItem> items;
    {
        GODocument document{GPathName(in)};
        GOVTable table;
        table.Append(new GOVSelectType(GOPageContent::GetClassType()));
        table.Append(new GOVAddContentObject(added, -1));
        table.Append(new GOVSelectLastAdded);
        table.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
        table.Append(new GOVChangeSplitInCharacters);
        table.Append(new GtxGatherTextItemsVisitor(1, &report));
        GOVDocModelAccess access(document);
        GOVRun run(table, access, GOVScope(), nullptr);
        run.Execute();
        items = CopyItems(report);
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }
    ASSERT_EQ(items.size(), 4u);
    // Each character starts where the one before it ends, on the same baseline.
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_NEAR(items[i].start.x, items[i - 1].end.x, 1e-6);
        EXPECT_NEAR(items[i].start.y, 100, 1e-6);
        EXPECT_TRUE(items[i].selected);
    }
    EXPECT_NEAR(items[0].start.x, 50, 1e-6);
    double height = 0;
    const auto words = PdftotextWords(out, height);
    const PdftotextWord* wave = nullptr;
    for (const auto& w : words)
        if (w.text == "Wave") wave = &w;
    ASSERT_TRUE(wave);
    EXPECT_NEAR(items.front().start.x, wave->xMin, 0.5);
    EXPECT_NEAR(items.back().end.x, wave->xMax, 0.5);
}

// Vertical writing: the angle is the direction of the text-space x axis less 90 degrees,
// the baseline runs down the column, the spacings use the start matrix's d, and top and
// bottom are measured along x of the turned frame.
TEST_F(TextGathering, VerticalTextRunsDownTheColumn) {
    RequireTools("pdftotext");
    const std::string pdf = GatherTempPath("vertical.pdf");
    {
        GODocument doc(true);
        auto page = doc.InsertPage(0, GRect(0, 0, 300, 300));
        auto horizontal =
            GOObjectFactory::CreateSystemFont(GString("IPAGothic"), doc.GetGADoc(), 1, GString(), nullptr, true);
        ASSERT_TRUE(horizontal);
        QPDFObjectHandle dict = horizontal->GetObject();
        dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-V"));
        auto vertical = GOFontResource::Create(dict);
        ASSERT_TRUE(vertical->IsVertical());
        GOGraphicState state;
        state.SetFont(vertical);
        state.SetFontSize(20);
        auto t = std::make_unique<GOText>(GString("\xE7\xB8\xA6\xE6\x9B\xB8\xE3\x81\x8D"), state);  // three characters
        t->SetCharSpacing(2);
        t->SetStartMatrix(GMatrix(1, 0, 0, 1, 150, 250));
        page->GetContent().Append(std::move(t));
        page->SaveContent();
        doc.Save(GADocSaveParams(1, GPathName(pdf)));
    }
    const auto items = GatherInRun(pdf);
    ASSERT_EQ(items.size(), 1u);
    const GatheredItem& v = items[0];
    EXPECT_NEAR(v.angle, -M_PI / 2, 1e-9);
    EXPECT_NEAR(v.start.x, 150, 1e-6);
    EXPECT_NEAR(v.start.y, 250, 1e-6);
    EXPECT_NEAR(v.end.x, 150, 1e-6);
    EXPECT_LT(v.end.y, v.start.y - 50);  // three characters of 20 points, going down
    EXPECT_NEAR(v.charSpacing, 2, 1e-9);
    // Measured along x after turning the page by minus the angle: for a column going down
    // that is the extent of the box along the column from its start.
    EXPECT_NEAR(v.top, v.start.y - v.end.y, 1e-6);
    EXPECT_NEAR(v.bottom, 0, 1e-6);
    // pdftotext finds the characters inside the column the baseline runs down.
    double height = 0;
    const auto words = PdftotextWords(pdf, height);
    ASSERT_FALSE(words.empty());
    for (const auto& w : words) {
        EXPECT_GT(w.xMax, 150 - 10.5);
        EXPECT_LT(w.xMin, 150 + 10.5);
        EXPECT_GE(height - w.yMin, v.end.y - 0.5);
        EXPECT_LE(height - w.yMax, v.start.y + 0.5);
    }
}
