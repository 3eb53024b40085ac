// The spot-colour naming and alternate-space items and the rendering-intent items: the
// visitors they build, their stored form, older profiles, strictness and summaries, and
// their checks and fixes over small documents judged by qpdf, ghostscript and pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../document/DocumentItemRun.h"
#include "../document/ItemVisitorText.h"
#include "../document/ScopedLegacyKeys.h"
#include "ColourItemRunTest.h"
#include "ColourItemVisitors.h"
#include "ContentBuilder.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVSpotNameVisitors.h"
#include "GpetItemSummaryTexts.h"
#include "GpetRenderingIntentItems.h"
#include "GpetSpotColorItems.h"
#include "SpotNameIntentItemNames.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

using namespace spot_intent_items;

// Checks the item classes in memory, without writing or reading a PDF. ItemWithValues makes an
// item from key and value pairs, and the tests compare what the item gives back with literal
// expectations: descriptions of its visitors, parameter values after a load or an import, answers
// to comparisons, and string ids of summary lines. Most tests walk a table in one loop and stream
// the row's name into the assertions, so a failure points at its row. The bare numbers in the
// tables are parameter keys, legacy profile keys or string ids, and the same number can mean
// different things in different tables.
class SpotIntentItems : public ColourItemRunTest {};

// An item and the check and fix visitors it builds.
struct VisitorRow {
    const char* name;
    // Owning the item through unique_ptr makes a row movable but not copyable, which shapes how
    // the tables below are filled.
    std::unique_ptr<GpetProfileItem> item;
    // Expected descriptions in the order the item creates its visitors; an empty list means that
    // it creates none.
    Strings checks, fixes;
};

// Visitors ------------------------------------------------------------------------------------

TEST_F(SpotIntentItems, SpotItemsBuildTheirVisitors) {
    // Filled row by row instead of from a braced list, because an initializer list copies its
    // elements and these rows cannot be copied.
    std::vector<VisitorRow> cases;
    // Takes ownership of the raw pointer, so each call has to pass a freshly allocated item.
    auto add = [&cases](const char* name, GpetProfileItem* item, Strings checks, Strings fixes) {
        cases.push_back({name, std::unique_ptr<GpetProfileItem>(item), std::move(checks), std::move(fixes)});
    };
    // With nothing set the kind is 0 and the fix is off, so there is a check visitor but no fix
    // visitor. The number in the text is the kind: 3 in the next row gives suffix(3 W2) and
    // fixsuffix(3) L.
    add("SuffixDefault", new Suffix(ItemWithValues<Suffix>()), {"suffix(0 W2)"}, {});
    add("SuffixFix",
        new Suffix(ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(3L)}, {Suffix::kFixOn, GValue(true)}})),
        {"suffix(3 W2)"}, {"fixsuffix(3) L"});
    // A kind outside 0..8 still reaches both visitors.
    add("SuffixKind12",
        new Suffix(ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(12L)}, {Suffix::kFixOn, GValue(true)}})),
        {"suffix(12 W2)"}, {"fixsuffix(12) L"});
    add("Ambiguous", new GpetSpotColorAmbiguous(ItemWithValues<GpetSpotColorAmbiguous>()), {"ambiguity(0 W2)"}, {});
    // The check text is the same with the fix off and on; the flag adds the fix visitor and leaves
    // the check as it was.
    add("AlternateOff", new Alternate(ItemWithValues<Alternate>()), {"altspace(W2)"}, {});
    add("AlternateFix", new Alternate(ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}})), {"altspace(W2)"},
        {"alttocmyk(1) L"});
    for (VisitorRow& c : cases) {
        // Holds for each row, whatever the kind or the fix flag.
        EXPECT_EQ(c.item->GetCheckSelectionGroup(), kGpetGroupAll) << c.name;
        EXPECT_EQ(ItemCheckTexts(*c.item), c.checks) << c.name;
        EXPECT_EQ(ItemFixTexts(*c.item), c.fixes) << c.name;
    }
    // Freshly constructed items are enough here: the fix group belongs to the class and does not
    // wait for the fix flag to be set.
    Suffix suffix;
    GpetSpotColorAmbiguous ambiguous;
    Alternate alternate;
    EXPECT_EQ(suffix.GetFixSelectionGroup(), kGpetGroupAll);
    EXPECT_EQ(alternate.GetFixSelectionGroup(), kGpetGroupAll);
    // This item has no fix in the table above either, so it names no group for one.
    EXPECT_EQ(ambiguous.GetFixSelectionGroup(), kGpetGroupNone);
    // Passing false as the second argument drops the L that ends the fix texts in the table, and
    // nothing else: alttocmyk(1) L becomes alttocmyk(1).
    auto quiet = ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}});
    EXPECT_EQ(ItemFixTexts(quiet, false), Strings{"alttocmyk(1)"});
}

TEST_F(SpotIntentItems, IntentItemsBuildTheirVisitors) {
    // Intents are numbered in the parameters and named in the visitor texts: 0 is
    // AbsoluteColorimetric, 1 RelativeColorimetric, 2 Perceptual and 3 Saturation.
    const std::string abs = "AbsoluteColorimetric", rel = "RelativeColorimetric", per = "Perceptual";
    std::vector<VisitorRow> cases;
    auto add = [&cases](const char* name, GpetProfileItem* item, Strings checks, Strings fixes) {
        cases.push_back({name, std::unique_ptr<GpetProfileItem>(item), std::move(checks), std::move(fixes)});
    };
    // In an intent text the first number differs by item (5241856 here, 18432 for the text rule,
    // 32768 for the image rule), and the last one follows the rule kind: 6969 for kind 0, 6970 for
    // kind 1, and 6972 for this item.
    add("IntentOff", new Intent(ItemWithValues<Intent>()), {"intent(5241856,RelativeColorimetric,6972 W2)"}, {});
    // The fix passes no intent name, unlike the fixes of the two rules, which name the intent to
    // write.
    add("IntentFix", new Intent(ItemWithValues<Intent>({{Intent::kFixOn, GValue(true)}})),
        {"intent(5241856,RelativeColorimetric,6972 W2)"}, {"setintent() L"});
    // Kind 0, the default, forbids an intent. The fix first selects the objects that have the
    // forbidden one (2, Perceptual), then writes the target (1, RelativeColorimetric), and ends
    // with a reset of the selection steps.
    add("TextKind0",
        new TextRule(ItemWithValues<TextRule>(
            {{TextRule::kIntent, GValue(2L)}, {TextRule::kTarget, GValue(1L)}, {TextRule::kFixOn, GValue(true)}})),
        {"intent(18432,Perceptual,6969 W2)"},
        {"selintent(Perceptual,18432,6969)", "ctx(4309772)", "setintent(" + rel + ") L", "reset"});
    // Kind 1 requires an intent. The fix selects by object type instead of by intent and writes
    // the required intent itself (2, Perceptual); the target plays no part. These are six
    // visitors, a number the next test relies on.
    add("TextKind1",
        new TextRule(ItemWithValues<TextRule>(
            {{TextRule::kKind, GValue(1L)}, {TextRule::kIntent, GValue(2L)}, {TextRule::kFixOn, GValue(true)}})),
        {"intent(18432,Perceptual,6970 W2)"},
        {"type(paths)", "type(text)", "sel(3)", "ctx(4309772)", "setintent(" + per + ") L", "reset"});
    // The intent is left unset and comes out as number 0, AbsoluteColorimetric. With the flag off,
    // the selecting visitors are left out together with the one that sets the intent.
    add("TextFixOff", new TextRule(ItemWithValues<TextRule>({{TextRule::kKind, GValue(1L)}})),
        {"intent(18432,AbsoluteColorimetric,6970 W2)"}, {});
    // Same shape as TextKind0 but with the image rule's numbers: 32768 in place of 18432 and
    // 4309773 in place of 4309772. Target 0 is a real choice, AbsoluteColorimetric, and not a sign
    // for unset.
    add("ImagesKind0",
        new ImageRule(ItemWithValues<ImageRule>(
            {{ImageRule::kIntent, GValue(3L)}, {ImageRule::kTarget, GValue(0L)}, {ImageRule::kFixOn, GValue(true)}})),
        {"intent(32768,Saturation,6969 W2)"},
        {"selintent(Saturation,32768,6969)", "ctx(4309773)", "setintent(" + abs + ") L", "reset"});
    // Kind 5 counts as kind 1; intent 9 is passed as RelativeColorimetric.
    add("ImagesKind5",
        new ImageRule(ItemWithValues<ImageRule>(
            {{ImageRule::kKind, GValue(5L)}, {ImageRule::kIntent, GValue(9L)}, {ImageRule::kFixOn, GValue(true)}})),
        {"intent(32768,RelativeColorimetric,6970 W2)"},
        {"type(images)", "ctx(4309773)", "setintent(" + rel + ") L", "reset"});
    for (VisitorRow& c : cases) {
        EXPECT_EQ(c.item->GetCheckSelectionGroup(), kGpetGroupAll) << c.name;
        EXPECT_EQ(ItemCheckTexts(*c.item), c.checks) << c.name;
        EXPECT_EQ(ItemFixTexts(*c.item), c.fixes) << c.name;
    }
    EXPECT_EQ(Intent().GetFixSelectionGroup(), kGpetGroupAll);
    // The rule names no group although it does build fix visitors, as the rows above show; its
    // list starts with selecting visitors of its own.
    EXPECT_EQ(TextRule().GetFixSelectionGroup(), kGpetGroupNone);
}

// A profile whose rendering intent item fixes takes the fixes of the rules away.
TEST_F(SpotIntentItems, RuleFixesGiveWayToTheIntentFix) {
    // The same kind and flag as TextKind1 above, so an undisturbed rule yields that row's six
    // visitors.
    auto rule = ItemWithValues<TextRule>({{TextRule::kKind, GValue(1L)}, {TextRule::kFixOn, GValue(true)}});
    struct Case {
        const char* name;
        // The middle case sets the first flag without the second, to show that the mere presence
        // of the intent item is not enough to silence the rule.
        bool withIntentItem, intentFix;
        size_t fixes;
    } cases[] = {{"NoIntentItem", false, false, 6}, {"IntentWithoutFix", true, false, 6}, {"IntentFix", true, true, 0}};
    for (const Case& c : cases) {
        ItemTestProfile profile;
        if (c.withIntentItem) {
            auto intent = ItemWithValues<Intent>({{Intent::kFixOn, GValue(c.intentFix)}});
            profile.Add(intent);
        }
        profile.Add(rule);
        GpetVisitorList list;
        // The profile is passed in because the answer depends on the other items in it; the rule
        // itself is the same in all three cases.
        rule.CreateFixVisitors(&profile.Get(), true, list);
        // Zero means that the selecting visitors and the reset are gone too, not just the visitor
        // that sets the intent.
        EXPECT_EQ(DescribeList(list).size(), c.fixes) << c.name;
    }
}

// Stored form ---------------------------------------------------------------------------------

TEST_F(SpotIntentItems, StoredFormRoundTripsAndMissingKeysCarryOver) {
    GmProfile store;
    // The stored flag is the opposite of the fix flag on purpose. When 11059 is removed below, the
    // fix changes from true to false, which shows that the value came from 11062.
    auto suffix = ItemWithValues<Suffix>(
        {{Suffix::kStoredFlag, GValue(false)}, {Suffix::kSuffix, GValue(4L)}, {Suffix::kFixOn, GValue(true)}});
    // Kind 1, intent 3 and target 2 all differ, so a value carried over from a neighbouring key
    // can be told from the item's own.
    auto rule = ItemWithValues<ImageRule>({{ImageRule::kKind, GValue(1L)},
                                           {ImageRule::kIntent, GValue(3L)},
                                           {ImageRule::kFixOn, GValue(true)},
                                           {ImageRule::kTarget, GValue(2L)}});
    // The fix is on here and in the next item, so that falling back to false for a missing key
    // shows as a change.
    auto alternate = ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}});
    auto intent = ItemWithValues<Intent>({{Intent::kFixOn, GValue(true)}});
    for (GpetProfileItem* item : std::vector<GpetProfileItem*>{&suffix, &rule, &alternate, &intent}) {
        auto back = ItemRoundTrip(*item, store);
        EXPECT_TRUE(SameItemParameters(*item, *back)) << item->GetID();
    }

    struct Case {
        const char* name;
        // Points at one of the local items above and does not own it.
        GpetProfileItem* item;
        // Keys taken out of the stored dictionary before it is loaded again.
        std::vector<long> removed;
        // Parameter key and value after loading. A missing value takes what was read just before
        // it, so the order of reading matters: without 16012 the target becomes 3, the intent's
        // value. With all keys gone the numbers end at 0 and the flags at false.
        std::vector<std::pair<long, GValue>> expected;
    } cases[] = {
        // 11059 missing: the fix flag takes what 11062 read.
        {"SuffixFixFromStoredFlag",
         &suffix,
         {11059},
         {{11062, GValue(false)}, {11061, GValue(4L)}, {11059, GValue(false)}}},
        {"SuffixAllMissing",
         &suffix,
         {11062, 11061, 11059},
         {{11062, GValue(false)}, {11061, GValue(0L)}, {11059, GValue(false)}}},
        // 16010 missing: the intent takes the kind read before it.
        {"RuleIntentFromKind", &rule, {16010}, {{16009, GValue(1L)}, {16010, GValue(1L)}, {16012, GValue(2L)}}},
        {"RuleTargetFromIntent", &rule, {16012}, {{16010, GValue(3L)}, {16012, GValue(3L)}, {16011, GValue(true)}}},
        {"RuleAllMissing",
         &rule,
         {16009, 16010, 16011, 16012},
         {{16009, GValue(0L)}, {16010, GValue(0L)}, {16011, GValue(false)}, {16012, GValue(0L)}}},
        {"AlternateMissing", &alternate, {11060}, {{11060, GValue(false)}}},
        {"IntentMissing", &intent, {16013}, {{16013, GValue(false)}}},
    };
    for (const Case& c : cases) {
        GOPDFDict dict;
        // Saves into a fresh dictionary for each case, so that keys removed for one case are
        // present again for the next.
        ItemRoundTrip(*c.item, store, &dict);
        for (long key : c.removed) dict.Remove(GAKey(key));
        GOVisitorSettings settings{dict};
        // Made from its id and loaded without a call to SetDefaults here, so the expected values
        // describe what Load leaves behind.
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateItem(c.item->GetID()));
        back->Load(settings);
        for (const auto& e : c.expected) {
            // Guards the dereference on the next line; a missing parameter ends the test instead
            // of reading through null.
            ASSERT_TRUE(back->GetParameter(e.first)) << c.name << " " << e.first;
            EXPECT_TRUE(*back->GetParameter(e.first) == e.second) << c.name << " " << e.first;
        }
    }
    // A stored 11062 true without 11059 reads the fix as on.
    GOPDFDict dict;
    // The counterpart of SuffixFixFromStoredFlag: with 11062 true, the missing 11059 is read as
    // true, so the carry-over works for both values.
    auto on = ItemWithValues<Suffix>({{Suffix::kStoredFlag, GValue(true)}});
    ItemRoundTrip(on, store, &dict);
    dict.Remove(GAKey(11059L));
    Suffix back;
    back.Load(GOVisitorSettings{dict});
    EXPECT_TRUE(back.GetBoolParameter(Suffix::kFixOn));
}

// Comparison ----------------------------------------------------------------------------------

TEST_F(SpotIntentItems, StrictnessAndEquality) {
    GmProfile p;
    struct RuleCase {
        // Kind and intent for each side: a is the item being asked, b the one it is compared with.
        long kindA, intentA, kindB, intentB;
        // Two separate answers: the row with 1, 2 on both sides is equal and still not at least as
        // strict, so equality does not imply strictness here.
        bool stricter, equal;
    } rules[] = {
        {1, 0, 0, 3, true, false},   // requiring Absolute flags every Saturation object
        {1, 0, 0, 0, false, false},  // same intent: requiring it and forbidding it flag different objects
        {1, 0, 1, 2, false, false},  // never stricter than a requirement
        {0, 1, 0, 2, false, false},  // a prohibition is never stricter
        {7, 0, 0, 2, true, false},   // kind 7 counts as kind 1
        {1, 2, 1, 2, false, true},  {7, 2, 1, 2, false, false},  // equality compares the stored kinds
    };
    for (const RuleCase& c : rules) {
        auto a = ItemWithValues<TextRule>({{TextRule::kKind, GValue(c.kindA)}, {TextRule::kIntent, GValue(c.intentA)}});
        // The second item has its fix on and another target in every row, so the row that expects
        // equality also shows that both are ignored.
        auto b = ItemWithValues<TextRule>({{TextRule::kKind, GValue(c.kindB)},
                                           {TextRule::kIntent, GValue(c.intentB)},
                                           {TextRule::kFixOn, GValue(true)},
                                           {TextRule::kTarget, GValue(3L)}});
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, p, p), c.stricter) << c.kindA << c.intentA << c.kindB << c.intentB;
        EXPECT_EQ(a.IsEqualTo(b, p, p), c.equal) << c.kindA << c.intentA << c.kindB << c.intentB;
    }
    // Target and fix flag take no part in equality.
    auto x = ItemWithValues<ImageRule>({{ImageRule::kTarget, GValue(1L)}});
    auto y = ItemWithValues<ImageRule>({{ImageRule::kTarget, GValue(3L)}, {ImageRule::kFixOn, GValue(true)}});
    EXPECT_TRUE(x.IsEqualTo(y, p, p));

    // The suffix item: only the suffix kind counts; never stricter.
    auto s1 = ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(2L)}});
    // Differs from the first item in both flags but not in the kind, which is what equality looks
    // at.
    auto s2 = ItemWithValues<Suffix>(
        {{Suffix::kSuffix, GValue(2L)}, {Suffix::kFixOn, GValue(true)}, {Suffix::kStoredFlag, GValue(false)}});
    auto s3 = ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(3L)}});
    EXPECT_TRUE(s1.IsEqualTo(s2, p, p));
    EXPECT_FALSE(s1.IsEqualTo(s3, p, p));
    EXPECT_FALSE(s1.IsAtLeastAsStrictAs(s3, p, p));
    auto i1 = ItemWithValues<Intent>(), i2 = ItemWithValues<Intent>({{Intent::kFixOn, GValue(true)}});
    EXPECT_TRUE(i1.IsEqualTo(i2, p, p));
    // The two items have just been found equal, yet the strictness answer is still false.
    EXPECT_FALSE(i1.IsAtLeastAsStrictAs(i2, p, p));
}

// Older profiles -------------------------------------------------------------------------------

TEST_F(SpotIntentItems, VersionTwoImport) {
    struct Case {
        const char* name;
        // The type is the id the item manager creates the item from; the section is the legacy key
        // of a switch shared by several items, such as 1009 for types 60, 61 and 62.
        long type, section;
        bool sectionOn, checkOn;
        // Legacy key of the item's own check switch.
        long check;
        // Legacy values are strings under their own numbering. The Text row maps legacy 16010 "2"
        // to parameter 16006 and legacy 16206 "3" to parameter 16008, while 16008 is also the
        // legacy check key, so the two columns must not be mixed up.
        std::vector<std::pair<long, const char*>> values;
        std::vector<std::pair<long, GValue>> expected;  // when taken over
        // Legacy keys that must be gone after the import, including in rows where the item was not
        // taken over.
        std::vector<long> removed;
    } cases[] = {
        {"Suffix",
         60,
         1009,
         true,
         true,
         12005,
         {{40100, "3"}, {12202, "1"}},
         {{11061, GValue(3L)}, {11059, GValue(true)}, {11062, GValue(true)}},
         {12005, 40100, 12202}},
        {"SuffixSectionOff", 60, 1009, false, true, 12005, {{40100, "3"}, {12202, "1"}}, {}, {12005, 40100, 12202}},
        {"Ambiguous", 61, 1009, true, true, 12016, {}, {}, {12016}},
        {"AmbiguousCheckOff", 61, 1009, true, false, 12016, {}, {}, {12016}},
        {"Alternate", 62, 1009, true, true, 12017, {{12203, "1"}}, {{11060, GValue(true)}}, {12017, 12203}},
        {"Intent", 78, 1013, true, true, 16014, {{16209, "2"}}, {{16013, GValue(true)}}, {16014, 16209}},
        {"IntentOff", 78, 1013, true, false, 16014, {{16209, "2"}}, {}, {16014, 16209}},
        {"Text",
         79,
         1013,
         true,
         true,
         16008,
         {{16009, "1"}, {16010, "2"}, {16205, "1"}, {16206, "3"}},
         {{16005, GValue(1L)}, {16006, GValue(2L)}, {16007, GValue(true)}, {16008, GValue(3L)}},
         {16008, 16009, 16010, 16205, 16206}},
        {"TextSectionOff",
         79,
         1013,
         false,
         true,
         16008,
         {{16009, "1"}, {16010, "2"}, {16205, "1"}, {16206, "3"}},
         {},
         {16008, 16009, 16010, 16205, 16206}},
        {"Images",
         80,
         1013,
         true,
         true,
         16011,
         {{16012, "0"}, {16013, "1"}, {16207, "0"}, {16208, "2"}},
         {{16009, GValue(0L)}, {16010, GValue(1L)}, {16011, GValue(false)}, {16012, GValue(2L)}},
         {16011, 16012, 16013, 16207, 16208}},
    };
    for (const Case& c : cases) {
        // Created before the legacy profile is filled and kept until the end of the case, so it
        // spans both the writing and the import.
        ScopedLegacyKeys keys;
        GmProfile legacy;
        legacy.Put(c.section, GString(c.sectionOn ? "1" : "0"));
        legacy.Put(c.check, GString(c.checkOn ? "1" : "0"));
        legacy.Put(c.check + ScopedLegacyKeys::kErrorOffset, GString("1"));
        for (const auto& v : c.values) legacy.Put(v.first, GString(v.second));
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        // Defaults come first, so that a row which is not taken over starts from a known state
        // before 100004 is compared with 0.
        item->SetDefaults();
        // Both switches have to be on; the rows ending in Off turn off one of them at a time.
        const bool taken = c.sectionOn && c.checkOn;
        EXPECT_EQ(item->ImportFromLegacyProfile(legacy), taken ? 1 : 0) << c.name;
        EXPECT_EQ(item->GetLongParameter(100004), taken ? 1 : 0) << c.name;
        // Rows that are not taken over list no values, so this loop does nothing for them.
        for (const auto& e : c.expected) {
            ASSERT_TRUE(item->GetParameter(e.first)) << c.name << " " << e.first;
            EXPECT_TRUE(*item->GetParameter(e.first) == e.second) << c.name << " " << e.first;
        }
        // Consuming the keys does not depend on the switches: SuffixSectionOff loses 12005, 40100
        // and 12202 although the import returns 0.
        for (long key : c.removed) EXPECT_FALSE(legacy.Has(key)) << c.name << " " << key;
        // The section switch has to survive, because other items of the same section still need to
        // read it.
        EXPECT_TRUE(legacy.Has(c.section)) << c.name;
    }
}

// Summaries --------------------------------------------------------------------------------------

TEST_F(SpotIntentItems, Summaries) {
    struct Case {
        const char* name;
        std::unique_ptr<GpetProfileItem> item;
        // String ids of the lines in display order; an empty fix list means that no fix line is
        // written.
        std::vector<int32_t> checks, fixes;
        std::vector<int32_t> fixFollowing;  // ids added to the first fix line
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, GpetProfileItem* item, std::vector<int32_t> checks, std::vector<int32_t> fixes,
                   std::vector<int32_t> following) {
        cases.push_back({name, std::unique_ptr<GpetProfileItem>(item), checks, fixes, following});
    };
    // The third check id is 201576 plus the kind: kind 0 gives 201576, kind 3 gives 201579 and
    // kind 8 gives 201584. The fix line inserts the same id for kind 3.
    add("Suffix3Fix",
        new Suffix(ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(3L)}, {Suffix::kFixOn, GValue(true)}})),
        {201591, 201592, 201579}, {201575}, {201579});
    // Kind 8 breaks the pattern: the check uses 201584 but the fix line inserts 201585.
    add("Suffix8Fix",
        new Suffix(ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(8L)}, {Suffix::kFixOn, GValue(true)}})),
        {201591, 201592, 201584}, {201575}, {201585});
    // A kind outside the known range yields id 0 in both places instead of dropping the line or
    // the insert.
    add("Suffix12Fix",
        new Suffix(ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(12L)}, {Suffix::kFixOn, GValue(true)}})),
        {201591, 201592, 0}, {201575}, {0});
    add("Suffix0", new Suffix(ItemWithValues<Suffix>()), {201591, 201592, 201576}, {}, {});
    add("Ambiguous", new GpetSpotColorAmbiguous, {201513}, {}, {});
    add("AlternateFix", new Alternate(ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}})), {201527},
        {201590}, {});
    add("Alternate", new Alternate(ItemWithValues<Alternate>()), {201527}, {}, {});
    add("IntentFix", new Intent(ItemWithValues<Intent>({{Intent::kFixOn, GValue(true)}})), {201624}, {201664}, {});
    add("TextKind0Fix",
        new TextRule(ItemWithValues<TextRule>(
            {{TextRule::kIntent, GValue(2L)}, {TextRule::kTarget, GValue(1L)}, {TextRule::kFixOn, GValue(true)}})),
        {201618, 201619, 201672}, {201660}, {});
    add("ImagesKind1Fix",
        new ImageRule(ItemWithValues<ImageRule>(
            {{ImageRule::kKind, GValue(1L)}, {ImageRule::kIntent, GValue(3L)}, {ImageRule::kFixOn, GValue(true)}})),
        {201622, 201620, 201673}, {201660}, {});
    for (Case& c : cases) {
        GpetItemSummary summary;
        c.item->DescribeSettings(summary);
        EXPECT_EQ(LineIds(summary.checkLines), c.checks) << c.name;
        EXPECT_EQ(LineIds(summary.fixLines), c.fixes) << c.name;
        // Looks at the inserts just for the suffix rows with a fix, which also expect a fix line,
        // so index 0 is meant to exist.
        if (!c.fixFollowing.empty()) {
            std::vector<int32_t> following;
            for (const GLngString& f : summary.fixLines[0].GetFollowing()) following.push_back(f.GetID());
            EXPECT_EQ(following, c.fixFollowing) << c.name;
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
