/*
 * Checks how version-2 profiles are repaired, migrated, filled with factory defaults and stamped,
 * working on profiles in memory without a PDF. The tests set a version, put numbered keys as text
 * where needed, call an entry point and read the keys back. Key 2100 carries the key-set level,
 * which decides the migration steps that run and is separate from the minor version. Migration and
 * factory defaults end at level 15, while stamping removes keys that do not belong to the
 * requested level. Profiles are local to each test or case, so no order between tests matters.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "GException.h"
#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyMigration.h"
#include "GpetLegacyProfiles.h"

namespace {
namespace TARVEX_UNITY_ID {

std::string Text(const GmProfile& profile, long key) {
    return profile.GetString(key).GetUTF8();
}

// Expects each key's text.
void ExpectTexts(const GmProfile& profile, std::initializer_list<std::pair<long, std::string>> texts) {
    // The key is added to the failure message, since the texts alone would not tell which entry
    // differs.
    for (const auto& [key, text] : texts) EXPECT_EQ(Text(profile, key), text) << key;
}

void PutTexts(GmProfile& profile, std::initializer_list<std::pair<long, std::string>> texts) {
    for (const auto& [key, text] : texts) profile.Put(key, GString(text));
}

void Version(GmProfile& profile, long major, long minor) {
    profile.SetVersion(major, minor);
}

TEST(PDFXVersionRepair, ResetsOnlyFromKeySetLevel10) {
    // The version stays 2.10 throughout, so the level in key 2100 alone makes the difference. From
    // level 10 a value above 5 goes back to 0: 6 is reset at level 10 but kept at level 9. Values
    // below the range are not touched, so -3 stays.
    struct Case {
        const char* level;
        const char* value;
        const char* expected;
    } cases[] = {{"10", "6", "0"}, {"9", "6", "6"}, {"10", "5", "5"}, {"15", "-3", "-3"}, {"12", "99", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + "/" + c.value);
        GmProfile profile;
        Version(profile, 2, 10);
        profile.Put(2100, GString(c.level));
        profile.Put(39001, GString(c.value));
        RepairVersion2PDFXVersionKeys(profile);
        EXPECT_EQ(Text(profile, 39001), c.expected);
    }
}

TEST(KeyMigration, RefusesOtherMajorVersionsWithoutWriting) {
    for (long major : {1L, 3L, 4L}) {
        GmProfile profile;
        Version(profile, major, 0);
        // Keys 8008 and 2100 are both written by a migration that goes through, so they would show
        // a write made before the exception.
        profile.Put(8008, GString("0"));
        EXPECT_THROW(MigrateVersion2ProfileKeys(profile), GException);
        EXPECT_EQ(Text(profile, 8008), "0");
        EXPECT_FALSE(profile.Has(2100));
    }
}

TEST(KeyMigration, OldProfileRunsEveryStepAndEndsAtLevel15) {
    GmProfile profile;
    Version(profile, 2, 0);
    // There is no key 2100 here, so the profile counts as old and each step runs. Both sums fall
    // below their lower limit: -60 + 50 is -10 and becomes 1, 20 - 50 is -30 and becomes 0.
    PutTexts(profile, {{1027, "1"}, {30002, "1"}, {25001, "-60"}, {25003, "20"}});
    MigrateVersion2ProfileKeys(profile);
    ExpectTexts(profile, {{2100, "15"}, {1028, "1"}, {31002, "1"}, {34008, "2"}, {38010, "0"}, {37221, "Unknown"}});
    // Compared as a number, so the test does not depend on how the zero is written as text.
    EXPECT_DOUBLE_EQ(profile.GetString(37242).GetReal(), 0.0);
    ExpectTexts(profile, {{39202, "1"},
                          {38015, "1"},
                          {38071, "1"},  // max(1, -60 + 50)
                          {38073, "0"},  // max(0, 20 - 50)
                          {40202, "1"},
                          {40218, "0"},
                          {8008, "2"},
                          {14038, "-1"}});
    // The output conditions come from row 0 when keys 31010 and 30204 are missing.
    EXPECT_EQ(Text(profile, 35004), "CGATS TR 001");
    EXPECT_EQ(Text(profile, 35006), "CMYK");
}

TEST(KeyMigration, CurrentProfileGetsOnlyTheRepairs) {
    GmProfile profile;
    Version(profile, 2, 15);
    // At level 15 the steps are skipped, so 34008 and 40218, which a full run writes, stay
    // missing. The repairs still run and set 9311 and 8008, while the values already in 14038 and
    // 35004 are kept.
    PutTexts(profile, {{2100, "15"}, {35004, "x"}, {35007, "y"}, {14038, "0"}, {14016, "1"}, {14021, "1"}});
    MigrateVersion2ProfileKeys(profile);
    EXPECT_FALSE(profile.Has(34008));
    EXPECT_FALSE(profile.Has(40218));
    ExpectTexts(profile, {{14038, "0"}, {9311, "1"}, {8008, "2"}, {35004, "x"}});
}

TEST(KeyMigration, LevelTenRunsOnlyTheLaterSteps) {
    GmProfile profile;
    // Minor version 3 does not matter once key 2100 says level 10. The boundary lies between the
    // steps: step 10 counts as done, step 11 still runs.
    Version(profile, 2, 3);
    profile.Put(2100, GString("10"));
    MigrateVersion2ProfileKeys(profile);
    EXPECT_FALSE(profile.Has(34004));  // step 4
    EXPECT_FALSE(profile.Has(39202));  // step 9
    EXPECT_FALSE(profile.Has(38015));  // step 10
    EXPECT_TRUE(profile.Has(38071));   // step 11
    EXPECT_EQ(Text(profile, 40202), "1");
    EXPECT_EQ(Text(profile, 2100), "15");
}

// Keys 31010 and 30204 come from the profile: only rows 0 to 8 name an output condition;
// any other value leaves both conditions as they are.
TEST(KeyMigration, OutputConditionRowsOutsideTheTableDoNotIndex) {
    // Row 8 is the last valid one and 9 the first beyond it. One bad row is enough to stop both
    // conditions: in 9/0 and 0/-1 the other key names a valid row, and still nothing is written.
    struct Case {
        const char* first;
        const char* second;
        bool written;
    } cases[] = {{"3", "8", true}, {"9", "0", false}, {"0", "-1", false}, {"2147483647", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        GmProfile profile;
        Version(profile, 2, 15);
        PutTexts(profile, {{2100, "15"}, {35004, "kept"}, {31010, c.first}, {30204, c.second}});
        MigrateVersion2ProfileKeys(profile);
        if (c.written) {
            ExpectTexts(profile, {{35004, "OF-COM-PO-P3-F60"}, {35007, "OF-COM-NE-P4-F60"}, {35009, "CMYK"}});
        } else {
            EXPECT_EQ(Text(profile, 35004), "kept");
            // Neither key was put beforehand, so their absence shows that not even a part of a
            // condition was written.
            EXPECT_FALSE(profile.Has(35007));
            EXPECT_FALSE(profile.Has(35006));
        }
    }
}

TEST(KeyMigration, UnchangedProfileStaysUnchanged) {
    GmProfile profile;
    Version(profile, 2, 0);
    // Clears the change mark after the version is set, so that what is checked below comes from
    // the migration.
    profile.SetHasNotChanged();
    MigrateVersion2ProfileKeys(profile);
    // The migration does write, as level 15 in key 2100 shows, but a profile that was unmarked
    // before must be unmarked afterwards.
    EXPECT_FALSE(profile.HasChanged());
    EXPECT_EQ(Text(profile, 2100), "15");
}

TEST(FactoryDefaults, RefusesOtherMajorVersionsBeforeWriting) {
    for (long major : {1L, 3L}) {
        GmProfile profile;
        Version(profile, major, 0);
        EXPECT_THROW(SetVersion2FactoryDefaults(profile), GException);
        // The profile started without keys, so an empty key list proves that the version is
        // checked before the first default is written.
        EXPECT_TRUE(profile.GetKeys().empty());
    }
}

TEST(FactoryDefaults, WritesTheDefaultsAndMigrates) {
    GmProfile profile;
    Version(profile, 2, 0);
    // The defaults do not need a separate migration call: key 2100 is already at 15 when this
    // returns.
    SetVersion2FactoryDefaults(profile);
    ExpectTexts(profile, {{2100, "15"},
                          {38071, "200"},
                          {38076, "600"},
                          {38073, "400"},
                          {38078, "3550"},
                          {39000, "0"},
                          {40000, "2"},
                          {4014, "PDFWriter"},
                          {2002, "1"},
                          {1000, "0"}});
    EXPECT_DOUBLE_EQ(profile.GetString(37243).GetReal(), 0.0);
    // The version limit check of the entry points accepts the result.
    EXPECT_TRUE(IsLegacyVersionSupported(profile));
}

// Stamping for a key-set level.
TEST(Stamping, Level15KeepsOnlyItsRanges) {
    GmProfile profile;
    Version(profile, 2, 9);
    // Pairs of keys sit on either side of a range end: 100154 is kept and 100155 removed, and the
    // same holds for 101154 and 101155. Keys 500 and 40300 lie outside the kept ranges, 40218
    // inside.
    PutTexts(profile, {{9295, "1"},
                       {500, "gone"},
                       {40300, "gone"},
                       {100154, "1"},
                       {100155, "gone"},
                       {101154, "1"},
                       {101155, "gone"},
                       {40218, "0"}});
    UpgradeLegacyProfileMinorVersion(profile);
    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    EXPECT_EQ(major, 2);
    // The minor version drops from 9 to 0 although the level is 15, because it follows what the
    // settings need and not the level.
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(Text(profile, 2100), "15");
    EXPECT_FALSE(profile.Has(500));
    EXPECT_FALSE(profile.Has(40300));
    EXPECT_TRUE(profile.Has(100154));
    EXPECT_FALSE(profile.Has(100155));
    // The kept range above the sign-off keys runs from 101000 to 101000 + 154.
    EXPECT_TRUE(profile.Has(101154));
    EXPECT_FALSE(profile.Has(101155));
    EXPECT_TRUE(profile.Has(40218));
}

TEST(Stamping, Level0RemovesTheLevelKey) {
    GmProfile profile;
    Version(profile, 2, 12);
    profile.Put(1028, GString("1"));
    profile.Put(3000, GString("1"));
    // Level 0 is the absence of key 2100, not a stored 0. Key 1028 does not belong to that level
    // and goes, while 3000 stays.
    StampVersion2MinorVersion(profile, 0);
    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    EXPECT_EQ(minor, 0);
    EXPECT_FALSE(profile.Has(2100));
    EXPECT_FALSE(profile.Has(1028));
    EXPECT_EQ(Text(profile, 3000), "1");
}

TEST(Stamping, NeededMinorVersionFollowsTheSettings) {
    // The minimum is the lowest minor version the settings allow. For PDF/X it depends on the
    // value of key 39000: with 5 at least 9 is needed, with 2 at least 6.
    struct Case {
        const char* name;
        std::vector<std::pair<long, const char*>> keys;
        long minimum;
    } cases[] = {
        {"nothing later", {{9295, "1"}}, 0},
        {"PDF/X version above 3", {{9295, "1"}, {1028, "1"}, {37000, "1"}, {39000, "5"}}, 9},
        {"PDF/X version copied", {{9295, "1"}, {1028, "1"}, {37000, "1"}, {39000, "2"}}, 6},
        {"error with sign-off", {{9295, "1"}, {1000, "1"}, {3000, "1"}, {3100, "1"}, {100000, "1"}}, 11},
        {"long substitution code", {{9295, "1"}, {31015, "5"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        Version(profile, 2, 15);
        for (const auto& [key, value] : c.keys) profile.Put(key, GString(value));
        // The profile starts at minor version 15 and is stamped for level 15, so a lower result
        // can come only from the settings.
        StampVersion2MinorVersion(profile, 15);
        long major = 0, minor = 0;
        profile.GetVersion(major, minor);
        EXPECT_GE(minor, c.minimum);
        // A lower bound of 0 would say nothing, so this case asks for exactly 0.
        if (c.minimum == 0) {
            EXPECT_EQ(minor, 0);
        }
    }
}

TEST(Stamping, PDFXVersionCopiedToTheOlderKey) {
    GmProfile profile;
    Version(profile, 2, 15);
    // The first element spells out the pair type and the plain braces after it take theirs from
    // it, so the type has to stay there.
    for (auto [key, value] : {std::pair<long, const char*>{9295, "1"}, {1028, "1"}, {37000, "1"}, {39000, "2"}})
        profile.Put(key, GString(value));
    StampVersion2MinorVersion(profile, 15);
    // The value 2 of key 39000 also has to appear in the older key 37001, and the older section
    // switch 1027 must not be left at 0.
    EXPECT_EQ(Text(profile, 37001), "2");
    EXPECT_NE(Text(profile, 1027), "0");
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
