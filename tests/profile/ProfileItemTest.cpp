/*
 * Checks how a profile item keeps its settings, then how items are found and counted in a whole
 * profile. The round-trip tests save an item into a dictionary of the fixture's document,
 * sometimes damage that dictionary, and load it into a second item. ICC entries are read key by
 * key with ReadICCProfile after Load. The legacy test installs process-wide services and has to
 * take them out again. The last two tests build complete profiles and look at the items through
 * their categories.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <memory>

#include "CompilerTestSupport.h"
#include "GAArray.h"
#include "GAStream.h"
#include "GCICCProfile.h"
#include "GException.h"
#include "GOVariableAttributes.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GrReportCustomiser.h"

namespace {

std::shared_ptr<GCICCProfile> MakeItemSRGB() {
    return std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString());
}

class ProfileItem : public ::testing::Test {
protected:
    ProfileItem() { doc.Open(); }
    // Each call gives a new, empty dictionary in the same open document, so one test can compare
    // two separate savings.
    GOVisitorSettings NewSettings() { return GOVisitorSettings(GOPDFDict(doc)); }
    GADoc doc;
};

TEST_F(ProfileItem, NewItemWritesOnlyTheCommonKeys) {
    TestItem item(42);
    GOVisitorSettings settings = NewSettings();
    item.Save(settings);
    const GOPDFDict& dict = settings.GetDict();
    long n = 0;
    EXPECT_TRUE(dict.GetInteger(100000, n) && n == 42);
    EXPECT_TRUE(dict.GetInteger(100005, n) && n == 1);
    EXPECT_TRUE(dict.GetInteger(100004, n) && n == 0);
    EXPECT_TRUE(dict.Get(100008).IsNull());  // no bindings: the null, which a dictionary keeps as no entry
    EXPECT_FALSE(dict.Has(100009));
    EXPECT_FALSE(dict.Has(100010));
    // The three are 100000, 100005 and 100004. The null under 100008 adds nothing, so an extra key
    // written for a bare item would fail here.
    EXPECT_EQ(dict.GetSize(), 3u);
}

TEST_F(ProfileItem, RestrictionAndSeverityRoundTrip) {
    TestItem item(42);
    item.SetRestrictionID(4);
    item.SetParameter(100004, GValue(2L));
    GOVisitorSettings settings = NewSettings();
    item.Save(settings);
    TestItem loaded(42);
    loaded.Load(settings);
    EXPECT_EQ(loaded.GetRestrictionID(), 4);
    EXPECT_EQ(loaded.GetLongParameter(100004), 2);

    // Without 100010 the item is unrestricted; without 100004 the severity stays.
    settings.GetDict().Remove(100010);
    settings.GetDict().Remove(100004);
    TestItem again(42);
    // Starting from 9 shows that Load resets the restriction to -1 when the key is missing,
    // instead of leaving the old value.
    again.SetRestrictionID(9);
    again.Load(settings);
    EXPECT_EQ(again.GetRestrictionID(), -1);
    EXPECT_EQ(again.GetLongParameter(100004), 0);

    // A severity of the wrong type is ignored as well.
    settings.GetDict().PutText(100004, GString("1"));
    // The text "1" would give severity 1 if it were converted, so the 0 below proves that only a
    // real integer is accepted.
    again.Load(settings);
    EXPECT_EQ(again.GetLongParameter(100004), 0);
}

TEST_F(ProfileItem, SeverityGivesWarningLevelAndSignOff) {
    struct Case {
        long severity;
        GrWarningLevel::Type level;
        bool signOff;
    };
    // Sign-off comes with severity 2 alone, which otherwise has the same level as 1. Values
    // outside 0 to 2, on either side, fall back to the info level.
    const Case cases[] = {{0, GrWarningLevel::eWarning, false},
                          {1, GrWarningLevel::eError, false},
                          {2, GrWarningLevel::eError, true},
                          {7, GrWarningLevel::eInfo, false},
                          {-1, GrWarningLevel::eInfo, false}};
    for (const Case& c : cases) {
        TestItem item(42);
        item.SetParameter(100004, GValue(c.severity));
        GrWarningLevel level;
        // Starts as true so that the expected false has to be written by the call.
        bool signOff = true;
        item.GetSeverityLevel(level, signOff);
        EXPECT_EQ(level.GetType(), c.level) << c.severity;
        EXPECT_EQ(signOff, c.signOff) << c.severity;
        GpetItemSummary summary;
        item.GetSummary(summary);
        // The text has only three forms: 7 and -1 are info by level, yet share text 200299 with
        // severity 1.
        EXPECT_EQ(summary.severityText.GetID(), c.severity == 0 ? 200298 : c.severity == 2 ? 200297 : 200299);
    }
}

TEST_F(ProfileItem, ICCEntriesRoundTripWithTheirProfiles) {
    TestItem item(42);
    item.SetICCProfile(9300, MakeItemSRGB(), GString());
    // Without a profile the given name is dropped, but the key still gets an entry. That entry is
    // saved with an empty ICCName and no stream.
    item.SetICCProfile(9301, nullptr, GString("ignored"));
    GString name;
    item.GetICCProfileName(9300, name);
    EXPECT_FALSE(name.IsEmpty());  // the profile's own description
    EXPECT_EQ(name, item.GetICCProfile(9300)->GetDescription());
    GString empty("unchanged");
    item.GetICCProfileName(9301, empty);
    EXPECT_TRUE(empty.IsEmpty());  // an empty profile empties the name
    EXPECT_EQ(item.GetICCProfile(9301), nullptr);
    // A key without an entry leaves the output string alone, unlike 9301 above, whose empty entry
    // clears it.
    GString absent("unchanged");
    item.GetICCProfileName(9999, absent);
    EXPECT_EQ(absent, GString("unchanged"));

    GOVisitorSettings settings = NewSettings();
    item.Save(settings);
    GADict entry;
    ASSERT_TRUE(settings.GetDict().GetDict(9300, entry));
    EXPECT_TRUE(entry.Get("ICCProfile").IsStream());
    ASSERT_TRUE(settings.GetDict().GetDict(9301, entry));
    EXPECT_FALSE(entry.Has("ICCProfile"));
    GString storedName("x");
    EXPECT_TRUE(entry.GetText("ICCName", storedName) && storedName.IsEmpty());

    TestItem loaded(42);
    loaded.Load(settings);
    loaded.ReadICCProfile(settings.GetDict(), 9300);
    loaded.ReadICCProfile(settings.GetDict(), 9301);
    loaded.ReadICCProfile(settings.GetDict(), 9302);  // absent: nothing
    ASSERT_NE(loaded.GetICCProfile(9300), nullptr);
    EXPECT_TRUE(loaded.GetICCProfile(9300)->IsValid());
    EXPECT_EQ(loaded.GetICCProfile(9300)->GetICCColorSpace(), item.GetICCProfile(9300)->GetICCColorSpace());
    // HasICCProfileName is what tells an entry without a profile (9301) from no entry at all
    // (9302); GetICCProfile is null for 9301 although its entry exists.
    EXPECT_TRUE(loaded.HasICCProfileName(9301));
    EXPECT_EQ(loaded.GetICCProfile(9301), nullptr);
    EXPECT_FALSE(loaded.HasICCProfileName(9302));
}

TEST_F(ProfileItem, BrokenICCDataKeepsTheNameAndIsSavedWithoutProfile) {
    GOVisitorSettings settings = NewSettings();
    GADict entry(doc);
    entry.PutText("ICCName", GString("Coated"));
    // The stream is present but its bytes do not form a profile, so the name must survive while
    // the profile stays null.
    entry.Put("ICCProfile", GAStream(doc, GBuffer("this is no ICC profile")));
    settings.GetDict().Put(9300, entry);
    settings.GetDict().PutInteger(9301, 5);  // not an entry at all

    TestItem item(42);
    item.ReadICCProfile(settings.GetDict(), 9300);
    item.ReadICCProfile(settings.GetDict(), 9301);
    GString name;
    item.GetICCProfileName(9300, name);
    EXPECT_EQ(name, GString("Coated"));
    EXPECT_EQ(item.GetICCProfile(9300), nullptr);
    EXPECT_FALSE(item.HasICCProfileName(9301));

    GOVisitorSettings saved = NewSettings();
    // Saving writes from the item's own state, so the unreadable bytes do not travel into the new
    // dictionary.
    item.Save(saved);
    GADict out;
    ASSERT_TRUE(saved.GetDict().GetDict(9300, out));
    EXPECT_FALSE(out.Has("ICCProfile"));
}

TEST_F(ProfileItem, CopyOwnsItsOwnBindingsAndOverrides) {
    auto original = std::make_unique<TestItem>(42);
    original->SetParameter(5000, GValue(1L));
    original->GetOrCreateVariableAttributes()->SetAttribute(GName("5000"), GString("Count"));
    original->GetReportCustomiser()->SetOverrideString(123, GString("Mine"));
    original->SetICCProfile(9300, MakeItemSRGB(), GString("sRGB"));
    TestItem copy(*original);
    EXPECT_NE(copy.GetVariableAttributes(), original->GetVariableAttributes());
    // With the original gone, a copy that merely shared its bindings or customiser would now point
    // at deleted objects.
    original.reset();
    ASSERT_NE(copy.GetVariableAttributes(), nullptr);
    EXPECT_NE(copy.GetVariableAttributes()->GetAttribute(GName("5000")), nullptr);
    GString text;
    EXPECT_TRUE(copy.GetReportCustomiser()->GetOverrideString(123, text));
    EXPECT_NE(copy.GetICCProfile(9300), nullptr);
    EXPECT_EQ(copy.GetLongParameter(5000), 1);
}

TEST_F(ProfileItem, BindingsAndOverridesRoundTrip) {
    TestItem item(42);
    item.SetParameter(5000, GValue(1L));
    // A binding is filed under the parameter's key written as text, here "5000" for parameter
    // 5000.
    item.GetOrCreateVariableAttributes()->SetAttribute(GName("5000"), GString("Count"));
    item.GetReportCustomiser()->UpdateOverrideStrings({{1001, GString("Too small: %Name%")}}, true);
    GOVisitorSettings settings = NewSettings();
    item.Save(settings);
    EXPECT_TRUE(settings.GetDict().Get(100008).IsDict());
    EXPECT_TRUE(settings.GetDict().Get(100009).IsDict());
    TestItem loaded(42);
    loaded.Load(settings);
    ASSERT_NE(loaded.GetVariableAttributes(), nullptr);
    EXPECT_EQ(loaded.GetVariableAttributes()->GetAttribute(GName("5000"))->GetVariableName(), GString("Count"));
    // Compares the customisers by value, since each item has its own object.
    EXPECT_EQ(*loaded.GetReportCustomiser(), *item.GetReportCustomiser());

    // Object forms of the wrong type read as empty.
    settings.GetDict().PutInteger(100008, 3);
    settings.GetDict().PutText(100009, GString("x"));
    TestItem odd(42);
    odd.Load(settings);
    // Both outcomes count as empty: no bindings object, or one without attributes.
    EXPECT_TRUE(odd.GetVariableAttributes() == nullptr || !odd.GetVariableAttributes()->HasAttributes());
    EXPECT_FALSE(odd.GetReportCustomiser()->HasOverrideStrings());
}

TEST_F(ProfileItem, LegacySeverityComesFromTheErrorAndSignOffKeys) {
    TestItem item(42);
    GmProfile old;
    old.SetVersion(2, 0);
    // Relies on no services being installed yet, which is why the end of this test puts an empty
    // set back.
    EXPECT_THROW(item.ImportLegacySeverity(old, 3000, false), GException);  // no support for older profiles

    GpetLegacyServices services;
    // With these mappings key 3000 has its error text under 3001 and its sign-off text under
    // 103000.
    services.getLegacyErrorKey = [](long key) { return key + 1; };
    services.getLegacySignOffKey = [](long key) { return key + 100000; };
    GpetSetLegacyServices(services);
    struct Case {
        const char* error;
        const char* signOff;
        long severity;
    };
    // The error text decides first: unless it is 1, with blanks around it allowed, the severity is
    // 0 even when sign-off is "1". Only then does sign-off "1" raise it from 1 to 2.
    const Case cases[] = {{"1", "1", 2}, {"1", "0", 1}, {" 1 ", "", 1}, {"0", "1", 0}, {"", "", 0}, {"x", "1", 0}};
    for (const Case& c : cases) {
        old.Put(3001, GString(c.error));
        old.Put(103000, GString(c.signOff));
        EXPECT_EQ(item.ImportLegacySeverity(old, 3000, false), c.severity) << c.error << "/" << c.signOff;
    }
    // Passing true makes the import remove both old keys after use.
    item.ImportLegacySeverity(old, 3000, true);
    EXPECT_FALSE(old.Has(3001));
    EXPECT_FALSE(old.Has(103000));
    GpetSetLegacyServices(GpetLegacyServices());
}

TEST_F(ProfileItem, FixingIsEnabledOnlyByExactlyOneGeneralItem) {
    CompilerTestEnvironment env({141});
    struct Case {
        int generals;
        bool fixing;
        bool expected;
    };
    // Two general items give false although both ask for fixing, so the answer is not a simple
    // "any" or "all".
    const Case cases[] = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, false}};
    for (const Case& c : cases) {
        TestProfile profile;
        for (int i = 0; i < c.generals; ++i) profile.AddGeneral(c.fixing, false);
        EXPECT_EQ(GpetProfileItem::IsFixingEnabled(&profile.Get()), c.expected) << c.generals << c.fixing;
    }
}

TEST_F(ProfileItem, FindProfileItemsKeepsArrayPositions) {
    CompilerTestEnvironment env({42, 43});
    TestProfile profile;
    profile.AddItem(42);
    profile.AddItem(43);
    GADict broken = profile.AddItem(42);
    broken.PutText(100008, GString("not bindings"));  // reads as no bindings: still an item
    GADict unknown(profile.Get().GetDoc());
    unknown.PutInteger(100000, 42);
    unknown.PutInteger(100004, 1);
    unknown.Put(100008, GADict(profile.Get().GetDoc()));
    // The array now holds 42, 43, 42, 42 at positions 0 to 3, the last one written by hand with
    // empty bindings.
    profile.Get().PutProblemsInCategory(102, 3, unknown);
    GpetOwnedItems found(FindProfileItems(102, 42, &profile.Get()));
    EXPECT_EQ(found.items.GetCount(), 3u);
    EXPECT_EQ(FindItemIndex(102, 42, 0, &profile.Get()), 0);
    // The third argument counts matches and the result is an array position: match 1 of item 42 is
    // at 2, because 43 occupies 1. Asking for a fourth match gives -1.
    EXPECT_EQ(FindItemIndex(102, 42, 1, &profile.Get()), 2);
    EXPECT_EQ(FindItemIndex(102, 42, 2, &profile.Get()), 3);
    EXPECT_EQ(FindItemIndex(102, 42, 3, &profile.Get()), -1);
    EXPECT_EQ(FindItemIndex(102, 43, 0, &profile.Get()), 1);
    EXPECT_EQ(FindItemIndex(103, 43, 0, &profile.Get()), -1);
}

}  // namespace
