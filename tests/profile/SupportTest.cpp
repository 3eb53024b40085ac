// Result codes of the compiler for profiles it cannot run, and profiles with bad contents.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "GAArray.h"
#include "GAStream.h"
#include "GOVariableAttributes.h"
#include <functional>
#include "GOVTable.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileUtilities.h"

namespace {

// Registers types 42, 43, 50 and 141; another type, such as 95, has no class unless a test
// registers it. In these tests a compile gives 0 for success, 1 for an unsupported profile, 3 for
// bound variables and 4 for a version it does not handle.
class Support : public ::testing::Test {
protected:
    Support() : env({42, 43, 50, 141}) {}

    long Compile(TestProfile& profile) {
        GOVTable table;
        return BuildVisitorTable(table, &profile.Get(), nullptr, nullptr);
    }

    // Appends a raw element to category 102's item array.
    void AddRaw(TestProfile& profile, const GAObject& element) {
        // The category is switched on because the compiler does not look at the items of one that
        // is off, and the raw element would then have no effect.
        profile.Get().SetCategoryState(102, true);
        GAArray items = profile.Get().GetProblemsInCategory(102, true);
        items.Append(element);
    }

    CompilerTestEnvironment env;
};

TEST_F(Support, VersionsGiveTheirResultCodes) {
    struct Case {
        long major;
        long minor;
        long result;
        bool supported;
    };
    // The two answers can differ: versions 0 and -2 fail the compile with 4 but still count as
    // supported. A newer minor is harmless for version 3, where 3.7 compiles, but not for version
    // 4, where 4.1 gives 1.
    const Case cases[] = {
        {3, 0, 0, true},  {3, 7, 0, true}, {4, 0, 0, true},  {4, 1, 1, false},  // newer minor of version 4
        {5, 0, 4, false}, {0, 0, 4, true}, {-2, 0, 4, true},
    };
    for (const Case& c : cases) {
        TestProfile profile(c.major, c.minor);
        profile.AddItem(42);
        EXPECT_EQ(Compile(profile), c.result) << c.major << "." << c.minor;
        EXPECT_EQ(IsProfileSupported(&profile.Get(), false, true), c.supported) << c.major << "." << c.minor;
    }
}

TEST_F(Support, OlderProfilesNeedTheirOwnBuilders) {
    TestProfile profile(2, 0);
    GOVTable table;
    // Without the builders of older profiles in this build, such a profile is not supported.
    EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 1);

    GpetLegacyServices services;
    // The replacement builder appends one labelled visitor, so finding "Legacy" in the table
    // proves that the compiler handed version 2 over to it.
    services.buildLegacyVisitorTable = [](GOVTable& t, GmProfile*) -> long {
        t.Append(new LabelledCheck(1, "Legacy"));
        return 0;
    };
    GpetSetLegacyServices(services);
    // The output profile receives the version of the source, which is checked below as major 2.
    GmProfile out;
    GOVTable built;
    EXPECT_EQ(BuildVisitorTable(built, &profile.Get(), nullptr, &out), 0);
    EXPECT_EQ(Describe(built), (std::vector<std::string>{"Legacy"}));
    long major = 0, minor = 0;
    out.GetVersion(major, minor);
    EXPECT_EQ(major, 2);
    // The services are shared by the whole process, so they are emptied again or later tests would
    // find a builder for older profiles.
    GpetSetLegacyServices(GpetLegacyServices());
}

TEST_F(Support, ItemsThisBuildCannotRunMakeTheProfileUnsupported) {
    // Item 42 compiles by itself in both versions, so the refusal comes from item 95. One item
    // that cannot run makes the whole profile unsupported.
    for (long major : {3L, 4L}) {
        TestProfile profile(major, 0);
        profile.AddItem(42);
        profile.AddItem(95);  // known type, class not part of this build
        GOVTable table;
        EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 1) << major;
        EXPECT_FALSE(IsProfileSupported(&profile.Get(), false, true));
    }
}

TEST_F(Support, UnknownTypesAndMisplacedItemsAreUnsupported) {
    {
        TestProfile profile;
        profile.AddItem(42);
        GADict item(profile.Get().GetDoc());
        item.PutInteger(100000, 66);  // a type without item
        AddRaw(profile, item);
        EXPECT_EQ(Compile(profile), 1);
    }
    {
        TestProfile profile;
        profile.AddItem(42);
        // An item of type 50 (colour) stored in category 101 (document).
        GADict item = profile.AddItem(50);
        // Type 50 is registered and also sits in its own category, so the second entry under 101
        // is wrong by its place alone.
        profile.Get().SetCategoryState(101, true);
        profile.Get().PutProblemsInCategory(101, 0, item);
        EXPECT_EQ(Compile(profile), 1);
    }
    {
        // An unknown item in a category that is off is not looked at, unless all are asked.
        TestProfile profile;
        profile.AddItem(42);
        profile.AddItem(95);
        // Category 106 is the one that holds item 95. Switching it off lets the compile succeed,
        // while the true second argument below makes the support check include categories that are
        // off.
        profile.SetCategory(106, false);
        EXPECT_EQ(Compile(profile), 0);
        EXPECT_FALSE(IsProfileSupported(&profile.Get(), true, true));
    }
}

TEST_F(Support, ItemArrayOfTheWrongTypeIsUnsupported) {
    TestProfile profile;
    profile.AddItem(42);
    // Overwrites the item array of category 102 in place with a number. While the category is on
    // this gives 1, and once it is off the entry no longer matters.
    GADict(profile.Get().Get(102)).PutInteger("Items", 3);
    EXPECT_EQ(Compile(profile), 1);
    profile.SetCategory(102, false);
    EXPECT_EQ(Compile(profile), 0);
}

TEST_F(Support, CategoriesOutsideTheKnownRangeAreUnsupported) {
    // 117 and 120 lie above the known range and 99 below it, so both ends are covered.
    for (long category : {117L, 120L, 99L}) {
        TestProfile profile;
        profile.AddItem(42);
        GADict stored(profile.Get().GetDoc());
        stored.PutBoolean("On", true);
        profile.Get().Put(category, stored);
        EXPECT_EQ(Compile(profile), 1) << category;
    }
}

TEST_F(Support, BadItemDictionariesGiveAResultNotACrash) {
    GADoc scratch;
    scratch.Open();
    // Each case puts one bad entry next to a valid item 42, so the expected result 1 can be traced
    // to that entry.
    std::vector<std::pair<const char*, std::function<void(TestProfile&)>>> cases = {
        {"type as text",
         [this](TestProfile& p) {
             GADict d(p.Get().GetDoc());
             d.PutText(100000, GString("42"));
             AddRaw(p, d);
         }},
        {"no type",
         [this](TestProfile& p) {
             GADict d(p.Get().GetDoc());
             d.PutInteger(100004, 1);
             AddRaw(p, d);
         }},
        {"not a dictionary", [this](TestProfile& p) { AddRaw(p, GANumber(42L)); }},
        {"newer item format", [](TestProfile& p) { p.AddItem(43).PutInteger(100005, 2); }},
        {"bindings of a missing parameter",
         [](TestProfile& p) {
             GADict d = p.AddItem(43);
             // Bindings are keyed by parameter number written as text. Item 43 has no parameter
             // 777, so this binding has nothing to attach to.
             GADict bindings(p.Get().GetDoc());
             GADict binding(p.Get().GetDoc());
             binding.PutText("Variable", GString("Width"));
             bindings.Put("777", binding);
             d.Put(100008, bindings);
         }},
    };
    for (auto& c : cases) {
        TestProfile profile;
        profile.AddItem(42);
        c.second(profile);
        EXPECT_EQ(Compile(profile), 1) << c.first;
    }

    // An ICC entry whose profile cannot be read leaves the item without that profile.
    {
        TestProfile profile;
        GADict d = profile.AddItem(42);
        GADict entry(profile.Get().GetDoc());
        entry.PutText("ICCName", GString("Broken"));
        entry.Put("ICCProfile", GAStream(profile.Get().GetDoc(), GBuffer("garbage")));
        d.Put(9300, entry);
        GADict noStream(profile.Get().GetDoc());
        noStream.PutText("ICCName", GString("No data"));
        noStream.PutInteger("ICCProfile", 4);
        d.Put(9301, noStream);
        // Unlike the bad entries above, a damaged ICC entry does not fail the compile. The item
        // keeps the name stored under 9300 but returns null for the profile, so code that uses an
        // ICC profile must test for null even when a name exists.
        EXPECT_EQ(Compile(profile), 0);
        GpetOwnedItems items(FindProfileItems(102, 42, &profile.Get()));
        ASSERT_EQ(items.items.GetCount(), 1u);
        EXPECT_TRUE(items.items[0]->HasICCProfileName(9300));
        EXPECT_EQ(items.items[0]->GetICCProfile(9300), nullptr);
        EXPECT_EQ(items.items[0]->GetICCProfile(9301), nullptr);
    }

    // Odd values under keys that are read leniently still compile.
    TestProfile lenient;
    GADict d = lenient.AddItem(42);
    // Severity text under 100004 is tolerated, while text under the type key 100000 fails the
    // compile in the cases above.
    d.PutText(100004, GString("severe"));
    d.PutText(100010, GString("5"));
    d.Put(9300, GANumber(3L));
    EXPECT_EQ(Compile(lenient), 0);
}

TEST_F(Support, AnyObjectUnderAnyCommonKeyGivesAResult) {
    // Every kind of PDF object under every key the framework reads: the compiler answers with
    // a result code (and never crashes), whatever the item dictionary holds.
    const std::vector<GAKey> keys = {100000, 100004, 100005, 100008, 100009, 100010, GAKey("Fixes"), 9300};
    for (const GAKey& key : keys) {
        // Eight keys times eight kinds of object give 64 compiles, each with a new profile so that
        // one odd value is tested at a time.
        for (int kind = 0; kind < 8; ++kind) {
            TestProfile profile;
            GADict item = profile.AddItem(42);
            GADoc doc = profile.Get().GetDoc();
            switch (kind) {
                case 0:
                    item.PutBoolean(key, true);
                    break;
                case 1:
                    item.PutInteger(key, -5);
                    break;
                case 2:
                    // Far beyond the range of an integer, so code that reads the key as a whole
                    // number has to cope with a value it cannot convert.
                    item.PutReal(key, 1e300);
                    break;
                case 3:
                    item.PutName(key, GName("Odd"));
                    break;
                case 4:
                    item.PutText(key, GString("text"));
                    break;
                case 5: {
                    GAArray a(doc);
                    a.AppendInteger(1);
                    a.Append(GADict(doc));
                    item.Put(key, a);
                    break;
                }
                case 6: {
                    // A dictionary that itself looks like an item of type 42, so it is a plausible
                    // value in the wrong place.
                    GADict d(doc);
                    d.PutInteger(100000, 42);
                    item.Put(key, d);
                    break;
                }
                case 7:
                    item.Put(key, GAStream(doc, GBuffer("data")));
                    break;
            }
            const long result = Compile(profile);
            // Both success and refusal are acceptable, since some keys are read leniently. Other
            // codes, such as 3 or 4, would fail the test.
            EXPECT_TRUE(result == 0 || result == 1) << key.GetName().Str() << " kind " << kind << ": " << result;
        }
    }
}

TEST_F(Support, StandardsRestrictionsAreRejected) {
    TestProfile profile;
    profile.AddItem(42);
    // In category 100 the id -1 is accepted and a real restriction id such as 3 is not. The last
    // argument of IsProfileSupported turns this rule on, and the compile applies it as well.
    profile.AddRestriction(100, -1, true);
    EXPECT_TRUE(IsProfileSupported(&profile.Get(), false, true));
    profile.AddRestriction(100, 3, true);
    EXPECT_FALSE(IsProfileSupported(&profile.Get(), false, true));
    EXPECT_TRUE(IsProfileSupported(&profile.Get(), false, false));
    EXPECT_EQ(Compile(profile), 1);
}

TEST_F(Support, RestrictionsThatCannotBeHonouredFailTheCompile) {
    TestItem::Behaviours()[42] = {-1, -1, 1, 0};
    struct Case {
        const char* what;
        std::function<void(TestProfile&)> build;
        long result;
    };
    const Case cases[] = {
        {"no restriction item has the id the category lists", [](TestProfile& p) { p.UseRestriction(102, 5, true); },
         1},
        {"the restricting list selects nothing",
         [](TestProfile& p) {
             p.AddRestrictionItem(5, "Empty", 0, false);
             p.UseRestriction(102, 5, true);
         },
         1},
        {"the restricting list is missing",
         [](TestProfile& p) {
             p.AddRestrictionItem(5, "Gone", 1, false);
             // Removes the list but leaves the restriction item, so the restriction is still found
             // by its id and has nothing to select with.
             p.Get().DeleteActionList(2, 0);
             p.UseRestriction(102, 5, true);
         },
         1},
        {"the category does not list the item's restriction",
         [](TestProfile& p) { p.AddRestrictionItem(5, "R", 1, false); }, 1},
        {"a broken restriction whose items are off does not matter",
         [](TestProfile& p) {
             p.AddRestrictionItem(5, "Empty", 0, false);
             p.UseRestriction(102, 5, false);
         },
         0},
    };
    for (const Case& c : cases) {
        TestProfile profile;
        c.build(profile);
        // Item 42 is restricted and 43 is not. Where 1 is expected, the broken restriction fails
        // the whole compile instead of dropping 42 and keeping 43.
        profile.AddItem(42, 5);
        profile.AddItem(43);
        EXPECT_EQ(Compile(profile), c.result) << c.what;
    }
    // Nor does one that category 113 enables while no embedded list is restricted to it.
    TestProfile profile;
    profile.AddRestrictionItem(5, "Empty", 0, false);
    profile.UseRestriction(113, 5, true);
    // The -1 leaves this list unrestricted, so the broken restriction 5 goes unused and the
    // compile succeeds. The second list below is tied to 5, and the same restriction then fails
    // the compile.
    profile.AddEmbeddedList(1, {kTestActionCheck}, -1);
    EXPECT_EQ(Compile(profile), 0);
    profile.AddEmbeddedList(1, {kTestActionCheck}, 5);
    EXPECT_EQ(Compile(profile), 1);
}

TEST_F(Support, ListsThatCannotBecomeVisitorsFailTheCompile) {
    TestProfile profile;
    profile.AddItem(42);
    GmActionList list;
    GADict action = list.NewDict();
    action.PutInteger(100000, 987654);  // no such action
    list.AddActionDict(action);
    profile.Get().InsertActionList(1, 0, -1, list);
    // Embedded lists are governed by category 113, so it has to be on for the unknown action to be
    // reached.
    profile.SetCategory(113, true);
    EXPECT_EQ(Compile(profile), 1);
    // A disabled list is not turned into visitors, so its unknown action no longer matters.
    profile.Get().EnableActionList(1, 0, false);
    EXPECT_EQ(Compile(profile), 0);
}

TEST_F(Support, ProfilesBindingVariablesCannotBePreparedYet) {
    TestProfile profile;
    GADict item = profile.AddItem(42);
    TestItem bound(42);
    bound.SetParameter(5000, GValue(1L));
    // The binding names parameter 5000, which the item does have. That separates this case from
    // the binding of a missing parameter: the profile is well formed and gives 3 rather than 1.
    bound.GetOrCreateVariableAttributes()->SetAttribute(GName("5000"), GString("Count"));
    GOVisitorSettings settings{GOPDFDict(profile.Get().GetDoc())};
    bound.Save(settings);
    profile.Get().PutProblemsInCategory(102, 0, settings.GetDict());
    EXPECT_EQ(Compile(profile), 3);
    EXPECT_EQ(CheckProfileSyntax(&profile.Get(), true), 1);
}

TEST_F(Support, SyntaxCheckAndDocumentChangeQueries) {
    TestItem::Behaviours()[42] = {0, 0, 1, 1};
    TestProfile profile;
    profile.AddItem(42);
    EXPECT_EQ(CheckProfileSyntax(&profile.Get(), true), 2);
    EXPECT_EQ(ProfileModifiesDocument(&profile.Get()), 0);  // no general item: fixing off
    // The item alone was not enough for a change to the document; the general item has to allow
    // fixing as well. Switching off the item's category then brings the answer back to 0.
    profile.AddGeneral(true, false);
    EXPECT_EQ(ProfileModifiesDocument(&profile.Get()), 2);
    profile.SetCategory(102, false);
    EXPECT_EQ(ProfileModifiesDocument(&profile.Get()), 0);

    // Version 5 does not compile, and both queries answer 0 for it, so 0 can also mean that the
    // profile was not examined.
    TestProfile tooNew(5, 0);
    EXPECT_EQ(CheckProfileSyntax(&tooNew.Get(), false), 0);
    EXPECT_EQ(ProfileModifiesDocument(&tooNew.Get()), 0);

    TestProfile withList;
    withList.AddGeneral(true, false);
    // No item here makes fixes, so the answer 2 comes from the embedded list alone and disappears
    // with category 113.
    withList.AddEmbeddedList(0, {kTestActionFix});
    EXPECT_EQ(ProfileModifiesDocument(&withList.Get()), 2);
    withList.SetCategory(113, false);
    EXPECT_EQ(ProfileModifiesDocument(&withList.Get()), 0);
}

TEST_F(Support, BinaryStreamsFollowTheDocumentEncodingItem) {
    // The fixture does not register type 12, so this test sets up a second environment for it.
    CompilerTestEnvironment withEncoding({12});
    TestProfile profile;
    EXPECT_TRUE(ProfileAllowsBinaryStreams(&profile.Get()));
    // Binary streams are allowed by default, and a single active item with 3006 set to 1 forbids
    // them. Switching its category off restores the default.
    profile.AddItem(12, -1, {{3006, GValue(1L)}});
    EXPECT_FALSE(ProfileAllowsBinaryStreams(&profile.Get()));
    profile.SetCategory(101, false);
    EXPECT_TRUE(ProfileAllowsBinaryStreams(&profile.Get()));
    profile.SetCategory(101, true);
    profile.AddItem(12, -1, {{3006, GValue(1L)}});
    EXPECT_TRUE(ProfileAllowsBinaryStreams(&profile.Get()));  // two items: no single answer
}

TEST_F(Support, DefaultItemsAndSmallLookups) {
    // The default items are of types 140 and 141, and the fixture registers just the second. They
    // are expected at index 0 of categories 114 and 115, both switched on.
    CompilerTestEnvironment full({140, 141});
    TestProfile profile;
    AddDefaultProfileItems(&profile.Get());
    EXPECT_TRUE(profile.Get().IsCategoryOn(114));
    EXPECT_TRUE(profile.Get().IsCategoryOn(115));
    EXPECT_EQ(FindItemIndex(114, 140, 0, &profile.Get()), 0);
    EXPECT_EQ(FindItemIndex(115, 141, 0, &profile.Get()), 0);
    EXPECT_TRUE(IsItemBasedProfile(&profile.Get()));
    TestProfile old(2, 0);
    EXPECT_FALSE(IsItemBasedProfile(&old.Get()));

    // The two numberings are permuted, not shifted: setting 2 becomes mode 4 and setting 4 becomes
    // mode 3. Both directions are checked so that the conversions stay inverse to each other.
    const std::pair<long, long> relations[] = {{0, 1}, {1, 2}, {2, 4}, {3, 5}, {4, 3}};
    for (const auto& r : relations) {
        // Starts at -7, which is no valid result, so a conversion that wrote nothing would be
        // noticed.
        long mode = -7;
        ConvertRegionRelation(r.first, mode);
        EXPECT_EQ(mode, r.second);
        long setting = -7;
        ConvertRegionRelationBack(r.second, setting);
        EXPECT_EQ(setting, r.first);
    }
    // Values without a counterpart leave the output untouched, so callers must initialise it. Here
    // 0 is a valid setting but not a valid mode.
    long unchanged = -7;
    ConvertRegionRelation(7, unchanged);
    ConvertRegionRelationBack(0, unchanged);
    EXPECT_EQ(unchanged, -7);
}

}  // namespace
