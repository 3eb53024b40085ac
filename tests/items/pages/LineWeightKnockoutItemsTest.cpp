// The line-weight and white-knockout items: the visitors they append, their stored form with
// its format versions, older profiles, strictness, summaries, and their checks and fixes over
// PDFs judged by the content streams, qpdf and renders.
#include <algorithm>
#include <memory>
#include <set>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVariableAttributes.h"
#include "GMathLib.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GUnitSupport.h"
#include "GmProfile.h"
#include "GpetLineArtItems.h"
#include "GpetPageItemSupport.h"
#include "OutsideJudges.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

class LineWeightKnockoutItems : public PageItemsTest {};

long StoredFormat(GpetProfileItem& item) {
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item.Save(settings);
    long version = -1;
    settings.GetDict().GetInteger(100005, version);
    return version;
}

// Every line width the content streams of the file set ("w" operators), read from qpdf's
// uncompressed form of the file.
std::vector<double> ContentLineWidths(const std::string& pdf) {
    const std::string qdf = pdf + ".qdf";
    EXPECT_EQ(RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(pdf) + " " + ShellQuote(qdf)).exitCode,
              0);
    const std::string text = PdfBuilder::ReadFile(qdf);
    std::vector<double> widths;
    const std::regex w(R"((?:^|\s)(-?[0-9.]+) w\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), w), end; it != end; ++it)
        widths.push_back(std::stod((*it)[1]));
    return widths;
}

// Stroked lines drawn 0.1, 0.5 and 0 (a hairline) wide, one of 1 unit under a 0.1 scale
// (drawn 0.1 wide), a filled rectangle (no stroke) and a 0.1 line on two plates (CMYK).
std::string LineWidthPdf(const std::string& path) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 400 400]",
                "0.1 w 10 10 m 300 10 l S\n"
                "0.5 w 10 30 m 300 30 l S\n"
                "0 w 10 50 m 300 50 l S\n"
                "q 0.1 0 0 0.1 0 0 cm 1 w 100 700 m 3000 700 l S Q\n"
                "0.05 w 10 100 100 100 re f\n"
                "0.1 w 0.5 0.5 0 0 K 10 300 m 300 300 l S\n");
    return WrittenPdf(pdf, path);
}

TEST_F(LineWeightKnockoutItems, LineWeightVisitorsInBothModes) {
    auto plain = NewPageItem<GpetLineArtLineWeight>({{23006, GValue(true)}, {23011, GValue(0.3)}});
    auto plates = NewPageItem<GpetLineArtLineWeight>(
        {{23001, GValue(true)}, {23002, GValue(2L)}, {23006, GValue(true)}, {23011, GValue(0.3)}});
    GpetVisitorList check, fix, plateCheck, plateFix, off;
    plain->CreateCheckVisitors(nullptr, check);
    plain->CreateFixVisitors(nullptr, true, fix);
    plates->CreateCheckVisitors(nullptr, plateCheck);
    plates->CreateFixVisitors(nullptr, true, plateFix);
    NewPageItem<GpetLineArtLineWeight>({})->CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(Describe(check), (Strings{"Select paths by line width Operator=1 Width=0.140000",
                                        "Check line width Width=0.140000 Operator=1"}));
    EXPECT_EQ(Describe(fix),
              (Strings{"Select paths by line width Operator=1 Width=0.140000", "Set line width Width=0.300000"}));
    // In plate mode the check has no line-width selection; the fix intersects both.
    EXPECT_EQ(Describe(plateCheck), (Strings{"Select objects by number of colour plates Operator=5 Plates=2",
                                             "Check line width Width=0.140000 Operator=1"}));
    EXPECT_EQ(Describe(plateFix), (Strings{"Select objects by number of colour plates Operator=5 Plates=2",
                                           "Select paths by line width Operator=1 Width=0.140000", " Operation=4",
                                           "Set line width Width=0.300000"}));
    EXPECT_TRUE(Describe(off).empty());
    EXPECT_EQ(plain->GetCheckSelectionGroup(), -1);
    EXPECT_EQ(plain->GetFixSelectionGroup(), -1);
    EXPECT_EQ(plain->GetVersion(), 2);
}

TEST_F(LineWeightKnockoutItems, LineWeightStoredFormatFollowsTheNewWidth) {
    auto item = NewPageItem<GpetLineArtLineWeight>({});
    EXPECT_DOUBLE_EQ(GpetRealParameter(*item, 23000), 0.14);
    EXPECT_DOUBLE_EQ(GpetRealParameter(*item, 23011), 0.14);
    EXPECT_EQ(item->GetVariableAttributes(), nullptr);
    EXPECT_TRUE(item->IsVersion1Compatible());
    EXPECT_EQ(StoredFormat(*item), 1);
    item->SetParameter(23011, GValue(0.2));
    EXPECT_EQ(StoredFormat(*item), 2);
    {
        // A coarser precision takes 0.2 and 0.14 as equal.
        GLocalPrecisionSetter coarse(0.1, 0);
        EXPECT_EQ(StoredFormat(*item), 1);
    }
    EXPECT_EQ(StoredFormat(*item), 2);
    // A variable on the width needs format 2 even with equal widths.
    auto driven = NewPageItem<GpetLineArtLineWeight>({});
    driven->GetOrCreateVariableAttributes()->SetAttribute(GName("23000"), GString("Width"));
    EXPECT_FALSE(driven->IsVersion1Compatible());

    // Round trip of a format-2 item; a format-1 dictionary takes its new width from the width.
    GmProfile store;
    item->SetParameter(23000, GValue(0.5));
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item->Save(settings);
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameItemParameters(*back, *item));
    settings.GetDict().PutInteger(100005, 1);
    auto old = ItemReadFrom<GpetLineArtLineWeight>(settings.GetDict());
    EXPECT_DOUBLE_EQ(GpetRealParameter(old, 23011), 0.5);

    // Missing keys read as zero or as the key of the same type before them, never the default.
    GOPDFDict empty(store.GetDoc());
    empty.PutInteger(100005, 2);
    auto missing = ItemReadFrom<GpetLineArtLineWeight>(empty);
    EXPECT_DOUBLE_EQ(GpetRealParameter(missing, 23000), 0.0);
    GOPDFDict onlyWidth(store.GetDoc());
    onlyWidth.PutInteger(100005, 2);
    onlyWidth.PutReal(23000, 0.25);
    missing.ReadParameters(onlyWidth);
    EXPECT_DOUBLE_EQ(GpetRealParameter(missing, 23011), 0.25);
}

TEST_F(LineWeightKnockoutItems, LineWeightStrictnessSummaryAndLegacyImport) {
    GmProfile store;
    const PlateLimitComparison cases[] = {
        {false, 0.2, 0, false, 0.1, 0, false, true},  {false, 0.1, 0, false, 0.1, 0, true, false},
        {false, 0.1, 0, false, 0.2, 0, false, false}, {true, 0.2, 2, false, 0.1, 0, false, true},
        {false, 0.5, 0, true, 0.1, 2, false, false},  {true, 0.2, 2, true, 0.2, 3, false, true},
        {true, 0.2, 3, true, 0.2, 2, false, false},   {true, 0.2, 2, true, 0.2, 2, true, false},
        {false, 0.1, 5, false, 0.1, 7, true, false},  // the plates count only in plate mode
    };
    for (const PlateLimitComparison& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.platesA) + " vs " + std::to_string(c.b) + "/" +
                     std::to_string(c.platesB));
        auto a = NewPageItem<GpetLineArtLineWeight>(
            {{23001, GValue(c.plateA)}, {23000, GValue(c.a)}, {23002, GValue(c.platesA)}, {23006, GValue(true)}});
        auto b = NewPageItem<GpetLineArtLineWeight>(
            {{23001, GValue(c.plateB)}, {23000, GValue(c.b)}, {23002, GValue(c.platesB)}});
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
    }

    GUnitSupport::SetDefaultUnitCode(GUnitSupport::kPoint);
    auto item = NewPageItem<GpetLineArtLineWeight>(
        {{23001, GValue(true)}, {23002, GValue(3L)}, {23006, GValue(true)}, {23011, GValue(0.25)}});
    GpetItemSummary summary;
    item->DescribeSettings(summary);
    EXPECT_EQ(SummaryIds(summary.checkLines), (std::vector<long>{202510, 0, 202565, 202460, 0, 202461}));
    EXPECT_EQ(summary.checkLines[1].GetText(), GString("0.14 pt"));
    EXPECT_EQ(summary.checkLines[4].GetText(), GString("3"));
    ASSERT_EQ(SummaryIds(summary.fixLines), std::vector<long>{202564});
    EXPECT_EQ(summary.fixLines[0].GetParams(), (std::vector<GString>{GString("0.25 pt"), GString()}));

    ScopedLegacyKeys legacyKeys;
    GmProfile legacy;
    const std::pair<long, const char*> values[] = {
        {1020, "1"},  {23000, "1"}, {23001, "0.2"},
        {23200, "1"}, {23002, "1"}, {23003, "0.3"},
        {23004, "2"}, {23201, "0"}, {23002 + ScopedLegacyKeys::kErrorOffset, "1"}};
    for (const auto& v : values) legacy.Put(v.first, GString(v.second));
    auto imported = ImportedItem<GpetLineArtLineWeight>(legacy, 2);
    EXPECT_FALSE(imported.GetBoolParameter(23001));
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23000), 0.2);
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23011), 0.2);
    EXPECT_TRUE(imported.GetBoolParameter(23006));
    EXPECT_EQ(imported.GetLongParameter(100004), 0);
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 2);
    EXPECT_TRUE(imported.GetBoolParameter(23001));
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23000), 0.3);
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23011), 0.3);
    EXPECT_EQ(imported.GetLongParameter(23002), 2);
    EXPECT_FALSE(imported.GetBoolParameter(23006));
    EXPECT_EQ(imported.GetLongParameter(100004), 1);
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 0);
    ExpectLegacyKeysRemoved(legacy, {23000L, 23001L, 23002L, 23003L, 23004L, 23200L, 23201L});
}

TEST_F(LineWeightKnockoutItems, ThinLinesAreFoundAndTheFixWidensThemInTheContent) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = LineWidthPdf(TempPath("lines.pdf"));
    struct Case {
        double width;
        bool plateMode;
        long plates;
        size_t found;
    } cases[] = {
        {0.14, false, 0, 4},  // 0.1, 0 (hairline), 0.1 scaled, 0.1 CMYK
        {0.1, false, 0, 1},   // only the hairline is thinner than 0.1
        {0.6, false, 0, 5},   // every stroked line
        {0.14, true, 2, 1},   // only the two-plate line is looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ItemTestProfile profile(false);
        profile.Add(*NewPageItem<GpetLineArtLineWeight>(
            {{23000, GValue(c.width)}, {23001, GValue(c.plateMode)}, {23002, GValue(c.plates)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrLineTooThin), c.found);
    }
    EXPECT_EQ(ContentLineWidths(input), (std::vector<double>{0.1, 0.5, 0, 1, 0.05, 0.1}));

    const std::string output = TempPath("lines-fixed.pdf");
    ItemTestProfile fixing(true, *NewPageItem<GpetLineArtLineWeight>({{23006, GValue(true)}, {23011, GValue(0.3)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrLineWidthChanged), 4u);
    EXPECT_TRUE(QpdfCheck(output));
    // The content now draws every formerly thin line 0.3 wide (3 units under the 0.1 scale);
    // the 0.5 line and the unstroked rectangle keep theirs.
    std::vector<double> widths = ContentLineWidths(output);
    std::sort(widths.begin(), widths.end());
    const std::vector<double> expected = {0.05, 0.3, 0.3, 0.3, 0.5, 3};
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], expected[i], 1e-6) << i;
    ItemTestProfile recheck(false, *NewPageItem<GpetLineArtLineWeight>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(recheck, output), kStrLineTooThin), 0u);
    // Wider lines put more ink on the render.
    const auto dark = [](const std::string& pdf) {
        EXPECT_EQ(
            RunTestCommand("pdftoppm -r 400 -gray -singlefile " + ShellQuote(pdf) + " " + ShellQuote(pdf)).exitCode, 0);
        const std::string pgm = PdfBuilder::ReadFile(pdf + ".pgm");
        long ink = 0;
        for (char c : pgm) ink += 255 - static_cast<unsigned char>(c);
        return ink;
    };
    EXPECT_GT(dark(output), dark(input));
}

// The white-knockout item ------------------------------------------------------------------------

// On a black background: a white filled square that overprints (/op true), a white stroked
// line that overprints (/OP true), a white square that knocks out, a black square that
// overprints (not white) and a white CMYK square that overprints its fill.
std::string WhiteOverprintPdf(const std::string& path) {
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 400 400] /Resources << /ExtGState << /Fill << /op true >> /Stroke << /OP true >> "
        "/Both << /op true /OP true >> >> >>",
        "0 g 0 0 400 400 re f\n"
        "q /Fill gs 1 g 10 10 50 50 re f Q\n"
        "q /Stroke gs 1 G 5 w 10 100 m 300 100 l S Q\n"
        "q 1 g 100 10 50 50 re f Q\n"
        "q /Both gs 0 g 200 10 50 50 re f Q\n"
        "q /Fill gs 0 0 0 0 k 300 10 50 50 re f Q\n");
    return WrittenPdf(pdf, path);
}

// The /op and /OP values of every graphic state parameter dictionary of the file, from qpdf's JSON.
std::multiset<std::string> OverprintStates(const std::string& pdf) {
    const GTestCommandResult r = RunTestCommand("qpdf --json " + ShellQuote(pdf));
    EXPECT_EQ(r.exitCode, 0);
    std::multiset<std::string> states;
    const std::regex entry(R"re("/(op|OP)": (true|false))re");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), entry), end; it != end; ++it)
        states.insert((*it)[1].str() + "=" + (*it)[2].str());
    return states;
}

TEST_F(LineWeightKnockoutItems, WhiteKnockoutVisitorsAndFixingSwitch) {
    auto item = NewPageItem<GpetLineArtWhiteKnockout>({{23010, GValue(true)}});
    GpetVisitorList check, fix;
    item->CreateCheckVisitors(nullptr, check);
    item->CreateFixVisitors(nullptr, true, fix);
    const Strings described = Describe(check);
    // Two halves of a path selection (1 + 19 + 1 visitors) and a framed overprint check.
    ASSERT_EQ(described.size(), 2u * (21 + 3));
    EXPECT_EQ(described[22], "Check overprint Purpose=666 OverprintType=0");
    EXPECT_EQ(described[46], "Check overprint Purpose=666 OverprintType=1");
    const Strings fixes = Describe(fix);
    ASSERT_EQ(fixes.size(), 2u * (21 + 3));
    EXPECT_EQ(fixes[22], "Set overprint Fill=0 Stroke=999");
    EXPECT_EQ(fixes[46], "Set overprint Fill=999 Stroke=0");
    EXPECT_EQ(item->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(item->GetFixSelectionGroup(), 0);

    // With fixing enabled the fix does the work and no check is appended.
    ItemTestProfile fixingProfile, checkingProfile, noGeneral;
    fixingProfile.AddFixingSwitch(true);
    checkingProfile.AddFixingSwitch(false);
    GpetVisitorList whenFixing, whenChecking, withoutGeneral;
    item->CreateCheckVisitors(&fixingProfile.Get(), whenFixing);
    item->CreateCheckVisitors(&checkingProfile.Get(), whenChecking);
    item->CreateCheckVisitors(&noGeneral.Get(), withoutGeneral);
    EXPECT_TRUE(Describe(whenFixing).empty());
    EXPECT_EQ(Describe(whenChecking), described);
    EXPECT_EQ(Describe(withoutGeneral), described);

    ExpectSummaryIds(*item, std::vector<long>{202575}, std::vector<long>{202576});
    GmProfile store;
    EXPECT_EQ(item->ImportFromLegacyProfile(store), 0);
    EXPECT_TRUE(StoredFormComesBack(*item, store));
}

TEST_F(LineWeightKnockoutItems, WhiteOverprintIsFoundAndTheFixKnocksOut) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = WhiteOverprintPdf(TempPath("white.pdf"));
    EXPECT_EQ(OverprintStates(input), (std::multiset<std::string>{"op=true", "op=true", "OP=true", "OP=true"}));
    ItemTestProfile checking(false, *NewPageItem<GpetLineArtWhiteKnockout>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(checking, input), kStrWhiteOverprints), 3u);

    const std::string output = TempPath("white-fixed.pdf");
    ItemTestProfile fixing(true, *NewPageItem<GpetLineArtWhiteKnockout>({{23010, GValue(true)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrOverprintChanged), 3u);
    EXPECT_TRUE(QpdfCheck(output));
    // The black square still overprints; the white objects got states that knock out.
    const std::multiset<std::string> after = OverprintStates(output);
    EXPECT_GE(after.count("op=false"), 1u);
    EXPECT_GE(after.count("OP=false"), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(checking, output), kStrWhiteOverprints), 0u);
    // A viewer without overprint preview shows the page as before.
    const auto render = [](const std::string& pdf) {
        EXPECT_EQ(
            RunTestCommand("pdftoppm -r 24 -gray -singlefile " + ShellQuote(pdf) + " " + ShellQuote(pdf)).exitCode, 0);
        return PdfBuilder::ReadFile(pdf + ".pgm");
    };
    EXPECT_EQ(render(output), render(input));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
