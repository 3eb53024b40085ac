// The text items (point size, white and black text overprint, invisible text): the visitors
// they append, stored settings, older profiles, strictness, summaries, and their checks and
// fixes over PDFs judged by qpdf, pdftotext and renders.
#include <memory>
#include <regex>
#include <set>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetPageItemSupport.h"
#include "GpetTextItems.h"
#include "OutsideJudges.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests the text items first as settings and visitors and then on real pages. WritePdf puts a
// content stream on a page with fixed resources, a profile with one item runs over the file, and
// the findings are counted by message id. Fixing runs write a second file, which a checking
// profile reads again and which the helpers Tool, Render and OverprintEntries compare with the
// input through outside programs. Many tests also import an older profile, compare the strictness
// of two items or read a summary, without any PDF.
class TextItems : public PageItemsTest {};

// Both states are in the resources of every page, whether or not the content uses them, so a file
// starts out with two "/op true" entries and one /OPM. /op is the overprint of fills; strokes
// would need /OP.
const char* const kFontResources =
    "/MediaBox [0 0 400 400] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
    "/Encoding /WinAnsiEncoding >> >> /ExtGState << /OpFill << /op true >> /OpFillMode << /op true /OPM 1 >> >> >>";

std::string WritePdf(const std::string& path, const std::string& content) {
    PdfBuilder pdf;
    pdf.AddPage(kFontResources, content);
    return WrittenPdf(pdf, path);
}

std::string Tool(const std::string& command, const std::string& pdf) {
    // The final dash makes pdftotext write to standard output, where the result is captured, and
    // not to a file beside the PDF.
    const GTestCommandResult r = RunTestCommand(command + " " + ShellQuote(pdf) + " -");
    EXPECT_EQ(r.exitCode, 0) << command;
    return r.output;
}

std::string Render(const std::string& pdf) {
    // The path of the PDF serves as output prefix; with -singlefile no page number is added and
    // -gray gives the .pgm ending, so the picture lies at the path plus ".pgm". At 36 dpi the page
    // of 400 points becomes 200 by 200 pixels.
    EXPECT_EQ(RunTestCommand("pdftoppm -r 36 -gray -singlefile " + ShellQuote(pdf) + " " + ShellQuote(pdf)).exitCode,
              0);
    return PdfBuilder::ReadFile(pdf + ".pgm");
}

// The graphic state entries about overprint of the file (from qpdf's JSON), as "key=value".
std::multiset<std::string> OverprintEntries(const std::string& pdf) {
    const GTestCommandResult r = RunTestCommand("qpdf --json " + ShellQuote(pdf));
    EXPECT_EQ(r.exitCode, 0);
    // A multiset, since the same entry in two dictionaries has to count twice.
    std::multiset<std::string> entries;
    // The quote after the group keeps /OPM from being taken for /OP. An entry "/OPM": 1 becomes
    // "OPM=1".
    const std::regex entry(R"re("/(op|OP|OPM)": (true|false|\d+))re");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), entry), end; it != end; ++it)
        entries.insert((*it)[1].str() + "=" + (*it)[2].str());
    return entries;
}

TEST_F(TextItems, TextSizeVisitorsStrictnessSummaryAndImport) {
    GpetVisitorList plain, plates;
    NewPageItem<GpetTextSize>({})->CreateCheckVisitors(nullptr, plain);
    NewPageItem<GpetTextSize>({{22001, GValue(true)}, {22002, GValue(3L)}})->CreateCheckVisitors(nullptr, plates);
    // Without the plate mode the check works on everything and carries -1 plates. With it, a
    // selection by number of plates replaces the first visitor, and the limit of 3 shows up in
    // both visitors.
    EXPECT_EQ(Describe(plain), (Strings{" Operation=1", "Check text point size Size=5.000000 Mode=1 Plates=-1"}));
    EXPECT_EQ(Describe(plates), (Strings{"Select objects by number of colour plates Operator=5 Plates=3",
                                         "Check text point size Size=5.000000 Mode=3 Plates=3"}));

    GmProfile store;
    // A larger minimum size is stricter, as it reports more text: 6 against 5. With the plate mode
    // on both sides, fewer plates are stricter at the same size: 2 against 3. An item limited by
    // plates is not stricter than an unlimited one with a smaller size the other way round: 9
    // without plates against 5 with plates counts as neither equal nor stricter.
    const PlateLimitComparison cases[] = {
        {false, 6, 2, false, 5, 2, false, true}, {false, 5, 2, false, 5, 2, true, false},
        {true, 6, 2, false, 5, 2, false, true},  {false, 9, 2, true, 5, 2, false, false},
        {true, 5, 2, true, 5, 3, false, true},   {true, 5, 2, true, 5, 2, true, false},
        {true, 5, 3, true, 6, 2, false, false},
    };
    for (const PlateLimitComparison& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        auto a =
            NewPageItem<GpetTextSize>({{22001, GValue(c.plateA)}, {22000, GValue(c.a)}, {22002, GValue(c.platesA)}});
        auto b =
            NewPageItem<GpetTextSize>({{22001, GValue(c.plateB)}, {22000, GValue(c.b)}, {22002, GValue(c.platesB)}});
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
    }

    GpetItemSummary summary;
    NewPageItem<GpetTextSize>({{22001, GValue(true)}})->DescribeSettings(summary);
    EXPECT_EQ(SummaryIds(summary.checkLines), (std::vector<long>{202410, 0, 202412, 202460, 0, 202461}));

    // A missing 22008 takes the plate mode read before it.
    GOPDFDict dict(store.GetDoc());
    // The same item is read twice with 22001 changed in between, so 22008 has to follow the value
    // in the dictionary and cannot keep the true from the first reading.
    dict.PutBoolean(22001, true);
    auto read = ItemReadFrom<GpetTextSize>(dict);
    EXPECT_TRUE(read.GetBoolParameter(22008));
    dict.PutBoolean(22001, false);
    read.ReadParameters(dict);
    EXPECT_FALSE(read.GetBoolParameter(22008));

    ScopedLegacyKeys legacyKeys;
    GmProfile legacy;
    // One older profile holds two checks that both become this item: 22000 with the size 6.5 in
    // 22001, and 22002 with the size 4 in 22003 and the plates in 22004. The item's own 22001 is
    // the plate mode, not a size.
    const std::pair<long, const char*> values[] = {{1019, "1"},
                                                   {22000, "1"},
                                                   {22001, "6.5"},
                                                   {22002, "1"},
                                                   {22003, "4"},
                                                   {22004, "3"},
                                                   {22000 + ScopedLegacyKeys::kErrorOffset, "1"}};
    for (const auto& v : values) legacy.Put(v.first, GString(v.second));
    auto imported = ImportedItem<GpetTextSize>(legacy, 2);
    EXPECT_FALSE(imported.GetBoolParameter(22001));
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 22000), 6.5);
    EXPECT_EQ(imported.GetLongParameter(100004), 1);
    // The keys of the first check are used up, so a second import into the same item brings the
    // one with plates and turns the plate mode on. A third finds nothing more and returns 0.
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 2);
    EXPECT_TRUE(imported.GetBoolParameter(22001));
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 22000), 4);
    EXPECT_EQ(imported.GetLongParameter(22002), 3);
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 0);
    ExpectLegacyKeysRemoved(legacy, {22000L, 22001L, 22002L, 22003L, 22004L});
}

TEST_F(TextItems, SmallTextIsFoundAtItsSizeOnThePage) {
    // 4 pt, 6 pt, 10 pt drawn at a third (3.33 pt), and 4 pt in CMYK on two plates.
    const std::string input = WritePdf(TempPath("sizes.pdf"),
                                       "BT /F1 4 Tf 10 10 Td (Four) Tj ET\n"
                                       "BT /F1 6 Tf 10 50 Td (Six) Tj ET\n"
                                       "q 0.333 0 0 0.333 0 0 cm BT /F1 10 Tf 30 300 Td (Scaled) Tj ET Q\n"
                                       "BT 0.5 0.5 0 0 k /F1 4 Tf 10 200 Td (Plates) Tj ET\n");
    struct Case {
        double size;
        bool plateMode;
        long plates;
        size_t found;
    } cases[] = {{5, false, 2, 3}, {4, false, 2, 1}, {7, false, 2, 4}, {5, true, 2, 1}, {5, true, 3, 0}};
    // The sizes on the page are 4, 6, 3.33 and 4. A limit of 5 finds three, a limit of 7 all four,
    // and a limit of 4 just the scaled text, because text exactly at the limit is not too small.
    // In plate mode only the text on two plates qualifies, and it drops out when three are asked
    // for.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.plates));
        ItemTestProfile profile(false);
        profile.Add(*NewPageItem<GpetTextSize>(
            {{22000, GValue(c.size)}, {22001, GValue(c.plateMode)}, {22002, GValue(c.plates)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrTextTooSmall), c.found);
    }
}

TEST_F(TextItems, BlackTextVisitorsSettingsAndImport) {
    auto limited =
        NewPageItem<GpetTextBlackText>({{22003, GValue(true)}, {22004, GValue(10.0)}, {22005, GValue(true)}});
    GpetVisitorList check, fix;
    limited->CreateCheckVisitors(nullptr, check);
    limited->CreateFixVisitors(nullptr, true, fix);
    // Two distinct size selections, the second a copy of the first.
    std::vector<GOVisitorBase*> sizes;
    // Collected as pointers, because equal descriptions alone could not tell a copy from the same
    // visitor appended twice.
    for (GOVisitorBase* v : VisitorListGetVisitors(check))
        if (v->GetTitle() == GString("Select text by point size")) sizes.push_back(v);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NE(sizes[0], sizes[1]);
    EXPECT_EQ(Describe(sizes), (Strings{"Select text by point size Operator=2 Size=10.000000",
                                        "Select text by point size Operator=2 Size=10.000000"}));
    const Strings fixes = Describe(fix);
    // The fill and the stroke are set by separate visitors, so each combination has to occur once,
    // while the step for all separations occurs twice.
    EXPECT_EQ(std::count(fixes.begin(), fixes.end(), "Set overprint Fill=2 Stroke=999"), 1);
    EXPECT_EQ(std::count(fixes.begin(), fixes.end(), "Set overprint Fill=999 Stroke=2"), 1);
    EXPECT_EQ(std::count(fixes.begin(), fixes.end(), "Overprint on all separations"), 2);

    ItemTestProfile fixingProfile(true);
    GpetVisitorList none;
    // Given a fixing profile in place of the null pointer above, the item appends no check
    // visitors.
    limited->CreateCheckVisitors(&fixingProfile.Get(), none);
    EXPECT_TRUE(Describe(none).empty());

    GmProfile store;
    struct Case {
        bool limitA;
        double a;
        bool limitB;
        double b;
        bool equal, stricter;
    } cases[] = {{false, 12, true, 12, false, true},
                 {false, 12, false, 20, true, false},
                 {true, 14, true, 12, false, true},
                 {true, 12, true, 12, true, false},
                 {true, 12, false, 12, false, false}};
    // No size limit is stricter than a limit, and a limit of 14 is stricter than 12 because more
    // text falls under it. With both limits off the sizes play no part, so 12 and 20 are equal.
    // The second item has its fix on, which must not matter.
    for (const Case& c : cases) {
        auto a = NewPageItem<GpetTextBlackText>({{22003, GValue(c.limitA)}, {22004, GValue(c.a)}});
        auto b =
            NewPageItem<GpetTextBlackText>({{22003, GValue(c.limitB)}, {22004, GValue(c.b)}, {22005, GValue(true)}});
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
    }

    // A dictionary with the size limit on and no fix key reads the fix as on.
    GOPDFDict dict(store.GetDoc());
    dict.PutBoolean(22003, true);
    auto read = ItemReadFrom<GpetTextBlackText>(dict);
    EXPECT_TRUE(read.GetBoolParameter(22005));

    ExpectSummaryIds(*limited, std::vector<long>{202420, 202421, 0, 202412}, std::vector<long>{202452});

    ScopedLegacyKeys legacyKeys;
    // The older keys hold texts: the size "9" in 22007 has to arrive as the number 9 in 22004,
    // which in the item is the size limit.
    LegacyTextsProfile legacy({{1019, "1"}, {22005, "1"}, {22006, "1"}, {22007, "9"}, {22200, "1"}});
    auto imported = ImportedItem<GpetTextBlackText>(legacy, 1);
    EXPECT_TRUE(imported.GetBoolParameter(22003));
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 22004), 9);
    EXPECT_TRUE(imported.GetBoolParameter(22005));
    ExpectLegacyKeysRemoved(legacy, {22005L, 22006L, 22007L, 22200L});
}

TEST_F(TextItems, BlackTextThatKnocksOutIsFoundAndTheFixMakesItOverprint) {
    RequireTools("qpdf", "pdftotext", "pdftoppm");
    // Grey black text knocking out, CMYK black text that overprints, red text, and large
    // black text above the size limit.
    const std::string input = WritePdf(TempPath("black.pdf"),
                                       "BT 0 g /F1 10 Tf 10 10 Td (Knocks out) Tj ET\n"
                                       "q /OpFillMode gs BT 0 0 0 1 k /F1 10 Tf 10 50 Td (Overprints) Tj ET Q\n"
                                       "BT 1 0 0 rg /F1 10 Tf 10 90 Td (Red) Tj ET\n"
                                       "BT 0 g /F1 30 Tf 10 200 Td (Large) Tj ET\n");
    // This profile is used on the input and again on the fixed file, so both counts come from the
    // same settings. With a limit of 12 the 10 point grey text is found; the 30 point text is not.
    ItemTestProfile checking(false, *NewPageItem<GpetTextBlackText>({{22003, GValue(true)}, {22004, GValue(12.0)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(checking, input), kStrBlackKnocksOut), 1u);
    // Without a limit the large text counts as well, 1 + 1 = 2. The CMYK text already overprints
    // and the red one is not black, so neither is found.
    ItemTestProfile anySize(false, *NewPageItem<GpetTextBlackText>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(anySize, input), kStrBlackKnocksOut), 2u);

    const std::string output = TempPath("black-fixed.pdf");
    ItemTestProfile fixing(
        true, *NewPageItem<GpetTextBlackText>({{22003, GValue(true)}, {22004, GValue(12.0)}, {22005, GValue(true)}}));
    const std::vector<int32_t> fixed = RunItemProfile(fixing, input, output);
    EXPECT_EQ(CountFindings(fixed, kStrOverprintChanged), 1u);
    EXPECT_EQ(CountFindings(fixed, kStrOverprintOnAllSeparations), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    EXPECT_EQ(CountFindings(RunItemProfile(checking, output), kStrBlackKnocksOut), 0u);
    // The fixed text has a graphic state that overprints its fill with overprint mode 1, and
    // its grey became K-only CMYK; the large text still knocks out. Both overprinting texts
    // share the state the rewritten content names; the dictionaries it no longer names are gone.
    const std::multiset<std::string> entries = OverprintEntries(output);
    EXPECT_EQ(entries.count("op=true"), 1u);
    EXPECT_EQ(entries.count("OPM=1"), 1u);
    // The large text lies above the limit of the fix, so the check without a limit still finds it.
    EXPECT_EQ(CountFindings(RunItemProfile(anySize, output), kStrBlackKnocksOut), 1u);
    EXPECT_EQ(Tool("pdftotext", output), Tool("pdftotext", input));
    // The texts stand on bare paper, where overprinting changes nothing, so the two pictures must
    // be equal byte for byte.
    EXPECT_EQ(Render(output), Render(input));
}

TEST_F(TextItems, WhiteTextThatOverprintsIsFoundAndFixed) {
    RequireTools("qpdf", "pdftoppm");
    // The black rectangle lies under the texts, so white text that overprints would have ink
    // beneath it. The grey text under the same state is there to show that the fix picks by colour
    // and not by state.
    const std::string input = WritePdf(TempPath("whitetext.pdf"),
                                       "0 g 0 0 400 400 re f\n"
                                       "q /OpFill gs BT 1 g /F1 12 Tf 10 10 Td (White overprints) Tj ET Q\n"
                                       "BT 1 g /F1 12 Tf 10 50 Td (White knocks out) Tj ET\n"
                                       "q /OpFill gs BT 0.5 g /F1 12 Tf 10 90 Td (Grey overprints) Tj ET Q\n");
    auto item = NewPageItem<GpetTextWhiteText>({});
    const VisitorSequences lists = ItemSequences(*item);
    EXPECT_EQ(lists.check.size(), 2u * (21 + 3));
    EXPECT_TRUE(lists.fix.empty());
    GpetItemSummary summary;
    item->DescribeSettings(summary);
    EXPECT_EQ(SummaryIds(summary.checkLines), std::vector<long>{202425});
    EXPECT_TRUE(SummaryIds(summary.fixLines).empty());

    ItemTestProfile checking(false, *item);
    EXPECT_EQ(CountFindings(RunItemProfile(checking, input), kStrWhiteOverprints), 1u);
    const std::string output = TempPath("whitetext-fixed.pdf");
    ItemTestProfile fixing(true, *NewPageItem<GpetTextWhiteText>({{22006, GValue(true)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrOverprintChanged), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    // The grey text still overprints; the white text no longer does.
    EXPECT_EQ(OverprintEntries(input).count("op=true"), 2u);
    // The two entries counted in the input are the two states of the page resources, not the two
    // overprinting texts. At least one has to survive for the grey text.
    EXPECT_GE(OverprintEntries(output).count("op=true"), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(checking, output), kStrWhiteOverprints), 0u);
    EXPECT_EQ(Render(output), Render(input));
}

TEST_F(TextItems, InvisibleTextIsFoundAndTheFixRemovesOnlyIt) {
    RequireTools("qpdf", "pdftotext", "pdftoppm");
    // Text mode 3 neither fills nor strokes, mode 2 does both. The stroked text is visible
    // although its mode is not the default, so it must be left alone.
    const std::string input = WritePdf(TempPath("invisibletext.pdf"),
                                       "BT /F1 12 Tf 10 10 Td (Visible words) Tj ET\n"
                                       "BT 3 Tr /F1 12 Tf 10 50 Td (Hidden words) Tj ET\n"
                                       "q /OpFill gs BT 2 Tr /F1 12 Tf 10 90 Td (Stroked words) Tj ET Q\n");
    auto item = NewPageItem<GpetInvisibleText>({{22007, GValue(true)}});
    GpetVisitorList check, fix, off;
    item->CreateCheckVisitors(nullptr, check);
    item->CreateFixVisitors(nullptr, true, fix);
    NewPageItem<GpetInvisibleText>({})->CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(Describe(check), Strings{"Check invisible paths"});
    ASSERT_EQ(Describe(fix).size(), 2u);
    EXPECT_EQ(Describe(fix)[1], "Remove invisible paths");
    EXPECT_TRUE(Describe(off).empty());
    // The check list above holds no selection visitor; the item names the selection group 1
    // instead.
    EXPECT_EQ(item->GetCheckSelectionGroup(), 1);

    // pdftotext reads the text that renders nothing.
    EXPECT_NE(Tool("pdftotext", input).find("Hidden words"), std::string::npos);
    ItemTestProfile checking(false, *NewPageItem<GpetInvisibleText>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(checking, input), kStrInvisibleText), 1u);
    const std::string output = TempPath("invisibletext-fixed.pdf");
    ItemTestProfile fixing(true, *item);
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrInvisibleTextRemoved), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    const std::string text = Tool("pdftotext", output);
    EXPECT_EQ(text.find("Hidden words"), std::string::npos);
    EXPECT_NE(text.find("Visible words"), std::string::npos);
    EXPECT_NE(text.find("Stroked words"), std::string::npos);
    EXPECT_EQ(CountFindings(RunItemProfile(checking, output), kStrInvisibleText), 0u);
    // The removed text painted nothing, so the page has to look exactly as before.
    EXPECT_EQ(Render(output), Render(input));

    ScopedLegacyKeys legacyKeys;
    // Key 22009 switches the check on in the older profile and 22202 its fix, which becomes 22007
    // in the item.
    LegacyTextsProfile legacy({{1019, "1"}, {22009, "1"}, {22202, "1"}});
    auto imported = ImportedItem<GpetInvisibleText>(legacy, 1);
    EXPECT_TRUE(imported.GetBoolParameter(22007));
    ExpectLegacyKeysRemoved(legacy, {22009, 22202});
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
