// Conversion of version-1 profiles to version 2.0, written from the conversion's rows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GpetLegacyProfiles.h"
#include "GpetVersion1Conversion.h"
#include "GpetVersion1Support.h"
#include "Version1TestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

using KeyTexts = std::map<long, std::string>;

// Runs one conversion on a fresh profile and returns the outcome as a map from key to text. The
// map lets tests look up a key, prove that one is missing, or compare the whole content without
// depending on the order in which GetKeys lists the keys.
KeyTexts Convert(const Version1Keys& keys) {
    GmProfile profile;
    FillVersion1Profile(profile, keys);
    // Converts in place, so it must stand between filling and reading; the loop below sees only
    // the converted keys.
    ConvertVersion1Profile(profile);
    KeyTexts out;
    // Every value is read as text, numbers included, which is why the expectations are written as
    // "1" and not 1.
    for (long key : profile.GetKeys()) out[key] = profile.GetString(key).GetUTF8();
    return out;
}

// Keys every conversion writes: the four inform kinds, and the checks whose missing
// version-1 key reads 0 and so counts as on.
const KeyTexts kAlways = {
    {2002, "1"},  {2003, "1"},  {2004, "1"},  {2005, "1"},  {1000, "1"},  {3000, "1"},  {3001, "0"},
    {3002, "5"},  {3100, "0"},  {3007, "1"},  {3101, "0"},  {3008, "1"},  {3102, "0"},  {3010, "1"},
    {3103, "0"},  {3011, "1"},  {3104, "0"},  {1001, "1"},  {4012, "1"},  {4013, "0"},  {4014, "Acrobat PDFWriter"},
    {4104, "0"},  {1002, "1"},  {5005, "1"},  {5101, "0"},  {5013, "1"},  {5105, "0"},  {5009, "1"},
    {5103, "0"},  {5015, "1"},  {5106, "0"},  {1005, "1"},  {8003, "1"},  {8004, "0"},  {8006, ""},
    {8101, "0"},  {1004, "1"},  {7000, "2"},  {7003, "1"},  {7202, "0"},  {1015, "1"},  {18002, "1"},
    {18102, "0"}, {18000, "1"}, {18100, "0"}, {18003, "1"}, {18103, "0"}, {18004, "1"}, {18104, "0"},
    {1017, "1"},  {20000, "1"}, {20100, "0"}, {20001, "1"}, {20101, "0"}, {20002, "1"}, {20102, "0"},
    {1019, "1"},  {22000, "1"}, {22100, "0"}, {22002, "1"}, {22004, "0"}, {22101, "0"}, {22005, "1"},
    {22102, "1"}, {22200, "1"}, {22008, "1"}, {22103, "1"}, {22201, "1"}, {1008, "1"},  {11000, "1"},
    {11100, "0"}, {1007, "1"},  {10000, "1"}, {10100, "0"}, {11009, "1"}, {11106, "0"}, {10001, "1"},
    {10101, "0"}, {11001, "1"}, {11101, "0"}, {11002, "1"}, {11102, "0"}, {11003, "1"}, {11103, "0"},
    {1009, "1"},  {12000, "1"}, {12100, "1"}, {12016, "1"}, {12104, "0"}, {12200, "1"}, {11004, "1"},
    {11005, "0"}, {11104, "0"}, {1022, "1"},  {25000, "1"}, {25001, "9"}, {25100, "0"}, {25002, "1"},
    {25003, "9"}, {25102, "0"}, {25004, "1"}, {25005, "9"}, {25101, "0"}, {25006, "1"}, {25007, "9"},
    {25103, "0"}, {1021, "1"},  {24000, "1"}, {24100, "0"}, {24003, "1"}, {24101, "0"}, {24004, "1"},
    {24102, "0"}, {24005, "1"}, {24006, "1"}, {24007, "0"}, {24103, "0"}, {1024, "1"},  {1020, "1"},
    {23005, "1"}, {23006, "0"}, {23102, "0"}, {1003, "1"},  {6000, "1"},  {6001, "1"},  {6004, "1"},
    {6100, "0"},  {7004, "0"},  {7005, "0"},  {22001, "0"}, {22003, "0"}, {6002, "0"},
};

// The expected value of each key named ("" in `absent` means the key must be missing).
struct ConversionCase {
    const char* name;
    // Keys left out still act, because many checks count as on when their key is missing. A row
    // therefore switches off what would get in its way: SameSizeOnly sets 12011 to "1", as a
    // missing 12011 would write 7003 and 7004, which that row expects to be absent.
    Version1Keys keys;
    // A partial expectation: converted keys that a row doesn't name go unchecked here, so a row
    // can stay short although each conversion also writes the keys of other checks.
    KeyTexts present;
    // Shows what a setting must not cause. Key 12000 at "5" and at "4" both write the fix key
    // 8200, but only the logged "4" writes 2001, so the silent row lists 2001 here.
    std::vector<long> absent;
};

class Version1ConversionCases : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Version1ConversionCases, WriteTheRowsKeys) {
    const KeyTexts out = Convert(GetParam().keys);
    for (const auto& [key, value] : GetParam().present) {
        auto it = out.find(key);
        // Has to stop the test, since the next line reads through the iterator, which must not be
        // the end of the map.
        ASSERT_NE(it, out.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
    // Counts the key and doesn't look at its text, because a key with an empty value, such as 8006
    // in kAlways, is present.
    for (long key : GetParam().absent) EXPECT_EQ(out.count(key), 0u) << key;
}

// Some rows turn on the order or range of the input. Font pairs are read from 200000 upwards, two
// keys at a time: Arial and Courier New are written with their replacements, then Times has an
// empty replacement at 200005, which ends the list, so the complete Verdana pair after it is
// dropped too. Resolutions are held within bounds: "5" becomes "9" and "3000" becomes "2400".
// Where two settings feed one result the stronger one wins, so 14012 at "2" and 14013 at "3" give
// 11101 the "1" of an error.
INSTANTIATE_TEST_SUITE_P(
    Rows, Version1ConversionCases,
    ::testing::Values(
        ConversionCase{"VersionCheck",
                       {{11000, "3"}, {11001, "2"}},
                       {{1000, "1"}, {3000, "1"}, {3001, "0"}, {3002, "5"}, {3003, "1"}, {3100, "1"}},
                       {}},
        ConversionCase{"VersionOutsideItsList", {{11000, "3"}, {11001, "7"}}, {{3000, "1"}, {3100, "1"}}, {3003}},
        ConversionCase{"MissingCompressionKeyIsOn", {}, {{3007, "1"}, {3101, "0"}}, {}},
        ConversionCase{"CompressionOff", {{11002, "1"}}, {}, {3007, 3101}},
        ConversionCase{
            "EmptyPagesFixSilently", {{12000, "5"}}, {{1005, "1"}, {8000, "1"}, {8100, "1"}, {8200, "1"}}, {2001}},
        ConversionCase{"EmptyPagesFixLogged", {{12000, "4"}}, {{8200, "1"}, {2001, "1"}}, {}},
        ConversionCase{"PageBox4WinsOverSameSize",
                       {{12011, "2"}, {12012, "100 200"}, {12004, "3"}},
                       {{7000, "2"}, {7003, "1"}, {7004, "100"}, {7005, "200"}, {7202, "0"}},
                       {7001, 7200}},
        ConversionCase{"SameSizeOnly",
                       {{12011, "1"}, {12004, "3"}, {12005, "1"}, {12007, "1"}},
                       {{7000, "0"}, {7001, "1"}, {7200, "1"}},
                       {7003, 7004, 7202}},
        ConversionCase{"PageSizeCheck",
                       {{12011, "1"}, {12004, "2"}, {12005, "3"}, {12006, "595 842"}, {12007, "1"}},
                       {{7000, "0"}, {7003, "1"}, {7004, "595"}, {7005, "842"}, {7202, "1"}},
                       {7001, 7309}},
        ConversionCase{"PageSizeFix",
                       {{12011, "1"}, {12004, "3"}, {12007, "2"}, {12008, "612 792"}, {12009, "4"}},
                       {{7003, "1"}, {7004, "612"}, {7202, "1"}, {7309, "1"}, {7310, "0"}, {2001, "1"}},
                       {7001}},
        ConversionCase{"PostScriptCheck", {{12010, "3"}}, {{1028, "1"}, {30000, "1"}, {30100, "1"}}, {30200, 2001}},
        ConversionCase{"PostScriptFixLogged", {{12010, "4"}}, {{30100, "1"}, {30200, "1"}, {2001, "1"}}, {}},
        ConversionCase{"FontPairsUpToTheFirstEmpty",
                       {{13000, "2"},
                        {200000, "Arial"},
                        {200001, "Helvetica"},
                        {200002, "Courier New"},
                        {200003, "Courier"},
                        {200004, "Times"},
                        {200005, ""},
                        {200006, "Verdana"},
                        {200007, "Helvetica"}},
                       {{1016, "1"},
                        {2001, "1"},
                        {19000, "1"},
                        {19001, "Arial"},
                        {19002, "1"},
                        {19003, "Courier New"},
                        {19100, "1"},
                        {19101, "1"},
                        {19200, "1"},
                        {19201, "Helvetica"},
                        {19202, "1"},
                        {19203, "Courier"}},
                       {19004, 19102, 19204}},
        ConversionCase{"AllFontsEmbeddedFix",
                       {{13100, "5"}, {13103, "3"}},
                       {{1018, "1"}, {21001, "1"}, {21101, "1"}, {21201, "1"}, {21202, "0"}},
                       {21000, 21100, 2001}},
        ConversionCase{"FontKindsAtTheStrongerSetting",
                       {{13100, "1"}, {13101, "2"}, {13102, "4"}, {13103, "3"}},
                       {{21001, "1"},
                        {21101, "1"},
                        {21201, "1"},
                        {21202, "0"},
                        {2001, "1"},
                        {21002, "1"},
                        {21003, "1"},
                        {21000, "1"},
                        {21100, "1"}},
                       {21200}},
        ConversionCase{
            "SubsetCheck", {{13104, "3"}, {13105, "1"}}, {{21006, "1"}, {21007, "0"}, {21102, "1"}}, {21203}},
        ConversionCase{"SpotCountWithANumber",
                       {{14500, "3"}, {14501, "4"}, {14503, "1"}},
                       {{12007, "1"}, {12010, "1"}, {12008, "3"}, {12009, "4"}, {12103, "1"}},
                       {12000, 12100, 12200}},
        ConversionCase{"SpotFixMakesTheSpotCheckAnError",
                       {{14500, "2"}, {14501, "0"}, {14503, "3"}},
                       {{12000, "1"}, {12100, "1"}, {12200, "1"}},
                       {12007, 2001}},
        ConversionCase{"ColourPairAtTheStrongerSetting",
                       {{14012, "2"}, {14013, "3"}},
                       {{11001, "1"}, {11101, "1"}, {11002, "1"}, {11102, "1"}, {11003, "1"}, {11103, "1"}},
                       {}},
        ConversionCase{"ColourPairOff", {{14004, "1"}, {14005, "1"}}, {}, {11000, 11100}},
        ConversionCase{"RenderingIntentFix",
                       {{14014, "4"}, {14015, "3"}},
                       {{1013, "1"},
                        {16008, "1"},
                        {16009, "1"},
                        {16010, "2"},
                        {16013, "2"},
                        {16104, "1"},
                        {16105, "1"},
                        {16205, "1"},
                        {16207, "1"},
                        {2001, "1"}},
                       {}},
        ConversionCase{"TransferOfImagesOnly",
                       {{17004, "1"}, {17005, "3"}},
                       {{1013, "1"}, {16000, "1"}, {16001, "1"}, {16100, "1"}},
                       {16200, 2001}},
        ConversionCase{"ResolutionsBounded",
                       {{15000, "3"}, {15001, "5"}, {15002, "2"}, {15003, "3000"}},
                       {{25001, "9"}, {25100, "1"}, {25003, "2400"}, {25102, "0"}},
                       {}},
        ConversionCase{"OPIType", {{15012, "3"}, {15013, "4"}}, {{27001, "1"}, {27002, "1"}, {27101, "1"}}, {27000}},
        ConversionCase{"PageBoxDifference", {{12013, "3"}, {12014, "8.5 12"}}, {{6002, "12"}, {6100, "1"}}, {}},
        ConversionCase{
            "AnnotationsRemovedSilently",
            {{18000, "5"}},
            {{1025, "1"}, {28000, "1"}, {28012, "1"}, {28100, "1"}, {28101, "1"}, {28200, "1"}, {28202, "1"}},
            {2001, 28004}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// A profile without keys becomes exactly the keys of the checks that a missing key turns on,
// at version 2.0, with none of the version-1 keys left.
TEST(Version1Conversion, EmptyProfileHoldsExactlyTheWrittenKeys) {
    // Builds the profile here and not through Convert, which returns only the keys and would lose
    // the version checked below.
    GmProfile profile;
    FillVersion1Profile(profile, {});
    ConvertVersion1Profile(profile);
    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 0);
    KeyTexts out;
    for (long key : profile.GetKeys()) out[key] = profile.GetString(key).GetUTF8();
    // Compares whole maps, so an extra key fails just as a missing or changed one does. A change
    // to what an empty profile converts to needs kAlways changed with it.
    EXPECT_EQ(out, kAlways);
}

// Leaves 11000 out of the list of vanished keys on purpose: version 2.0 uses that number too, as
// kAlways shows, so finding it after a conversion doesn't mean that the old key survived. Key
// 12004 was never in the input, and its absence shows that the conversion doesn't bring it in.
TEST(Version1Conversion, VersionOneKeysGo) {
    const KeyTexts out = Convert({{11000, "3"}, {17002, "5"}, {17003, "5"}, {200000, "Arial"}, {200001, "Helvetica"}});
    for (long key : {17002L, 17003L, 200000L, 200001L, 12004L}) EXPECT_EQ(out.count(key), 0u) << key;
}

// The entry point converts only version-1 profiles; the result builds as a version-2 profile.
TEST(Version1Conversion, EntryPointConvertsOnlyVersion1) {
    InstallVersion1ProfileSupport();
    GmProfile other;
    other.SetVersion(2, 3);
    // Uses a key number that version-1 profiles also have, so that only the version 2.3 can tell
    // the entry point to leave this profile alone.
    other.Put(11000, GString("3"));
    ConvertLegacyProfileToVersion2(other);
    // A conversion would have added the many keys that missing checks write, so a list holding
    // just 11000 shows that none ran.
    EXPECT_EQ(other.GetKeys(), std::vector<long>{11000});

    GmProfile profile;
    // Combines a check at error level and its parameter with a font fix that is off, so the build
    // below starts from a profile that isn't empty.
    FillVersion1Profile(profile, {{11000, "3"}, {11001, "2"}, {13000, "1"}});
    ConvertLegacyProfileToVersion2(profile);
    EXPECT_EQ(profile.GetMajorVersion(), 2);
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
}

// Damaged values convert to defined keys: unreadable numbers count as 0, unreadable sizes
// as 0 by 0.
TEST(Version1Conversion, DamagedValuesConvert) {
    // Each damaged value sits under a check that is on, either set to "2" or, for 14501, left to
    // the missing 14500, which counts as on. Otherwise the damaged text would have no converted
    // key to show up in.
    const KeyTexts out = Convert({{12011, "2"}, {12012, "wide"}, {15000, "2"}, {15001, "-7"}, {14501, "x"}});
    // The text "wide" gives no numbers, so both sides of the size become 0. Reading with at() also
    // demands that the key exists, since it throws when the key is missing.
    EXPECT_EQ(out.at(7004), "0");
    EXPECT_EQ(out.at(7005), "0");
    // The value -7 lies below the lower bound and is raised to 9, as the 5 in ResolutionsBounded
    // is.
    EXPECT_EQ(out.at(25001), "9");
    // An unreadable count reads as 0, which selects the plain spot-colour check 12000; a count
    // such as 4 would have written 12007 with its number instead, as SpotCountWithANumber shows.
    EXPECT_EQ(out.at(12000), "1");
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
