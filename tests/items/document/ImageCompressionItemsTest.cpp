// The image compression items (colour and greyscale, 1-bit, JPEG compression ratio): their
// visitors, stored parameters, strictness, older profiles, summaries, and their checks and
// recompression fixes over a file, judged by pdfimages, qpdf and a rendering of the page.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "GradientSamples.h"
#include "DeflateData.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckfixStrings.h"
#include "GOVImageCompression.h"
#include "GOVSelectType.h"
#include "GOVSelectOperators.h"
#include "GpetDocumentEncoding.h"
#include "GpetImageCompression.h"
#include "ImageItemsTestSupport.h"
#include "PdfBuilder.h"
#include "ScopedLegacyKeys.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {
using namespace imageitems;
using Color = GpetImagesColorGrayCmpr;
using BW = GpetImagesBlackWhiteCmpr;
using Ratio = GpetImageJPEGCompRatio;

// The tests work on two levels. The earlier ones build items in memory, turn them into visitors
// through a profile or a direct CreateFixVisitors call, and compare the visitors' text
// descriptions, so a changed order or number fails as surely as a changed value. The later ones
// write small PDFs, run the visitors over them, count findings by string ID and look at the saved
// file with outside tools. Throughout, an item's flags say which images are found, while its
// separate fix parameters say what those images become. A test that runs a fix writes its result
// under a new name, so the input stays available for comparing renderings.
class ImageCompressionItems : public ImageItemsTest {};

// Both the checks and the fixes of the colour item open with these three visitors. The lists read
// in postfix order: two selections are made and operator 3 then joins them into one.
const std::vector<std::string> kSelectColorAndGray = {"GOVSelectImageType(2)", "GOVSelectImageType(3)",
                                                      "GOVSelectOperator(3)"};

// Appends b after a and keeps both orders, which matters because the expected lists are compared
// element by element. The first list is taken by value, so a shared constant such as
// kSelectColorAndGray is not changed.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The switches of the keys first to last, all on.
std::vector<std::pair<long, GValue>> AllOn(long first, long last) {
    // Both ends are included: 26001 to 26006 gives six switches.
    std::vector<std::pair<long, GValue>> out;
    for (long key = first; key <= last; ++key) out.push_back({key, GValue(true)});
    return out;
}

// Adds an item of the class with its defaults and the parameters to a profile.
template <class Item>
std::function<void(ItemProfile&)> Adding(std::vector<std::pair<long, GValue>> parameters = {}) {
    // The parameters are captured by copy, because the returned function runs later, when the
    // caller's braced list is gone. Each call builds a new item, so one case can't carry settings
    // into another.
    return [parameters](ItemProfile& p) {
        Item item;
        // Defaults come first so that the listed parameters override them; the other order would
        // wipe out the settings under test.
        item.SetDefaults();
        for (const auto& v : parameters) item.SetParameter(v.first, v.second);
        p.Add(item);
    };
}

// Compiles profiles without fixing and compares the whole visitor list. An item with no flag set
// must add nothing at all, not even its image selection, as a selection without a check would be
// useless work.
TEST_F(ImageCompressionItems, ChecksCompileToTheImageSelectionAndOneCheckPerFlag) {
    struct Case {
        const char* name;
        std::function<void(ItemProfile&)> fill;
        std::vector<std::string> visitors;
    };
    // The number in each GOVCheckImageFilters is a filter mask. The colour item's uncompressed
    // flag is the exception to one check per flag: it gives two, 2147483651 and 0, so six flags
    // make seven checks. The 1-bit item's uncompressed flag gives just the check with mask 0. The
    // ratio item starts from operator 1 instead of an image type.
    const std::vector<Case> cases = {
        {"colour, uncompressed only", Adding<Color>({{Color::kUncompressed, GValue(true)}}),
         Join(kSelectColorAndGray, {"GOVCheckImageFilters(2147483651 false)", "GOVCheckImageFilters(0 false)"})},
        {"colour, every flag", Adding<Color>(AllOn(26001, 26006)),
         Join(kSelectColorAndGray,
              {"GOVCheckImageFilters(8 false)", "GOVCheckImageFilters(32 false)", "GOVCheckImageFilters(16 false)",
               "GOVCheckImageFilters(64 false)", "GOVCheckImageFilters(256 false)",
               "GOVCheckImageFilters(2147483651 false)", "GOVCheckImageFilters(0 false)"})},
        {"colour, no flag", Adding<Color>({{Color::kFixOn, GValue(true)}}), {}},
        {"1-bit, every flag",
         Adding<BW>(AllOn(26007, 26012)),
         {"GOVSelectImageType(1)", "GOVCheckImageFilters(128 false)", "GOVCheckImageFilters(32 false)",
          "GOVCheckImageFilters(4 false)", "GOVCheckImageFilters(16 false)", "GOVCheckImageFilters(64 false)",
          "GOVCheckImageFilters(0 false)"}},
        {"1-bit, no flag", Adding<BW>(), {}},
        {"JPEG ratio",
         Adding<Ratio>({{Ratio::kThreshold, GValue(2.5)}}),
         {"GOVSelectOperator(1)", "GOVCheckImageCompression(3 2 2.5)"}},
    };
    for (const Case& c : cases) {
        ItemProfile profile;
        c.fill(profile);
        EXPECT_EQ(Compile(profile), c.visitors) << c.name;
    }
}

// Here the fix and the check of one item stand in the same list. The check makes its selection
// anew after the change, so it doesn't depend on what the fix had narrowed the selection to.
TEST_F(ImageCompressionItems, ProfilesWithFixingOnCompileEachFixBeforeItsCheck) {
    // These are the descriptions of filters as they appear inside GOVChangeImageCompression. That
    // visitor prints five filters and then four slot switches; in the colour case the first two
    // filters are Flate and the first two switches true, in the 1-bit case the third filter is
    // CCITT and the third switch true.
    const std::string flate = "[ 1 1 1 1 8 0 0 0 0 0 ]", none = "[ 0 0 0 0 0 0 0 0 0 0 ]";
    const std::string ccitt = "[ 8 0 1728 0 0 0 0 0 1 0 ]";
    struct Case {
        const char* name;
        std::function<void(ItemProfile&)> fill;
        std::vector<std::string> visitors;
    };
    const std::vector<Case> cases = {
        {"colour ZIP", Adding<Color>({{Color::kZIP, GValue(true)}, {Color::kFixOn, GValue(true)}}),
         Join(Join(kSelectColorAndGray, {"GOVSelectImageByFilterType(16 false)", "GOVSelectOperator(4)",
                                         "GOVChangeImageCompression(" + flate + " " + flate + " " + none + " " + none +
                                             " " + none + " true true false false)"}),
              Join(kSelectColorAndGray, {"GOVCheckImageFilters(16 false)"}))},
        {"1-bit CCITT",
         Adding<BW>({{BW::kCCITT, GValue(true)}, {BW::kFixOn, GValue(true)}}),
         {"GOVSelectImageType(1)", "GOVSelectImageByFilterType(4 false)", "GOVSelectOperator(4)",
          Describe(GOVSelectType(GOText::GetClassType())), Describe(GOVSelectType([] {
              // The path selection needs a value built with |=, which can't be done inside a
              // braced initialiser, so a lambda called on the spot builds it.
              GOObjectType paths = GOPath::GetClassType();
              paths |= GOSubPath::GetClassType();
              return paths;
          }())),
          "GOVSelectOperator(3)", "GOVSelectOperator(3)",
          "GOVChangeImageCompression(" + none + " " + none + " " + ccitt + " " + none + " " + none +
              " false false true false)",
          "GOVSelectImageType(1)", "GOVCheckImageFilters(4 false)"}},
    };
    for (const Case& c : cases) {
        ItemProfile profile;
        // Turns fixing on for the profile, which Compile needs to include fix visitors. The tests
        // that call CreateFixVisitors themselves get by without this item.
        profile.Add(Make<GpetGeneral>({{GpetGeneral::kFixingEnabled, GValue(true)}}));
        c.fill(profile);
        EXPECT_EQ(Compile(profile), c.visitors) << c.name;
    }
}

// The visitors of a fix list but the last (the change), and the change.
std::pair<std::vector<std::string>, GOVChangeImageCompression*> SplitFix(GpetVisitorList& list) {
    // Separates the selection part of a fix, which is compared as text, from the change at its
    // end, whose slots and filters are read through its getters. The returned pointer refers to
    // the visitor in the list and is not deleted by the callers, who keep the list in scope while
    // they use it.
    std::vector<std::string> described = Describe(list);
    // An empty list has no last visitor: pop_back and the index count - 1 below would both be out
    // of range.
    if (described.empty()) return {described, nullptr};
    described.pop_back();
    // The cast gives null if the last visitor is of another class, so callers assert on the
    // pointer before they read from it. The last description has been dropped by then in either
    // case.
    auto* change =
        dynamic_cast<GOVChangeImageCompression*>(VisitorListGetVisitors(list)[VisitorListGetCount(list) - 1]);
    return {described, change};
}

// Covers the colour fix in four steps: the selection for uncompressed images, the selection for
// several real filters, the filter chosen from compression and quality, and the cases that append
// nothing.
TEST_F(ImageCompressionItems, ColourFixSelectsTheFlaggedFiltersAndRecompressesColourAndGreySlots) {
    ItemProfile profile;
    GpetVisitorList list;
    // No compression is given, so the item's default applies, which is ZIP.
    Make<Color>({{Color::kUncompressed, GValue(true)}, {Color::kFixOn, GValue(true)}})
        .CreateFixVisitors(&profile.Get(), true, list);
    auto fix = SplitFix(list);
    // In postfix order: the colour and grey types are joined, then the three filter selections 0,
    // 0 and 2147483651 are joined by two operators 3, and operator 4 finally narrows the types to
    // those filters. One selection is left for the change to work on.
    EXPECT_EQ(fix.first,
              Join(kSelectColorAndGray, {"GOVSelectImageByFilterType(0 false)", "GOVSelectImageByFilterType(0 false)",
                                         "GOVSelectOperator(3)", "GOVSelectImageByFilterType(2147483651 false)",
                                         "GOVSelectOperator(3)", "GOVSelectOperator(4)"}));
    ASSERT_NE(fix.second, nullptr);
    // The colour item may only touch its own two slots. With the 1-bit slot on as well, it would
    // recompress images that belong to the 1-bit item.
    EXPECT_TRUE(fix.second->GetSlotOn(GOVChangeImageCompression::kColorSlot));
    EXPECT_TRUE(fix.second->GetSlotOn(GOVChangeImageCompression::kGraySlot));
    EXPECT_FALSE(fix.second->GetSlotOn(GOVChangeImageCompression::kOneBitSlot));
    EXPECT_FALSE(fix.second->GetSlotOn(GOVChangeImageCompression::kIndexedSlot));
    EXPECT_EQ(fix.second->GetFilter(GOVChangeImageCompression::kColorSlot), GAFlateFilter(1, 1, 1, 8));

    GpetVisitorList masks;
    // In a fix, the flags for real filters are merged into one mask instead of one visitor per
    // flag: 8 + 16 + 256 = 280. Only the uncompressed flag needs further selections.
    Make<Color>({{26001, GValue(true)}, {26003, GValue(true)}, {26005, GValue(true)}, {Color::kFixOn, GValue(true)}})
        .CreateFixVisitors(&profile.Get(), true, masks);
    EXPECT_EQ(SplitFix(masks).first,
              Join(kSelectColorAndGray, {"GOVSelectImageByFilterType(280 false)", "GOVSelectOperator(4)"}));

    // The filter by compression and quality step.
    struct Case {
        long compression, quality;
        GAFilter expected;
    };
    // Compression 0 is JPEG, 1 ZIP, 2 JPEG 2000, and an unknown value such as 3 gives an empty
    // filter though the change is still appended. The quality step counts down from best: 0 is
    // 100, JPEG step 1 is 75 and step 4 is 5. Step 5 is 100 for both lossy families, and a step
    // outside the range, such as 9, falls back to 100 for JPEG. ZIP ignores the step.
    const std::vector<Case> cases = {
        {0, 0, GADCTFilter(-1, 0, 0, 1, 100)},
        {0, 1, GADCTFilter(-1, 0, 0, 1, 75)},
        {0, 4, GADCTFilter(-1, 0, 0, 1, 5)},
        {0, 5, GADCTFilter(-1, 0, 0, 1, 100)},
        {0, 9, GADCTFilter(-1, 0, 0, 1, 100)},
        {1, 3, GAFlateFilter(1, 1, 1, 8)},
        {2, 2, GAJPXFilter(50)},
        {2, 4, GAJPXFilter(1)},
        {2, 5, GAJPXFilter(100)},
        {3, 0, GAFilter()},
    };
    for (const Case& c : cases) {
        GpetVisitorList one;
        Make<Color>({{26002, GValue(true)},
                     {Color::kFixOn, GValue(true)},
                     {Color::kFixCompression, GValue(c.compression)},
                     {Color::kFixQuality, GValue(c.quality)}})
            .CreateFixVisitors(&profile.Get(), false, one);
        GOVChangeImageCompression* change = SplitFix(one).second;
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->GetFilter(GOVChangeImageCompression::kColorSlot), c.expected)
            << c.compression << " " << c.quality;
        // Grey images get the same filter as colour ones; there is no separate setting for them.
        EXPECT_EQ(change->GetFilter(GOVChangeImageCompression::kGraySlot), c.expected)
            << c.compression << " " << c.quality;
    }

    // A fix without any compression flag, or with the fix off, appends nothing.
    for (auto params : {std::initializer_list<std::pair<long, GValue>>{{Color::kFixOn, GValue(true)}},
                        std::initializer_list<std::pair<long, GValue>>{{26002, GValue(true)}}}) {
        GpetVisitorList none;
        Make<Color>(params).CreateFixVisitors(&profile.Get(), true, none);
        EXPECT_EQ(VisitorListGetCount(none), 0);
    }
}

// The 1-bit fix differs from the colour fix in its selection, which takes in text and paths too,
// and in its choice of filter, where 0 means ZIP and the values tried besides it give CCITT. The
// same number therefore means different things in the two items: 0 is JPEG for colour.
TEST_F(ImageCompressionItems, OneBitFixAddsTextAndPathsAndTakesCCITTForAnyOtherChoice) {
    ItemProfile profile;
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    // These follow operator 4, so the filter selection narrows just the images. The first operator
    // 3 joins text with paths, the second adds both to the images.
    const std::vector<std::string> tail = {Describe(GOVSelectType(GOText::GetClassType())),
                                           Describe(GOVSelectType(paths)), "GOVSelectOperator(3)",
                                           "GOVSelectOperator(3)"};
    GpetVisitorList list;
    // The compression 2 is not a choice this item knows and must end up as CCITT.
    Make<BW>({{BW::kUncompressed, GValue(true)}, {BW::kFixOn, GValue(true)}, {BW::kFixCompression, GValue(2L)}})
        .CreateFixVisitors(&profile.Get(), true, list);
    auto fix = SplitFix(list);
    // For uncompressed images the 1-bit fix uses the masks 515 and 0, not the colour item's three
    // selections, so the two expectations can't be shared.
    EXPECT_EQ(fix.first, Join({"GOVSelectImageType(1)", "GOVSelectImageByFilterType(515 false)",
                               "GOVSelectImageByFilterType(0 false)", "GOVSelectOperator(3)", "GOVSelectOperator(4)"},
                              tail));
    ASSERT_NE(fix.second, nullptr);
    EXPECT_TRUE(fix.second->GetSlotOn(GOVChangeImageCompression::kOneBitSlot));
    EXPECT_FALSE(fix.second->GetSlotOn(GOVChangeImageCompression::kColorSlot));
    // These are the same settings that the compiled 1-bit CCITT case above shows as text, among
    // them the 1728.
    EXPECT_EQ(fix.second->GetFilter(GOVChangeImageCompression::kOneBitSlot),
              GACCITTFilter(0, false, false, 1728, 0, true, false, 0));

    GpetVisitorList zip;
    // Two real filters again merge into one mask, 128 + 4 = 132, and no operator 3 is needed
    // before operator 4.
    Make<BW>({{BW::kCCITT, GValue(true)},
              {BW::kJBIG2, GValue(true)},
              {BW::kFixOn, GValue(true)},
              {BW::kFixCompression, GValue(0L)}})
        .CreateFixVisitors(&profile.Get(), true, zip);
    auto zipFix = SplitFix(zip);
    EXPECT_EQ(zipFix.first,
              Join({"GOVSelectImageType(1)", "GOVSelectImageByFilterType(132 false)", "GOVSelectOperator(4)"}, tail));
    ASSERT_NE(zipFix.second, nullptr);
    EXPECT_EQ(zipFix.second->GetFilter(GOVChangeImageCompression::kOneBitSlot), GAFlateFilter(1, 1, 1, 8));

    GpetVisitorList none;
    // Without a compression flag even the text and path selections must be left out; a list
    // holding just those would run a change on objects nobody asked about.
    Make<BW>({{BW::kFixOn, GValue(true)}}).CreateFixVisitors(&profile.Get(), true, none);
    EXPECT_EQ(VisitorListGetCount(none), 0);
}

// The image items look at another item of the same profile, the document encoding, to decide
// whether their new streams are wrapped in ASCII85. This is why CreateFixVisitors is given the
// profile.
TEST_F(ImageCompressionItems, RecompressedImagesGetASCII85OnlyWhenTheDocumentIsConvertedToASCII) {
    struct Case {
        const char* name;
        bool withItem, fixOn;
        long format;
        bool ascii;
    };
    // Both conditions are needed. The second case has the ASCII format 1 but its fix is off, so it
    // must behave as if the encoding item were not there.
    const std::vector<Case> cases = {
        {"no encoding item", false, false, 0, false},
        {"fix off", true, false, 1, false},
        {"binary target", true, true, 0, false},
        {"ASCII target", true, true, 1, true},
    };
    for (const Case& c : cases) {
        ItemProfile profile;
        // The encoding item has to be in the profile before the fix visitors are created, since
        // the filter is settled at that moment and read back from the change.
        if (c.withItem) {
            GpetDocumentEncoding encoding =
                Make<GpetDocumentEncoding>({{GpetDocumentEncoding::kFixOn, GValue(c.fixOn)},
                                            {GpetDocumentEncoding::kDataFormat, GValue(c.format)}});
            profile.Add(encoding);
        }
        const GAFilter expected = c.ascii ? GAFilter(GAASCII85Filter()) : GAFilter();
        GpetVisitorList color, bw;
        Make<Color>({{26002, GValue(true)}, {Color::kFixOn, GValue(true)}})
            .CreateFixVisitors(&profile.Get(), true, color);
        Make<BW>({{26007, GValue(true)}, {BW::kFixOn, GValue(true)}}).CreateFixVisitors(&profile.Get(), true, bw);
        // The assertions guard the pointers used below. SplitFix only reads the list, so calling
        // it again gives the same change.
        ASSERT_NE(SplitFix(color).second, nullptr) << c.name;
        ASSERT_NE(SplitFix(bw).second, nullptr) << c.name;
        EXPECT_EQ(SplitFix(color).second->GetEncodingFilter(), expected) << c.name;
        EXPECT_EQ(SplitFix(bw).second->GetEncodingFilter(), expected) << c.name;
    }
}

// Saves each item into a dictionary and loads it into a second one that holds just the defaults.
// The values set are mostly different from the defaults, so a parameter that is not stored or not
// read shows up as a difference.
TEST_F(ImageCompressionItems, StoredParametersComeBackAndTheColourItemIsVersion2) {
    GmProfile store;
    // Returns the number stored under key 100005, the version of the item. The dictionary is new
    // for each call, so one item's keys can't be mistaken for another's, while its document
    // belongs to the store, which must outlive the lambda's calls.
    auto roundTrip = [&](GpetProfileItem& item, GpetProfileItem& back) {
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item.Save(settings);
        back.Load(settings);
        return settings.GetDict().GetIntegerValue(GAKey(100005L));
    };
    Color color = Make<Color>({{26001, GValue(true)},
                               {26005, GValue(true)},
                               {Color::kFixOn, GValue(true)},
                               {Color::kFixCompression, GValue(2L)},
                               {Color::kFixQuality, GValue(5L)}});
    Color colorBack = Make<Color>();
    // The colour item writes version 2 and the 1-bit item version 1. The stored version is part of
    // the file format, so a change here affects profiles already saved.
    EXPECT_EQ(roundTrip(color, colorBack), 2);
    EXPECT_TRUE(SameItemParameters(color, colorBack));
    BW bw = Make<BW>(
        {{26008, GValue(true)}, {26012, GValue(true)}, {BW::kFixOn, GValue(true)}, {BW::kFixCompression, GValue(0L)}});
    BW bwBack = Make<BW>();
    EXPECT_EQ(roundTrip(bw, bwBack), 1);
    EXPECT_TRUE(SameItemParameters(bw, bwBack));
    Ratio ratio = Make<Ratio>({{Ratio::kThreshold, GValue(3.75)}});
    Ratio ratioBack = Make<Ratio>();
    // The version is not looked at for the ratio item; only its threshold is.
    roundTrip(ratio, ratioBack);
    EXPECT_DOUBLE_EQ(ratioBack.GetParameter(Ratio::kThreshold)->GetDouble(), 3.75);
}

// Strictness orders items by what they report. More flags report more images, so a superset of
// flags is at least as strict as its subset, and what a fix would do plays no part.
TEST_F(ImageCompressionItems, StrictnessComparesTheReportFlagsOnlyAndTheRatioThreshold) {
    GmProfile p;
    Color jpeg = Make<Color>({{26001, GValue(true)}});
    Color jpegAndZip = Make<Color>({{26001, GValue(true)}, {26002, GValue(true)}});
    // Same report flag as jpeg but with a fix to JPEG: the two must compare as equal.
    Color jpegFixing =
        Make<Color>({{26001, GValue(true)}, {Color::kFixOn, GValue(true)}, {Color::kFixCompression, GValue(0L)}});
    EXPECT_TRUE(jpegAndZip.IsAtLeastAsStrictAs(jpeg, p, p));
    EXPECT_FALSE(jpeg.IsAtLeastAsStrictAs(jpegAndZip, p, p));
    EXPECT_TRUE(jpeg.IsEqualTo(jpegFixing, p, p));
    EXPECT_FALSE(jpeg.IsEqualTo(jpegAndZip, p, p));
    BW ccitt = Make<BW>({{26007, GValue(true)}}), uncompressed = Make<BW>({{26012, GValue(true)}});
    // Neither of two different single flags contains the other, so the comparison must fail even
    // though both items have one flag set.
    EXPECT_FALSE(ccitt.IsAtLeastAsStrictAs(uncompressed, p, p));
    EXPECT_TRUE(ccitt.IsEqualTo(Make<BW>({{26007, GValue(true)}, {BW::kFixOn, GValue(true)}}), p, p));

    struct Case {
        double a, b;
        bool equal, aStricter;
    };
    // A lower threshold is the stricter one, because the check reports images whose ratio lies
    // above it: 1.5 finds what 2.0 finds and more, so it is stricter, while 2.5 is not.
    for (const Case& c :
         std::vector<Case>{{2.0, 2.0, true, false}, {1.5, 2.0, false, true}, {2.5, 2.0, false, false}}) {
        Ratio a = Make<Ratio>({{Ratio::kThreshold, GValue(c.a)}}), b = Make<Ratio>({{Ratio::kThreshold, GValue(c.b)}});
        EXPECT_EQ(a.IsEqualTo(b, p, p), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, p, p), c.aStricter) << c.a << " " << c.b;
    }
}

// Runs the import twice, with the section switch 1023 off and on. When it is off the items must
// keep their defaults and report 0, yet the old keys still have to disappear from the profile.
TEST_F(ImageCompressionItems, OlderProfilesImportWhenTheSectionIsOnAndLoseTheirKeysEitherWay) {
    ScopedLegacyKeys legacyKeys;
    for (const char* section : {"0", "1"}) {
        const bool on = std::string(section) == "1";
        GmProfile legacy;
        legacy.Put(1023, GString(section));
        // The three keys are the on switches of the colour, 1-bit and ratio checks. Each also gets
        // its companion at kErrorOffset, which shows up below as parameter 100004 with the value
        // 1.
        for (long key : {26000L, 26006L, 26013L}) {
            legacy.Put(key, GString("1"));
            legacy.Put(key + ScopedLegacyKeys::kErrorOffset, GString("1"));
        }
        legacy.Put(26002, GString("1"));
        legacy.Put(33001, GString("1"));  // the 0x100 flag
        // Old keys and item parameters share numbers but not meanings. In an old profile 26005 is
        // the uncompressed switch, whereas parameter 26005 of the colour item stands for a real
        // filter, as the mask 280 above shows. The expectations therefore use the named constants
        // for the flags that moved.
        legacy.Put(26005, GString("1"));  // uncompressed
        // Fix on, compression 2 and quality 3 for colour, the CCITT flag, fix on and compression 0
        // for 1-bit, and the threshold 4.5. Compression, quality and threshold all differ from the
        // defaults, so an import that skips one is noticed.
        PutLegacyTexts(
            legacy,
            {{26200, "1"}, {26201, "2"}, {26202, "3"}, {26008, "1"}, {26203, "1"}, {26204, "0"}, {26014, "4.5"}});

        Color color = Make<Color>();
        BW bw = Make<BW>();
        Ratio ratio = Make<Ratio>();
        // Each item takes its own keys out of the same profile, so all three imports must have run
        // before the keys are checked for absence.
        EXPECT_EQ(color.ImportFromLegacyProfile(legacy), on ? 1 : 0);
        EXPECT_EQ(bw.ImportFromLegacyProfile(legacy), on ? 1 : 0);
        EXPECT_EQ(ratio.ImportFromLegacyProfile(legacy), on ? 1 : 0);
        EXPECT_EQ(color.GetBoolParameter(26002), on);
        EXPECT_EQ(color.GetBoolParameter(Color::kJPEG2000), on);
        EXPECT_EQ(color.GetBoolParameter(Color::kUncompressed), on);
        // This key was never put into the old profile, so it must stay off in both rounds; it
        // catches an import that switches on every flag.
        EXPECT_FALSE(color.GetBoolParameter(26001));
        EXPECT_EQ(color.GetBoolParameter(Color::kFixOn), on);
        // The values after the colons are the item's defaults: ZIP and quality step 0. The 1-bit
        // item below defaults to 1 as well, which is CCITT there.
        EXPECT_EQ(color.GetLongParameter(Color::kFixCompression), on ? 2 : 1);
        EXPECT_EQ(color.GetLongParameter(Color::kFixQuality), on ? 3 : 0);
        EXPECT_EQ(color.GetLongParameter(100004), on ? 1 : 0);
        EXPECT_EQ(bw.GetBoolParameter(BW::kCCITT), on);
        EXPECT_EQ(bw.GetBoolParameter(BW::kFixOn), on);
        EXPECT_EQ(bw.GetLongParameter(BW::kFixCompression), on ? 0 : 1);
        EXPECT_DOUBLE_EQ(ratio.GetParameter(Ratio::kThreshold)->GetDouble(), on ? 4.5 : 0.0);
        // The list covers the keys of all three items, including some that were not set above. A
        // key left behind could be imported a second time.
        for (long key : {26000L, 26001L, 26002L, 26003L, 26004L, 33001L, 26005L, 26200L, 26201L, 26202L, 26006L,
                         26007L, 26008L, 26009L, 26010L, 26011L, 26012L, 26203L, 26204L, 26013L, 26014L})
            EXPECT_FALSE(legacy.Has(key)) << key;
        // The section switch is shared by the three items, so none of them may remove it: the next
        // import would find the section missing.
        EXPECT_TRUE(legacy.Has(1023));
    }
}

// Keeps the order of the lines. A line that carries its own text instead of a string ID comes out
// as 0.
std::vector<long> LineIDs(const GTable<GLngString>& lines) {
    std::vector<long> out;
    for (const GLngString& line : lines) out.push_back(line.GetID());
    return out;
}

// Compares the IDs of the summary lines. The check part opens with a heading and adds a line per
// flag; the fix part has its heading, then the compression, then the quality where the compression
// has one.
TEST_F(ImageCompressionItems, Summaries) {
    using V = std::vector<long>;
    // The items are of three classes, so each case makes its own on the heap and the loop takes
    // ownership through the base class.
    struct Case {
        const char* name;
        std::function<GpetProfileItem*()> make;
        V check, fix;
    };
    // Some rows need care. JPEG with quality step 5 still has a third fix line, but with ID 0, as
    // that step has a text for JPEG 2000 alone. ZIP has no quality line. The 1-bit item with
    // compression 2 shows just the heading, although its fix uses CCITT for that value, and the
    // ratio item has no fix lines at all.
    const std::vector<Case> cases = {
        {"colour JPEG 2000 lossless",
         [] {
             return new Color(Make<Color>({{26002, GValue(true)},
                                           {26003, GValue(true)},
                                           {Color::kFixOn, GValue(true)},
                                           {Color::kFixCompression, GValue(2L)},
                                           {Color::kFixQuality, GValue(5L)}}));
         },
         V{202210, 202260, 202212}, V{202240, 202243, 202286}},
        {"colour JPEG quality 5 has no line",
         [] {
             return new Color(Make<Color>({{26006, GValue(true)},
                                           {Color::kFixOn, GValue(true)},
                                           {Color::kFixCompression, GValue(0L)},
                                           {Color::kFixQuality, GValue(5L)}}));
         },
         V{202210, 202213}, V{202240, 202271, 0}},
        {"colour ZIP",
         [] {
             return new Color(Make<Color>({{Color::kFixOn, GValue(true)}}));
         },
         V{202210}, V{202240, 202246}},
        {"1-bit CCITT",
         [] {
             return new BW(Make<BW>({{26011, GValue(true)}, {BW::kFixOn, GValue(true)}}));
         },
         V{202215, 202219}, V{202240, 202249}},
        {"1-bit other choice",
         [] {
             return new BW(Make<BW>({{BW::kFixOn, GValue(true)}, {BW::kFixCompression, GValue(2L)}}));
         },
         V{202215}, V{202240}},
        {"ratio",
         [] {
             return new Ratio(Make<Ratio>({{Ratio::kThreshold, GValue(2.5)}}));
         },
         V{202225, 202226, 0}, V{}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GpetProfileItem> item(c.make());
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        EXPECT_EQ(LineIDs(summary.checkLines), c.check) << c.name;
        EXPECT_EQ(LineIDs(summary.fixLines), c.fix) << c.name;
    }
    GpetItemSummary ratio;
    Make<Ratio>({{Ratio::kThreshold, GValue(2.5)}}).DescribeSettings(ratio);
    // The third line has ID 0 above, so its ID says nothing about the threshold; the number is in
    // its first parameter, written without trailing zeros.
    EXPECT_EQ(ratio.checkLines[2].GetParams().at(0).GetUTF8(), "2.5");
}

// Files ------------------------------------------------------------------------------------------

// A Flate RGB gradient, an uncompressed grey gradient and an uncompressed 1-bit
// checkerboard, each 32 x 32 pixels, and a damaged Flate grey image when asked.
std::string CompressionPdf(const std::string& name, bool damaged = false) {
    // Places the images as squares of 90 points in the corners of a 210 point page, so that they
    // don't overlap and a change in any one shows in the rendering. The order /A, /B, /C, /D is
    // the order the tests expect from the image list. The name decides the file, so each test
    // passes its own.
    const GradientSamples samples;
    const std::string &rgb = samples.rgb, &gray = samples.gray;
    std::string bits;
    // Each row is 4 bytes, that is 32 pixels of 1 bit, in runs of 4 equal pixels. The pattern
    // flips every 8 rows, which makes 32 x 4 = 128 bytes in all.
    for (int y = 0; y < 32; ++y)
        for (int b = 0; b < 4; ++b) bits += char((y / 8) % 2 ? 0x0f : 0xf0);
    PdfBuilder pdf;
    const std::string common = "/Type /XObject /Subtype /Image /Width 32 /Height 32 ";
    const int a =
        pdf.AddStream(common + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode", Deflate(rgb));
    const int b = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8", gray);
    const int c = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 1", bits);
    std::string resources =
        "/A " + std::to_string(a) + " 0 R /B " + std::to_string(b) + " 0 R /C " + std::to_string(c) + " 0 R";
    std::string content = "q 90 0 0 90 10 10 cm /A Do Q q 90 0 0 90 110 10 cm /B Do Q q 90 0 0 90 10 110 cm /C Do Q";
    if (damaged) {
        // The dictionary promises Flate but the data can't be inflated, so the image is selected
        // by its filter and then fails when it is decoded.
        const int d = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                    "not flate data");
        resources += " /D " + std::to_string(d) + " 0 R";
        content += " q 90 0 0 90 110 110 cm /D Do Q";
    }
    pdf.AddPage("/MediaBox [0 0 210 210] /Resources << /XObject << " + resources + " >> >>", content);
    return WrittenPdf(pdf, ::testing::TempDir() + name + ".pdf");
}

// The page rendered in grey at a low resolution.
std::vector<unsigned char> Render(const std::string& path) {
    // At 24 dpi the 210 point page becomes 210 / 72 x 24 = 70 pixels wide and high, so 4900 bytes
    // are compared. With -singlefile the output name has no page number and can be built here. If
    // the tool writes nothing, the magic check fails and an empty vector goes back to the caller.
    const std::string root = path + "-render";
    RunTestCommand("pdftoppm -r 24 -gray -singlefile " + ShellQuote(path) + " " + ShellQuote(root) + " 2>/dev/null");
    std::ifstream in(root + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte parts the header from the pixels. Skipping more, as a formatted
    // read would, could swallow pixels whose value happens to be a whitespace character.
    in.get();
    std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(magic, "P5");
    EXPECT_EQ(pixels.size(), size_t(width) * size_t(height));
    return pixels;
}

double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // Renderings that are missing or of different sizes count as the greatest possible difference,
    // 255, which is above any tolerance used here. This also avoids dividing by zero.
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(double(a[i]) - double(b[i]));
    return sum / double(a.size());
}

std::vector<std::string> Encodings(const std::string& path) {
    std::vector<std::string> out;
    // Column 8 of the image list is the encoding. It says "image" for raw and Flate data alike, so
    // a change between those two has to be seen through the findings instead.
    for (const auto& row : ListImages(path)) out.push_back(row[8]);
    return out;
}

// Runs the checks over the undamaged file, where each of the three images fits a single case: the
// RGB one is Flate, the grey one and the 1-bit one are uncompressed. The colour item must not
// count the 1-bit image, nor the other way round, so the counts are 1 and not 2.
TEST_F(ImageCompressionItems, ChecksReportTheImagesByTheirFilters) {
    const std::string path = CompressionPdf("image-compression-check");
    struct Case {
        const char* name;
        std::function<void(ItemProfile&)> fill;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"colour ZIP", Adding<Color>({{Color::kZIP, GValue(true)}}), 1},
        {"colour uncompressed", Adding<Color>({{Color::kUncompressed, GValue(true)}}), 1},
        {"colour JPEG", Adding<Color>({{Color::kJPEG, GValue(true)}}), 0},
        {"1-bit uncompressed", Adding<BW>({{BW::kUncompressed, GValue(true)}}), 1},
        {"1-bit ZIP", Adding<BW>({{BW::kZIP, GValue(true)}}), 0},
    };
    for (const Case& c : cases) {
        ItemProfile profile;
        c.fill(profile);
        EXPECT_EQ(CountFindings(Run(profile, path), kStrImageFilters), c.count) << c.name;
    }
}

// Runs the fix visitors alone over the file and then judges the result three ways: by the
// findings, by the encodings in the saved file and by how far the rendering moved.
TEST_F(ImageCompressionItems, FixesRecompressAsPdfimagesShowsAndKeepThePicture) {
    RequireTools("pdfimages", "qpdf", "pdftoppm");
    const std::string path = CompressionPdf("image-compression");
    // Confirms the starting point, as all three read "image" before the fix.
    ASSERT_EQ(Encodings(path), std::vector<std::string>({"image", "image", "image"}));
    const std::vector<unsigned char> before = Render(path);
    struct Case {
        const char* name;
        bool oneBit;  // the 1-bit item, else the colour item
        std::vector<std::pair<long, GValue>> parameters;
        std::vector<std::string> encodings;
        size_t changed;
        double tolerance;
    };
    // The colour item finding ZIP and uncompressed images, its fix recompressing them.
    auto recompressColour = [](long compression, long quality) {
        // Flags ZIP and uncompressed together, so both the RGB and the grey image are selected and
        // two changes are expected.
        return std::vector<std::pair<long, GValue>>{{Color::kZIP, GValue(true)},
                                                    {Color::kUncompressed, GValue(true)},
                                                    {Color::kFixOn, GValue(true)},
                                                    {Color::kFixCompression, GValue(compression)},
                                                    {Color::kFixQuality, GValue(quality)}};
    };
    // The tolerance is a mean difference in grey levels from 0 to 255: 6.0 for JPEG, 0.5 for JPEG
    // 2000 and 0.01 where the new filter is lossless. In the ZIP case the encodings look the same
    // before and after, so the count of 1 is what shows that the grey image was changed.
    const std::vector<Case> cases = {
        {"colour to JPEG", false, recompressColour(0, 1), {"jpeg", "jpeg", "image"}, 2, 6.0},
        {"colour to lossless JPEG 2000", false, recompressColour(2, 0), {"jpx", "jpx", "image"}, 2, 0.5},
        {"only uncompressed colour to ZIP",
         false,
         {{Color::kUncompressed, GValue(true)}, {Color::kFixOn, GValue(true)}},
         {"image", "image", "image"},
         1,
         0.01},
        {"1-bit to CCITT",
         true,
         {{BW::kUncompressed, GValue(true)}, {BW::kFixOn, GValue(true)}},
         {"image", "image", "ccitt"},
         1,
         0.01},
    };
    for (const Case& c : cases) {
        // The index comes from the address of c inside the vector, so the loop variable must stay
        // a reference. A copy would make the subtraction meaningless.
        const std::string out = path + "-" + std::to_string(&c - cases.data()) + ".pdf";
        // One arm is cast to the base class because pointers to two different derived classes have
        // no common type for the conditional.
        std::unique_ptr<GpetProfileItem> item(c.oneBit ? static_cast<GpetProfileItem*>(new BW) : new Color);
        item->SetDefaults();
        for (const auto& p : c.parameters) item->SetParameter(p.first, p.second);
        ItemProfile profile;
        GpetVisitorList fix;
        // The profile holds no items and serves just as the context for the fix; what runs is the
        // list itself, without any check visitors.
        item->CreateFixVisitors(&profile.Get(), true, fix);
        const std::vector<int32_t> found = Run(fix, path, out);
        EXPECT_EQ(CountFindings(found, kStrImageRecompressed), c.changed) << c.name;
        EXPECT_EQ(CountFindings(found, kStrImageNotRecompressed), 0u) << c.name;
        EXPECT_TRUE(QpdfCheckSays0(out)) << c.name;
        EXPECT_EQ(Encodings(out), c.encodings) << c.name;
        EXPECT_LE(MeanDifference(before, Render(out)), c.tolerance) << c.name;
    }
}

// The file version of the encoding test: the profile asks for ASCII, and the wrapping must be
// present on the recompressed image without being added to one that was left alone.
TEST_F(ImageCompressionItems, ASCIIDocumentsGetASCII85OverTheNewCompression) {
    RequireTools("pdfimages", "qpdf", "pdftoppm");
    const std::string path = CompressionPdf("image-compression-ascii");
    const std::string out = path + "-fixed.pdf";
    ItemProfile profile;
    profile.Add(Make<GpetDocumentEncoding>(
        {{GpetDocumentEncoding::kFixOn, GValue(true)}, {GpetDocumentEncoding::kDataFormat, GValue(1L)}}));
    GpetVisitorList fix;
    Make<Color>({{Color::kUncompressed, GValue(true)}, {Color::kFixOn, GValue(true)}})
        .CreateFixVisitors(&profile.Get(), true, fix);
    // What the fix wrote, seen in the same run: ASCII85 over Flate (the saved file's streams
    // are left to the save settings of the run).
    VisitorListAppendSelect(fix, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    VisitorListAppendCheck(
        fix, new GOVCheckImageFilters(
                 long(GOVImageFilterMask::kFilterOnly | GOVImageFilterMask::kASCII85 | GOVImageFilterMask::kFlate)));
    // The first check finds two images and this one finds one, which gives the 3 findings expected
    // below.
    VisitorListAppendCheck(fix, new GOVCheckImageFilters(GOVImageFilterMask::kASCII85));
    const std::vector<int32_t> found = Run(fix, path, out);
    EXPECT_EQ(CountFindings(found, kStrImageRecompressed), 1u);
    // The Flate image /A and the recompressed /B; /B alone has ASCII85.
    EXPECT_EQ(CountFindings(found, kStrImageFilters), 3u);
    EXPECT_TRUE(QpdfCheckSays0(out));
    EXPECT_LE(MeanDifference(Render(path), Render(out)), 0.01);
}

// The damaged image is selected along with the two good ones, but its failure must be reported as
// a finding and must not stop the others. The result then serves as input for the ratio check,
// since the original file has no JPEG image.
TEST_F(ImageCompressionItems, JPEGRatioCheckAndADamagedImageFailsAloneInTheFix) {
    RequireTools("pdfimages", "qpdf", "pdftoppm");
    const std::string path = CompressionPdf("image-compression-damaged", true);
    const std::string out = path + "-jpeg.pdf";
    GpetVisitorList fix;
    ItemProfile empty;
    Make<Color>({{Color::kZIP, GValue(true)},
                 {Color::kUncompressed, GValue(true)},
                 {Color::kFixOn, GValue(true)},
                 {Color::kFixCompression, GValue(0L)}})
        .CreateFixVisitors(&empty.Get(), true, fix);
    const std::vector<int32_t> found = Run(fix, path, out);
    ExpectFindingCounts(found, {{kStrImageRecompressed, 2}, {kStrImageNotRecompressed, 1}});
    // The third image is the 1-bit one, which the colour item doesn't select, and the fourth is
    // the damaged one, left with its old filter.
    EXPECT_EQ(Encodings(out), std::vector<std::string>({"jpeg", "jpeg", "image", "image"}));

    // The two JPEG images: 32 x 32 samples of 3 and 1 components at quality 100 compress a
    // little; every JPEG passes a high threshold and fails 0.
    for (const auto& c : std::vector<std::pair<double, size_t>>{{0.0, 2}, {1000.0, 0}}) {
        ItemProfile profile;
        profile.Add(Make<Ratio>({{Ratio::kThreshold, GValue(c.first)}}));
        EXPECT_EQ(CountFindings(Run(profile, out), kStrImageCompressionRatio), c.second) << c.first;
    }
}

// A filter can be unfit for an image that is intact. Such an image must be counted as not
// recompressed and keep its data, while its neighbour on the page is still changed.
TEST_F(ImageCompressionItems, ImagesTheFilterCannotTakeAreFailuresAndStayAsTheyWere) {
    RequireTools("pdfimages", "qpdf", "pdftoppm");
    PdfBuilder pdf;
    const std::string common = "/Type /XObject /Subtype /Image /Width 8 /Height 8 ";
    // The data lengths fit the dictionaries, so the images are valid: 8 x 8 samples of 2 bytes are
    // 128 bytes, and 8 x 8 pixels of 4 components are 256.
    const int deep = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 16", std::string(128, '\x55'));
    const int cmyk = pdf.AddStream(common + "/ColorSpace /DeviceCMYK /BitsPerComponent 8", std::string(256, '\x30'));
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /D " + std::to_string(deep) + " 0 R /K " +
                    std::to_string(cmyk) + " 0 R >> >>",
                "q 40 0 0 40 5 5 cm /D Do Q q 40 0 0 40 50 50 cm /K Do Q");
    const std::string path = ::testing::TempDir() + "image-compression-unfit.pdf";
    const std::string jpeg = path + "-jpeg.pdf", zip = path + "-zip.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));

    // JPEG takes the CMYK image but not the 16-bit one, which stays as it was.
    ItemProfile profile;
    GpetVisitorList toJPEG;
    Make<Color>(
        {{Color::kUncompressed, GValue(true)}, {Color::kFixOn, GValue(true)}, {Color::kFixCompression, GValue(0L)}})
        .CreateFixVisitors(&profile.Get(), true, toJPEG);
    const std::vector<int32_t> first = Run(toJPEG, path, jpeg);
    ExpectFindingCounts(first, {{kStrImageRecompressed, 1}, {kStrImageNotRecompressed, 1}});
    EXPECT_TRUE(QpdfCheckSays0(jpeg));
    const auto rows = ListImages(jpeg);
    ASSERT_EQ(rows.size(), 2u);
    // Columns 5, 7 and 8 are the colour, the bits per component and the encoding. The 16-bit image
    // comes first because /D is drawn and listed before /K.
    EXPECT_EQ(rows[0][7] + " " + rows[0][8], "16 image");
    EXPECT_EQ(rows[1][5] + " " + rows[1][8], "cmyk jpeg");

    // The CMYK JPEG image is not decoded for another filter.
    GpetVisitorList toZIP;
    Make<Color>({{Color::kJPEG, GValue(true)}, {Color::kFixOn, GValue(true)}})
        .CreateFixVisitors(&profile.Get(), true, toZIP);
    // Takes the output of the first run as its input. Only the JPEG flag is set, so the
    // uncompressed 16-bit image isn't selected and the single failure belongs to the CMYK image.
    const std::vector<int32_t> second = Run(toZIP, jpeg, zip);
    ExpectFindingCounts(second, {{kStrImageNotRecompressed, 1}, {kStrImageRecompressed, 0}});
    EXPECT_EQ(ListImages(zip).at(1)[8], "jpeg");
}

// The samples of an indexed image are palette positions, not shades. A lossy filter that turns a 1
// into a 2 would give a wholly different colour, so JPEG must leave the image alone.
TEST_F(ImageCompressionItems, IndexedImagesTakeOnlyLosslessFilters) {
    RequireTools("pdfimages", "qpdf", "pdftoppm");
    std::string indices;
    // Blocks of 4 x 4 pixels run through the positions 0 to 3 along the diagonals, so the whole
    // palette of four entries is used and none lies outside it. The data is 16 x 16 = 256 bytes.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) indices += char((x / 4 + y / 4) % 4);
    PdfBuilder pdf;
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 "
        "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFF00>]",
        indices);
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /I " + std::to_string(image) + " 0 R >> >>",
                "q 80 0 0 80 10 10 cm /I Do Q");
    const std::string path = ::testing::TempDir() + "image-compression-indexed.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    struct Case {
        long compression;
        size_t changed;
        std::string encoding;
    };
    // Each row is the compression, the number of images changed and the encoding afterwards. JPEG
    // changes nothing; ZIP changes the image though the list still says "image"; JPEG 2000 shows
    // as "jpx".
    for (const Case& c : std::vector<Case>{{0, 0, "image"}, {1, 1, "image"}, {2, 1, "jpx"}}) {
        const std::string out = path + "-" + std::to_string(c.compression) + ".pdf";
        ItemProfile profile;
        GpetVisitorList fix;
        Make<Color>({{Color::kUncompressed, GValue(true)},
                     {Color::kFixOn, GValue(true)},
                     {Color::kFixCompression, GValue(c.compression)},
                     {Color::kFixQuality, GValue(0L)}})
            .CreateFixVisitors(&profile.Get(), true, fix);
        // The check after the fix: what was recompressed is no longer uncompressed.
        VisitorListAppendSelect(fix, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        VisitorListAppendCheck(fix, new GOVCheckImageFilters(0));
        const std::vector<int32_t> found = Run(fix, path, out);
        EXPECT_EQ(CountFindings(found, kStrImageRecompressed), c.changed) << c.compression;
        // The two counts add up to 1: an image that was not changed is still uncompressed and is
        // found by the check, a changed one is not. As changed is 0 or 1, the unsigned subtraction
        // can't wrap.
        EXPECT_EQ(CountFindings(found, kStrImageFilters), 1u - c.changed) << c.compression;
        EXPECT_TRUE(QpdfCheckSays0(out)) << c.compression;
        EXPECT_EQ(Encodings(out), std::vector<std::string>({c.encoding})) << c.compression;
        // The palette must survive as well; an image expanded to RGB could look the same but would
        // no longer be listed as "index".
        EXPECT_EQ(ListImages(out).at(0)[5], "index") << c.compression;
        EXPECT_LE(MeanDifference(Render(path), Render(out)), 0.01) << c.compression;
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
