// The colour-management, colour conversion, spot-colour, ICC-tag, colour-set,
// transparency and rendering-parameter builders of version-2 profiles: the visitor
// sequences they build, written by hand from the settings each key stands for.
#include <gtest/gtest.h>

#include "ParamCaseName.h"

#include <lcms2.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ColourBuilderText.h"
#include "GCICCProfile.h"
#include "GOVActionsLayer.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetColorConversionBuilders.h"
#include "GpetColorManagementBuilder.h"
#include "GpetColorSetBuilders.h"
#include "GpetICCTagBuilders.h"
#include "GpetRenderingBuilders.h"
#include "GpetSpotColorBuilders.h"
#include "GpetTransparencyBuilders.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace {
namespace TARVEX_UNITY_ID {

using Strings = std::vector<std::string>;
using Keys = std::vector<std::pair<long, const char*>>;

// The name given here is not the one to expect in the texts: after the profile is stored under a
// legacy key and read back, the builders' visitors show "sRGB built-in".
GCICCProfileRef CbSRGB() {
    return std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB"));
}
GCICCProfileRef CbLab() {
    // A null white point makes lcms use D50. In the expected texts this profile appears as "Lab
    // identity built-in".
    return std::make_shared<GCICCProfile>(cmsCreateLab4Profile(nullptr), GString("Lab"));
}

// A version-2.15 profile with the keys given (and, per key, an ICC profile to store).
class ColourBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        profile.SetVersion(2, 15);
        // The flag lives outside the fixture and a builder clears it when a key has a value it
        // does not know. Without this reset, a case that ends with false would spoil the tests
        // after it.
        LegacyProfileValid = true;
    }
    void TearDown() override { GOVActionsLayer::Finalize(); }

    // Values are stored as text, numbers and flags included. It has to run before the builder,
    // which reads the profile when it is called.
    void Set(const Keys& keys) {
        for (const auto& [key, value] : keys) profile.Put(key, GString(value));
    }
    // Stores the profile under its key in the same GmProfile that Set fills, so the builder finds
    // both in one place.
    void StoreICC(long key, const GCICCProfileRef& icc) { WriteLegacyICCProfile(profile, key, icc); }

    GmProfile profile;
    // Googletest creates a new fixture object for each test, so both lists start empty and hold
    // only what the builder under test added.
    GpetVisitorList checks, fixes;
};

// ---------------------------------------------------------------- colour management

struct CmCase {
    const char* name;
    Keys keys;
    std::vector<long> srgbKeys;  // keys that hold the sRGB profile
    std::vector<long> labKeys;   // keys that hold the Lab profile
    // Fixes stand before checks here, while RenderCase has them the other way round. Both are
    // lists of strings, so a swapped pair still compiles.
    Strings fixes;
    Strings checks;
};

// In these texts cmm1 marks a group that is on and cmm2 one that is off, text and line art first,
// then images. For text, cmm, int, osrc and otgt carry category 1 but src and tgt category 0; for
// images it is the reverse. So 9298 with a profile under 9302 gives "cmm1/1 … src3/0 … cmm2/0",
// and 9398 with one under 9404 gives "cmm2/1 cmm1/0 … src4/1". Key 2000, which empties the fix
// lists of other builders, leaves these settings in place.
const CmCase kCmCases[] = {
    {"NothingOn", {}, {}, {}, {}, {}},
    {"OnWithoutProfilesChecksOnly", {{9298, "1"}}, {}, {}, {}, {"op1", "CheckICMPresent W2"}},
    {"TextGroupWithSourceAndTarget",
     {{9298, "1"}, {9310, "1"}, {9311, "2"}, {9414, "1"}, {9312, "1"}, {9313, "0"}, {9000, "1"}, {9100, "1"}},
     {9302},
     {9307},
     {"op1", "cm[eng2 bpc1 cmm1/1 int3/1 osrc1/1 src3/0:sRGB built-in tgt8/0:Lab identity built-in otgt2/1 cmm2/0]"},
     {"op1", "CheckICMPresent W3"}},
    {"ImagesFollowTextWhichIsOff", {{9295, "1"}, {9398, "1"}}, {9402}, {}, {}, {}},
    {"OnlyTheImagesLabTarget",
     {{9398, "1"}, {9410, "4"}},
     {},
     {9407},
     {"op1", "cm[eng1 bpc0 cmm2/1 cmm1/0 int1/0 osrc2/0 tgt8/1:Lab identity built-in otgt2/0]"},
     {"op1", "CheckICMPresent W2"}},
    {"TextTargetsAreSourcesReadsNoTargets",
     {{9298, "1"}, {9299, "1"}, {9313, "1"}, {9310, "5"}, {9311, "4"}},
     {9300, 9301},
     {},
     {"op1", "cm[eng1 bpc0 cmm1/1 int0/1 osrc2/1 src2/0:sRGB built-in cmm2/0 tts]"},
     {"op1", "CheckICMPresent W2"}},
    {"FixesOffStillBuilds",
     {{2000, "1"}, {9398, "1"}, {9399, "1"}},
     {9404},
     {},
     {"op1", "cm[eng1 bpc0 cmm2/1 cmm1/0 int0/0 osrc2/0 src4/1:sRGB built-in its]"},
     {"op1", "CheckICMPresent W2"}},
};

class ColourManagementBuilder : public ColourBuilders, public ::testing::WithParamInterface<CmCase> {};

TEST_P(ColourManagementBuilder, BuildsTheSettingsAndTheCheck) {
    const CmCase& c = GetParam();
    Set(c.keys);
    // The profiles have to be in place before the builder runs, because it looks them up while it
    // adds the calls.
    for (long key : c.srgbKeys) StoreICC(key, CbSRGB());
    for (long key : c.labKeys) StoreICC(key, CbLab());
    // The check list comes first in the call and the fix list second, the reverse of the order of
    // the expectations in CmCase.
    AddColorManagementVisitors(checks, fixes, &profile);
    EXPECT_EQ(DescribeColourBuilderList(fixes), c.fixes);
    EXPECT_EQ(DescribeColourBuilderList(checks), c.checks);
    // None of the rows may clear the flag, not even those with a group switched on and no profile
    // stored.
    EXPECT_TRUE(LegacyProfileValid);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourManagementBuilder, ::testing::ValuesIn(kCmCases), ParamCaseName());

TEST_F(ColourBuilders, ColourManagementKeysResolve) {
    // Key 9295 sends an image key to the text key 100 below, and 9299 (text) or 9399 (images)
    // sends a target key to the source key one below. With 9295 and 9299 both apply: 9401 becomes
    // 9301, then 9300. With 9295 and 9399 the result stays 9301, because after the first step the
    // images' own flag no longer counts.
    struct Case {
        Keys keys;
        // The key asked for and the key that should be read instead. Equal numbers, as for 9398
        // and 9411, mean that the key is not redirected.
        long key, resolved;
    } cases[] = {
        {{{9399, "1"}}, 9401, 9400},
        {{{9295, "1"}, {9299, "1"}}, 9401, 9300},
        {{{9399, "1"}, {9299, "1"}}, 9398, 9398},
        {{{9295, "1"}}, 9410, 9310},
        {{{9295, "1"}}, 9411, 9411},
        {{{9299, "1"}}, 9303, 9302},
        {{}, 9303, 9303},
        {{{9295, "1"}, {9399, "1"}}, 9401, 9301},
    };
    for (const Case& c : cases) {
        // A profile for each case, since a flag left from an earlier one would redirect the keys
        // of the next.
        GmProfile p;
        for (const auto& [key, value] : c.keys) p.Put(key, GString(value));
        // The key is added to the message because several cases share one test and would look
        // alike in a failure.
        EXPECT_EQ(ResolveLegacyColorManagementKey(&p, c.key), c.resolved) << c.key;
    }
}

// ---------------------------------------------------------------- one-list builders

using ListBuilder = void (*)(GpetVisitorList&, GmProfile*);

// A row for any builder that fills a single list. Checks and fixes go through the same test, so
// the expected texts alone tell which kind a builder adds.
struct ListCase {
    const char* name;
    // A plain function pointer, so a new builder with this signature needs only rows and no test
    // of its own.
    ListBuilder builder;
    // Mostly a setting, its fix and its level under separate keys: 11001 asks for a check, 11201
    // for its fix and 11101 for its level. In these rows a level key left out gives W2, a value of
    // 1 gives W3 and a value of 2 gives W1.
    Keys keys;
    // Compared in full and in order, selections included, so an added, missing or moved visitor
    // fails the row. An empty list means that the builder must add nothing.
    Strings visitors;
    // The state expected of LegacyProfileValid after the build. False goes with a value the
    // builder does not know or a setting it depends on that is off; such rows still list visitors,
    // because the builder carries on with the rest.
    bool valid = true;
};

// Defined before kListCases because the table uses it while it is being initialised, and objects
// in one source file are initialised in the order of their definitions.
const std::string kTempGray = "c(Separation (Temp Gray) 1)";

// The rows one after another.
Strings Joined(std::initializer_list<Strings> parts) {
    // Keeps order and repeats, since a repeated selection such as "op1" is a visitor of its own.
    Strings all;
    for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Transparency where fill or stroke overprints, as the transparency builders select it.
const Strings kOverprintedTransparency = {"SelectTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",
                                          "SelectContentsFromForm(SelectAction=0)",
                                          "SelectByOverprint(Fill=1,Stroke=999)",
                                          "SelectByOverprint(Fill=999,Stroke=1)",
                                          "op3",
                                          "op4"};

// A fix needs its setting and its fix key: 11000 with 11200 gives "s2>s3", 11000 alone gives
// nothing. Key 2000 switches the fixes off but leaves checks, and 2001 adds " L" to each change.
// Separation names are trimmed and split at commas, so "  Gold , Silver  " and "Copper" give three
// names; a blank 12018 leaves an empty name, but a blank 12013 ends the list. Colour-set records
// hold percentages, so 50 becomes 0.5, and a record whose first key is 0 is left out.
const ListCase kListCases[] = {
    // Colour conversion fixes.
    {"ImpureBlackFix",
     AddColorConversionFixes,
     {{11011, "1"}, {11205, "1"}},
     {"ctx(4311031)", "op1", "remap[s2; x3001i>c(CMYK 0 0 0 1); end]", "op1", "remap[s3; x3001i>c(Gray 0); end]",
      "reset"}},
    {"ImpureGrayFixTurnsColourManagementOff",
     AddColorConversionFixes,
     {{11010, "1"}, {11204, "1"}, {2001, "1"}},
     {"push", "cm[cmm2/1 cmm2/0]", "ctx(4311030)", "op1", "remap[s2; s8; x3000i>s8+" + kTempGray + "; s8>s3; end] L",
      "op1", "remap[s3; x3000i>s1; end] L", "reset", "pop"}},
    {"CalibratedSpacesInOneRemap",
     AddColorConversionFixes,
     {{11001, "1"}, {11201, "1"}, {11000, "1"}},
     {"op1", "remap[s5>s3; s4>s3; end]"}},
    {"ProcessConversionsInKeyOrder",
     AddColorConversionFixes,
     {{11000, "1"}, {11200, "1"}, {11002, "1"}, {11202, "1"}, {11003, "1"}, {11203, "1"}},
     {"op1", "remap[s2>s3; s6>s3; s7>s3; end]"}},
    {"RGBTaggedColourConverted",
     AddColorConversionFixes,
     {{11000, "1"}, {11200, "1"}, {40103, "1"}, {2001, "1"}},
     {"op1", "remap[s2>s3; end] L", "icctype(1,4,1)", "convert(514,1) L", "icctype(4,1,4)", "convert(514,2) L"}},
    {"ICCFlagWithoutTheFixKey", AddColorConversionFixes, {{11000, "1"}, {40103, "1"}}, {}},
    {"ConversionFixesOff", AddColorConversionFixes, {{2000, "1"}, {11000, "1"}, {11200, "1"}}, {}},
    // Colour conversion checks.
    {"ColourTypeChecksInOneSelection",
     AddColorConversionChecks,
     {{11000, "1"}, {40103, "1"}, {11001, "1"}, {11101, "1"}, {11010, "1"}, {11011, "1"}, {11108, "2"}},
     {"op1", "type(2,0 icc) W2", "type(3,0 icc) W2", "type(2,7) W3", "type(2,8) W3", "type(3,7) W3", "type(3,8) W3",
      "type(2,13 icc) W2", "type(2,14 icc) W1"}},
    {"CMYKInkCoverageInARegion",
     AddColorConversionChecks,
     {{11004, "1"}, {11006, "1"}, {11007, "3"}, {11005, "300"}, {40101, "0"}, {36000, "1"}, {36001, "7.5"}},
     {"op1", "region(5,1100)", "CheckCMYKInkCoverage(Limit=300,Measurement=7.5) W2"}},
    {"PageInkCoverageIgnoresTheBoxWithoutItsFlag",
     AddColorConversionChecks,
     {{11004, "1"}, {11007, "3"}, {11005, "320"}, {40101, "1"}, {40102, "12.5"}},
     {"op1", "CheckInkCoverage(Limit=320,Operator=6,Measurement=12.5,PageBox=1) W2"}},
    {"UnknownInkCoverageModeKeepsTheOtherChecks",
     AddColorConversionChecks,
     {{11004, "1"}, {40101, "2"}, {11009, "1"}},
     {"op1", "type(2,2) W2"},
     false},
    {"UnknownPageBoxStandsForTheMediaBox",
     AddColorConversionChecks,
     {{11004, "1"}, {11006, "1"}, {11007, "9"}, {40101, "1"}},
     {"op1", "CheckInkCoverage(Limit=0,Operator=6,Measurement=0,PageBox=1) W2"},
     false},
    // Colour-space remap fixes and checks.
    {"DeviceSpacesKept",
     AddColorSpaceRemapFixes,
     {{10000, "1"}, {10200, "1"}},
     {"op1", "remap[s8>s3]", "remap[x3000i>s1; x3001i>c(Gray 0); s2; s1; end>s2]"}},
    {"CalibratedSpacesKept",
     AddColorSpaceRemapFixes,
     {{10001, "1"}, {10201, "1"}, {2001, "1"}},
     {"op1", "remap[s8>s3] L", "remap[x3000i>s1; x3001i>c(Gray 0); s1>s4; s5; s4; end>s5] L"}},
    {"ColourSpaceChecks",
     AddColorSpaceChecks,
     {{10000, "1"}, {10001, "1"}, {10101, "1"}, {2000, "1"}},
     {"op1", "type(2,7) W2", "type(2,8) W2", "type(2,1) W2", "type(2,9) W2", "type(2,10) W2", "type(2,12) W2", "op1",
      "type(2,6) W3", "type(2,0) W3", "type(2,1) W3", "type(2,9) W3", "type(2,10) W3", "type(2,12) W3"}},
    // Spot colours.
    {"SpotChecksShareOneSelection", AddSpotColorChecks, {}, {"op1"}},
    {"AllSpotColoursInARegion",
     AddSpotColorChecks,
     {{12003, "1"}, {12004, "3"}},
     {"region(5,1100)", "ctx(4309743)", "spot(All,1,0) W2", "reset", "op1"}},
    {"SpotColourTypeInARegion",
     AddSpotColorChecks,
     {{12000, "1"}, {12001, "1"}, {12002, "1"}, {12005, "1"}, {40100, "3"}, {12016, "1"}, {12017, "1"}},
     {"region(2,1100)", "type(2,12) W2", "op1", "suffix(3) W2", "ambiguity(0) W2", "CheckSpotAltSpace W2"}},
    {"SeparationCountWithNames",
     AddSpotColorChecks,
     {{12007, "1"},
      {12008, "4"},
      {12009, "5"},
      {12010, "1"},
      {38015, "1"},
      {12012, "1"},
      {12013, "  Gold , Silver  "},
      {12018, "Copper"},
      {12014, "1"},
      {12015, "0"}},
     {"op1", "region(1,1100)", "seps(1,5,1101,[Gold|Silver|Copper],0) W2"}},
    {"SeparationNamesOfBlanksAndAnUnknownComparison",
     AddSpotColorChecks,
     {{12007, "1"}, {12008, "6"}, {12013, "A"}, {12018, "  "}, {12019, "B"}},
     {"op1", "seps(2,0,0000,[A||B],0) W2"},
     false},
    {"OnlyBlankSeparationNames",
     AddSpotColorChecks,
     {{12007, "1"}, {12008, "0"}, {12013, "   "}, {12018, "C"}},
     {"op1", "seps(5,0,0000,[],0) W2"}},
    {"SpotFixesInOrder",
     AddSpotColorFixes,
     {{12003, "1"},
      {12201, "1"},
      {12004, "9"},
      {12000, "1"},
      {12200, "1"},
      {12005, "1"},
      {12202, "1"},
      {40100, "2"},
      {12017, "1"},
      {12203, "1"},
      {2001, "1"}},
     {"region(1,1100)", "remapspot(All,0,0 0 0 1,,0) L", "op1", "remap[s8>s3 -anp] L", "op1", "fixsuffix(2) L", "op1",
      "alttocmyk(1) L"},
     false},
    {"SpotFixesOff", AddSpotColorFixes, {{2000, "1"}, {12003, "1"}, {12201, "1"}}, {}},
    {"NamedSpotRemaps",
     AddSpotRemapFixes,
     {{15000, "1"},
      {15001, "Gold"},
      {15200, "1"},
      {15201, "0"},
      {15004, "1"},
      {15005, "Blue 72"},
      {15216, "1"},
      {15217, "1"},
      {15218, "100"},
      {15219, "50"},
      {15222, "0"},
      {15223, "ignored"},
      {15006, "1"},
      {15007, "Red"},
      {15224, "1"},
      {15225, "1"},
      {15230, "1"},
      {15231, "Rot"}},
     {"op1", "remapspot(Gold,1,0 0 0 0,,0)", "remapspot(Blue 72,2,100 50 0 0,ignored,0)",
      "remapspot(Red,3,0 0 0 0,Rot,0)"}},
    {"NamedSpotChecks",
     AddSpotRemapChecks,
     {{15002, "1"}, {15003, "Gold"}, {15006, "1"}, {15007, "Red"}, {15103, "1"}},
     {"op1", "spot(Gold,1,0) W2", "spot(Red,1,0) W3"}},
    // ICC tags.
    {"TagChecksOfTypeZero",
     AddICCTagChecks,
     {{13000, "1"}, {13001, "2"}},
     {"type(text)", "type(paths)", "op3", "icctag(0,-) W2"}},
    {"AnyTagCheck", AddICCTagChecks, {{13004, "1"}}, {"type(text)", "type(paths)", "op3", "icctag(2,-) W2"}},
    {"ImageTagChecksNeedColourManagement",
     AddICCTagChecks,
     {{13002, "1"}, {13003, "1"}, {13005, "1"}},
     {"type(images)", "icctag(2,-) W2"},
     false},
    {"ImageTagFixesNeedColourManagement",
     AddICCTagFixes,
     {{13002, "1"}, {13201, "1"}, {13005, "1"}, {13203, "1"}, {35001, "1"}, {35003, "1"}},
     {"type(images)", "untag(1)", "op1", "ChangeDefaultColors"},
     false},
    {"TagFixesOff", AddICCTagFixes, {{2000, "1"}, {13004, "1"}, {13202, "1"}}, {}},
    // Colour set.
    {"ColourSetFixWithoutColours",
     AddColorSetFix,
     {{14000, "1"}, {14200, "1"}, {14038, "2"}},
     {"type(images)", "op5", "fixtints(0,-1,[])"}},
    {"ColourSetFixOffWithFixesOff", AddColorSetFix, {{14000, "1"}, {14200, "1"}, {2000, "1"}}, {}},
    {"ColourSetCheckKeepsTheChoice",
     AddColorSetCheck,
     {{14000, "1"}, {14038, "2"}, {14001, "1"}, {14037, "1"}},
     {"op1", "tints(1,2,[]) W2"}},
    {"ColourSetRecordsInOrder",
     AddColorSetCheck,
     {{14000, "1"},
      {14002, "0"},
      {14003, "10"},
      {14007, "Skipped"},
      {14009, "1"},
      {14010, "100"},
      {14011, "50"},
      {14023, "1"},
      {14024, "0"},
      {14025, "0"},
      {14026, "0"},
      {14027, "20"},
      {14028, "1"},
      {14029, "Gold"}},
     {"type(images)", "op5", "tints(0,0,[1 0.5 0 0|0 0 0 0.2 /Gold]) W2"}},
    // Transparency.
    {"RemovingAllTransparencyStops",
     AddTransparencyFixes,
     {{1014, "1"}, {17000, "1"}, {17200, "1"}, {17001, "1"}, {17201, "1"}, {2001, "1"}},
     {"SelectTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",
      "ChangeRemoveTrans(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0) L"}},
    {"SpotAndOverprintChains",
     AddTransparencyFixes,
     {{1014, "1"}, {17001, "1"}, {17201, "1"}, {17202, "1"}, {17002, "1"}, {17204, "1"}},
     Joined(
         {{"op1", "SelectTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",
           "SelectContentsFromForm(SelectAction=0)", "selspot(All,1,0)", "op4", "op8",
           "SelectFormFromContents(InnermostOnly=0)", "op3",
           "ChangeRemoveTrans(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)", "ChangeOverprint(Fill=2,Stroke=2)"},
          kOverprintedTransparency,
          {"op8", "SelectFormFromContents(InnermostOnly=0)", "op3", "ChangeOverprint(Fill=0,Stroke=0)"}})},
    {"SpotChainWithoutItsFixes", AddTransparencyFixes, {{1014, "1"}, {17001, "1"}}, {}},
    {"UnknownBlendingSpace",
     AddTransparencyFixes,
     {{1014, "1"}, {17003, "1"}, {17205, "1"}, {17206, "5"}},
     {"SelectTransparentPages", "ChangeBlendingColorSpace(Target=3,From=4)"},
     false},
    {"TransparencyCategoryOff", AddTransparencyFixes, {{17000, "1"}, {17200, "1"}}, {}},
    {"TransparencyChecks",
     AddTransparencyChecks,
     {{1014, "1"}, {17000, "1"}, {17001, "1"}, {17002, "1"}, {17003, "1"}, {17103, "1"}},
     Joined({{"op1", "CheckTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0) W2", "op1", "ctx(4308307)",
              "SelectTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",
              "SelectContentsFromForm(SelectAction=0)", "selspot(All,1,0)", "op4", "CheckLogSelection(Label=) W2",
              "reset", "ctx(4308308)"},
             kOverprintedTransparency,
             {"CheckLogSelection(Label=) W2", "reset", "SelectTransparentPages", "CheckBlendingColorSpace W3"}})},
};

class OneListBuilder : public ColourBuilders, public ::testing::WithParamInterface<ListCase> {};

// Runs one row: the keys go into the profile, the builder fills a new list, and both the texts and
// the validity flag are compared. No category key is set here unless a row names it; the
// transparency rows do, as their builder adds nothing without 1014.
TEST_P(OneListBuilder, BuildsTheVisitorsOfItsKeys) {
    const ListCase& c = GetParam();
    Set(c.keys);
    // A local list stands in for the fixture's two, because these builders take only one.
    GpetVisitorList list;
    c.builder(list, &profile);
    EXPECT_EQ(DescribeColourBuilderList(list), c.visitors);
    // Checked for every row, so a builder that starts to reject a known value, or to accept an
    // unknown one such as page box 9, fails even when its visitors are unchanged.
    EXPECT_EQ(LegacyProfileValid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneListBuilder, ::testing::ValuesIn(kListCases), ParamCaseName());

// ---------------------------------------------------------------- ICC tags with profiles

TEST_F(ColourBuilders, TagFixesUseTargetsThenSources) {
    // Text and line art: targets are the sources, and only the CMYK source is stored.
    Set({{9298, "1"}, {9299, "1"}, {13000, "1"}, {13200, "1"}, {13001, "1"}, {2001, "1"}});
    // Key 9299 sends a target key to the source key one below, as 9303 to 9302 in the key test.
    // That is how the profiles under 9304 and 9306 reach the tags of kinds 2 and 5.
    StoreICC(9304, CbSRGB());
    StoreICC(9306, CbLab());
    AddICCTagFixes(fixes, &profile);
    // Each of the four kinds gets its visitor even without a profile: kinds 0 and 1 have none
    // stored and are written with "-".
    EXPECT_EQ(DescribeColourBuilderList(fixes),
              (Strings{"type(text)", "type(paths)", "op3", "tag(1,0,-) L", "tag(1,1,-) L", "tag(1,2,sRGB built-in) L",
                       "tag(1,5,Lab identity built-in) L"}));
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(ColourBuilders, ImageTagsFollowTextWhenImagesDo) {
    // The images' own switch 9398 is off, yet 9295 makes them use the settings of text and line
    // art, which 9298 turns on. So the flag stays valid, unlike in the table rows for image tags
    // without colour management.
    Set({{9295, "1"}, {9298, "1"}, {9398, "0"}, {13002, "1"}, {13003, "1"}, {13201, "1"}});
    StoreICC(9303, CbSRGB());  // the RGB target of text and line art
    StoreICC(9402, CbLab());   // never consulted while images follow
    AddICCTagFixes(fixes, &profile);
    // Fixes and checks are built from the same profile and must choose the same target, so the
    // sRGB profile appears in the second place of both lists.
    AddICCTagChecks(checks, &profile);
    EXPECT_EQ(DescribeColourBuilderList(fixes),
              (Strings{"type(images)", "tag(1,0,-)", "tag(1,1,sRGB built-in)", "tag(1,2,-)", "tag(1,5,-)"}));
    // The text of an ICC-tag check does not name the colour-space kind, so only its position ties
    // it to the fix for that kind.
    EXPECT_EQ(
        DescribeColourBuilderList(checks),
        (Strings{"type(images)", "icctag(1,-) W2", "icctag(1,sRGB built-in) W2", "icctag(1,-) W2", "icctag(1,-) W2"}));
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(ColourBuilders, TagFixWithoutCompareTagsEveryFamily) {
    // With 13001 at 0 the first number of each tag is 0, where the tests above have 1.
    Set({{9298, "1"}, {13000, "1"}, {13200, "1"}, {13001, "0"}});
    // Nothing is stored under the target key 9303 and 9299 is not set, so the profile under the
    // source key 9302 is the one used for kind 1.
    StoreICC(9302, CbSRGB());
    AddICCTagFixes(fixes, &profile);
    AddICCTagChecks(checks, &profile);
    EXPECT_EQ(DescribeColourBuilderList(fixes), (Strings{"type(text)", "type(paths)", "op3", "tag(0,0,-)",
                                                         "tag(0,1,sRGB built-in)", "tag(0,2,-)", "tag(0,5,-)"}));
    // Without the comparison one check is enough and it needs no profile, while the fix still adds
    // a visitor for each of the four kinds.
    EXPECT_EQ(DescribeColourBuilderList(checks), (Strings{"type(text)", "type(paths)", "op3", "icctag(0,-) W2"}));
}

// ---------------------------------------------------------------- rendering parameters

using TwoListBuilder = void (*)(GpetVisitorList&, GpetVisitorList&, GmProfile*);

// A row for builders that add checks and fixes in one call. It has no validity field because the
// test expects the flag to stay true in every row.
struct RenderCase {
    const char* name;
    // Takes the check list first. The two lists have the same type, so the compiler does not
    // notice a swap.
    TwoListBuilder builder;
    Keys keys;
    // Expected even where key 2000 turns the fixes off, as in TransferFixesOff: only the other
    // list becomes empty.
    Strings checks;
    Strings fixes;
};

// For transfer functions 16001 chooses the objects: 0 is text and paths with Purpose=1, 1 is
// images with Purpose=2, and 5 is everything with Purpose=0. When both fixes are on, applying
// comes before removing and each has its own selection. For 16010, 0 is AbsoluteColorimetric and 1
// RelativeColorimetric; 9 also ends as RelativeColorimetric without clearing the validity flag.
// The reset of 16209 replaces the fix that 16205 asks for, but both checks stay.
const RenderCase kRenderCases[] = {
    {"TransferOfAllObjects",
     AddTransferFunctionVisitors,
     {{16000, "1"}, {16001, "5"}, {16201, "1"}, {2001, "1"}},
     {"op1", "CheckTransfer(Purpose=0) W2"},
     {"op1", "ChangeApplyTR(Objects=15,SpotcolorBehaviour=0) L"}},
    {"TransferOfImagesApplyAndRemove",
     AddTransferFunctionVisitors,
     {{16000, "1"}, {16001, "1"}, {16201, "1"}, {16200, "1"}},
     {"type(images)", "CheckTransfer(Purpose=2) W2"},
     {"type(images)", "ChangeApplyTR(Objects=4,SpotcolorBehaviour=0)", "type(images)", "ChangeRemoveTR(Purpose=2)"}},
    {"TransferFixesOff",
     AddTransferFunctionVisitors,
     {{16000, "1"}, {16001, "0"}, {16201, "1"}, {16200, "1"}, {2000, "1"}},
     {"type(text)", "type(paths)", "op3", "CheckTransfer(Purpose=1) W2"},
     {}},
    {"TransferGateOff", AddTransferFunctionVisitors, {{16201, "1"}}, {}, {}},
    {"HalftoneOfTextAndLineArt",
     AddHalftoneVisitors,
     {{16002, "1"}, {16003, "0"}, {16202, "1"}, {16101, "1"}},
     {"type(text)", "type(paths)", "op3", "CheckHalftone(Purpose=1) W3"},
     {"type(text)", "type(paths)", "op3", "ChangeRemoveHT(Purpose=1)"}},
    {"UnderColorRemovalOfImages",
     AddUnderColorRemovalVisitors,
     {{16004, "1"}, {16005, "1"}, {16203, "1"}, {2001, "1"}},
     {"type(images)", "CheckUnderColorRemoval(Purpose=2) W2"},
     {"type(images)", "ChangeRemoveUCR(Purpose=2) L"}},
    {"BlackGenerationCheckOnly",
     AddBlackGenerationVisitors,
     {{16006, "1"}, {16007, "7"}},
     {"op1", "CheckBlackGeneration(Purpose=0) W2"},
     {}},
    {"IntentResetLeavesTheOtherFixes",
     AddRenderingIntentVisitors,
     {{16014, "1"}, {16209, "1"}, {16008, "1"}, {16205, "1"}, {16009, "0"}, {16010, "9"}},
     {"op1", "intent(18432,RelativeColorimetric,6970) W2", "intent(5241856,RelativeColorimetric,6972) W2"},
     {"op1", "setintent()"}},
    {"IntentFixesBySelection",
     AddRenderingIntentVisitors,
     {{16008, "1"},
      {16205, "1"},
      {16009, "0"},
      {16010, "0"},
      {16206, "2"},
      {16011, "1"},
      {16207, "1"},
      {16012, "1"},
      {16013, "3"},
      {2001, "1"}},
     {"op1", "intent(18432,AbsoluteColorimetric,6970) W2", "intent(32768,Saturation,6969) W2"},
     {"selintent(AbsoluteColorimetric,18432,6969)", "ctx(4309772)", "setintent(Perceptual) L", "reset", "type(images)",
      "ctx(4309773)", "setintent(Saturation) L", "reset"}},
    {"IntentOfPathsAndTextWithoutSelection",
     AddRenderingIntentVisitors,
     {{16008, "1"}, {16205, "1"}, {16009, "1"}, {16010, "1"}},
     {"op1", "intent(18432,RelativeColorimetric,6969) W2"},
     {"type(paths)", "type(text)", "op3", "ctx(4309772)", "setintent(RelativeColorimetric)", "reset"}},
    {"OnlyTheAllObjectsIntentCheck",
     AddRenderingIntentVisitors,
     {{16014, "1"}},
     {"op1", "intent(5241856,RelativeColorimetric,6972) W2"},
     {}},
    {"HalftonePhase",
     AddHalftonePhaseVisitors,
     {{16015, "1"}, {16210, "1"}, {2001, "1"}},
     {"op1", "CheckHalftonePhase W2"},
     {"op1", "ChangeRemoveHTP L"}},
    {"HalftonePhaseFixesOff",
     AddHalftonePhaseVisitors,
     {{16015, "1"}, {16210, "1"}, {2000, "1"}},
     {"op1", "CheckHalftonePhase W2"},
     {}},
};

class RenderingBuilder : public ColourBuilders, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderingBuilder, BuildsChecksAndFixes) {
    const RenderCase& c = GetParam();
    Set(c.keys);
    // One call fills both of the fixture's lists, so a visitor added to the wrong one fails both
    // comparisons.
    c.builder(checks, fixes, &profile);
    EXPECT_EQ(DescribeColourBuilderList(checks), c.checks);
    EXPECT_EQ(DescribeColourBuilderList(fixes), c.fixes);
    EXPECT_TRUE(LegacyProfileValid);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderingBuilder, ::testing::ValuesIn(kRenderCases), ParamCaseName());

// ---------------------------------------------------------------- the driver

TEST_F(ColourBuilders, DriverRunsColourManagementFirstAndTheCategoriesInOrder) {
    // Here the category keys 1007 to 1014 are set beside the settings, as the driver is meant to
    // see a whole profile. Most of the table rows call their builder directly and do without them.
    Set({{9298, "1"},  {1007, "1"},  {10000, "1"}, {10200, "1"}, {1008, "1"},  {11000, "1"},
         {11200, "1"}, {1009, "1"},  {1010, "1"},  {13004, "1"}, {13202, "1"}, {1011, "1"},
         {14000, "1"}, {14037, "1"}, {14200, "1"}, {1012, "1"},  {15000, "1"}, {15001, "Gold"},
         {1013, "1"},  {16015, "1"}, {1014, "1"},  {17000, "1"}, {17200, "1"}});
    // 9304 is the source key that shows up as "src4/0" in the first settings below; no target is
    // stored, so no "tgt" entry is expected.
    StoreICC(9304, CbSRGB());
    GOVTable table;
    // Zero is the driver's result for a build without errors; the tests on files ask for the same.
    EXPECT_EQ(BuildVersion2Visitors(table, profile), 0);
    Strings described = DescribeColourBuilderTable(table);
    // The visitors of the builders of other topics are not looked at here.
    const Strings expected = {
        // Fix list: colour management, then the fixes in their category order.
        "op1", "cm[eng1 bpc0 cmm1/1 int0/1 osrc2/1 src4/0:sRGB built-in otgt2/1 cmm2/0]", "type(text)", "type(paths)",
        "op3",
        "untag(1)",                                                                   // ICC tags (1010)
        "op1", "fixtints(0,0,[])",                                                    // colour set (1011)
        "op1", "remap[s2>s3; end]",                                                   // conversion (1008)
        "op1", "remap[s8>s3]", "remap[x3000i>s1; x3001i>c(Gray 0); s2; s1; end>s2]",  // spaces (1007)
        "SelectTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",     // transparency (1014)
        "ChangeRemoveTrans(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0)",
        // Check list: the ICM check first, then the checks in their category order.
        "op1", "CheckICMPresent W2", "op1", "type(2,0) W2", "type(3,0) W2",  // conversion (1008)
        "op1", "type(2,7) W2", "type(2,8) W2", "type(2,1) W2", "type(2,9) W2", "type(2,10) W2", "type(2,12) W2", "op1",
        "spot(Gold,1,0) W2",                                                                // named spots (1012)
        "op1",                                                                              // spot colours (1009)
        "type(text)", "type(paths)", "op3", "icctag(2,-) W2",                               // ICC tags (1010)
        "op1", "CheckTransparency(IgnoreSoftMasks=0,IgnoreAlpha=0,IgnoreBlendModes=0) W2",  // transparency
        "op1", "tints(0,0,[]) W2",                                                          // colour set (1011)
        "op1", "CheckHalftonePhase W2",                                                     // rendering (1013)
    };
    // Keep only the visitors named above, in order, by matching the sequence from the start.
    Strings kept;
    // Index of the expected text to be found next. It only moves forward, so an expected visitor
    // that comes too early in the table is not counted later.
    size_t next = 0;
    // Takes the earliest match for each expected text and skips everything else. This finds the
    // whole sequence exactly when it occurs in order, even if a common text such as "op1" is
    // matched on a visitor of another builder. The size test comes first because the table may go
    // on after the last expected entry, where the index would be out of range.
    for (const std::string& d : described)
        if (next < expected.size() && d == expected[next]) {
            kept.push_back(d);
            ++next;
        }
    // If a visitor is missing or out of order, kept stops just before it, so the first entry
    // absent from kept names the visitor to look for.
    EXPECT_EQ(kept, expected);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
