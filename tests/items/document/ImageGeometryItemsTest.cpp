// The image items of placement and depth (rotated, scaled, skewed, flipped, 16 bits per
// channel): compiled visitors, stored parameters, strictness, older profiles and their
// checks over a file with one image placed in several ways.
#include <gtest/gtest.h>

#include <functional>

#include "GOImage.h"
#include "GOVCheckfixStrings.h"
#include "GOVSelectType.h"
#include "GpetImageBitDepth.h"
#include "GpetImageGeometry.h"
#include "ImageItemsTestSupport.h"
#include "PdfBuilder.h"
#include "ScopedLegacyKeys.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {
using namespace imageitems;
using Rot = GpetImagesRotatedImage;
using Scl = GpetImagesScaled;

// Drives five image profile items (rotated, scaled, skewed, flipped, 16 bits per channel) from
// three sides: as compiled visitor lists, as stored or imported settings, and as findings on a
// real page. Tables of cases carry a name and a lambda that fills a profile, so a new variant is a
// new row. The visitor and finding tests share the path from item to profile to compiled table;
// the others call the items directly. The last test relies on the placements drawn by
// PlacementsPdf, so its expected counts change with that content stream.
class ImageGeometryItems : public ImageItemsTest {};

// The fill function builds the profile inside the loop, so a case starts from an empty profile.
// The visitors are the full expected list in order, as text made by Describe, with the compiler's
// closing inform visitors already cut off.
struct CompiledCase {
    const char* name;
    std::function<void(ItemProfile&)> fill;
    std::vector<std::string> visitors;
};

TEST_F(ImageGeometryItems, ProfilesCompileToTheItemsVisitorsAfterTheirPreSelection) {
    // The type selection is described from a real visitor instead of being written out, so the
    // expected text follows whatever the image class type is. The 16-bit item is the exception
    // among the cases: it compiles to an operator selection instead.
    const std::string images = Describe(GOVSelectType(GOImageInterface::GetClassType()));
    const std::vector<CompiledCase> cases = {
        {"sixteen bits",
         [](ItemProfile& p) { p.Add(Make<GpetImages16BitsPerChannel>()); },
         {"GOVSelectOperator(1)", "GOVCheckBitsPerChannel(16)"}},
        {"flipped",
         [](ItemProfile& p) { p.Add(Make<GpetImagesFlipped>()); },
         {images, "GOVSetReportContext(4301120)", "GOVCheckFlipped()", "GOVResetReportContext()"}},
        {"rotated, option off",
         [](ItemProfile& p) { p.Add(Make<Rot>()); },
         {images, "GOVSetReportContext(4301118)", "GOVCheckRotated(0 false)", "GOVResetReportContext()"}},
        {"rotated, option 45 passed on",
         [](ItemProfile& p) {
             // The value 45 reaches the visitor as it is, with true beside it, although the
             // strictness test treats 45 like an option that is off. With the option off, the
             // visitor gets 0 and not the item's stored default of 3.
             p.Add(Make<Rot>({{Rot::kOptionOn, GValue(true)}, {Rot::kOptionValue, GValue(45L)}}));
         },
         {images, "GOVSetReportContext(4301118)", "GOVCheckRotated(45 true)", "GOVResetReportContext()"}},
        {"scaled, tolerance off",
         [](ItemProfile& p) { p.Add(Make<Scl>()); },
         {images, "GOVCheckXYScalingDifference(0)"}},
        {"scaled, tolerance 7",
         [](ItemProfile& p) {
             p.Add(Make<Scl>({{Scl::kToleranceOn, GValue(true)}, {Scl::kToleranceValue, GValue(7L)}}));
         },
         {images, "GOVCheckXYScalingDifference(7)"}},
        {"skewed",
         [](ItemProfile& p) { p.Add(Make<GpetImagesSkewed>()); },
         {images, "GOVSetReportContext(4301119)", "GOVCheckSkewed()", "GOVResetReportContext()"}},
        // Consecutive items of the image group share one pre-selection.
        {"skewed and flipped",
         [](ItemProfile& p) {
             p.Add(Make<GpetImagesSkewed>());
             p.Add(Make<GpetImagesFlipped>());
         },
         {images, "GOVSetReportContext(4301119)", "GOVCheckSkewed()", "GOVResetReportContext()",
          "GOVSetReportContext(4301120)", "GOVCheckFlipped()", "GOVResetReportContext()"}},
    };
    for (const CompiledCase& c : cases) {
        ItemProfile profile;
        c.fill(profile);
        // Compile cuts at the GOVSelectOperator(1) directly before GOVInformPages(), so the 16-bit
        // item's own GOVSelectOperator(1) at the front of its list survives the cut.
        EXPECT_EQ(Compile(profile), c.visitors) << c.name;
    }
}

TEST_F(ImageGeometryItems, OptionsComeBackFromTheItemDictionary) {
    GmProfile store;
    // Value and switch are stored independently: 12 must come back even when the option is off,
    // and 60 must come back unclamped although it lies above the 45 where the rotation option
    // stops counting.
    for (long value : {0L, 12L, 60L}) {
        for (bool on : {false, true}) {
            Rot rotation = Make<Rot>({{Rot::kOptionOn, GValue(on)}, {Rot::kOptionValue, GValue(value)}});
            Scl scaling = Make<Scl>({{Scl::kToleranceOn, GValue(on)}, {Scl::kToleranceValue, GValue(value)}});
            GOVisitorSettings r{GOPDFDict(store.GetDoc())}, s{GOPDFDict(store.GetDoc())};
            rotation.Save(r);
            scaling.Save(s);
            EXPECT_EQ(r.GetDict().GetIntegerValue(GAKey(100005L)), 1);
            // Loading into fresh items shows that the values come from the dictionary. The
            // defaults are 3 for rotation and 5 for scaling, neither of which is among 0, 12 and
            // 60, so a Load that did nothing would fail on the value in any round.
            Rot rotationBack = Make<Rot>();
            Scl scalingBack = Make<Scl>();
            rotationBack.Load(r);
            scalingBack.Load(s);
            EXPECT_EQ(rotationBack.GetBoolParameter(Rot::kOptionOn), on);
            EXPECT_EQ(rotationBack.GetLongParameter(Rot::kOptionValue), value);
            EXPECT_EQ(scalingBack.GetBoolParameter(Scl::kToleranceOn), on);
            EXPECT_EQ(scalingBack.GetLongParameter(Scl::kToleranceValue), value);
        }
    }
    // The skew item writes no keys of its own.
    GpetImagesSkewed skew = Make<GpetImagesSkewed>();
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    skew.Save(settings);
    // The scan covers 24000 to 26999 and uses ASSERT so that the first stray key ends the test
    // instead of producing a long run of failures. Common keys such as 100004 and 100005 lie
    // outside this range and may be present.
    for (long key = 24000; key < 27000; ++key) ASSERT_FALSE(settings.GetDict().Has(GAKey(key))) << key;
}

// One row sets switch and value for two items and names two separate answers. Neither follows from
// the other: 5 against 5 is equal but expects false for strictness, while two items that are both
// off expect true for both.
struct StrictnessCase {
    const char* name;
    bool onA;
    long valueA;
    bool onB;
    long valueB;
    bool equal, aStricter;
};

// Without the option any rotation is reported; with it, only those below the value. An item that
// is off is therefore the strictest, and a larger value catches more: 10 against 5 is true, 5
// against 10 is false. A value of 45 counts as off, so the 3 and 9 of two inactive items do not
// make them differ.
TEST_F(ImageGeometryItems, RotationOptionInForceBelow45AndGreaterIsStricter) {
    GmProfile p;
    const std::vector<StrictnessCase> cases = {
        {"both off", false, 3, false, 9, true, true},
        {"45 counts as off", true, 45, false, 3, true, true},
        {"45 against one in force", true, 45, true, 5, false, true},
        {"10 against 5", true, 10, true, 5, false, true},
        {"5 against 10", true, 5, true, 10, false, false},
        {"same value", true, 5, true, 5, true, false},
        {"in force against off", true, 5, false, 5, false, false},
    };
    for (const StrictnessCase& c : cases) {
        Rot a = Make<Rot>({{Rot::kOptionOn, GValue(c.onA)}, {Rot::kOptionValue, GValue(c.valueA)}});
        Rot b = Make<Rot>({{Rot::kOptionOn, GValue(c.onB)}, {Rot::kOptionValue, GValue(c.valueB)}});
        EXPECT_EQ(a.IsEqualTo(b, p, p), c.equal) << c.name;
        // Equality is asked in both directions because it must be symmetric. Strictness is not, so
        // its reverse needs a row of its own, as with 10 against 5 and 5 against 10.
        EXPECT_EQ(b.IsEqualTo(a, p, p), c.equal) << c.name;
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, p, p), c.aStricter) << c.name;
    }
}

// The order runs opposite to the rotation item: a tolerance lets differences up to its value pass,
// so 2 is stricter than 5. A tolerance of 0 lets nothing pass and equals one that is switched off,
// whatever value is stored beside it.
TEST_F(ImageGeometryItems, ScalingToleranceInForceAbove0AndSmallerIsStricter) {
    GmProfile p;
    const std::vector<StrictnessCase> cases = {
        {"2 against 5", true, 2, true, 5, false, true},     {"5 against 2", true, 5, true, 2, false, false},
        {"off against on", false, 5, true, 5, false, true}, {"on against off", true, 5, false, 5, false, false},
        {"0 counts as off", true, 0, false, 5, true, true}, {"same value", true, 5, true, 5, true, false},
    };
    for (const StrictnessCase& c : cases) {
        Scl a = Make<Scl>({{Scl::kToleranceOn, GValue(c.onA)}, {Scl::kToleranceValue, GValue(c.valueA)}});
        Scl b = Make<Scl>({{Scl::kToleranceOn, GValue(c.onB)}, {Scl::kToleranceValue, GValue(c.valueB)}});
        EXPECT_EQ(a.IsEqualTo(b, p, p), c.equal) << c.name;
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, p, p), c.aStricter) << c.name;
    }
    // Items without settings keep the base comparison, whatever their severity.
    GpetImagesSkewed s1 = Make<GpetImagesSkewed>({{100004, GValue(2L)}}), s2 = Make<GpetImagesSkewed>();
    // Key 100004 holds the severity. Giving one item 2 leaves the pair equal, and the strictness
    // answer is still false.
    EXPECT_TRUE(s1.IsEqualTo(s2, p, p));
    EXPECT_FALSE(s1.IsAtLeastAsStrictAs(s2, p, p));
}

TEST_F(ImageGeometryItems, OlderProfilesGiveSeverityAndOptionsAndLoseTheKeysEitherWay) {
    ScopedLegacyKeys legacyKeys;
    // The section key switches a whole group of older checks, the check key one of them, and extra
    // holds the option texts. The make function returns a new object that the caller owns; a
    // pointer to the base class lets one loop handle five item types.
    struct Case {
        long section, check;
        std::vector<std::pair<long, const char*>> extra;
        std::function<GpetProfileItem*()> make;
        std::vector<long> removed;
    };
    const std::vector<Case> cases = {
        {1021, 24000, {{24001, "1"}, {24002, "7"}}, [] { return new Rot(Make<Rot>()); }, {24000, 24001, 24002}},
        {1021, 24005, {{24006, "1"}, {24007, "9"}}, [] { return new Scl(Make<Scl>()); }, {24005, 24006, 24007}},
        {1021, 24003, {}, [] { return new GpetImagesSkewed(Make<GpetImagesSkewed>()); }, {24003}},
        {1021, 24004, {}, [] { return new GpetImagesFlipped(Make<GpetImagesFlipped>()); }, {24004}},
        {1022, 33000, {}, [] { return new GpetImages16BitsPerChannel(Make<GpetImages16BitsPerChannel>()); }, {33000}},
    };
    for (const Case& c : cases) {
        // Running with the section off and on shows that the import uses up the check and option
        // keys in both cases but returns 1 only when the section is on. The section key itself has
        // to stay, since four of these items read the same key 1021.
        for (const char* section : {"0", "1"}) {
            GmProfile legacy;
            legacy.Put(c.section, GString(section));
            legacy.Put(c.check, GString("1"));
            legacy.Put(c.check + ScopedLegacyKeys::kErrorOffset, GString("1"));
            for (const auto& e : c.extra) legacy.Put(e.first, GString(e.second));
            std::unique_ptr<GpetProfileItem> item(c.make());
            const bool on = std::string(section) == "1";
            EXPECT_EQ(item->ImportFromLegacyProfile(legacy), on ? 1 : 0) << c.check;
            EXPECT_EQ(item->GetLongParameter(100004), on ? 1 : 0) << c.check;
            for (long key : c.removed) EXPECT_FALSE(legacy.Has(key)) << key;
            EXPECT_TRUE(legacy.Has(c.section));
            if (on && c.check == 24000) {
                // The older texts 7 here and 9 below differ from the defaults 3 and 5, so a match
                // shows that the option was really read. An item whose section is off is not asked
                // for its options.
                EXPECT_TRUE(item->GetBoolParameter(Rot::kOptionOn));
                EXPECT_EQ(item->GetLongParameter(Rot::kOptionValue), 7);
            }
            if (on && c.check == 24005) {
                EXPECT_TRUE(item->GetBoolParameter(Scl::kToleranceOn));
                EXPECT_EQ(item->GetLongParameter(Scl::kToleranceValue), 9);
            }
        }
    }
}

TEST_F(ImageGeometryItems, SummaryLines) {
    // Turns summary lines into comparable text: a line with an id becomes that number, and a line
    // with id 0 becomes its first parameter in quotes. The rvalue parameter lets temporaries of
    // different item types be passed directly.
    auto ids = [](GpetProfileItem&& item) {
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        std::vector<std::string> out;
        for (const GLngString& line : summary.checkLines)
            out.push_back(line.GetID() ? std::to_string(line.GetID()) : "'" + line.GetParams().at(0).GetUTF8() + "'");
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(ids(Make<Rot>()), V({"202110"}));
    // Only the switch is set here, so the quoted '3' is the item's default limit; the scaling line
    // below shows its default 5 in the same way. With the option off, the summary shrinks to the
    // single title line.
    EXPECT_EQ(ids(Make<Rot>({{Rot::kOptionOn, GValue(true)}})), V({"202110", "202113", "202114", "'3'", "202116"}));
    EXPECT_EQ(ids(Make<Scl>({{Scl::kToleranceOn, GValue(true)}})), V({"202122", "202124", "202125", "'5'", "202127"}));
    EXPECT_EQ(ids(Make<GpetImagesSkewed>()), V({"202120"}));
    EXPECT_EQ(ids(Make<GpetImagesFlipped>()), V({"202121"}));
    EXPECT_EQ(ids(Make<GpetImages16BitsPerChannel>()), V({"202020"}));
}

// One 10 x 5 pixel image placed in several ways (once collapsed to a point, which none of
// the checks reports), and a 16-bit image placed plainly.
std::string PlacementsPdf() {
    PdfBuilder pdf;
    // The data lengths must match the entries: 10 x 5 pixels with three 8-bit channels take 150
    // bytes, and with one 16-bit channel 100 bytes.
    const int rgb = pdf.AddStream(ImageEntries(10, 5, "/DeviceRGB", 8), std::string(150, '\x80'));
    const int deep = pdf.AddStream(ImageEntries(10, 5, "/DeviceGray", 16), std::string(100, '\x40'));
    // Each placement sits between q and Q so that its matrix does not carry over to the next.
    // Plain means 100 / 10 and 50 / 5, 10 points per pixel both ways. The two-degree matrix is
    // that scale times cosine 0.99939 and sine 0.0349. The skewed one has a second axis of length
    // 53.85, or 10.77 points per pixel, so it differs in scale by about 8 percent too.
    const std::string content =
        "q 100 0 0 50 10 10 cm /I Do Q\n"                    // plain
        "q 100 0 0 -50 10 200 cm /I Do Q\n"                  // mirrored
        "q 0 100 -50 0 300 10 cm /I Do Q\n"                  // a quarter turn
        "q 99.939 3.490 -1.745 49.970 150 300 cm /I Do Q\n"  // two degrees
        "q 100 0 20 50 300 300 cm /I Do Q\n"                 // skewed
        "q 100 0 0 100 10 400 cm /I Do Q\n"                  // twice as high per pixel
        "q 100 0 0 50 300 450 cm /D Do Q\n"
        "q 0 0 0 0 500 500 cm /I Do Q\n";  // collapsed to a point
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /I " + std::to_string(rgb) + " 0 R /D " +
                    std::to_string(deep) + " 0 R >> >>",
                content);
    return WrittenPdf(pdf, ::testing::TempDir() + "image-placements.pdf");
}

TEST_F(ImageGeometryItems, ChecksReportTheImagesPlacedThatWay) {
    const std::string path = PlacementsPdf();
    struct Case {
        const char* name;
        std::function<void(ItemProfile&)> fill;
        int32_t finding;
        size_t count;
    };
    // The counts follow from the drawn page. Any rotation finds the quarter turn and the two
    // degrees; under 3 keeps just the latter, and under 1 neither. Any scaling difference finds
    // the skewed image (about 8 percent) and the one twice as high; a tolerance of 10 drops the
    // skewed one.
    const std::vector<Case> cases = {
        {"flipped", [](ItemProfile& p) { p.Add(Make<GpetImagesFlipped>()); }, kStrImageFlipped, 1},
        {"16 bits", [](ItemProfile& p) { p.Add(Make<GpetImages16BitsPerChannel>()); }, kStrImageBitsPerChannel, 1},
        {"any rotation", [](ItemProfile& p) { p.Add(Make<Rot>()); }, kStrImageRotated, 2},
        {"rotated slightly, under 3 degrees",
         [](ItemProfile& p) {
             p.Add(Make<Rot>({{Rot::kOptionOn, GValue(true)}}));
         },
         kStrImageRotated, 1},
        {"rotated slightly, under 1 degree",
         [](ItemProfile& p) {
             p.Add(Make<Rot>({{Rot::kOptionOn, GValue(true)}, {Rot::kOptionValue, GValue(1L)}}));
         },
         kStrImageRotated, 0},
        {"skewed", [](ItemProfile& p) { p.Add(Make<GpetImagesSkewed>()); }, kStrImageSkewed, 1},
        {"any scaling difference", [](ItemProfile& p) { p.Add(Make<Scl>()); }, kStrImageScaledUnevenly, 2},
        {"scaling difference over 10 percent",
         [](ItemProfile& p) {
             p.Add(Make<Scl>({{Scl::kToleranceOn, GValue(true)}, {Scl::kToleranceValue, GValue(10L)}}));
         },
         kStrImageScaledUnevenly, 1},
    };
    for (const Case& c : cases) {
        ItemProfile profile;
        c.fill(profile);
        const std::vector<int32_t> found = Run(profile, path);
        EXPECT_EQ(CountFindings(found, c.finding), c.count) << c.name;
        // Counting image findings of any kind as well ensures that the item reports nothing
        // besides its own finding. Ids from 1300000 to 1399999 count here, which keeps the
        // compiler's informs out.
        EXPECT_EQ(CountImageFindings(found), c.count) << c.name;
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
