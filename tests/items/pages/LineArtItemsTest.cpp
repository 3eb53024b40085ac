// The line-art items: the visitors they append and a profile holding them compiles to, their
// stored parameters, older profiles, strictness, summaries, and their checks over PDFs.
#include <cstdlib>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetLineArtItems.h"
#include "GpetPageItemSupport.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Checks three line-art items (path length, invisible paths, flatness) at two levels. Items built
// from parameter keys and values are first asked for their visitor lists, settings, comparisons,
// summaries and legacy imports without touching a PDF. Then they are wrapped in an ItemTestProfile
// and run over small PDFs drawn by the helpers here, and the reported findings are counted. Where
// an item can fix, the written file is checked again with qpdf, with a second run of the check,
// and by its render or its content stream.
class LineArtItems : public PageItemsTest {};

// Lines that carry a value instead of a fixed message show up as ID 0, so the expected lists below
// also pin where the value stands.
std::vector<long> Ids(const GTable<GLngString>& lines) {
    std::vector<long> ids;
    for (size_t i = 0; i < lines.GetSize(); ++i) ids.push_back(lines[i].GetID());
    return ids;
}

// Page 1 holds paths of 6, 4 and 5 nodes and a form with a path of 7 nodes; page 2 a path of
// 7 nodes followed by damaged content.
std::string NodesPdf(const std::string& path) {
    PdfBuilder pdf;
    // The form goes in before the page because the page's resources need its object number. Its
    // seven points make it one of the two longest paths in the file.
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 600 600]",
                                   "400 400 m 410 410 l 420 400 l 430 410 l 440 400 l 450 410 l 460 400 l S\n");
    // The node counts follow from the expected findings: a rectangle counts as 4, a curve as one
    // node however many control points it has, and closing a path adds none. The third path is
    // therefore m, c, l, m, l = 5, with both subpaths counted together.
    pdf.AddPage("/MediaBox [0 0 600 600] /Resources << /XObject << /F1 " + std::to_string(form) + " 0 R >> >>",
                "10 10 m 20 20 l 30 10 l 40 20 l 50 10 l 60 20 l S\n"                      // 6 nodes
                "100 100 50 50 re f\n"                                                     // 4 nodes
                "200 200 m 210 210 220 190 230 200 c 240 200 l h 300 300 m 310 310 l S\n"  // 5 nodes
                "/F1 Do\n");
    // The damage comes after the complete 7-node path: a line operator short of an operand, a
    // stray parenthesis and a q that is never closed. The path before it must still be counted.
    pdf.AddPage("/MediaBox [0 0 600 600]", "10 10 m 20 20 l 30 10 l 40 20 l 50 10 l 60 20 l 70 10 l S\n20 l ) S q\n");
    return WrittenPdf(pdf, path);
}

TEST_F(LineArtItems, NodesItemAppendsThePathLengthCheckUnderTheWholeSelection) {
    auto item = NewPageItem<GpetLineArtNodes>({{23003, GValue(500L)}, {100004, GValue(2L)}});
    const VisitorSequences lists = ItemSequences(*item);
    EXPECT_EQ(lists.check, Strings{"Check number of path nodes Limit=500"});
    EXPECT_TRUE(lists.fix.empty());
    EXPECT_EQ(item->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(item->GetFixSelectionGroup(), -1);

    // No limit is given here, so the compiled check shows the default of 1000.
    ItemTestProfile profile(true, *NewPageItem<GpetLineArtNodes>({}));
    Strings compiled = CompiledSequence(profile);
    const Strings expected = {" Operation=1", "Check number of path nodes Limit=1000"};
    // Only the start of the compiled sequence belongs to the item, so the rest is cut off. A
    // sequence that is too short stays as it is and fails the comparison instead of being read
    // past its end.
    if (compiled.size() > expected.size()) compiled.resize(expected.size());
    EXPECT_EQ(compiled, expected);
}

TEST_F(LineArtItems, NodesItemDictionaryRoundTripStrictnessAndSummary) {
    GmProfile store;
    auto nodes = NewPageItem<GpetLineArtNodes>({{23003, GValue(250L)}, {100004, GValue(1L)}});
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    nodes->Save(settings);
    // The manager chooses the class from the stored dictionary alone, so this also proves that
    // Save wrote enough to identify the item, not just its parameters.
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetID(), 102);
    EXPECT_TRUE(SameItemParameters(*back, *nodes));

    // A dictionary without the limit reads 0, not the default.
    auto missing = ItemReadFrom<GpetLineArtNodes>(GOPDFDict(store.GetDoc()));
    EXPECT_EQ(missing.GetLongParameter(23003), 0);

    struct Case {
        long self, other;
        // A lower limit is stricter because it reports more paths: 500 beats 1000, but not the
        // reverse. Equal limits are equal and not stricter, and 0 ranks as the tightest limit, not
        // as "no limit".
        bool equal, stricter;
    } cases[] = {{500, 1000, false, true}, {500, 500, true, false}, {1000, 500, false, false}, {0, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.self) + " vs " + std::to_string(c.other));
        auto a = NewPageItem<GpetLineArtNodes>({{23003, GValue(c.self)}});
        auto b = NewPageItem<GpetLineArtNodes>({{23003, GValue(c.other)}});
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
    }

    GpetItemSummary summary;
    nodes->DescribeSettings(summary);
    EXPECT_EQ(Ids(summary.checkLines), (std::vector<long>{202520, 0, 202522}));
    ASSERT_EQ(summary.checkLines[1].GetParams().size(), 1u);
    EXPECT_EQ(summary.checkLines[1].GetParams()[0], GString("250"));
    EXPECT_TRUE(Ids(summary.fixLines).empty());
}

TEST_F(LineArtItems, NodesItemLegacyImport) {
    ScopedLegacyKeys legacyKeys;
    struct Case {
        const char* name;
        const char *section, *check;
        // Both the section and the check must be on for the import to return 1. Otherwise it
        // returns 0 and the item keeps limit 1000 and severity 0, although the profile holds 750
        // and an error flag.
        long result, limit, severity;
    } cases[] = {
        {"on", "1", "1", 1, 750, 1},
        {"section off", "0", "1", 0, 1000, 0},
        {"check off", "1", "0", 0, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        legacy.Put(1020, GString(c.section));
        // Legacy keys and item parameters are separate numberings: here 23005 is the old switch
        // and 23006 the old limit, which the item stores under 23003.
        legacy.Put(23005, GString(c.check));
        legacy.Put(23005 + ScopedLegacyKeys::kErrorOffset, GString("1"));
        legacy.Put(23006, GString("750"));
        auto item = ImportedItem<GpetLineArtNodes>(legacy, c.result);
        EXPECT_EQ(item.GetLongParameter(23003), c.limit);
        EXPECT_EQ(item.GetLongParameter(100004), c.severity);
        // The item's own keys go even when nothing was imported, while the section key 1020 must
        // stay.
        ExpectLegacyKeysRemoved(legacy, {23005, 23006});
        EXPECT_TRUE(legacy.Has(1020));
    }
}

TEST_F(LineArtItems, NodesCheckCountsEveryPathAlsoInFormsAndSurvivesDamagedContent) {
    const std::string input = NodesPdf(TempPath("nodes.pdf"));
    const std::string before = PdfBuilder::Fingerprint(input);
    struct Case {
        long limit;
        // The paths have 6, 4, 5, 7 and 7 nodes, and only a count above the limit is reported.
        // Limit 7 therefore finds none, 6 finds the two of 7 nodes, 5 adds the one of 6, and 3
        // finds all five.
        size_t found;
    } cases[] = {{1000, 0}, {7, 0}, {6, 2}, {5, 3}, {4, 4}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ItemTestProfile profile(false, *NewPageItem<GpetLineArtNodes>({{23003, GValue(c.limit)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrPathTooManyNodes), c.found);
    }
    // A run that only checks must leave the input file byte for byte as it was, as far as the
    // fingerprint can tell.
    EXPECT_EQ(PdfBuilder::Fingerprint(input), before);
}

// Visible: a stroked line, a filled square, a hairline of width 0, fills that enclose no area
// (renderers mark the pixels they touch) and a square whose fill alone is transparent.
// Invisible: a square filled and stroked with alpha 0, a line stroked with alpha 0.
std::string InvisiblePdf(const std::string& path) {
    PdfBuilder pdf;
    // Each transparent object sits in its own q/Q pair, so its alpha cannot leak into the next
    // one. The last square is painted with B under a fill alpha of 0, and its opaque outline keeps
    // it visible.
    pdf.AddPage(
        "/MediaBox [0 0 600 600] /Resources << /ExtGState << /GS0 << /ca 0 /CA 0 >> /GS1 << /CA 0 >> /GS2 << /ca 0 >> >> >>",
        "1 0 0 RG 10 w 10 10 m 100 100 l S\n"
        "0 0 1 rg 400 400 50 50 re f\n"
        "0 w 10 500 m 200 500 l S\n"
        "200 200 m 300 200 l 250 200 l f\n"
        "50 300 100 0 re f\n"
        "q /GS0 gs 0 g 300 300 100 100 re B Q\n"
        "q /GS1 gs 10 w 50 50 m 500 50 l S Q\n"
        "q /GS2 gs 2 w 450 100 100 100 re B Q\n");
    return WrittenPdf(pdf, path);
}

// The page rendered small in grey by pdftoppm (empty when it fails).
std::string Rendered(const std::string& pdf) {
    const std::string prefix = pdf + ".render";
    if (RunTestCommand("pdftoppm -r 24 -gray -singlefile " + ShellQuote(pdf) + " " + ShellQuote(prefix)).exitCode != 0)
        return std::string();
    return PdfBuilder::ReadFile(prefix + ".pgm");
}

// The number of bytes (pixels of a grey image) that differ by more than a trace.
size_t DifferingBytes(const std::string& a, const std::string& b) {
    // Bytes beyond the shorter input are ignored, so callers must compare the sizes first. The
    // casts to unsigned char matter where char is signed: grey 127 and 128 would otherwise read as
    // 127 and -128 and differ by 255. With the threshold of 8, 200 against 208 passes and 209
    // counts.
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]))) > 8) ++n;
    return n;
}

TEST_F(LineArtItems, InvisibleItemVisitorsSettingsAndImport) {
    auto item = NewPageItem<GpetLineArtInvisible>({{23008, GValue(true)}});
    GpetVisitorList check, fix, off;
    item->CreateCheckVisitors(nullptr, check);
    item->CreateFixVisitors(nullptr, true, fix);
    // With default parameters the fix is off, so the item must append nothing at all, not even the
    // leading selection.
    NewPageItem<GpetLineArtInvisible>({})->CreateFixVisitors(nullptr, true, off);
    ASSERT_EQ(Describe(check).size(), 2u);
    EXPECT_EQ(Describe(check)[1], "Check invisible paths");
    ASSERT_EQ(Describe(fix).size(), 2u);
    // The fix has to start with the same visitor as the check, so that both work from the same
    // starting point.
    EXPECT_EQ(Describe(fix)[0], Describe(check)[0]);
    EXPECT_EQ(Describe(fix)[1], "Remove invisible paths");
    EXPECT_TRUE(Describe(off).empty());
    EXPECT_EQ(item->GetCheckSelectionGroup(), -1);

    GmProfile store;
    EXPECT_TRUE(StoredFormComesBack(*item, store));
    // Base comparisons: always equal, never stricter.
    auto plain = NewPageItem<GpetLineArtInvisible>({});
    // The two items differ in their fix switch and still compare as equal.
    EXPECT_TRUE(item->IsEqualTo(*plain, store, store));
    EXPECT_FALSE(item->IsAtLeastAsStrictAs(*plain, store, store));

    ExpectSummaryIds(*item, std::vector<long>{202527}, std::vector<long>{202562});

    ScopedLegacyKeys legacyKeys;
    struct Case {
        const char *section, *check, *fix;
        long result;
        // The result depends only on section and check: "110" is still imported, just without the
        // fix. With either of them off, the fix stays off too, even though its legacy key says
        // "1".
        bool fixOn;
    } cases[] = {
        {"1", "1", "1", 1, true}, {"1", "1", "0", 1, false}, {"0", "1", "1", 0, false}, {"1", "0", "1", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + c.check + c.fix);
        GmProfile legacy;
        legacy.Put(1020, GString(c.section));
        legacy.Put(23011, GString(c.check));
        legacy.Put(23204, GString(c.fix));
        auto imported = ImportedItem<GpetLineArtInvisible>(legacy, c.result);
        EXPECT_EQ(imported.GetBoolParameter(23008), c.fixOn);
        ExpectLegacyKeysRemoved(legacy, {23011, 23204});
    }
}

TEST_F(LineArtItems, InvisiblePathsAreFoundAndTheFixRemovesOnlyThem) {
    const std::string input = InvisiblePdf(TempPath("invisible.pdf"));
    const std::string output = TempPath("invisible-fixed.pdf");

    ItemTestProfile checkOnly(false, *NewPageItem<GpetLineArtInvisible>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrInvisiblePath), 2u);

    ItemTestProfile fixing(true, *NewPageItem<GpetLineArtInvisible>({{23008, GValue(true)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrInvisiblePathRemoved), 2u);
    EXPECT_TRUE(QpdfCheck(output));
    // The check-only profile from above is reused on the output, so the same check that found two
    // paths must now find none.
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrInvisiblePath), 0u);

    // The visible drawing is untouched: the page looks the same.
    RequireTools("pdftoppm");
    {
        const std::string before = Rendered(input);
        const std::string after = Rendered(output);
        ASSERT_FALSE(before.empty());
        // Equal sizes are required before the bytes are compared, since DifferingBytes would
        // silently skip a longer tail. The check for an empty render before it keeps two failed
        // renders from passing as identical.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(DifferingBytes(before, after), 0u);
    }
}

TEST_F(LineArtItems, FlatnessItemVisitorsAndCompiledProfile) {
    const Strings check = {"Select paths by flatness", "Check flatness"};
    const Strings fixing = {"Select paths by flatness", "Set flatness"};
    struct Case {
        const char* name;
        long comparison;
        bool fix;
        // Comparison 0 maps to operator 2, and both 1 and an unknown value such as 7 map to
        // operator 1.
        long op;
    } cases[] = {
        {"above, no fix", 0, false, 2}, {"below, fix", 1, true, 1}, {"other comparison counts as below", 7, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = NewPageItem<GpetLineArtFlatness>(
            {{23004, GValue(c.comparison)}, {23005, GValue(2.5)}, {23007, GValue(c.fix)}});
        GpetVisitorList checkList, fixList;
        item->CreateCheckVisitors(nullptr, checkList);
        item->CreateFixVisitors(nullptr, true, fixList);
        EXPECT_EQ(Describe(checkList), check);
        EXPECT_EQ(Describe(fixList), c.fix ? fixing : Strings());
        EXPECT_EQ(item->GetFlatnessOperator(), c.op);
        EXPECT_EQ(item->GetCheckSelectionGroup(), -1);
        EXPECT_EQ(item->GetFixSelectionGroup(), -1);
    }

    ItemTestProfile profile(true, *NewPageItem<GpetLineArtFlatness>({{23005, GValue(3.0)}, {23007, GValue(true)}}));
    Strings compiled = CompiledSequence(profile);
    // In the compiled profile the fix sequence comes before the check, and each brings its own
    // selection.
    const Strings expected = {"Select paths by flatness", "Set flatness", "Select paths by flatness", "Check flatness"};
    if (compiled.size() > expected.size()) compiled.resize(expected.size());
    EXPECT_EQ(compiled, expected);
}

TEST_F(LineArtItems, FlatnessItemSettingsStrictnessAndLegacyImport) {
    GmProfile store;
    auto item = NewPageItem<GpetLineArtFlatness>({{23004, GValue(1L)}, {23005, GValue(0.5)}, {23007, GValue(true)}});
    EXPECT_TRUE(StoredFormComesBack(*item, store));

    struct Strict {
        long cmpA;
        double a;
        long cmpB;
        double b;
        // The stricter side depends on the direction. For "above" (0) the lower threshold reports
        // more, so 0.5 beats 0.6; for "below" (1) the higher one does, so 0.6 beats 0.5. Items
        // with different directions are neither equal nor stricter.
        bool equal, stricter;
    } strict[] = {
        {0, 0.5, 0, 0.6, false, true},  {0, 0.5, 0, 0.5, true, false}, {0, 0.6, 0, 0.5, false, false},
        {0, 0.5, 1, 0.6, false, false}, {1, 0.6, 1, 0.5, false, true}, {1, 0.5, 1, 0.6, false, false},
    };
    for (const auto& c : strict) {
        SCOPED_TRACE(std::to_string(c.cmpA) + "/" + std::to_string(c.a) + " vs " + std::to_string(c.cmpB) + "/" +
                     std::to_string(c.b));
        auto a = NewPageItem<GpetLineArtFlatness>({{23004, GValue(c.cmpA)}, {23005, GValue(c.a)}});
        // Only the second item has its fix switched on, so the equal pair also shows that this
        // switch plays no part in the comparison.
        auto b =
            NewPageItem<GpetLineArtFlatness>({{23004, GValue(c.cmpB)}, {23005, GValue(c.b)}, {23007, GValue(true)}});
        ExpectItemComparison(*a, *b, store, store, c.equal, c.stricter);
    }

    ExpectSummaryIds(*item, std::vector<long>{202570, 202572, 0}, std::vector<long>{202558});

    ScopedLegacyKeys legacyKeys;
    const long keys[] = {23007, 23008, 23202, 23009, 23010, 23203};
    GmProfile legacy;
    // One old profile can hold two flatness checks: 23007, 23008 and 23202 describe "above 2.5"
    // with a fix, 23009, 23010 and 23203 "below 0.25" without one. The error flag belongs to the
    // second.
    const std::pair<long, const char*> values[] = {
        {1020, "1"},  {23007, "1"},    {23008, "2.5"}, {23202, "1"},
        {23009, "1"}, {23010, "0.25"}, {23203, "0"},   {23009 + ScopedLegacyKeys::kErrorOffset, "1"}};
    for (const auto& v : values) legacy.Put(v.first, GString(v.second));
    auto imported = ImportedItem<GpetLineArtFlatness>(legacy, 2);
    EXPECT_EQ(imported.GetLongParameter(23004), 0);
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23005), 2.5);
    EXPECT_TRUE(imported.GetBoolParameter(23007));
    // Each import takes one check and removes its keys, so a repeated call moves on to the next.
    // Both return 2 here, and the third call returns 0 because nothing is left.
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(imported.GetLongParameter(23004), 1);
    EXPECT_DOUBLE_EQ(GpetRealParameter(imported, 23005), 0.25);
    EXPECT_FALSE(imported.GetBoolParameter(23007));
    EXPECT_EQ(imported.GetLongParameter(100004), 1);
    EXPECT_EQ(imported.ImportFromLegacyProfile(legacy), 0);
    for (long key : keys) EXPECT_FALSE(legacy.Has(key)) << key;

    GmProfile off;
    for (const auto& v : values) off.Put(v.first, GString(v.second));
    off.Put(1020, GString("0"));
    // With the section off a single call returns 0 and still clears the keys of both checks.
    auto none = ImportedItem<GpetLineArtFlatness>(off, 0);
    for (long key : keys) EXPECT_FALSE(off.Has(key)) << key;
}

// Curved paths drawn with flatness 0.5, 5, 20 and the default 1.
std::string FlatnessPdf(const std::string& path) {
    PdfBuilder pdf;
    // The q/Q pairs restore the flatness after each path, which is why the last one is drawn with
    // the default. The third path is filled, not stroked, and must be found as well.
    pdf.AddPage("/MediaBox [0 0 600 600]",
                "q 0.5 i 10 10 m 100 200 200 0 300 100 c S Q\n"
                "q 5 i 10 110 m 100 300 200 100 300 200 c S Q\n"
                "q 20 i 10 210 m 100 400 200 200 300 300 c f Q\n"
                "10 310 m 100 500 200 300 300 400 c S\n");
    return WrittenPdf(pdf, path);
}

TEST_F(LineArtItems, FlatnessCheckFindsAndTheFixSetsTheThreshold) {
    const std::string input = FlatnessPdf(TempPath("flatness.pdf"));
    struct Case {
        long comparison;
        double threshold;
        // Both directions exclude the threshold itself. Above 4 finds 5 and 20, above 20 finds
        // none, and below 1 finds only 0.5 because the default path sits exactly at 1.
        size_t found;
    } cases[] = {{0, 4, 2}, {0, 20, 0}, {0, 0.25, 4}, {1, 1, 1}, {1, 30, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.comparison) + " " + std::to_string(c.threshold));
        ItemTestProfile profile(
            false, *NewPageItem<GpetLineArtFlatness>({{23004, GValue(c.comparison)}, {23005, GValue(c.threshold)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrFlatnessFound), c.found);
    }

    const std::string output = TempPath("flatness-fixed.pdf");
    ItemTestProfile fixing(true, *NewPageItem<GpetLineArtFlatness>({{23005, GValue(4.0)}, {23007, GValue(true)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(fixing, input, output), kStrFlatnessChanged), 2u);
    EXPECT_TRUE(QpdfCheck(output));
    ItemTestProfile recheck(false, *NewPageItem<GpetLineArtFlatness>({{23005, GValue(4.0)}}));
    // The two changed paths now have flatness 4, which is not above 4, so the recheck finds
    // nothing.
    EXPECT_EQ(CountFindings(RunItemProfile(recheck, output), kStrFlatnessFound), 0u);
    // The saved content sets the new flatness and no longer the old ones.
    const std::string content =
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " -").output;
    // The value must follow whitespace or the start of the text. Otherwise the untouched "0.5 i"
    // would match a search for 5 and make the last expectation fail.
    auto sets = [&](const char* value) {
        return std::regex_search(content, std::regex(std::string("(^|\\s)") + value + " i\\b"));
    };
    EXPECT_TRUE(sets("4"));
    EXPECT_TRUE(sets("0\\.5"));
    EXPECT_FALSE(sets("20"));
    EXPECT_FALSE(sets("5"));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
