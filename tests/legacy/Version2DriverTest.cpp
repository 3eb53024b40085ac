/*
 * Runs the entry points for old profiles and pins down what they return for each profile version:
 * the visitor table with its result code, the version limit, the syntax check and the settings
 * read straight from keys. Each test fills a GmProfile by hand, and where a table is built its
 * visitors are compared by runtime type or counted. The last test reaches the same code through
 * the services installed in the profile framework, which are shared state and have to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "GOVInformFilterFormatCompr.h"
#include "GOVInformInventory.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetLegacyMigration.h"
#include "GpetLegacyProfiles.h"
#include "GpetLegacyServices.h"
#include "GpetVersion2Driver.h"

namespace {
namespace TARVEX_UNITY_ID {

std::vector<std::string> Types(const GOVTable& table) {
    std::vector<std::string> names;
    // typeid of the dereferenced visitor gives its dynamic class. The names are in the compiler's
    // own form, so they can be compared with the results of Name but not with written-out class
    // names.
    for (size_t i = 0; i < table.GetVisitors().GetCount(); ++i) names.push_back(typeid(*table.GetVisitors()[i]).name());
    return names;
}

template <class T>
std::string Name() {
    return typeid(T).name();
}

void FactoryDefaults(GmProfile& profile) {
    profile.SetVersion(2, 0);
    SetVersion2FactoryDefaults(profile);
}

TEST(LegacyEntryPoints, FactoryDefaultsBuildWithTheirInforms) {
    GmProfile profile;
    FactoryDefaults(profile);
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
    // Every category is off in the defaults; the informs their keys ask for follow the
    // fixed ones, colours before images.
    const std::vector<std::string> expected = {
        Name<GOVSelectOperator>(), Name<GOVInformPages>(),     Name<GOVInformFilterFormatCompr>(),
        Name<GOVInformFonts>(),    Name<GOVInformColors>(),    Name<GOVInformImages>(),
        Name<GOVInformOPI>(),      Name<GOVInformPageBoxes>(), Name<GOVInformOutputIntent>()};
    EXPECT_EQ(Types(table), expected);
    // Starts at 1 because entry 0 is the select operator; the informs after it must all have
    // logging on.
    for (size_t i = 1; i < table.GetVisitors().GetCount(); ++i) EXPECT_TRUE(table.GetVisitors()[i]->GetLogging()) << i;
    EXPECT_TRUE(CheckLegacyProfileSyntax(&profile, true));
}

TEST(LegacyEntryPoints, ResultCodesByVersion) {
    struct Case {
        // A minor version above 15 gives 1 but the table is still filled, whereas a major version
        // outside the handled ones gives 3 and leaves it empty.
        long major, minor;
        long result;
        bool filled;
    } cases[] = {{2, 15, 0, true}, {2, 16, 1, true}, {2, 99, 1, true},
                 {3, 0, 3, false}, {4, 0, 3, false}, {0, 0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        GmProfile profile;
        profile.SetVersion(c.major, c.minor);
        GOVTable table;
        EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), c.result);
        EXPECT_EQ(table.GetVisitors().GetCount() > 0, c.filled);
    }
    GOVTable table;
    // A null profile shares result 2 with a profile that holds an invalid key value, but here
    // nothing is built.
    EXPECT_EQ(BuildLegacyVisitorTable(table, nullptr), 2);
    EXPECT_EQ(table.GetVisitors().GetCount(), 0u);
}

TEST(LegacyEntryPoints, VersionLimit) {
    struct Case {
        long major, minor;
        bool supported;
    } cases[] = {{1, 30, true}, {2, 0, true}, {2, 15, true}, {2, 16, false}, {3, 0, false}, {0, 7, true}};
    // The limit works as an upper bound: 0.7 passes, although building a table for 0.0 gives 3.
    for (const Case& c : cases) {
        GmProfile profile;
        profile.SetVersion(c.major, c.minor);
        EXPECT_EQ(IsLegacyVersionSupported(profile), c.supported) << c.major << "." << c.minor;
    }
}

TEST(LegacyEntryPoints, SyntaxCheck) {
    GmProfile old;
    old.SetVersion(2, 16);
    EXPECT_FALSE(CheckLegacyProfileSyntax(&old, false));
    EXPECT_TRUE(LegacySyntaxError);
    // The flag is still set from the failed check above, so this call shows that a new check
    // clears it. A null profile counts as correct here.
    EXPECT_TRUE(CheckVersion2ProfileSyntax(nullptr, true));
    EXPECT_FALSE(LegacySyntaxError);
    GmProfile first;
    first.SetVersion(1, 3);
    EXPECT_TRUE(CheckLegacyProfileSyntax(&first, true));
    GmProfile current;
    current.SetVersion(4, 0);
    EXPECT_FALSE(CheckLegacyProfileSyntax(&current, true));
}

TEST(LegacyEntryPoints, BinaryStreams) {
    struct Case {
        long major;
        std::vector<std::pair<long, const char*>> keys;
        // In version 2 binary streams are refused when 1000, 3008 and 3009 are all 1; a missing
        // 1000 or a 2 in 3009 allows them. Version 1 refuses them when 11003 and 11004 are both 2.
        bool binary;
    } cases[] = {
        {2, {{3008, "1"}, {3009, "1"}}, true},
        {2, {{1000, "1"}, {3008, "1"}, {3009, "1"}}, false},
        {2, {{1000, "1"}, {3008, "1"}, {3009, "2"}}, true},
        {1, {{11003, "2"}, {11004, "2"}}, false},
        {1, {{11003, "1"}, {11004, "2"}}, true},
        {3, {{1000, "1"}, {3008, "1"}, {3009, "1"}}, true},
    };
    for (const Case& c : cases) {
        GmProfile profile;
        profile.SetVersion(c.major, 0);
        for (const auto& [key, value] : c.keys) profile.Put(key, GString(value));
        EXPECT_EQ(LegacyProfileAllowsBinaryStreams(profile), c.binary);
    }
}

TEST(LegacyEntryPoints, InformExclusionMask) {
    GmProfile profile;
    profile.SetVersion(2, 15);
    EXPECT_EQ(GetLegacyInformExclusionMask(profile), 15);
    // Each of the four keys set to 1 takes its bit out of 15. Putting 2003 back to 0 returns bit 4
    // alone.
    for (long key = 2002; key <= 2005; ++key) profile.Put(key, GString("1"));
    EXPECT_EQ(GetLegacyInformExclusionMask(profile), 0);
    profile.Put(2003, GString("0"));
    EXPECT_EQ(GetLegacyInformExclusionMask(profile), 4);
    // The keys stay as they are, so the change from 4 to 0 comes from the version alone.
    profile.SetVersion(1, 0);
    EXPECT_EQ(GetLegacyInformExclusionMask(profile), 0);
    profile.SetVersion(3, 0);
    EXPECT_EQ(GetLegacyInformExclusionMask(profile), -1);
}

TEST(LegacyEntryPoints, Version1CheckLevel) {
    GmProfile profile;
    profile.SetVersion(1, 0);
    profile.Put(11001, GString("3"));
    // A 4 is out of range and falls back to level 1, the same as the missing key 11003.
    profile.Put(11002, GString("4"));
    EXPECT_EQ(GetVersion1CheckLevel(profile, 11001), 3);
    EXPECT_EQ(GetVersion1CheckLevel(profile, 11002), 1);
    EXPECT_EQ(GetVersion1CheckLevel(profile, 11003), 1);
}

TEST(LegacyEntryPoints, InstalledIntoTheProfileFramework) {
    // The services are process-wide, so they are saved before the install and restored at the end.
    // The checks between use EXPECT, which lets a failing test still reach the restore.
    const GpetLegacyServices saved = GpetGetLegacyServices();
    InstallLegacyProfileSupport();
    EXPECT_TRUE(GpetHasLegacySupport());
    EXPECT_EQ(GpetGetLegacyErrorKey(38020), 38032);
    EXPECT_EQ(GpetGetLegacySignOffKey(1000), 99999);
    GmProfile profile;
    profile.SetVersion(2, 0);
    // The update writes into the profile itself: 2100 was not set before and now reads 15.
    GpetUpdateVersion2Profile(profile);
    EXPECT_EQ(profile.GetString(2100).GetUTF8(), "15");
    GOVTable table;
    EXPECT_EQ(GpetBuildLegacyVisitorTable(table, &profile), 0);
    GpetSetLegacyServices(saved);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
