// The upgrade of version-2 profiles to the current format and the legacy key import of every
// item class of this build.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <string>

#include "GAArray.h"
#include "GADict.h"
#include "GAStream.h"
#include "GCICCProfile.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUpgrade.h"
#include "GpetProfileUtilities.h"
#include "LegacyUpgradeFixtures.h"
#include "PdfBuilder.h"
#include "ParamCaseName.h"
#include "PdfBuilderTestDir.h"

namespace {
namespace TARVEX_UNITY_ID {

// Runs the setup before each TEST_F below. LegacyEquivalence has another base class, so its test
// body makes the same call itself.
class ProfileUpgrade : public ::testing::Test {
protected:
    void SetUp() override { PrepareLegacyUpgradeEnvironment(); }
};

// Every item of every category imports from the profile without raising; the profile is a
// fresh copy for each item so that what one item consumes does not hide keys from the next.
// Answers the number of items and how many of them found an entry.
std::pair<long, long> ImportEveryItem(const GmProfile& source) {
    long count = 0, found = 0;
    // Walks the categories by adding one to the id, both ends included, so it relies on the ids
    // between standards and restrictions being consecutive.
    for (long category = kGpetCategoryStandards; category <= kGpetCategoryRestrictions; ++category) {
        GTable<GpetProfileItem*> made;
        GetProfileItemManager()->GetCategoryItems(category, made);
        // The manager hands out raw pointers that are owned here from now on. Wrapping them before
        // the first import frees them at the end of each category's turn.
        std::vector<std::unique_ptr<GpetProfileItem>> items;
        for (GpetProfileItem* item : made) items.emplace_back(item);
        for (const auto& item : items) {
            // A null entry is skipped and does not add to the count.
            if (!item) continue;
            GmProfile profile;
            profile.CopyFrom(source);
            // Set after the copy, so the import sees version 2.0 whatever version the profile has
            // once CopyFrom is done.
            profile.SetVersion(2, 0);
            SCOPED_TRACE("item " + std::to_string(item->GetID()) + " in " + std::to_string(category));
            // Stays 0 if the import raises: EXPECT_NO_THROW records the failure and carries on, so
            // such an item adds to count but not to found.
            long dictionaries = 0;
            EXPECT_NO_THROW(dictionaries = ImportLegacyItem(profile, category, *item));
            ++count;
            // An item that gives several dictionaries still adds just one, because found counts
            // items and not entries.
            if (dictionaries > 0) ++found;
        }
    }
    return {count, found};
}

// Runs each item class against a well-formed profile and against a damaged one. What matters is
// that no import raises, which ImportEveryItem checks item by item with the item and category in
// the trace.
TEST_F(ProfileUpgrade, EveryItemImportsFactoryDefaultsAndDamagedKeys) {
    GmProfile factory, garbage;
    MakeFactoryVersion2Profile(factory);
    MakeGarbageVersion2Profile(garbage);
    const auto fromFactory = ImportEveryItem(factory);
    const auto fromGarbage = ImportEveryItem(garbage);
    // The numbers of items that found something are printed for the reader and not compared, as
    // damaged keys may well give a different number.
    std::printf("items %ld, found in factory %ld, in garbage %ld\n", fromFactory.first, fromFactory.second,
                fromGarbage.second);
    // Items are counted whether or not they find an entry, so the totals agree as long as the
    // manager makes the same items for both runs.
    EXPECT_EQ(fromFactory.first, fromGarbage.first);
}

// Compiles one profile twice, as version 2 and after its upgrade. The conversion works in place,
// so the version-2 compile has to come first.
TEST_F(ProfileUpgrade, FactoryDefaultsAndTheirUpgradeCompile) {
    GmProfile profile;
    MakeFactoryVersion2Profile(profile);
    GOVTable legacyTable;
    EXPECT_EQ(BuildVisitorTable(legacyTable, &profile, nullptr, nullptr), 0);

    GString reason;
    // An assertion, because the checks that follow mean nothing for a profile that is still
    // version 2.
    ASSERT_TRUE(ConvertToCurrentFormat(&profile, reason)) << reason.GetUTF8();
    EXPECT_TRUE(reason.IsEmpty());
    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    // The section switches of version 2 have to be gone after the upgrade; 1000 and 1035 are both
    // included.
    for (long key = 1000; key <= 1035; ++key) EXPECT_FALSE(profile.Has(key)) << key;
    // Looks at whatever keys are left, so a leftover outside the switch range, such as a setting
    // at 39000, fails here too.
    for (long key : profile.GetKeys()) EXPECT_TRUE(key >= 100 && key <= 116) << key;
    // General and colour management come out switched on although this test turns on no section;
    // text stands for a category that stays off.
    EXPECT_TRUE(profile.IsCategoryOn(kGpetCategoryGeneral));
    EXPECT_TRUE(profile.IsCategoryOn(kGpetCategoryColourManagement));
    EXPECT_FALSE(profile.IsCategoryOn(kGpetCategoryText));
    EXPECT_TRUE(IsProfileSupported(&profile, true, true));
    GOVTable table;
    EXPECT_EQ(BuildVisitorTable(table, &profile, nullptr, nullptr), 0);
    // A profile of the current format is left as it is.
    EXPECT_TRUE(ConvertToCurrentFormat(&profile, reason));
}

// Turns on one version-2 switch per case and looks at the categories of the upgraded profile. The
// mapping is not one to one: 1029 and 1035 both lead to standards.
TEST_F(ProfileUpgrade, CategoriesFollowTheirSwitches) {
    struct Case {
        long key;
        long category;
    } cases[] = {{1029, kGpetCategoryStandards},    {1035, kGpetCategoryStandards},   {1002, kGpetCategoryDocument},
                 {1033, kGpetCategoryPages},        {1032, kGpetCategoryColour},      {1013, kGpetCategoryRendering},
                 {1014, kGpetCategoryTransparency}, {1017, kGpetCategoryFonts},       {1019, kGpetCategoryText},
                 {1020, kGpetCategoryLineArt},      {1024, kGpetCategoryImages},      {1031, kGpetCategoryLayers},
                 {1025, kGpetCategoryAnnotations},  {1026, kGpetCategoryOtherObjects}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh profile for each case, since the conversion rewrites it and an earlier switch
        // would otherwise carry over.
        GmProfile profile;
        MakeFactoryVersion2Profile(profile);
        profile.Put(c.key, GString("1"));
        GString reason;
        ASSERT_TRUE(ConvertToCurrentFormat(&profile, reason)) << reason.GetUTF8();
        // Checks the whole category range, not just the expected one, so a switch that also turned
        // on a second category would fail. With key 1019, text, general and colour management must
        // be on and the others off.
        for (long category = kGpetCategoryStandards; category <= kGpetCategoryRestrictions; ++category) {
            const bool on =
                category == c.category || category == kGpetCategoryGeneral || category == kGpetCategoryColourManagement;
            EXPECT_EQ(profile.IsCategoryOn(category), on) << category;
        }
    }
}

// Follows data that lives outside the plain keys: the embedded action lists, the info dictionary
// and an entry of the profile dictionary itself.
TEST_F(ProfileUpgrade, ActionListSectionsAndInfoEntriesMove) {
    GmProfile profile;
    MakeFactoryVersion2Profile(profile);
    profile.Put(1034, GString("1"));
    // The arrays are made in the profile's own document, the one they are then stored in. They get
    // one and two entries, so that a mix-up of the two lists would show in the sizes.
    GAArray changes(profile.GetDoc()), checks(profile.GetDoc());
    changes.AppendText(GString("change list"));
    checks.AppendText(GString("check list"));
    checks.AppendText(GString("second check list"));
    profile.SetActionListsArray(36100, changes);
    profile.SetActionListsArray(36101, checks);
    GADict info = profile.GetInfoDict(true);
    // This text is expected back as the profile's description, while the Creator entry itself goes
    // away.
    info.PutText("Creator", GString("Press room"));
    info.PutText("Password", GString("secret"));
    info.PutText("LockState", GString("1"));
    info.PutText("LastChanged2", GString("x"));
    // Unlike the entries above, this one sits directly in the profile dictionary, so its removal
    // is checked there.
    profile.GetDict().PutText("IDWithinDatabase", GString("17"));

    GString reason;
    ASSERT_TRUE(ConvertToCurrentFormat(&profile, reason)) << reason.GetUTF8();
    EXPECT_TRUE(profile.IsCategoryOn(kGpetCategoryEmbeddedLists));
    // List 36100 moves to index 0 and list 36101 to index 1.
    EXPECT_EQ(profile.ExtractActionListsArray(0).GetSize(), 1u);
    EXPECT_EQ(profile.ExtractActionListsArray(1).GetSize(), 2u);
    // The lists must be moved and not copied: the old numbers no longer answer a valid array.
    EXPECT_FALSE(profile.ExtractActionListsArray(36100).IsValid());
    EXPECT_FALSE(profile.ExtractActionListsArray(36101).IsValid());
    GADict after = profile.GetInfoDict(false);
    EXPECT_EQ(profile.GetDescription().GetUTF8(), "Press room");
    for (const char* gone : {"Creator", "Password", "LockState", "LastChanged2"})
        EXPECT_TRUE(after.Get(gone).IsNull()) << gone;
    EXPECT_TRUE(profile.GetDict().Get("IDWithinDatabase").IsNull());
}

// Profiles that cannot be upgraded stay as they were and say why; the compiler answers them
// with its codes instead of failing.
TEST_F(ProfileUpgrade, DamagedOrForeignProfiles) {
    // compileResult is the code BuildVisitorTable gives before any conversion: 1 for a version-2
    // profile whose minor version is too high, 4 for a foreign major version, 2 for damaged keys.
    // The last case shows that compiling and converting are judged separately, since that profile
    // is refused by the compiler and still converts.
    struct Case {
        const char* name;
        void (*make)(GmProfile&);
        bool converts;
        long compileResult;  // -1: any answer of 0 to 2
    } cases[] = {
        {"version 2.99", [](GmProfile& p) { MakeFactoryVersion2Profile(p), p.SetVersion(2, 99); }, false, 1},
        {"version 2.16", [](GmProfile& p) { MakeFactoryVersion2Profile(p), p.SetVersion(2, 16); }, false, 1},
        {"major 7", [](GmProfile& p) { MakeFactoryVersion2Profile(p), p.SetVersion(7, 0); }, false, 4},
        {"major 0", [](GmProfile& p) { MakeFactoryVersion2Profile(p), p.SetVersion(0, 3); }, false, 4},
        // Key values the builders cannot map mark the profile invalid.
        {"damaged keys", [](GmProfile& p) { MakeGarbageVersion2Profile(p); }, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        c.make(profile);
        GOVTable table;
        const long result = BuildVisitorTable(table, &profile, nullptr, nullptr);
        if (c.compileResult >= 0)
            EXPECT_EQ(result, c.compileResult);
        else
            EXPECT_TRUE(result >= 0 && result <= 2) << result;

        // Taken after the compile, so the comparison below covers what the conversion does and
        // nothing else.
        const GBuffer before = profile.GetFingerprint();
        GString reason;
        const bool converted = ConvertToCurrentFormat(&profile, reason);
        EXPECT_EQ(converted, c.converts) << reason.GetUTF8();
        // A refusal has to do two things: give a reason and leave the fingerprint unchanged. The
        // remaining steps apply to converted profiles, hence the continue.
        if (!converted) {
            EXPECT_FALSE(reason.IsEmpty());
            EXPECT_TRUE(profile.GetFingerprint() == before) << "a profile that cannot be converted is left alone";
            continue;
        }
        // What the damaged keys gave still compiles or is refused with a code.
        GOVTable upgraded;
        // Code 2, which the damaged profile gave as version 2, is no longer accepted after the
        // upgrade; 0 and 1 are.
        const long upgradedResult = BuildVisitorTable(upgraded, &profile, nullptr, nullptr);
        EXPECT_TRUE(upgradedResult == 0 || upgradedResult == 1) << upgradedResult;
    }
    GString reason;
    // A null profile is answered like any other refusal, with false and a reason.
    EXPECT_FALSE(ConvertToCurrentFormat(nullptr, reason));
    EXPECT_FALSE(reason.IsEmpty());
}

TEST_F(ProfileUpgrade, WithoutOlderProfileSupportNothingIsConverted) {
    // The services are shared by the whole process, so they are kept here and put back before the
    // test ends; later tests would otherwise run without them.
    const GpetLegacyServices installed = GpetGetLegacyServices();
    GmProfile profile;
    MakeFactoryVersion2Profile(profile);
    GpetSetLegacyServices(GpetLegacyServices());
    GString reason;
    // The two entry points report the same lack differently: ConvertToCurrentFormat returns false
    // with a reason, UpgradeVersion2Profile raises a GException.
    const bool converted = ConvertToCurrentFormat(&profile, reason);
    bool raised = false;
    try {
        UpgradeVersion2Profile(profile);
    } catch (const GException&) {
        raised = true;
    }
    // Put back before the expectations, which work on the results saved in local variables.
    GpetSetLegacyServices(installed);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(reason.IsEmpty());
    EXPECT_TRUE(raised);
}

// Version-1 profiles go through the version-1 conversion first, which must leave version 1.
TEST_F(ProfileUpgrade, Version1ProfilesConvertThroughVersion2) {
    const GpetLegacyServices installed = GpetGetLegacyServices();
    struct Case {
        const char* name;
        void (*convert)(GmProfile&);
        bool converts;
    } cases[] = {
        {"converts", [](GmProfile& p) { MakeFactoryVersion2Profile(p); }, true},
        {"stays at version 1", [](GmProfile&) {}, false},
        {"raises", [](GmProfile&) { throw GException(kGErrBadFormat, GString("unreadable")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the installed services each time and replaces one function, so the step from
        // version 2 to 3 still has what it needs.
        GpetLegacyServices services = installed;
        services.convertVersion1Profile = c.convert;
        GpetSetLegacyServices(services);
        GmProfile profile;
        profile.SetVersion(1, 0);
        profile.Put(11003, GString("2"));
        GString reason;
        // The exception of the third case must not get out: it has to come back as false with a
        // reason, like the conversion that changes nothing.
        EXPECT_EQ(ConvertToCurrentFormat(&profile, reason), c.converts) << reason.GetUTF8();
        EXPECT_EQ(profile.GetMajorVersion(), c.converts ? 3 : 1);
        EXPECT_EQ(reason.IsEmpty(), c.converts);
    }
    GpetSetLegacyServices(installed);
}

// An item class that finds a given number of entries, one per call.
class CountingLegacyItem : public GpetProfileItem {
public:
    explicit CountingLegacyItem(long entries) : GpetProfileItem(37), fLeft(entries) {}
    long GetCheckSelectionGroup() const override { return -1; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void DescribeSettings(GpetItemSummary&) override {}
    // Follows the import protocol: 0 means nothing was found, 1 an entry with no further call
    // needed, and 2 an entry after which the caller asks again.
    long ImportFromLegacyProfile(GmProfile&) override {
        ++calls;
        if (fLeft < 0) return 2;  // never consumes its keys
        if (fLeft == 0) return 0;
        --fLeft;
        // Reads as (fLeft == 0 && single) ? 1 : 2. With one entry and single set, the first call
        // answers 1; without single, the caller needs one more call to get 0.
        return fLeft == 0 && single ? 1 : 2;
    }
    long calls = 0;
    bool single = false;

private:
    // Entries still to hand out; a negative number makes the item answer 2 on every call.
    long fLeft;
};

TEST_F(ProfileUpgrade, ImportedItemsGiveOneDictionaryPerEntry) {
    // With two entries and single off the calls answer 2, 2 and 0, which makes two dictionaries
    // from three calls. With one entry and single on, the answer 1 ends the import after one call.
    struct Case {
        long entries;
        bool single;
        long dictionaries;
        long calls;
    } cases[] = {{0, false, 0, 1}, {1, true, 1, 1}, {2, false, 2, 3}, {5, false, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        GmProfile profile;
        MakeFactoryVersion2Profile(profile);
        CountingLegacyItem item(c.entries);
        item.single = c.single;
        EXPECT_EQ(ImportLegacyItem(profile, kGpetCategoryText, item), c.dictionaries);
        EXPECT_EQ(item.calls, c.calls);
        long major = 0, minor = 0;
        profile.GetVersion(major, minor);
        EXPECT_EQ(major, 2) << "the version goes back after each write";
        EXPECT_EQ(long(profile.GetProblemsInCategory(kGpetCategoryText, false).GetSize()), c.dictionaries);
    }
    // An item that never stops finding entries ends the upgrade with an error, not a hang.
    GmProfile profile;
    MakeFactoryVersion2Profile(profile);
    // Each call answers 2, so the import can end only through a limit of its own.
    CountingLegacyItem runaway(-1);
    EXPECT_THROW(ImportLegacyItem(profile, kGpetCategoryText, runaway), GException);
}

TEST_F(ProfileUpgrade, LegacyICCReaders) {
    GmProfile profile;
    profile.SetVersion(2, 0);
    profile.Put(30000, GString("Coated press"));
    GAStream stream;
    GString name;
    // Key 30000 holds a description but no ICC stream, so the reader reports failure and still
    // fills in the name.
    EXPECT_FALSE(ReadLegacyICCData(profile, 30000, stream, name));
    EXPECT_EQ(name.GetUTF8(), "Coated press") << "the description stays without a stream";
    // Starts as a real object so that the null afterwards shows the reader cleared it. This reader
    // also empties the name on failure, unlike ReadLegacyICCData.
    std::shared_ptr<GCICCProfile> icc = std::make_shared<GCICCProfile>(nullptr, GString("placeholder"));
    EXPECT_FALSE(ReadLegacyICCProfile(profile, 30000, icc, name));
    EXPECT_EQ(icc, nullptr);
    EXPECT_TRUE(name.IsEmpty());
    profile.Put(30001, GString());
    EXPECT_FALSE(ReadLegacyICCData(profile, 30001, stream, name));
    EXPECT_TRUE(name.IsEmpty());
}

class LegacyEquivalence : public PdfBuilderTestDir, public ::testing::WithParamInterface<LegacyEquivalenceCase> {};

// Builds a one-page PDF from the case, applies the case's settings on top of the factory defaults,
// and compares what the version-2 profile and its upgrade find in that file.
TEST_P(LegacyEquivalence, Version2AndItsUpgradeFindTheSameProblems) {
    PrepareLegacyUpgradeEnvironment();
    const LegacyEquivalenceCase& c = GetParam();
    PdfBuilder pdf;
    pdf.AddPage(c.pageEntries, c.content);
    const std::string path = Path("input.pdf");
    ASSERT_TRUE(pdf.WriteTo(path));

    GmProfile legacy;
    MakeFactoryVersion2Profile(legacy);
    c.settings(legacy);
    LegacyAndUpgradedFindings findings;
    // Has to stop the test on failure, because two empty sets of findings would compare as equal.
    ASSERT_TRUE(FindingsBeforeAndAfterUpgrade(legacy, path, findings));
    EXPECT_EQ(findings.legacy, findings.upgraded);
}

INSTANTIATE_TEST_SUITE_P(Categories, LegacyEquivalence, ::testing::ValuesIn(LegacyEquivalenceCases()), ParamCaseName());

}  // namespace TARVEX_UNITY_ID
}  // namespace
