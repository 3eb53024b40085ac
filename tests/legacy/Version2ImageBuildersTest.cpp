// The image resolution, alternate, transform, compression and OPI builders of version-2
// profiles: the visitors each key setting gives, written out from the builders' tables.
#include <gtest/gtest.h>

#include "GpetImageCompressionBuilders.h"
#include "GpetImageResolutionBuilders.h"
#include "LegacyBuilderFixture.h"

namespace version2_image_builders_test {

// The selections of the two resolution groups with their vector-object extension.
const Lines kOneBitSelection = {"GOVSelectImageType(1)", "SelectType(Path|SubPath|Text)", "Op3"};
// Covers images other than the 1-bit ones, plus the vector objects. Op5 acts on the 1-bit term
// alone, before the vector classes are joined, unlike the selection spelled out in the group two
// test below.
const Lines kImageClassSelection = {
    "SelectType(Image)", "GOVSelectImageType(1)", "Op5", "Op4", "SelectType(Path|SubPath|Text)", "Op3"};

// Concatenates the parts in the order given, so an expected list can reuse the shared selections.
// An empty part adds nothing.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using ImageResolutionBuilders = LegacyBuilderTest;

// At error level the two limits split the range: above 3600 is an error, and operator 5 reports
// 2400 to 3600 as a warning. The sign-off belongs to the error check only.
TEST_F(ImageResolutionBuilders, ErrorLevelWithSecondLimitGivesAWarningCheckToo) {
    // Group 1 (1-bit images) above the limit: error, sign-off allowed, second limit on.
    Set({{25006, 1}, {25103, 1}, {100112, 1}, {25007, 3600}, {38077, 1}, {38078, 2400}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(),
              Join({kOneBitSelection,
                    {"GOVCheckImageResolution(2 2 3600 0) w3 signoff", "GOVCheckImageResolution(2 5 2400 3600) w2"}}));
    EXPECT_TRUE(Fixes().empty());
}

// Without the error key there is one check, and it takes the second limit, 2400, instead of 3600.
// The sign-off stays with it.
TEST_F(ImageResolutionBuilders, WarningLevelUsesTheSecondLimitAlone) {
    Set({{25006, 1}, {25007, 3600}, {38077, 1}, {38078, 2400}, {100112, 1}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(), Join({kOneBitSelection, {"GOVCheckImageResolution(2 2 2400 0) w2 signoff"}}));
}

// The check above the limit (operator 2, 450) comes before the one below it (operator 0, 150). The
// warning range is written 150 then 100, first limit first, while the range above a limit puts the
// second limit first (2400 3600). The extra check repeats a selection because group two builds it
// apart from the rest.
TEST_F(ImageResolutionBuilders, GroupTwoBelowLimitErrorPutsItsSecondCheckBehindItsOwnSelection) {
    Set({{25000, 1}, {25100, 1}, {25001, 150}, {38070, 1}, {38071, 100}, {25002, 1}, {25003, 450}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(), Join({kImageClassSelection,
                              {"GOVCheckImageResolution(1 2 450 0) w2", "GOVCheckImageResolution(1 0 150 0) w3"},
                              {"SelectType(Image)"},
                              kOneBitSelection,
                              {"Op5", "Op4", "GOVCheckImageResolution(1 5 150 100) w2"}}));
}

// Here the range check follows the error check directly, with no second selection, and again lists
// the first limit first: 550, then 300.
TEST_F(ImageResolutionBuilders, GroupOneBelowLimitErrorKeepsItsSecondCheckInTheGroup) {
    Set({{25004, 1}, {25101, 1}, {25005, 550}, {38075, 1}, {38076, 300}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(), Join({kOneBitSelection,
                              {"GOVCheckImageResolution(2 0 550 0) w3", "GOVCheckImageResolution(2 5 550 300) w2"}}));
}

// The last number is the limit above which images are resampled. It is the second limit, 3000,
// only when 38077 is on and 38079 is 0; otherwise it is 3600. Method codes 0 and 1 swap to 1 and
// 0, 4 stays 4, and the unknown 9 becomes 0.
TEST_F(ImageResolutionBuilders, ResamplingFixLimitAndMethod) {
    struct Case {
        long secondFlag, choice, methodCode;
        std::string fix;
    } cases[] = {
        {1, 0, 0, "GOVChangeImageResolution(1 2400 true 3000) log"},
        {1, 1, 1, "GOVChangeImageResolution(0 2400 true 3600) log"},
        {0, 0, 9, "GOVChangeImageResolution(0 2400 true 3600) log"},
        {0, 0, 4, "GOVChangeImageResolution(4 2400 true 3600) log"},
    };
    for (const Case& c : cases) {
        // The profile is kept between cases, so each one writes every key that varies, zeros
        // included; otherwise the second limit of an earlier case would leak into the next.
        Set({{25006, 1}, {25007, 3600}, {38077, c.secondFlag}, {38078, 3000}, {38079, c.choice}, {25203, 1}});
        Set({{25204, 2400}, {40000, c.methodCode}, {2001, 1}});
        GpetVisitorList checkList, fixList;
        AddImageResolutionVisitors(checkList, fixList, profile);
        EXPECT_EQ(DescribeLegacyVisitors(fixList), Join({kOneBitSelection, {c.fix}})) << c.fix;
    }
}

// 25203 and 25200 ask for resampling, but the checks above the limit, 25006 and 25002, are off.
// The checks below the limit that are on do not open the gate.
TEST_F(ImageResolutionBuilders, ResamplingNeedsTheAboveGateAndFixesOn) {
    Set({{25004, 1}, {25203, 1}, {25000, 1}, {25200, 1}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_TRUE(Fixes().empty());
    GpetVisitorList checkList, fixList;
    // The keys set before still hold, so 25203 now has its gate in 25006 and only 2000 keeps the
    // fix away. The count of checks shows that the builder did run.
    Set({{25006, 1}, {2000, 1}});
    AddImageResolutionVisitors(checkList, fixList, profile);
    EXPECT_EQ(VisitorListGetCount(fixList), 0);
    EXPECT_GT(VisitorListGetCount(checkList), 0);
}

// The alternates check stands without any selection in front, while the 16-bit check brings its
// own Op1.
TEST_F(ImageResolutionBuilders, AlternatesAndSixteenBitChecks) {
    Set({{25008, 1}, {31016, 1}, {33000, 1}, {33100, 1}});
    AddImageResolutionVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(), (Lines{"GOVCheckImageAlternates(true) w2", "Op1", "GOVCheckBitsPerChannel(16) w3"}));
}

// Codes 1 and 2 cross over to 2 and 1, 0 stays 0, and the unknown codes 3 and 7 are treated like
// 1.
TEST_F(ImageResolutionBuilders, AlternateRemovalKeepTypes) {
    struct Case {
        long code;
        long keep;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 2}, {7, 2}};
    for (const Case& c : cases) {
        Set({{25008, 1}, {25206, 1}, {25207, c.code}});
        GpetVisitorList fixList;
        AddImageAlternateFixes(fixList, profile);
        EXPECT_EQ(DescribeLegacyVisitors(fixList), (Lines{"GOVSelectImageAlternates(false)",
                                                          "GOVChangeRemoveAlternates(" + std::to_string(c.keep) + ")"}))
            << c.code;
    }
    GpetVisitorList offList;
    // The last case left 25008 and 25206 on, so the empty list can only come from 2000.
    Set(2000, 1);
    AddImageAlternateFixes(offList, profile);
    EXPECT_EQ(VisitorListGetCount(offList), 0);
}

// 24001 decides whether the value in 24002 counts: at 0 the rotation check gets 0 and false
// although 24002 holds 5. Rotation, skew and flip each sit between a set and a reset of the report
// context, so a context never reaches the next check; the scaling check has none.
TEST_F(ImageResolutionBuilders, TransformChecksWithReportContexts) {
    Set({{24000, 1}, {24001, 0}, {24002, 5}, {24003, 1}, {24004, 1}, {24005, 1}, {24006, 1}, {24007, 10}});
    Set({{24103, 1}});
    AddImageTransformChecks(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"SelectType(Image)", "GOVSetReportContext(4301118)", "GOVCheckRotated(0 false) w2",
                               "GOVResetReportContext()", "GOVSetReportContext(4301119)", "GOVCheckSkewed() w2",
                               "GOVResetReportContext()", "GOVSetReportContext(4301120)", "GOVCheckFlipped() w2",
                               "GOVResetReportContext()", "GOVCheckXYScalingDifference(10) w3"}));
}

// 24001, 24002 and 24006 only refine checks, so without a check key not even the image selection
// is added. Once 24000 is on, the same 24001 and 24002 give 5 and true.
TEST_F(ImageResolutionBuilders, TransformChecksOffAppendNothing) {
    Set({{24001, 1}, {24002, 5}, {24006, 1}});
    AddImageTransformChecks(checks, profile);
    EXPECT_TRUE(Checks().empty());
    Set({{24000, 1}});
    AddImageTransformChecks(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"SelectType(Image)", "GOVSetReportContext(4301118)", "GOVCheckRotated(5 true) w2",
                               "GOVResetReportContext()"}));
}

using ImageCompressionBuilders = LegacyBuilderTest;

// 26201 at 1 gives Flate for both filters. The uncompressed case needs filter terms of its own,
// which are joined by Op3 before Op4 ties them to the image types.
TEST_F(ImageCompressionBuilders, OnlyUncompressedImagesSelection) {
    Set({{26000, 1}, {26005, 1}, {26200, 1}, {26201, 1}});
    AddImageCompressionFixes(fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectImageType(2)", "GOVSelectImageType(3)", "Op3",
                              "GOVSelectImageByFilterType(0 false)", "GOVSelectImageByFilterType(0 false)", "Op3",
                              "GOVSelectImageByFilterType(2147483651 false)", "Op3", "Op4",
                              "GOVChangeImageCompression(Flate(1 1 1 8) Flate(1 1 1 8) - - - true true false false)"}));
}

// Quality codes 0 to 4 map to 100, 75, 50, 25 and 5. Code 7 falls back to 100 and marks the
// profile invalid, yet the fix is still built.
TEST_F(ImageCompressionBuilders, JpegQualityAndEncodingFilter) {
    struct Case {
        long quality;
        long expected;
        bool valid;
    } cases[] = {{0, 100, true}, {1, 75, true}, {2, 50, true}, {3, 25, true}, {4, 5, true}, {7, 100, false}};
    for (const Case& c : cases) {
        // The builders clear this flag on a bad value, so it is set again before each case to keep
        // one result from hiding the next.
        LegacyProfileValid = true;
        // The five filter keys merge into one mask, 376 = 8 + 16 + 32 + 64 + 256. Of these, 8
        // belongs to 26001 and 32 to 26002, as the tests below show with fewer keys on.
        Set({{26000, 1}, {26001, 1}, {26002, 1}, {26003, 1}, {26004, 1}, {33001, 1}, {26200, 1}, {26201, 0}});
        Set({{26202, c.quality}, {3201, 1}, {3009, 1}, {2001, 1}});
        GpetVisitorList fixList;
        AddImageCompressionFixes(fixList, profile);
        const std::string dct = "DCT(-1 0 0 1 q" + std::to_string(c.expected) + ")";
        EXPECT_EQ(
            DescribeLegacyVisitors(fixList),
            (Lines{"GOVSelectImageType(2)", "GOVSelectImageType(3)", "Op3", "GOVSelectImageByFilterType(376 false)",
                   "Op4", "GOVChangeImageCompression(" + dct + " " + dct + " - - ASCII85 true true false false) log"}))
            << c.quality;
        EXPECT_EQ(LegacyProfileValid, c.valid);
    }
}

// A bad code in 26201 leaves every filter place empty, shown as "-", but the selection and the fix
// stay in the list. A caller has to look at LegacyProfileValid to notice.
TEST_F(ImageCompressionBuilders, BadCompressionCodeStillBuildsTheFixWithEmptyFilters) {
    Set({{26000, 1}, {26002, 1}, {26200, 1}, {26201, 2}, {3201, 1}, {3009, 2}});
    AddImageCompressionFixes(fixes, profile);
    EXPECT_EQ(Fixes(),
              (Lines{"GOVSelectImageType(2)", "GOVSelectImageType(3)", "Op3", "GOVSelectImageByFilterType(32 false)",
                     "Op4", "GOVChangeImageCompression(- - - - - true true false false)"}));
    EXPECT_FALSE(LegacyProfileValid);
}

// The selection also takes in text and paths, joined to the 1-bit images by the two final Op3. The
// fix is built with a CCITT filter although the profile is marked invalid.
TEST_F(ImageCompressionBuilders, MonochromeFixes) {
    Set({{26006, 1}, {26012, 1}, {26203, 1}, {26204, 2}, {3201, 1}, {3009, 1}});
    AddMonochromeImageCompressionFixes(fixes, profile);
    EXPECT_EQ(
        Fixes(),
        (Lines{"GOVSelectImageType(1)", "GOVSelectImageByFilterType(515 false)", "GOVSelectImageByFilterType(0 false)",
               "Op3", "Op4", "SelectType(Text)", "SelectType(Path|SubPath)", "Op3", "Op3",
               "GOVChangeImageCompression(- - CCITT(0 false false 1728 0 true false 0) - ASCII85 false false true "
               "false)"}));
    EXPECT_FALSE(LegacyProfileValid);

    GpetVisitorList flate;
    // 3201 is still 1 from the first half, so it is 3009 at 0 that removes the ASCII filter. 26007
    // and 26011 share one mask, 192 = 128 + 64, and with 26012 off the extra filter term
    // disappears.
    Set({{26012, 0}, {26007, 1}, {26011, 1}, {26204, 0}, {3009, 0}});
    AddMonochromeImageCompressionFixes(flate, profile);
    EXPECT_EQ(DescribeLegacyVisitors(flate),
              (Lines{"GOVSelectImageType(1)", "GOVSelectImageByFilterType(192 false)", "Op4", "SelectType(Text)",
                     "SelectType(Path|SubPath)", "Op3", "Op3",
                     "GOVChangeImageCompression(- - Flate(1 1 1 8) - - false false true false)"}));
}

// Checks get one line per filter instead of the merged mask of the fixes. 26100 makes all three
// colour checks errors but leaves the monochrome ones at w2. The order of the calls sets the order
// of the list, since all three check builders append to it.
TEST_F(ImageCompressionBuilders, FixesOffBuildsOnlyChecks) {
    Set({{2000, 1}, {26000, 1}, {26001, 1}, {26005, 1}, {26200, 1}, {26006, 1}, {26012, 1}, {26010, 1}, {26203, 1}});
    Set({{26013, 1}, {26100, 1}});
    Set(26014, "0.5");
    AddImageCompressionFixes(fixes, profile);
    AddMonochromeImageCompressionFixes(fixes, profile);
    AddImageFilterChecks(checks, profile);
    AddMonochromeImageFilterChecks(checks, profile);
    AddImageCompressionCheck(checks, profile);
    EXPECT_TRUE(Fixes().empty());
    EXPECT_EQ(Checks(),
              (Lines{"GOVSelectImageType(2)", "GOVSelectImageType(3)", "Op3", "GOVCheckImageFilters(8 false) w3",
                     "GOVCheckImageFilters(2147483651 false) w3", "GOVCheckImageFilters(0 false) w3",
                     "GOVSelectImageType(1)", "GOVCheckImageFilters(32 false) w2", "GOVCheckImageFilters(0 false) w2",
                     "Op1", "GOVCheckImageCompression(3 2 0.5) w2"}));
}

// With 27200 on the OPI data is removed, so the checks of 27001 to 27003 would have nothing left
// to report and are skipped.
TEST_F(ImageCompressionBuilders, OPIRemovalReplacesEveryCheck) {
    Set({{27000, 1}, {27200, 1}, {27001, 1}, {27002, 1}, {27003, 1}, {2001, 1}});
    AddOPIVisitors(checks, fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectObjectsWithOPI()", "GOVChangeRemoveOPI() log"}));
    EXPECT_TRUE(Checks().empty());
}

// Type code 5 is unknown: the check is still built, with type 0, and the profile is marked
// invalid. 27102 raises only the callback check to w3.
TEST_F(ImageCompressionBuilders, OPIChecks) {
    Set({{27000, 1}, {27001, 1}, {27002, 5}, {27003, 1}, {27102, 1}});
    AddOPIVisitors(checks, fixes, profile);
    EXPECT_EQ(Checks(), (Lines{"GOVSelectObjectsWithOPI()", "GOVCheckOPIType(0) w2", "GOVCheckCallbackOPI() w3"}));
    EXPECT_FALSE(LegacyProfileValid);

    GpetVisitorList bare, typed;
    // With every key off the OPI selection is still appended, unlike in the font and image
    // transform builders, which add nothing without a check.
    Set({{27000, 0}, {27001, 0}, {27003, 0}});
    AddOPIVisitors(bare, fixes, profile);
    EXPECT_EQ(DescribeLegacyVisitors(bare), (Lines{"GOVSelectObjectsWithOPI()"}));
    // 27001 works although 27000 is still 0, and the valid type code 2 is passed on as 3.
    Set({{27001, 1}, {27002, 2}});
    AddOPIVisitors(typed, fixes, profile);
    EXPECT_EQ(DescribeLegacyVisitors(typed), (Lines{"GOVSelectObjectsWithOPI()", "GOVCheckOPIType(3) w2"}));
}

}  // namespace version2_image_builders_test
