/*
 * Checks the table that links each check key to its error key, sign-off key and row, and the
 * readers that turn those keys in a profile into a warning level, a sign-off permission and a
 * severity. The table tests need no profile, since the links are fixed; the reader tests put
 * single keys into a fresh version-2 profile and look at check 3018, whose error key 3107 and
 * sign-off key 100007 are among the rows tested first. Missing and malformed values count as zero
 * throughout.
 */
#include <gtest/gtest.h>

#include <set>

#include "GmProfile.h"
#include "GpetLegacyKeys.h"

namespace {
namespace TARVEX_UNITY_ID {

// The row needs no field of its own because the sign-off key is 100000 plus the row: 100007 for
// check 3018 means row 7.
struct KeyRow {
    long check;
    long error;
    long signOff;
};

class CheckKeyTableTest : public testing::TestWithParam<KeyRow> {};

// The rows that break the pattern of their neighbours, and the two ends of the table.
INSTANTIATE_TEST_SUITE_P(
    IrregularRows, CheckKeyTableTest,
    testing::Values(KeyRow{3000, 3100, 100000}, KeyRow{3018, 3107, 100007}, KeyRow{7001, 7200, 100025},
                    KeyRow{7009, 7204, 100029}, KeyRow{25004, 25101, 100110}, KeyRow{25002, 25102, 100111},
                    KeyRow{31011, 31100, 100134}, KeyRow{31001, 30101, 100135}, KeyRow{31000, 30100, 100136},
                    KeyRow{31002, 30102, 100142}, KeyRow{31003, 30103, 100143}, KeyRow{35001, 35002, 100151},
                    KeyRow{38050, 38051, 100153}, KeyRow{38020, 38032, 100154}, KeyRow{40200, 40201, 100155}));

TEST_P(CheckKeyTableTest, ErrorAndSignOffKeysFollowTheRow) {
    const KeyRow& row = GetParam();
    EXPECT_EQ(GetLegacyErrorKey(row.check), row.error);
    EXPECT_EQ(GetLegacySignOffKey(row.check), row.signOff);
    EXPECT_EQ(GetLegacyCheckRow(row.check), row.signOff - 100000);
    EXPECT_TRUE(IsLegacyCheckKey(row.check));
}

// Each lookup has its own answer for an unknown key: 0, 99999, -1 or false. 99999 is 100000 plus
// the row -1, so the sign-off rule holds even here.
TEST(CheckKeyTable, KeysOutsideTheTable) {
    for (long key : {0L, 1000L, 2000L, 3001L, 31010L, 100000L, -1L}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetLegacyErrorKey(key), 0);
        EXPECT_EQ(GetLegacySignOffKey(key), 99999);
        EXPECT_EQ(GetLegacyCheckRow(key), -1);
        EXPECT_FALSE(IsLegacyCheckKey(key));
    }
}

// Error keys are not unique: 30100 serves both 30000 and 31000, and the earlier row wins. 3000 is
// a check key but no error key, hence -1.
TEST(CheckKeyTable, ReverseLookupFindsTheFirstRow) {
    EXPECT_EQ(GetLegacyCheckKeyForErrorKey(30100), 30000);
    EXPECT_EQ(GetLegacyCheckKeyForErrorKey(31100), 31011);
    EXPECT_EQ(GetLegacyCheckKeyForErrorKey(38032), 38020);
    EXPECT_EQ(GetLegacyCheckKeyForErrorKey(3000), -1);
}

// Sign-off keys are derived from the position, so inserting or moving a row would shift the
// sign-off keys of all rows behind it. The 156 rows end at 100155.
TEST(CheckKeyTable, HoldsEachCheckKeyOnce) {
    const GTable<long>& keys = GetLegacyCheckKeyList();
    ASSERT_EQ(static_cast<long>(keys.GetCount()), GetLegacyCheckKeyCount());
    EXPECT_EQ(GetLegacyCheckKeyCount(), 156);
    std::set<long> seen;
    for (size_t row = 0; row < keys.GetCount(); ++row) {
        EXPECT_TRUE(seen.insert(keys[row]).second) << keys[row];
        EXPECT_EQ(GetLegacyCheckRow(keys[row]), static_cast<long>(row));
        // A zero error key would look the same as the answer for an unknown key.
        EXPECT_NE(GetLegacyErrorKey(keys[row]), 0) << keys[row];
    }
}

// Returns the profile it was given, not a copy.
GmProfile& Version2(GmProfile& profile) {
    profile.SetVersion(2, 15);
    return profile;
}

struct LevelCase {
    const char* errorValue;  // nullptr: key missing
    const char* signOffValue;
    const char* signOffOff;
    long warningLevel;
    bool signOff;
    long severity;
};

class CheckSettingsTest : public testing::TestWithParam<LevelCase> {};

// Error value 1 gives level 3, 2 gives level 1, and 0, a missing key or "abc" give level 2.
// Severity is 2 at level 2; at level 3 it is 1 with sign-off value 1 and 0 with value 2. The sixth
// row turns sign-off off through 38100, which changes the permission but leaves the severity at 1.
INSTANTIATE_TEST_SUITE_P(
    Readers, CheckSettingsTest,
    testing::Values(LevelCase{nullptr, nullptr, nullptr, 2, false, 2}, LevelCase{"0", "1", nullptr, 2, true, 2},
                    LevelCase{"1", "1", nullptr, 3, true, 1}, LevelCase{"1", "2", nullptr, 3, false, 0},
                    LevelCase{"2", nullptr, nullptr, 1, false, 0}, LevelCase{"1", "1", "1", 3, false, 1},
                    LevelCase{"abc", "1", nullptr, 2, true, 2}));

TEST_P(CheckSettingsTest, LevelSignOffAndSeverity) {
    const LevelCase& c = GetParam();
    GmProfile profile;
    Version2(profile);
    // A null pointer must leave the key out altogether, so that a missing key is tested apart from
    // one holding "0".
    if (c.errorValue) profile.Put(3107, GString(c.errorValue));
    if (c.signOffValue) profile.Put(100007, GString(c.signOffValue));
    if (c.signOffOff) profile.Put(38100, GString(c.signOffOff));
    EXPECT_EQ(GetLegacyWarningLevel(profile, 3018), c.warningLevel);
    EXPECT_EQ(IsLegacySignOffAllowed(profile, 3018), c.signOff);
    EXPECT_EQ(GetLegacySeverity(profile, 3018), c.severity);
}

// The same text value is read as real and as integer, so both readers must fall back to zero.
TEST(KeyReaders, MissingAndMalformedKeysReadAsZero) {
    GmProfile profile;
    Version2(profile);
    profile.Put(22001, GString("5.5"));
    profile.Put(22003, GString("text"));
    EXPECT_EQ(GetLegacyInt(profile, 12345), 0);
    EXPECT_FALSE(GetLegacyFlag(profile, 12345));
    EXPECT_DOUBLE_EQ(GetLegacyReal(profile, 22001), 5.5);
    EXPECT_DOUBLE_EQ(GetLegacyReal(profile, 22003), 0.0);
    EXPECT_EQ(GetLegacyInt(profile, 22003), 0);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
