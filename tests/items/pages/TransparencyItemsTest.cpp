// The transparency items: the visitors they append (and the precedence of removing
// transparency), stored parameters, older profiles and summaries, and their checks and fixes
// over a PDF built here, judged by qpdf, pdfimages and pdftoppm.
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVOverprintVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetTransparencyItems.h"
#include "ContentBuilder.h"
#include "OutsideJudges.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests the four transparency page items, first through the descriptions of the visitors they
// append and then over a real PDF. Lists builds an item from key and value settings and returns
// its check and fix sequences, with or without a profile around it. RunItem puts the same kind of
// item into a profile, runs it over a file and returns the finding ids, which the tests count by
// message. The file tests all build their input with TransparencyPdf, so their expected counts
// rest on what its two pages draw, and a change to that drawing changes them together.
class TransparencyItems : public PageItemsTest {
public:
    using PageItemsTest::Describe;
};

using Sequences = VisitorSequences;
// Without a profile the sequences depend on the settings alone. A test of the precedence of
// removal passes a profile, because the item has to see the other items in it.
template <class Item>
Sequences Lists(std::initializer_list<std::pair<long, GValue>> settings, GmProfile* profile = nullptr) {
    return ItemSequences(*NewPageItem<Item>(settings), profile);
}

// Compares only the first prefix.size() characters, so entries with parameters behind the name
// still match. A string shorter than the prefix compares unequal, so it is not counted.
size_t Count(const Strings& list, const std::string& prefix) {
    return size_t(std::count_if(list.begin(), list.end(),
                                [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; }));
}

TEST_F(TransparencyItems, VisitorsOfEachItem) {
    // The check sequence is the same kind of visitor with the same three flags as the fix, though
    // only the fix is switched by 17000.
    const Sequences plain = Lists<GpetTransparency>({{17000, GValue(true)}});
    EXPECT_EQ(plain.check,
              Strings{"Check transparency IgnoreSoftMasks=false IgnoreAlpha=false IgnoreBlendModes=false"});
    // Stops the test before plain.fix[1] is read from a list that is too short.
    ASSERT_EQ(plain.fix.size(), 2u);
    EXPECT_EQ(plain.fix[1], "Remove transparency IgnoreSoftMasks=false IgnoreAlpha=false IgnoreBlendModes=false");
    EXPECT_TRUE(Lists<GpetTransparency>({}).fix.empty());

    // Overprint: both fixes give one selection sequence, removal before the overprint change.
    const Sequences overprint = Lists<GpetTransparencyWithOverprint>({{17003, GValue(true)}, {17004, GValue(true)}});
    // Eleven entries are nine of selection (0 to 8), then the removal at 9 and the overprint
    // change at 10. A selection of its own for each fix would make the list longer and raise the
    // two counts of 1 below.
    ASSERT_EQ(overprint.fix.size(), 11u);
    // rfind with position 0 can match only at the start, so this is a test for the beginning of
    // the text and leaves the flags behind it open.
    EXPECT_EQ(overprint.fix[9].rfind("Remove transparency", 0), 0u);
    EXPECT_EQ(overprint.fix[10], "Set overprint Fill=0 Stroke=0");
    EXPECT_EQ(Count(overprint.fix, "Select forms holding the selection"), 1u);
    EXPECT_EQ(Count(overprint.fix, " Operation=8"), 1u);
    // The check ends in a report instead of changes, so it has neither the removal nor the
    // overprint entry.
    EXPECT_EQ(overprint.check.size(), 9u);
    EXPECT_EQ(Count(overprint.check, "Report selected objects"), 1u);
    EXPECT_TRUE(Lists<GpetTransparencyWithOverprint>({}).fix.empty());

    // Spot colours: the fix selection starts with a new selection of everything.
    const Sequences spot = Lists<GpetTransparencyWithSpotColor>({{17002, GValue(true)}});
    // Only 17002 is set here, so the overprint change stands alone at index 8, with no removal
    // before it.
    ASSERT_EQ(spot.fix.size(), 9u);
    EXPECT_EQ(spot.fix[0], " Operation=1");
    EXPECT_EQ(spot.fix[8], "Set overprint Fill=2 Stroke=2");
    EXPECT_EQ(spot.check.size(), 7u);

    // Blending space: target setting 5 gives target 3; the source is always 4.
    const Sequences blend = Lists<GpetTransparencyBlendingCS>({{17005, GValue(true)}, {17006, GValue(5L)}});
    // Comparing the whole list also fixes the order: the pages are selected before the colour
    // space visitor works on them.
    EXPECT_EQ(blend.fix, (Strings{"Select pages with transparency", "Set blending colour space Target=3 From=4"}));
    EXPECT_EQ(blend.check, (Strings{"Select pages with transparency", "Check blending colour space"}));

    // The items are made with default settings, so the group belongs to the item type and not to a
    // chosen fix: 0 for these two, -1 for the two below.
    EXPECT_EQ(NewPageItem<GpetTransparency>({})->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(NewPageItem<GpetTransparencyWithSpotColor>({})->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(NewPageItem<GpetTransparencyWithOverprint>({})->GetCheckSelectionGroup(), -1);
    EXPECT_EQ(NewPageItem<GpetTransparencyBlendingCS>({})->GetCheckSelectionGroup(), -1);
}

// The other three items drop their fixes when the first removal item of the profile has its fix
// on. Later removal items do not count, and the checks are kept either way.
TEST_F(TransparencyItems, RemovingTransparencyTakesPrecedenceOverTheOtherFixes) {
    struct Case {
        const char* name;
        // An empty list means a profile without a removal item, which is a different case from an
        // item whose fix is off, although both let the other fixes run.
        std::vector<bool> removal;  // fix flags of the profile's type-81 items, in order
        bool othersFix;
    } cases[] = {
        {"no removal item", {}, true},
        {"removal on", {true}, false},
        {"removal off", {false}, true},
        {"first decides (off, on)", {false, true}, true},
        {"first decides (on, off)", {true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile;
        // The items go in one by one in the order of the flags, and that order is what the two
        // "first decides" cases test.
        for (bool on : c.removal) profile.Add(*NewPageItem<GpetTransparency>({{17000, GValue(on)}}));
        // The pointer refers into profile, so it is good only within this round of the loop.
        GmProfile* p = &profile.Get();
        // Each of the three items has one fix switched on, so an empty fix list can come only from
        // the precedence rule and not from the item's own settings.
        const Sequences spot = Lists<GpetTransparencyWithSpotColor>({{17001, GValue(true)}}, p);
        const Sequences over = Lists<GpetTransparencyWithOverprint>({{17004, GValue(true)}}, p);
        const Sequences blend = Lists<GpetTransparencyBlendingCS>({{17005, GValue(true)}}, p);
        // For the flags off, on the first item is off, so the fix list is filled and both sides
        // are true. For on, off the list is empty and both sides are false.
        EXPECT_EQ(!spot.fix.empty(), c.othersFix);
        EXPECT_EQ(!over.fix.empty(), c.othersFix);
        EXPECT_EQ(!blend.fix.empty(), c.othersFix);
        // The checks stay.
        EXPECT_FALSE(spot.check.empty());
        EXPECT_FALSE(over.check.empty());
        EXPECT_FALSE(blend.check.empty());
    }
}

// Follows the parameters through every form they take: saved and read back, compared with a
// default item, read from an incomplete dictionary, imported from older keys, and told as summary
// ids.
TEST_F(TransparencyItems, StoredFormLegacyImportAndSummaries) {
    GmProfile store;
    std::vector<std::unique_ptr<GpetProfileItem>> items;
    items.push_back(NewPageItem<GpetTransparency>({{17000, GValue(true)}}));
    items.push_back(NewPageItem<GpetTransparencyWithSpotColor>({{17002, GValue(true)}}));
    items.push_back(NewPageItem<GpetTransparencyWithOverprint>({{17003, GValue(true)}}));
    items.push_back(NewPageItem<GpetTransparencyBlendingCS>({{17005, GValue(true)}, {17006, GValue(2L)}}));
    for (const auto& item : items) {
        SCOPED_TRACE(item->GetID());
        // Each item gets a new dictionary in the document of store, so no key of the item before
        // it can be read back by mistake.
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        // Only the dictionary is handed over, so the item type has to be found from what Save
        // wrote.
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        // The comparison below dereferences back, so a failed creation must end the test here.
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameItemParameters(*back, *item));
        // Never stricter, always equal.
        auto fresh = std::unique_ptr<GpetProfileItem>(GetProfileItemManager()->CreateItem(item->GetID()));
        fresh->SetDefaults();
        // item has a fix switched on and fresh has its defaults, so their parameters differ. The
        // comparison still has to call them equal, in contrast to SameItemParameters above.
        EXPECT_TRUE(item->IsEqualTo(*fresh, store, store));
        EXPECT_FALSE(item->IsAtLeastAsStrictAs(*fresh, store, store));
    }
    // A missing second bool takes the value read for the first.
    GmProfile other;
    GOPDFDict dict(other.GetDoc());
    // Only the first key is written. Both values are off in an item made without settings, so
    // reading true for 17004 shows that it came from 17003 and not from a default.
    dict.PutBoolean(GAKey(17003L), true);
    auto read = ItemReadFrom<GpetTransparencyWithOverprint>(dict);
    EXPECT_TRUE(read.GetBoolParameter(17004));

    // A named object, so it stays alive for all the imports below and not just for one statement.
    ScopedLegacyKeys legacyKeys;
    // The older keys share numbers with today's parameters but not their meaning. In "spot" the
    // old 17001 is 1, yet the new 17001 becomes 0 because it is taken from 17201, and the value 3
    // of 17202 becomes true in 17002.
    struct Import {
        const char* name;
        long section, type;
        std::vector<std::pair<long, long>> keys;
        long result;
        std::vector<std::pair<long, long>> expect;  // bools as 0/1
        // Keys that must be gone after the import, also when the section or check was off. "check
        // off" lists 17202 although it is never set, so there the test holds from the start.
        std::vector<long> removed;
    } imports[] = {
        {"removal", 1, 81, {{17000, 1}, {17200, 1}}, 1, {{17000, 1}}, {17000, 17200}},
        {"spot", 1, 82, {{17001, 1}, {17201, 0}, {17202, 3}}, 1, {{17001, 0}, {17002, 1}}, {17001, 17201, 17202}},
        {"overprint", 1, 83, {{17002, 1}, {17203, 1}, {17204, 0}}, 1, {{17003, 1}, {17004, 0}}, {17002, 17203, 17204}},
        {"blending", 1, 84, {{17003, 1}, {17205, 1}, {17206, 7}}, 1, {{17005, 1}, {17006, 7}}, {17003, 17205, 17206}},
        {"section off",
         0,
         84,
         {{17003, 1}, {17205, 1}, {17206, 2}},
         0,
         {{17005, 0}, {17006, 0}},
         {17003, 17205, 17206}},
        {"check off", 1, 82, {{17001, 0}, {17201, 1}}, 0, {{17001, 0}}, {17001, 17201, 17202}},
    };
    for (const auto& c : imports) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        // Every case imports from its own profile, so keys left by one case cannot reach the next
        // or disturb the test of removed keys.
        const auto item = ImportedPageItem(legacy, 1014, c.section, c.keys, c.type, c.result);
        ASSERT_TRUE(item);
        for (const auto& e : c.expect) {
            const GValue* value = item->GetParameter(e.first);
            // A missing parameter ends the whole test here, since the lines below read through the
            // pointer.
            ASSERT_TRUE(value) << e.first;
            // The expected numbers serve both types. For a bool only zero or not zero counts,
            // while a long such as 7 in 17006 must come through unchanged.
            if (value->GetType() == GValue::kBool)
                EXPECT_EQ(value->GetBool(), e.second != 0) << e.first;
            else
                EXPECT_EQ(value->GetLong(), e.second) << e.first;
        }
        for (long key : c.removed) EXPECT_FALSE(legacy.Has(key)) << key;
    }

    struct Summary {
        std::unique_ptr<GpetProfileItem> item;
        std::vector<long> check, fix;
    };
    // Summary owns its item through a unique_ptr and so can be moved but not copied. An
    // initializer list would need copies, which is why the entries are pushed one at a time.
    std::vector<Summary> summaries;
    summaries.push_back({NewPageItem<GpetTransparency>({{17000, GValue(true)}}), {201910}, {201931}});
    // Both fixes of the spot item are on, so each adds its own id: 201931, the same id as for the
    // removal item, and 201960 for 17002.
    summaries.push_back({NewPageItem<GpetTransparencyWithSpotColor>({{17001, GValue(true)}, {17002, GValue(true)}}),
                         {201911},
                         {201931, 201960}});
    summaries.push_back({NewPageItem<GpetTransparencyWithOverprint>({{17004, GValue(true)}}), {201914}, {201936}});
    // Target setting 1 adds a second fix id, 201939. Setting 5 in the next entry gives 201937
    // alone.
    summaries.push_back({NewPageItem<GpetTransparencyBlendingCS>({{17005, GValue(true)}, {17006, GValue(1L)}}),
                         {201915},
                         {201937, 201939}});
    summaries.push_back(
        {NewPageItem<GpetTransparencyBlendingCS>({{17005, GValue(true)}, {17006, GValue(5L)}}), {201915}, {201937}});
    // The target is set but the fix 17005 is not, so no fix id may appear.
    summaries.push_back({NewPageItem<GpetTransparencyBlendingCS>({{17006, GValue(1L)}}), {201915}, {}});
    for (auto& s : summaries) {
        SCOPED_TRACE(s.item->GetID());
        ExpectSummaryIds(*s.item, s.check, s.fix);
    }
}

// Page 1, a transparency group without a colour space: a CMYK square with fill alpha 0.5
// (A), a square with alpha 0.5 that overprints (B), a spot-colour square in Multiply (C), an
// image with a soft mask (D), a form drawn with alpha 0.6 that is a transparency group and
// holds an opaque spot-colour square (E), an opaque spot-colour square (G).
// Page 2: opaque content only.
std::string TransparencyPdf(const std::string& path) {
    PdfBuilder pdf;
    // A linear tint: full tint gives CMYK 0 1 0.6 0, and the 0.5 used for square G gives 0 0.5 0.3
    // 0.
    const int tint = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0.6 0] /N 1 >>");
    const std::string spot = "[/Separation /Spot1 /DeviceCMYK " + std::to_string(tint) + " 0 R]";
    // The length is given because the data hold a zero byte, at which a plain C string would end.
    // The left pixel is opaque and the right one fully transparent.
    const int mask = pdf.AddStream(ImageEntries(2, 1, "/DeviceGray", 8), std::string("\xff\x00", 2));
    // Both samples are black, so the two halves differ only through the mask and look alike once
    // it is removed.
    const int image = pdf.AddStream(ImageEntries(2, 1, "/DeviceGray", 8) + " /SMask " + std::to_string(mask) + " 0 R",
                                    std::string("\x00\x00", 2));
    // The form's own content sets no alpha. Square E is transparent only through the state the
    // page sets before drawing the form, so a fix has to reach the form's use on the page as well
    // as its group.
    const int form = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Group << /S /Transparency >> "
        "/Resources << /ColorSpace << /S1 " +
            spot + " >> >>",
        "/S1 cs 1 scn 300 300 50 50 re f\n");
    // Each transparent object is drawn between q and Q, so its state ends with it and G, drawn
    // last, stays opaque. That gives five transparent uses (A, B, C, D, E), two of them with spot
    // colour (C, E) and one that overprints (B).
    pdf.AddPage(
        "/MediaBox [0 0 400 400] /Group << /S /Transparency >> /Resources << /ExtGState << /A << /ca 0.5 >> "
        "/B << /ca 0.5 /op true /OP true >> /M << /BM /Multiply >> /F << /ca 0.6 /CA 0.6 >> >> "
        "/ColorSpace << /S1 " +
            spot + " >> /XObject << /Im1 " + std::to_string(image) + " 0 R /Fm1 " + std::to_string(form) + " 0 R >> >>",
        "q /A gs 0 0 0 1 k 20 20 80 80 re f Q\n"
        "q /B gs 0 0 0 1 k 120 20 80 80 re f Q\n"
        "q /M gs /S1 cs 1 scn 220 20 80 80 re f Q\n"
        "q 100 0 0 50 20 150 cm /Im1 Do Q\n"
        "q /F gs /Fm1 Do Q\n"
        "/S1 cs 0.5 scn 150 150 40 40 re f\n");
    pdf.AddPage("/MediaBox [0 0 400 400]", "0 0 0 1 k 20 20 80 80 re f\n");
    return WrittenPdf(pdf, path);
}

// Wraps one item of the given type in a profile, for a check or a fix run. Checks leave the output
// path at its default, while fix runs name the file to save.
template <class Item>
std::vector<int32_t> RunItem(const std::string& input, std::initializer_list<std::pair<long, GValue>> settings,
                             bool fixing, const std::string& output = std::string()) {
    ItemTestProfile profile(fixing, *NewPageItem<Item>(settings));
    return RunItemProfile(profile, input, output);
}

// The objects of the file as qpdf prints them in JSON (failing the test when qpdf does not).
std::string ObjectsJson(const std::string& pdf) {
    const std::string json = ToolOutput("qpdf --json=2 --json-key=qpdf", pdf);
    // An error message from the tool would hold none of the names searched for later, and a count
    // over it would mislead. Finding object 1 shows that real JSON came back.
    EXPECT_NE(json.find("\"obj:1 0 R\""), std::string::npos) << json.substr(0, 300);
    return json;
}

TEST_F(TransparencyItems, ChecksFindTheTransparentObjectsTheirSpotColoursOverprintAndPages) {
    const std::string input = TransparencyPdf(TempPath("transparency.pdf"));
    // Taken before the checks and compared after the last of them, to show that checking leaves
    // the input file as it was.
    const std::string before = PdfBuilder::Fingerprint(input);
    EXPECT_EQ(CountFindings(RunItem<GpetTransparency>(input, {}, false), kStrTransparency), 5u);
    // C, and E inside the transparent form; G is opaque.
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyWithSpotColor>(input, {}, false), kStrSelectedObject), 2u);
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyWithOverprint>(input, {}, false), kStrSelectedObject), 1u);
    // Only page 1 holds transparency, and its group names no blending space.
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyBlendingCS>(input, {}, false), kStrBlendingColorSpace), 1u);
    EXPECT_EQ(PdfBuilder::Fingerprint(input), before);
}

TEST_F(TransparencyItems, RemovingTransparencyMakesTheObjectsOpaque) {
    RequireTools("qpdf", "pdftoppm", "pdfimages");
    const std::string input = TransparencyPdf(TempPath("transparency.pdf"));
    const std::string output = TempPath("opaque.pdf");
    // One removal is reported for each of the five objects that the check finds in the same file.
    EXPECT_EQ(
        CountFindings(RunItem<GpetTransparency>(input, {{17000, GValue(true)}}, true, output), kStrTransparencyRemoved),
        5u);
    EXPECT_TRUE(QpdfCheck(output));
    EXPECT_EQ(CountFindings(RunItem<GpetTransparency>(output, {}, false), kStrTransparency), 0u);
    // The image lost its soft mask; the form is no transparency group any more.
    for (const auto& entry : PdfImagesList(output)) EXPECT_NE(entry.type, "smask");
    // The graphic states the rewritten content of page 1 names are opaque (the dictionaries
    // it named before are no longer in its resources).
    const std::string qdf = TempPath("opaque-qdf.pdf");
    // The QDF form is plain text with one dictionary entry on a line, and without object streams
    // all the dictionaries can be read. The text searches below depend on that layout.
    ASSERT_EQ(
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " " + ShellQuote(qdf)).exitCode,
        0);
    const std::string text = PdfBuilder::ReadFile(qdf);
    const size_t contents = text.find("%% Contents for page 1");
    ASSERT_NE(contents, std::string::npos);
    // The content runs from the QDF marker to the first endstream, so names used by page 2 or by
    // forms are left out.
    const std::string content = text.substr(contents, text.find("endstream", contents) - contents);
    std::smatch m;
    size_t states = 0;
    // m points into rest, so its groups are read only in the body. The step then replaces rest by
    // what follows the match, and the next search fills m again.
    for (std::string rest = content; std::regex_search(rest, m, std::regex("/([A-Za-z0-9]+) gs")); rest = m.suffix()) {
        EXPECT_EQ(m[1].str().rfind("GSw", 0), 0u);  // only states the writer made
        // The trailing " <<" finds the state's dictionary and not its use in the content, where
        // the name is followed by gs.
        const size_t at = text.find("/" + m[1].str() + " <<");
        ASSERT_NE(at, std::string::npos);
        // Cut at the first ">>", which is the end of the state only as long as no dictionary is
        // nested in it. The expected /SMask is the name /None, so it opens none.
        const std::string dict = text.substr(at, text.find(">>", at) - at);
        EXPECT_NE(dict.find("/BM /Normal"), std::string::npos) << dict;
        // The line end belongs to the search, so a longer number that starts with 1 does not pass.
        EXPECT_NE(dict.find("/ca 1\n"), std::string::npos) << dict;
        EXPECT_NE(dict.find("/SMask /None"), std::string::npos) << dict;
        ++states;
    }
    // Without this the loop could run zero times and the test would pass without looking at a
    // single state.
    EXPECT_GT(states, 0u);
    // The look changes where things were see-through.
    EXPECT_GT(ContentBuilder::LargestDifference(GreyRender(input), GreyRender(output)), 20);
}

TEST_F(TransparencyItems, SpotAndOverprintFixesReachTheFormsThatHoldTheObjects) {
    RequireTools("qpdf");
    const std::string input = TransparencyPdf(TempPath("transparency.pdf"));
    const std::string spotFixed = TempPath("spot-fixed.pdf");
    // C loses its blend mode; the form around E loses its alpha and its group.
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyWithSpotColor>(input, {{17001, GValue(true)}}, true, spotFixed),
                            kStrTransparencyRemoved),
              2u);
    EXPECT_TRUE(QpdfCheck(spotFixed));
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyWithSpotColor>(spotFixed, {}, false), kStrSelectedObject), 0u);
    // A and B, and the image, stay transparent.
    EXPECT_EQ(CountFindings(RunItem<GpetTransparency>(spotFixed, {}, false), kStrTransparency), 3u);
    // The page's group is the only transparency group left.
    const std::string json = ObjectsJson(spotFixed);
    // The quotes in the search text keep longer names from matching. The input holds two such
    // groups, the page's and the form's, and only the form's may go.
    size_t groups = 0;
    for (size_t at = json.find("\"/Transparency\""); at != std::string::npos;
         at = json.find("\"/Transparency\"", at + 1))
        ++groups;
    EXPECT_EQ(groups, 1u);

    const std::string overprintFixed = TempPath("overprint-fixed.pdf");
    // Only 17004 is set, so B stops overprinting but keeps its alpha. That is why the last check
    // of this test still counts all five transparent objects.
    EXPECT_EQ(
        CountFindings(RunItem<GpetTransparencyWithOverprint>(input, {{17004, GValue(true)}}, true, overprintFixed),
                      kStrOverprintChanged),
        1u);
    EXPECT_TRUE(QpdfCheck(overprintFixed));
    EXPECT_EQ(CountFindings(RunItem<GpetTransparencyWithOverprint>(overprintFixed, {}, false), kStrSelectedObject), 0u);
    EXPECT_EQ(CountFindings(RunItem<GpetTransparency>(overprintFixed, {}, false), kStrTransparency), 5u);
}

TEST_F(TransparencyItems, BlendingSpaceFixSetsThePageGroup) {
    RequireTools("qpdf");
    const std::string input = TransparencyPdf(TempPath("transparency.pdf"));
    struct Case {
        // The value of 17006 that picks the target space: 0 gives CMYK, 1 RGB and 9 grey.
        long setting;
        const char* space;
    } cases[] = {{0, "/DeviceCMYK"}, {1, "/DeviceRGB"}, {9, "/DeviceGray"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting is part of the name, so each case is judged by its own file.
        const std::string output = TempPath("blend-" + std::to_string(c.setting) + ".pdf");
        // One change is expected, since page 2 has no transparency and is not selected.
        EXPECT_EQ(CountFindings(RunItem<GpetTransparencyBlendingCS>(
                                    input, {{17005, GValue(true)}, {17006, GValue(c.setting)}}, true, output),
                                kStrBlendingColorSpaceChanged),
                  1u);
        EXPECT_TRUE(QpdfCheck(output));
        EXPECT_EQ(CountFindings(RunItem<GpetTransparencyBlendingCS>(output, {}, false), kStrBlendingColorSpace), 0u);
        const std::string json = ObjectsJson(output);
        // No group of the input has a /CS entry, so a match can only come from the fix.
        EXPECT_NE(json.find(std::string("\"/CS\": \"") + c.space + "\""), std::string::npos);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
