// The spot-colour items: the visitors they build, their stored form, older profiles,
// strictness and summaries, and their checks and fixes over a page of separations.
#include <gtest/gtest.h>

#include <memory>

#include "../document/DocumentItemRun.h"
#include "../document/ScopedLegacyKeys.h"
#include "../document/ItemVisitorText.h"
#include "ColourItemRunTest.h"
#include "ColourItemVisitors.h"
#include "ColourVisitorText.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckColorType.h"
#include "GOVCheckNumSeparations.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetColorNoOfSeparations.h"
#include "GpetColorSpotColor.h"
#include "GpetColourItems.h"
#include "GpetSpotColourNameItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSpotRegion.h"
#include "GsmCompare.h"
#include "GOVCheckfixActionIDs.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests four kinds of spot-colour profile items at two levels. The first level sets parameters on
// an item and compares the text of its check and fix visitors, its stored dictionary, its import
// from old profile keys, its comparison with other items and its summary lines. The second level
// writes a small PDF of separations, runs an item over it through a profile, filters the reported
// message ids by group and reads the fills of the saved file back. Items are built through one
// helper from pairs of parameter key and value, so whatever a test doesn't name keeps its default,
// and many expectations rest on those defaults. The file tests share one page layout whose
// painting order must match an enum that indexes the fills.
class SpotItems : public ColourItemTest {
protected:
    template <class Item>
    static Item Make(std::initializer_list<std::pair<long, GValue>> values = {}) {
        return ItemWithValues<Item>(values);
    }
};

// Spot colour item ---------------------------------------------------------------------

using Spot = GpetColorSpotColor;

// Checks and fixes must start with the same selection visitor, so that a fix touches the objects
// the check looked at. With the region off that is sel(1); with it on, the setting chooses the
// relation: 0 gives 1, 2 gives 4, 4 gives 3, and a setting out of range such as 9 falls back to 1.
TEST_F(SpotItems, SpotColourSelectionCheckAndFix) {
    // The check list is the same whether the fix is on or off. Example: region on, setting 4, fix
    // on gives region(3,1100) before check(2,12 W2), and region(3,1100) again before the remap
    // from space 8 to space 3, which leaves All, None and process separations out.
    struct Case {
        bool region;
        long setting;
        bool fix;
        Strings checks, fixes;
    } cases[] = {
        {false, 2, false, {"sel(1)", "check(2,12 W2)"}, {}},
        {false, 2, true, {"sel(1)", "check(2,12 W2)"}, {"sel(1)", "remap[s8>s3 -anp] L"}},
        {true, 2, true, {"region(4,1100)", "check(2,12 W2)"}, {"region(4,1100)", "remap[s8>s3 -anp] L"}},
        {true, 0, false, {"region(1,1100)", "check(2,12 W2)"}, {}},
        {true, 4, true, {"region(3,1100)", "check(2,12 W2)"}, {"region(3,1100)", "remap[s8>s3 -anp] L"}},
        {true, 9, false, {"region(1,1100)", "check(2,12 W2)"}, {}},  // outside 0..4: inside
    };
    for (const Case& c : cases) {
        auto item = Make<Spot>({{Spot::kRegionOn, GValue(c.region)},
                                {Spot::kRegionSetting, GValue(c.setting)},
                                {Spot::kFixOn, GValue(c.fix)}});
        // Both groups are none because this item puts its own selection visitor at the head of its
        // lists. The named spot colour item further down does the reverse: it answers
        // kGpetGroupAll and its lists hold no selection visitor.
        EXPECT_EQ(item.GetCheckSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(item.GetFixSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(Checks(item), c.checks) << c.region << c.setting << c.fix;
        EXPECT_EQ(Fixes(item), c.fixes) << c.region << c.setting << c.fix;
    }
    // The second argument of Fixes switches logging. With false the remap text loses its trailing
    // L and nothing else changes; the region is off here, so the selection is sel(1).
    auto quiet = Make<Spot>({{Spot::kFixOn, GValue(true)}});
    EXPECT_EQ(Fixes(quiet, false), (Strings{"sel(1)", "remap[s8>s3 -anp]"}));
}

// Each of the four values set here is the opposite of, or differs from, its default (true, false,
// 2, false). A key lost in writing or reading therefore comes back as the default and fails the
// comparison; storing default values would hide such a loss.
TEST_F(SpotItems, SpotColourStoredFormAndMissingKeys) {
    GmProfile store;
    auto item = Make<Spot>({{Spot::kStored11018, GValue(false)},
                            {Spot::kRegionOn, GValue(true)},
                            {Spot::kRegionSetting, GValue(3L)},
                            {Spot::kFixOn, GValue(true)}});
    GOPDFDict dict;
    auto back = RoundTrip(item, store, &dict);
    // Starts as true although false is expected, so that a read which leaves the variable
    // untouched can't pass for a stored false.
    bool flag = true;
    EXPECT_TRUE(dict.GetBoolean(GAKey(11018L), flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(dict.GetIntegerValue(GAKey(11017L)), 3);
    // Compares the values after a full round trip through the store. The ASSERT has to come first,
    // because the next line dereferences the pointer that GetParameter returns.
    for (long key : {11018L, 11016L, 11017L, 11057L}) {
        ASSERT_TRUE(back->GetParameter(key)) << key;
        EXPECT_TRUE(*back->GetParameter(key) == *item.GetParameter(key)) << key;
    }
    // A dictionary without the item's keys gives the defaults.
    for (long key : {11018L, 11016L, 11017L, 11057L}) dict.Remove(GAKey(key));
    // Built from the same dictionary after its four keys were removed, so Load meets settings
    // without them and must arrive at the defaults by itself.
    GOVisitorSettings settings{dict};
    Spot missing;
    missing.Load(settings);
    EXPECT_TRUE(missing.GetBoolParameter(Spot::kStored11018));
    EXPECT_FALSE(missing.GetBoolParameter(Spot::kRegionOn));
    EXPECT_EQ(missing.GetLongParameter(Spot::kRegionSetting), 2);
    EXPECT_FALSE(missing.GetBoolParameter(Spot::kFixOn));
}

TEST_F(SpotItems, SpotColourStrictnessLooksAtTheRegion) {
    GmProfile p;
    auto whole = Make<Spot>(),
         wholeOther = Make<Spot>({{Spot::kRegionSetting, GValue(3L)}, {Spot::kFixOn, GValue(true)}});
    auto region = Make<Spot>({{Spot::kRegionOn, GValue(true)}});
    auto regionFix = Make<Spot>(
        {{Spot::kRegionOn, GValue(true)}, {Spot::kFixOn, GValue(true)}, {Spot::kStored11018, GValue(false)}});
    // The setting counts also with the region off.
    ExpectItemComparison(whole, wholeOther, p, p, false, false);
    // These two differ in nothing but the fix and the 11018 flag, while the pair above also
    // differs in the region setting. That is what separates the true here from the false there:
    // the setting takes part in the comparison, the fix and the flag don't.
    ExpectItemComparison(region, regionFix, p, p, true, false);
    ExpectItemComparison(whole, region, p, p, false, true, false);
}

// The import needs both switches: key 1009 for the section and key 12000 for the check. If either
// is "0" the result is 0 and the item keeps its defaults, region off with setting 2 and fix off,
// yet its old keys are still taken out of the profile.
TEST_F(SpotItems, SpotColourLegacyImport) {
    struct Case {
        const char* section;
        const char* check;
        long result;
    } cases[] = {{"1", "1", 1}, {"1", "0", 0}, {"0", "1", 0}};
    for (const Case& c : cases) {
        ScopedLegacyKeys keys;
        GmProfile legacy;
        legacy.Put(1009, GString(c.section));
        legacy.Put(12000, GString(c.check));
        // Where the values go: the key at kErrorOffset from 12000 sets parameter 100004, 12001
        // turns the region on, 12002 gives the setting and 12200 turns the fix on. The setting is
        // "4" so that it can't be mistaken for the default 2.
        PutLegacyTexts(legacy,
                       {{12000 + ScopedLegacyKeys::kErrorOffset, "1"}, {12001, "1"}, {12002, "4"}, {12200, "1"}});
        // The flag starts as false, the opposite of its default, so an import that reset it or
        // wrote it would show below.
        auto item = Make<Spot>({{Spot::kStored11018, GValue(false)}});
        EXPECT_EQ(item.ImportFromLegacyProfile(legacy), c.result);
        const bool imported = c.result == 1;
        EXPECT_EQ(item.GetLongParameter(100004), imported ? 1 : 0);
        EXPECT_EQ(item.GetBoolParameter(Spot::kRegionOn), imported);
        EXPECT_EQ(item.GetLongParameter(Spot::kRegionSetting), imported ? 4 : 2);
        EXPECT_EQ(item.GetBoolParameter(Spot::kFixOn), imported);
        EXPECT_FALSE(item.GetBoolParameter(Spot::kStored11018, true));  // never imported
        ExpectLegacyKeysRemoved(legacy, {12000L, 12001L, 12002L, 12200L});
        // The section switch must survive the clean-up. The tests of the separation count and of
        // the spot colours used set the same key 1009, so it doesn't belong to this item alone.
        EXPECT_TRUE(legacy.Has(1009));
    }
}

TEST_F(SpotItems, SpotColourSummary) {
    struct Case {
        bool region;
        long setting;
        bool fix;
        std::vector<int32_t> checks, fixes;
    } cases[] = {
        {false, 2, false, {201510}, {}},
        {true, 2, true, {201510, 201511, 200515}, {201570}},
        {true, 3, false, {201510, 201511, 200516}, {}},
        {true, 8, false, {201510, 201511, 200513}, {}},
    };
    for (const Case& c : cases) {
        auto item = Make<Spot>({{Spot::kRegionOn, GValue(c.region)},
                                {Spot::kRegionSetting, GValue(c.setting)},
                                {Spot::kFixOn, GValue(c.fix)}});
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        EXPECT_EQ(LineIds(summary.checkLines), c.checks);
        EXPECT_EQ(LineIds(summary.fixLines), c.fixes);
    }
}

// Number of separations item ----------------------------------------------------------

using Seps = GpetColorNoOfSeparations;

// The operator of the item names what is to be reported, while the visitor gets the relation that
// must hold, so each is turned into its opposite. Operator 0, fewer than, becomes relation 5;
// operator 2, equal, becomes 3; the unknown operator 9 becomes 2. The four flags stand in the
// order spots only, process when used, ignore case, use names.
TEST_F(SpotItems, SeparationCountCheckTakesTheNegatedRelationAndTheNames) {
    // Example for the flags: the defaults give 0100, as process when used is the one that starts
    // on. The Operators case turns spots only and ignore case on and process when used off, which
    // gives 1010. Two kinds of emptiness differ in the names: an empty piece between commas stays
    // in the list, but a text that is blank as a whole ends it, so in the continuation case D at
    // 11030 is lost because 11029 is empty.
    struct Case {
        const char* name;
        std::vector<std::pair<long, GValue>> values;
        Strings checks;
    } cases[] = {
        {"Defaults", {}, {"sel(1)", "seps(1,0,0100,[],0 W2)"}},
        {"Operators",
         {{Seps::kOperator, GValue(0L)},
          {Seps::kNumber, GValue(5L)},
          {Seps::kSpotsOnly, GValue(true)},
          {Seps::kIgnoreCase, GValue(true)},
          {Seps::kProcessWhenUsed, GValue(false)}},
         {"sel(1)", "seps(5,5,1010,[],0 W2)"}},
        {"Equal", {{Seps::kOperator, GValue(2L)}}, {"sel(1)", "seps(3,0,0100,[],0 W2)"}},
        {"UnknownOperator", {{Seps::kOperator, GValue(9L)}}, {"sel(1)", "seps(2,0,0100,[],0 W2)"}},
        // Spaces around each name; two commas in a row give an empty name; the names are
        // taken whether or not they are used.
        {"SplitAndStripped",
         {{Seps::kNames, GValue(GString(" Gold , Silver,, Varnish "))}},
         {"sel(1)", "seps(1,0,0100,[Gold|Silver||Varnish],0 W2)"}},
        {"FirstEmptyStopsAll",
         {{Seps::kNames, GValue(GString("   "))}, {11028, GValue(GString("Gold"))}, {Seps::kUseNames, GValue(true)}},
         {"sel(1)", "seps(1,0,0101,[],0 W2)"}},
        {"ContinuationsUpToTheFirstEmpty",
         {{Seps::kNames, GValue(GString("A,B"))}, {11028, GValue(GString(" C "))}, {11030, GValue(GString("D"))}},
         {"sel(1)", "seps(1,0,0100,[A|B|C],0 W2)"}},
        {"Region",
         {{Seps::kRegionOn, GValue(true)}, {Seps::kRegionSetting, GValue(3L)}},
         {"region(5,1100)", "seps(1,0,0100,[],0 W2)"}},
        {"Severity", {{100004, GValue(2L)}}, {"sel(1)", "seps(1,0,0100,[],0 W3 S)"}},
    };
    for (const Case& c : cases) {
        auto item = Make<Seps>();
        // The values are laid over the defaults one at a time, so a case lists just the parameters
        // it is about.
        for (const auto& v : c.values) item.SetParameter(v.first, v.second);
        EXPECT_EQ(Checks(item), c.checks) << c.name;
        EXPECT_TRUE(Fixes(item).empty());
        EXPECT_EQ(item.GetCheckSelectionGroup(), kGpetGroupNone);
    }
    // Every text filled: the names stop after the last continuation text.
    auto full = Make<Seps>({{Seps::kNames, GValue(GString("N0"))}});
    // Keys 11028 to 11054 are 27 continuation texts; with the text in kNames that makes the 28
    // names expected below. Each text holds its own key as its name, so the last entry shows which
    // key was read last.
    for (long key = 11028; key <= 11054; ++key)
        full.SetParameter(key, GValue(GString(("N" + std::to_string(key)).c_str())));
    const GTable<GBuffer> names = full.GetNamesTable();
    ASSERT_EQ(names.GetCount(), 28u);
    EXPECT_EQ(names.Last().Str(), "N11054");
}

// Key 11054 is filled while 11028 to 11053 stay empty. The check would never reach that name,
// since the list ends at the first empty text, but storing must keep it: what is written follows
// the keys and not the list of names in use.
TEST_F(SpotItems, SeparationCountStoredFormKeepsEveryKey) {
    GmProfile store;
    auto item = Make<Seps>({{Seps::kOperator, GValue(1L)},
                            {Seps::kNumber, GValue(6L)},
                            {Seps::kSpotsOnly, GValue(true)},
                            {Seps::kUseNames, GValue(true)},
                            {Seps::kNames, GValue(GString("Gold, Silver"))},
                            {11054, GValue(GString("Last"))},
                            {Seps::kRegionOn, GValue(true)},
                            {Seps::kRegionSetting, GValue(4L)},
                            {Seps::kProcessWhenUsed, GValue(false)},
                            {Seps::kStored11093, GValue(false)}});
    GOPDFDict dict;
    auto back = RoundTrip(item, store, &dict);
    for (long key = 11028; key <= 11054; ++key)
        EXPECT_TRUE(dict.GetTextValue(GAKey(key)).IsEmpty() == (key != 11054)) << key;
    // Walks the item's own parameters and not a fixed list, so a parameter added later is covered
    // without a change here. The size comparison after the loop closes the other direction:
    // nothing extra may appear in the item read back.
    for (const auto& p : item.GetParameters()) {
        ASSERT_TRUE(back->GetParameter(p.first)) << p.first;
        EXPECT_TRUE(*back->GetParameter(p.first) == p.second) << p.first;
    }
    EXPECT_EQ(back->GetParameters().GetSize(), item.GetParameters().GetSize());
}

// An item is at least as strict as another when it reports wherever the other does. Names
// complicate this because named separations aren't counted: leaving more out lowers the count,
// which makes an upper bound report more and a lower bound report less.
TEST_F(SpotItems, SeparationCountStrictness) {
    GmProfile p;
    // The first text goes to kNames and the others to the continuation keys from 11028 on. With
    // names false the texts stay empty and the counts compare as plain numbers.
    struct Side {
        long op, number;
        bool names;
        std::vector<const char*> texts;
    };
    // Example with operator 4, at least: reporting from 3 on covers reporting from 4 on, so 3
    // against 4 is strict and 5 against 4 is not. With operator 0, fewer than, leaving out Gold
    // and Silver reports more than leaving out Gold alone, so the longer list is the strict one.
    // For operator 2 different lists can't be ordered either way, and the unknown operator 7 with
    // names yields false even for two identical sides.
    struct Case {
        const char* name;
        Side a, b;
        bool equal, strict;
    } cases[] = {
        {"Same", {4, 4, false, {}}, {4, 4, false, {}}, true, true},
        {"LowerBoundTighter", {4, 3, false, {}}, {4, 4, false, {}}, false, true},
        {"LowerBoundLooser", {4, 5, false, {}}, {4, 4, false, {}}, false, false},
        // Names on one side only: an upper bound with names counts fewer and reports more.
        {"UpperWithNamesAgainstNone",
         {0, 4, true, {"Gold"}},
         {1, 3, false, {}},
         false,
         IsIntConditionAtLeastAsStrict(4, 3, 0, 1)},
        {"LowerWithNamesAgainstNone", {4, 4, true, {"Gold"}}, {4, 4, false, {}}, false, false},
        {"LowerWithoutNamesAgainstNames", {4, 4, false, {}}, {4, 4, true, {"Gold"}}, false, true},
        {"ExactListsDiffer", {2, 4, true, {"Gold"}}, {2, 4, true, {"Gold", "Silver"}}, false, false},
        {"ExactListsDifferReversed", {2, 4, true, {"Gold", "Silver"}}, {2, 4, true, {"Gold"}}, false, false},
        {"UpperMoreNames", {0, 4, true, {"Gold", "Silver"}}, {0, 4, true, {"Gold"}}, false, true},
        {"UpperFewerNames", {0, 4, true, {"Gold"}}, {0, 4, true, {"Gold", "Silver"}}, false, false},
        {"LowerFewerNames", {4, 4, true, {"Gold"}}, {4, 4, true, {"Gold", "Silver"}}, false, true},
        {"SameLists", {2, 4, true, {"Gold", "Silver"}}, {2, 4, true, {"Gold", "Silver"}}, true, true},
        {"IncompatibleOperators", {0, 4, true, {"Gold"}}, {4, 4, true, {"Gold"}}, false, false},
        {"UnknownOperatorWithNames", {7, 4, true, {"Gold"}}, {7, 4, true, {"Gold"}}, false, false},
    };
    auto make = [&](const Side& s) {
        auto item = Make<Seps>(
            {{Seps::kOperator, GValue(s.op)}, {Seps::kNumber, GValue(s.number)}, {Seps::kUseNames, GValue(s.names)}});
        if (!s.texts.empty()) item.SetParameter(Seps::kNames, GValue(GString(s.texts[0])));
        // Index 1 lands on 11028, the first continuation key. The keys have to be filled without a
        // gap, as the list of names stops at the first empty text.
        for (size_t i = 1; i < s.texts.size(); ++i) item.SetParameter(long(11027 + i), GValue(GString(s.texts[i])));
        return item;
    };
    for (const Case& c : cases) {
        auto a = make(c.a), b = make(c.b);
        EXPECT_EQ(a.IsEqualTo(b, p, p), c.equal) << c.name;
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, p, p), c.strict) << c.name;
    }
    // The stored-only flag takes no part; the region setting only with the region on.
    auto plain = Make<Seps>(),
         stored = Make<Seps>({{Seps::kStored11093, GValue(false)}, {Seps::kRegionSetting, GValue(3L)}});
    // The stored side also carries region setting 3 with its region off, and the two items are
    // still equal. The spot colour item above differs here: for that one the setting counts even
    // when the region is off.
    EXPECT_TRUE(plain.IsEqualTo(stored, p, p));
    auto region = Make<Seps>({{Seps::kRegionOn, GValue(true)}}),
         regionOther = Make<Seps>({{Seps::kRegionOn, GValue(true)}, {Seps::kRegionSetting, GValue(3L)}});
    // With the region on, two different settings make the items unequal, and neither this pair nor
    // the whole page against a region counts as strict.
    EXPECT_FALSE(region.IsEqualTo(regionOther, p, p));
    EXPECT_FALSE(region.IsAtLeastAsStrictAs(regionOther, p, p));
    EXPECT_FALSE(plain.IsAtLeastAsStrictAs(region, p, p));
}

// The old keys spread over three places: 12007 to 12015 for the settings, 12018 onwards for the
// continuation texts, and 38015 for the process flag. Key 12010 is left out on purpose of the list
// below and the spots-only flag is expected to stay off.
TEST_F(SpotItems, SeparationCountLegacyImport) {
    ScopedLegacyKeys keys;
    GmProfile legacy;
    PutLegacyTexts(
        legacy,
        {{1009, "1"}, {12007, "1"}, {12008, "1"}, {12009, "6"}, {12011, "1"}, {12012, "1"}, {12013, "Gold, Silver"}});
    // Continuation texts move by a fixed distance of 6990: 12018 goes to 11028 and 12020 to 11030.
    // Nothing is put at 12021, so 11031 must stay empty, which shows that the import doesn't shift
    // texts or run past them.
    for (long key : {12018L, 12019L, 12020L}) legacy.Put(key, GString(("T" + std::to_string(key)).c_str()));
    PutLegacyTexts(legacy, {{12014, "1"}, {12015, "3"}, {38015, "0"}});
    auto item = Make<Seps>();
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), 1);
    EXPECT_EQ(item.GetLongParameter(Seps::kOperator), 1);
    EXPECT_EQ(item.GetLongParameter(Seps::kNumber), 6);
    EXPECT_FALSE(item.GetBoolParameter(Seps::kSpotsOnly));
    EXPECT_TRUE(item.GetBoolParameter(Seps::kIgnoreCase));
    EXPECT_TRUE(item.GetBoolParameter(Seps::kUseNames));
    EXPECT_EQ(item.GetStringParameter(Seps::kNames).GetUTF8(), "Gold, Silver");
    EXPECT_EQ(item.GetStringParameter(11028).GetUTF8(), "T12018");
    EXPECT_EQ(item.GetStringParameter(11030).GetUTF8(), "T12020");
    EXPECT_TRUE(item.GetStringParameter(11031).IsEmpty());
    EXPECT_TRUE(item.GetBoolParameter(Seps::kRegionOn));
    EXPECT_EQ(item.GetLongParameter(Seps::kRegionSetting), 3);
    EXPECT_FALSE(item.GetBoolParameter(Seps::kProcessWhenUsed));
    EXPECT_TRUE(item.GetBoolParameter(Seps::kStored11093));
    // Covers the settings and all 27 continuation keys up to 12044, which belongs to 11054,
    // whether or not they were filled. Keys 12016 and 12017 are left out, so nothing is claimed
    // about them here.
    for (long key = 12007; key <= 12044; ++key)
        if (key < 12016 || key > 12017) {
            EXPECT_FALSE(legacy.Has(key)) << key;
        }
    EXPECT_FALSE(legacy.Has(38015));
    EXPECT_TRUE(legacy.Has(1009));

    // With the check off the item takes nothing, yet the names key is removed all the same. A
    // profile is thus cleared of this item's keys even when no item results from it.
    LegacyTextsProfile off({{1009, "1"}, {12007, "0"}, {12013, "Gold"}});
    auto untouched = Make<Seps>();
    EXPECT_EQ(untouched.ImportFromLegacyProfile(off), 0);
    EXPECT_TRUE(untouched.GetStringParameter(Seps::kNames).IsEmpty());
    EXPECT_FALSE(off.Has(12013));
}

// Texts have an id, while the lines with id 0 checked here carry a value as their first parameter:
// the number 7 at index 2 and the names at index 6. The order of the lines is part of what is
// tested, so a line put in between also moves these indexes.
TEST_F(SpotItems, SeparationCountSummary) {
    auto item = Make<Seps>({{Seps::kOperator, GValue(5L)},
                            {Seps::kNumber, GValue(7L)},
                            {Seps::kSpotsOnly, GValue(true)},
                            {Seps::kIgnoreCase, GValue(true)},
                            {Seps::kUseNames, GValue(true)},
                            {Seps::kNames, GValue(GString("Gold,Silver"))},
                            {11028, GValue(GString("Varnish"))},
                            {11030, GValue(GString("Never"))},
                            {Seps::kRegionOn, GValue(true)},
                            {Seps::kRegionSetting, GValue(3L)}});
    GpetItemSummary summary;
    item.DescribeSettings(summary);
    EXPECT_EQ(LineIds(summary.checkLines),
              (std::vector<int32_t>{201514, 200506, 0, 201516, 201517, 201518, 0, 201519, 201511, 200516}));
    EXPECT_EQ(summary.checkLines[2].GetParams().at(0).GetUTF8(), "7");
    // The first text appears as typed, without a space after its comma, and the continuation is
    // joined with a comma and a space. The text at 11030 is missing since 11029 is empty, the same
    // rule that ends the list for the check.
    EXPECT_EQ(summary.checkLines[6].GetParams().at(0).GetUTF8(), "Gold,Silver, Varnish");
    EXPECT_TRUE(summary.fixLines.IsEmpty());

    // Operator 8 is unknown, so its line has id 0 where 200506 stood above, and the number
    // follows. With process when used turned off and no other flag on, none of the flag lines
    // appear.
    auto plain = Make<Seps>({{Seps::kOperator, GValue(8L)}, {Seps::kProcessWhenUsed, GValue(false)}});
    GpetItemSummary plainSummary;
    plain.DescribeSettings(plainSummary);
    EXPECT_EQ(LineIds(plainSummary.checkLines), (std::vector<int32_t>{201514, 0, 0}));
}

// Spot colour name items --------------------------------------------------------------

using SpotAll = GpetColorSpotColorAll;
using Named = GpetColorWrongSpotColor;

// The check runs between a context visitor and a reset, so the context ends with it and doesn't
// reach visitors that come later. The context number is 4309740 plus the setting: 2 gives 4309742,
// 4 gives 4309744, and the unknown 7 is treated as 0 and gives 4309740. The fix list has neither
// context nor reset.
TEST_F(SpotItems, SpotColoursUsedReportInTheirRegionsContext) {
    struct Case {
        long setting;
        bool fix;
        Strings checks, fixes;
    } cases[] = {
        {2, false, {"region(4,1100)", "ctx(4309742)", "spot(All,1,0 W2)", "reset"}, {}},
        {0,
         true,
         {"region(1,1100)", "ctx(4309740)", "spot(All,1,0 W2)", "reset"},
         {"region(1,1100)", "remapspot(All,0,0 0 0 1,,0) L"}},
        {4,
         true,
         {"region(3,1100)", "ctx(4309744)", "spot(All,1,0 W2)", "reset"},
         {"region(3,1100)", "remapspot(All,0,0 0 0 1,,0) L"}},
        {7, false, {"region(1,1100)", "ctx(4309740)", "spot(All,1,0 W2)", "reset"}, {}},
    };
    for (const Case& c : cases) {
        auto item = Make<SpotAll>({{SpotAll::kRegionSetting, GValue(c.setting)}, {SpotAll::kFixOn, GValue(c.fix)}});
        EXPECT_EQ(item.GetCheckSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(item.GetFixSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(Checks(item), c.checks) << c.setting;
        EXPECT_EQ(Fixes(item), c.fixes) << c.setting;
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        EXPECT_EQ(LineIds(summary.checkLines)[0], 201520);
        // Asks the same table of texts that the summary draws on, with the setting passed through
        // RegionCode first, so the line must agree with the relation in the visitors.
        EXPECT_EQ(LineIds(summary.checkLines)[1], GetRegionRelationText(GpetSpotRegion::RegionCode(c.setting)).GetID());
        EXPECT_EQ(LineIds(summary.fixLines), c.fix ? std::vector<int32_t>{201571} : std::vector<int32_t>{});
    }
    // Pins one id as a plain number. The comparison in the loop gets its expectation from a
    // lookup, so a wrong fallback in that lookup could otherwise agree with itself.
    EXPECT_EQ(GetRegionRelationText(GpetSpotRegion::RegionCode(7)).GetID(), 200513);
}

// Kind and rename together give one code: kind 0 gives 1 whatever rename says, kind 1 gives 2, and
// kind 1 with rename gives 3. The unknown kind 5 is handled like 0. The ink values and the new
// name are handed over in each case, also where the code has no use for them, so the code alone
// decides what happens.
TEST_F(SpotItems, NamedSpotColourFixCodes) {
    struct Case {
        long kind;
        bool rename;
        bool fix;
        Strings fixes;
    } cases[] = {
        {0, true, true, {"remapspot(Gold,1,10 20 30 40,Metallic,0) L"}},
        {1, false, true, {"remapspot(Gold,2,10 20 30 40,Metallic,0) L"}},
        {1, true, true, {"remapspot(Gold,3,10 20 30 40,Metallic,0) L"}},
        {5, false, true, {"remapspot(Gold,1,10 20 30 40,Metallic,0) L"}},
        {1, true, false, {}},
    };
    for (const Case& c : cases) {
        auto item = Make<Named>({{Named::kName, GValue(GString("Gold"))},
                                 {Named::kFixOn, GValue(c.fix)},
                                 {Named::kFixKind, GValue(c.kind)},
                                 {Named::kCyan, GValue(10.0)},
                                 {Named::kMagenta, GValue(20.0)},
                                 {Named::kYellow, GValue(30.0)},
                                 {Named::kBlack, GValue(40.0)},
                                 {Named::kRename, GValue(c.rename)},
                                 {Named::kNewName, GValue(GString("Metallic"))}});
        EXPECT_EQ(item.GetCheckSelectionGroup(), kGpetGroupAll);
        EXPECT_EQ(item.GetFixSelectionGroup(), kGpetGroupAll);
        EXPECT_EQ(Checks(item), (Strings{"spot(Gold,1,0 W2)"}));
        EXPECT_EQ(Fixes(item), c.fixes) << c.kind << c.rename;
    }
}

// Kind 1 lists the four inks as label and value in turn, and rename appends one more such pair,
// 203260 and the new name. Rename has no effect with kind 5, which leaves just the heading 203250,
// although the fix built for that kind has the same code as kind 0.
TEST_F(SpotItems, NamedSpotColourSummary) {
    struct Case {
        bool fix;
        long kind;
        bool rename;
        std::vector<int32_t> fixes;
    } cases[] = {
        {false, 1, true, {}},
        {true, 0, false, {203250, 203251}},
        {true, 1, false, {203250, 200127, 203252, 0, 201814, 0, 201816, 0, 201818, 0}},
        {true, 1, true, {203250, 200127, 203252, 0, 201814, 0, 201816, 0, 201818, 0, 203260, 0}},
        {true, 5, true, {203250}},
    };
    for (const Case& c : cases) {
        auto item = Make<Named>({{Named::kName, GValue(GString("Gold"))},
                                 {Named::kFixOn, GValue(c.fix)},
                                 {Named::kFixKind, GValue(c.kind)},
                                 {Named::kCyan, GValue(12.5)},
                                 {Named::kRename, GValue(c.rename)},
                                 {Named::kNewName, GValue(GString("Metallic"))}});
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        EXPECT_EQ(LineIds(summary.checkLines), (std::vector<int32_t>{203210, 0}));
        EXPECT_EQ(summary.checkLines[1].GetParams().at(0).GetUTF8(), "Gold");
        EXPECT_EQ(LineIds(summary.fixLines), c.fixes) << c.kind;
        // The length tells which lines exist: more than three means that ink values are listed,
        // with cyan at index 3, and more than eleven means that the new name closes the list.
        // Without these guards the cases with short lists would be indexed past their end.
        if (c.fixes.size() > 3) {
            EXPECT_EQ(summary.fixLines[3].GetParams().at(0).GetUTF8(), "12.5");
        }
        if (c.fixes.size() > 11) {
            EXPECT_EQ(summary.fixLines[11].GetParams().at(0).GetUTF8(), "Metallic");
        }
    }
}

TEST_F(SpotItems, SpotNameItemsStoredFormAndEquality) {
    GmProfile store, p;
    auto all = Make<SpotAll>({{SpotAll::kRegionSetting, GValue(3L)}, {SpotAll::kFixOn, GValue(true)}});
    auto allBack = RoundTrip(all, store);
    EXPECT_EQ(allBack->GetLongParameter(SpotAll::kRegionSetting), 3);
    EXPECT_TRUE(allBack->GetBoolParameter(SpotAll::kFixOn));
    auto allOther = Make<SpotAll>({{SpotAll::kRegionSetting, GValue(3L)}});
    EXPECT_TRUE(all.IsEqualTo(allOther, p, p));  // the fix takes no part
    allOther.SetParameter(SpotAll::kRegionSetting, GValue(2L));
    EXPECT_FALSE(all.IsEqualTo(allOther, p, p));
    // Strictness is answered with false even against the item itself, so for this item it can't be
    // derived from equality.
    EXPECT_FALSE(all.IsAtLeastAsStrictAs(all, p, p));

    auto named = Make<Named>({{Named::kName, GValue(GString("Gold"))},
                              {Named::kFixOn, GValue(true)},
                              {Named::kFixKind, GValue(1L)},
                              {Named::kCyan, GValue(0.25)},
                              {Named::kBlack, GValue(40.0)},
                              {Named::kRename, GValue(true)},
                              {Named::kNewName, GValue(GString("Metallic"))}});
    GOPDFDict dict;
    auto back = RoundTrip(named, store, &dict);
    // Looks into the dictionary to see that the ink value is kept as a real number under 11067.
    // The value 0.25 has an exact binary form and would turn into 0 if it were stored as an
    // integer.
    EXPECT_DOUBLE_EQ(dict.GetRealValue(GAKey(11067L)), 0.25);
    for (const auto& param : named.GetParameters()) {
        ASSERT_TRUE(back->GetParameter(param.first)) << param.first;
        EXPECT_TRUE(*back->GetParameter(param.first) == param.second) << param.first;
    }
    auto sameName = Make<Named>({{Named::kName, GValue(GString("Gold"))}});
    auto otherName = Make<Named>({{Named::kName, GValue(GString("Silver"))}});
    // The name decides equality: the two items differ in fix, kind, inks, rename and new name and
    // are still equal, while another name makes them unequal.
    EXPECT_TRUE(named.IsEqualTo(sameName, p, p));
    EXPECT_FALSE(named.IsEqualTo(otherName, p, p));
}

// The setting is imported as 0 because the default is 2, so a value that was really taken over can
// be told from one left alone. With the check off the item stays at its defaults, but the three
// keys go in both cases.
TEST_F(SpotItems, SpotColoursUsedLegacyImport) {
    for (const char* check : {"1", "0"}) {
        ScopedLegacyKeys keys;
        GmProfile legacy;
        legacy.Put(1009, GString("1"));
        legacy.Put(12003, GString(check));
        legacy.Put(12004, GString("0"));
        legacy.Put(12201, GString("1"));
        auto item = Make<SpotAll>();
        const bool on = std::string(check) == "1";
        EXPECT_EQ(item.ImportFromLegacyProfile(legacy), on ? 1 : 0);
        EXPECT_EQ(item.GetLongParameter(SpotAll::kRegionSetting), on ? 0 : 2);
        EXPECT_EQ(item.GetBoolParameter(SpotAll::kFixOn), on);
        for (long key : {12003L, 12004L, 12201L}) EXPECT_FALSE(legacy.Has(key));
        EXPECT_TRUE(legacy.Has(1009));
    }
}

// One old profile holds many named colours, so the import is called again and again on it. Each
// call takes the next slot that is on and returns 2; a call that finds none returns 0, leaves the
// item as it was and clears the remaining keys. A caller has to go on until 0, or the old keys
// stay behind.
TEST_F(SpotItems, NamedSpotColourLegacySlotsBecomeOneItemEach) {
    ScopedLegacyKeys keys;
    GmProfile legacy;
    // Slot i has its check and name at 15000 + 2i and 15001 + 2i, and its fix in a block of eight
    // keys from 15200 + 8i. Slot 1 therefore uses 15002, 15003 and 15208 to 15215, slot 3 uses
    // 15006, 15007 and 15224 to 15231.
    auto putSlot = [&](long i, const char* name, const char* kind) {
        legacy.Put(15000 + 2 * i, GString("1"));
        legacy.Put(15001 + 2 * i, GString(name));
        legacy.Put(15200 + 8 * i, GString("1"));
        legacy.Put(15201 + 8 * i, GString(kind));
        legacy.Put(15202 + 8 * i, GString("12.5"));
        legacy.Put(15206 + 8 * i, GString("1"));
        legacy.Put(15207 + 8 * i, GString("New"));
    };
    legacy.Put(1012, GString("1"));
    putSlot(1, "Gold", "1");
    putSlot(3, "Silver", "0");
    // 15004 is the check key of slot 2. It holds a text other than "1", so the slot counts as off
    // and the second call must pass over it and reach Silver in slot 3.
    legacy.Put(15004, GString("Unused slot 2"));  // a slot whose check is off
    auto item = ImportedItem<Named>(legacy, 2);
    EXPECT_EQ(item.GetStringParameter(Named::kName).GetUTF8(), "Gold");
    EXPECT_EQ(item.GetLongParameter(Named::kFixKind), 1);
    EXPECT_DOUBLE_EQ(item.GetParameter(Named::kCyan)->GetDouble(), 12.5);
    EXPECT_TRUE(item.GetBoolParameter(Named::kRename));
    EXPECT_EQ(item.GetStringParameter(Named::kNewName).GetUTF8(), "New");
    EXPECT_FALSE(legacy.Has(15002));
    EXPECT_TRUE(legacy.Has(15003));  // only the check key of the slot taken goes
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(item.GetStringParameter(Named::kName).GetUTF8(), "Silver");
    EXPECT_EQ(item.GetLongParameter(Named::kFixKind), 0);
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), 0);
    EXPECT_EQ(item.GetStringParameter(Named::kName).GetUTF8(), "Silver");  // the last call sets nothing
    // Runs over slots 0 to 3, so it includes slots that were never filled, the one that was off
    // and the names of those already taken. All of this is cleared by the time the call with
    // result 0 has returned.
    for (long i = 0; i < 4; ++i) {
        ExpectLegacyKeysRemoved(legacy, {15000 + 2 * i, 15001 + 2 * i});
        for (long k = 0; k < 8; ++k) EXPECT_FALSE(legacy.Has(15200 + 8 * i + k));
    }
    EXPECT_TRUE(legacy.Has(1012));

    LegacyTextsProfile off({{1012, "0"}, {15000, "1"}, {15001, "Gold"}});
    auto none = ImportedItem<Named>(off, 0);
    EXPECT_TRUE(none.GetStringParameter(Named::kName).IsEmpty());
    ExpectLegacyKeysRemoved(off, {15000, 15001});
}

// Over a page of separations -----------------------------------------------------------

// A 200 x 200 page filling, in this order: a Gold separation, the All and None separations,
// a Cyan separation, a Silver separation off the page (at 300, 300), and DeviceCMYK.
enum SpotObject { kGold, kAll, kNone, kCyan, kSilverOff, kProcess, kSpotCount };

// The drawing order in the content must stay the same as in SpotObject, because the tests use
// those values as indexes into the list of fills. The squares don't overlap, so each colour can be
// judged alone.
std::string WriteSpotPage(const std::string& path) {
    PdfBuilder pdf;
    // An exponential function with N 1 is a straight line from C0 to C1. At tint 1 it yields 0 0.2
    // 0.8 0.1, the CMYK values that the named fix through the alternate space is expected to write
    // for Gold.
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>";
    auto sep = [&](const char* name) { return std::string("[/Separation /") + name + " /DeviceCMYK " + tint + "]"; };
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /Sg " + sep("Gold") + " /Sa " + sep("All") +
                    " /Sn " + sep("None") + " /Sc " + sep("Cyan") + " /Ss " + sep("Silver") + " >> >>",
                "/Sg cs 1 scn 10 10 20 20 re f\n/Sa cs 0.5 scn 40 10 20 20 re f\n/Sn cs 1 scn 70 10 20 20 re f\n"
                "/Sc cs 0.7 scn 100 10 20 20 re f\n/Ss cs 1 scn 300 300 20 20 re f\n0 0 0 1 k 130 10 20 20 re f\n");
    return WrittenPdf(pdf, path);
}

// The fill colour space names of the page's filled paths, in content order.
Strings FillSpaces(const std::string& path) {
    Strings out;
    for (const auto& fill : PageFills(path)) out.push_back(fill.first);
    return out;
}

class SpotItemsOnFiles : public WithDefaultActor<SpotItems> {
protected:
    // Writes the page anew before each test, so no test depends on what an earlier one left in the
    // temporary folder.
    void SetUp() override {
        WithDefaultActor::SetUp();
        fPath = WriteSpotPage(::testing::TempDir() + "spot-items-page.pdf");
    }
    // The findings of the item's messages over the file; with an output, the run saves there.
    std::vector<int32_t> Run(GpetProfileItem& item, bool fixing, const std::string& path,
                             const std::string& output = "", int32_t messageGroup = 0) {
        ItemTestProfile profile(fixing, item);
        std::vector<int32_t> ids;
        // A message id divided by 1000 gives its group, and 0 as argument means the group of the
        // colour-kind check. The other items report under their own group, so their tests must
        // pass it or their findings would be filtered away. With -1 no id from 0 upwards is kept,
        // for runs whose findings don't matter.
        const int32_t group = messageGroup ? messageGroup : int32_t(GOVCheckColorType::MessageID(0) / 1000);
        for (int32_t id : RunItemProfile(profile, path, output))
            if (id / 1000 == group) ids.push_back(id);
        return ids;
    }
    std::string fPath;
};

TEST_F(SpotItemsOnFiles, SpotColourFixTurnsRealSpotsIntoCMYKAndKeepsAllNoneAndProcess) {
    RequireTools("qpdf");
    auto item = Make<Spot>();
    const auto before = Run(item, false, fPath);
    EXPECT_EQ(before.size(), 5u) << "every separation is spot colour to the check";

    // Restricted to objects inside the page, the Silver square off the page is not reported.
    auto inside = Make<Spot>({{Spot::kRegionOn, GValue(true)}, {Spot::kRegionSetting, GValue(0L)}});
    // One finding less than for the whole page: the four separations on the page remain and Silver
    // at 300, 300 drops out.
    EXPECT_EQ(Run(inside, false, fPath).size(), before.size() - 1);

    item.SetParameter(Spot::kFixOn, GValue(true));
    const std::string out = ::testing::TempDir() + "spot-items-fixed.pdf";
    Run(item, true, fPath, out);
    ASSERT_TRUE(QpdfCheck(out));
    const Strings spaces = FillSpaces(out);
    // Guards the indexing below. It also shows that the fix dropped no filled path and added none.
    ASSERT_EQ(spaces.size(), size_t(kSpotCount));
    EXPECT_EQ(spaces[kGold], "CMYK");
    EXPECT_EQ(spaces[kSilverOff], "CMYK");
    EXPECT_EQ(spaces[kAll], FillSpaces(fPath)[kAll]);
    EXPECT_EQ(spaces[kNone], FillSpaces(fPath)[kNone]);
    EXPECT_EQ(spaces[kCyan], FillSpaces(fPath)[kCyan]);
    EXPECT_EQ(spaces[kProcess], "CMYK");
    // Gold and Silver are now CMYK, so of the five findings three are left: All, None and Cyan,
    // which the check reports but the fix leaves as they are.
    EXPECT_EQ(Run(item, false, out).size(), before.size() - 2);

    // The fix restricted to the inside of the page leaves the Silver square alone.
    inside.SetParameter(Spot::kFixOn, GValue(true));
    const std::string insideOut = ::testing::TempDir() + "spot-items-fixed-inside.pdf";
    Run(inside, true, fPath, insideOut);
    const Strings insideSpaces = FillSpaces(insideOut);
    ASSERT_EQ(insideSpaces.size(), size_t(kSpotCount));
    EXPECT_EQ(insideSpaces[kGold], "CMYK");
    EXPECT_EQ(insideSpaces[kSilverOff], FillSpaces(fPath)[kSilverOff]);
}

TEST_F(SpotItemsOnFiles, SeparationCountFindsTheInksTheContentNeeds) {
    // The page needs Cyan, Magenta, Yellow, Black, Gold and Silver: six separations.
    const int32_t group = kGOVActionCheckNumSeparations;
    // Each case reports at most once for the page, not once per separation. With Gold and Silver
    // named, 6 - 2 = 4 is not more than 4, so nothing is found; written in lower case without
    // ignore case they match nothing and all 6 count. With process when used off, just Cyan and
    // Black count beside the two spots, which makes 4: more than 3 but not more than 4.
    struct Case {
        const char* name;
        std::vector<std::pair<long, GValue>> values;
        size_t findings;
    } cases[] = {
        {"MoreThanFive", {{Seps::kNumber, GValue(5L)}}, 1},
        {"MoreThanSix", {{Seps::kNumber, GValue(6L)}}, 0},
        {"NotEqualSix", {{Seps::kOperator, GValue(3L)}, {Seps::kNumber, GValue(6L)}}, 0},
        {"SpotsOnlyMoreThanOne", {{Seps::kNumber, GValue(1L)}, {Seps::kSpotsOnly, GValue(true)}}, 1},
        {"SpotsOnlyMoreThanTwo", {{Seps::kNumber, GValue(2L)}, {Seps::kSpotsOnly, GValue(true)}}, 0},
        {"NamedLeftOut",
         {{Seps::kNumber, GValue(4L)},
          {Seps::kUseNames, GValue(true)},
          {Seps::kNames, GValue(GString("Gold, Silver"))}},
         0},
        {"NamesUnusedCountAll", {{Seps::kNumber, GValue(4L)}, {Seps::kNames, GValue(GString("Gold, Silver"))}}, 1},
        {"NamesOtherCase",
         {{Seps::kNumber, GValue(4L)}, {Seps::kUseNames, GValue(true)}, {Seps::kNames, GValue(GString("gold,silver"))}},
         1},
        {"NamesIgnoringCase",
         {{Seps::kNumber, GValue(4L)},
          {Seps::kUseNames, GValue(true)},
          {Seps::kIgnoreCase, GValue(true)},
          {Seps::kNames, GValue(GString("gold,silver"))}},
         0},
        // Inside the page only: Silver lies off the page.
        {"InsideOnly",
         {{Seps::kNumber, GValue(5L)}, {Seps::kRegionOn, GValue(true)}, {Seps::kRegionSetting, GValue(0L)}},
         0},
        // Only plates with ink: 0 0 0 1 k and the Cyan separation need Cyan and Black.
        {"InkedPlatesOnly", {{Seps::kNumber, GValue(3L)}, {Seps::kProcessWhenUsed, GValue(false)}}, 1},
        {"InkedPlatesOnlyMoreThanFour", {{Seps::kNumber, GValue(4L)}, {Seps::kProcessWhenUsed, GValue(false)}}, 0},
        {"FewerThanTwo", {{Seps::kOperator, GValue(0L)}, {Seps::kNumber, GValue(2L)}}, 0},
    };
    for (const Case& c : cases) {
        auto item = Make<Seps>();
        for (const auto& v : c.values) item.SetParameter(v.first, v.second);
        EXPECT_EQ(Run(item, false, fPath, "", group).size(), c.findings) << c.name;
    }
    // Ghostscript's separation device makes the same six plates.
    RequireTools("gs");
    {
        const std::string plates = ::testing::TempDir() + "spot-count-plates";
        // The folder is emptied first, because plates left from an earlier run would be counted as
        // well.
        RunTestCommand("rm -rf " + ShellQuote(plates) + " && mkdir -p " + ShellQuote(plates));
        RunTestCommand("gs -q -dBATCH -dNOPAUSE -r10 -sDEVICE=tiffsep -sOutputFile=" + ShellQuote(plates + "/p.tif") +
                       " " + ShellQuote(fPath) + " >/dev/null 2>&1");
        // The device writes one file per separation with the ink name in brackets, and a composite
        // under the plain name. Counting names with an opening bracket therefore leaves the
        // composite out.
        EXPECT_EQ(RunTestCommand("ls " + ShellQuote(plates) + " | grep -c '('").output, "6\n");
        for (const char* plate : {"Cyan", "Magenta", "Yellow", "Black", "Gold", "Silver"})
            EXPECT_EQ(RunTestCommand("test -f " + ShellQuote(plates + "/p(" + plate + ").tif") + "; echo $?").output,
                      "0\n")
                << plate;
    }
}

// Unlike the colour-kind check, this one passes over All, None and the Cyan separation, so Gold
// and Silver are the sole candidates and the region decides which is found. The unknown setting 7
// means inside and gives Gold, 1 gives Silver, and the default 2 again gives Gold.
TEST_F(SpotItemsOnFiles, SpotColoursUsedAreReportedAndRemappedInTheRegion) {
    RequireTools("qpdf");
    const int32_t group = kGOVActionCheckSpotByName;
    auto anywhere = Make<SpotAll>({{SpotAll::kRegionSetting, GValue(7L)}});  // region code 1: inside
    EXPECT_EQ(Run(anywhere, false, fPath, "", group).size(), 1u) << "Gold; Silver lies off the page";
    auto outside = Make<SpotAll>({{SpotAll::kRegionSetting, GValue(1L)}});
    EXPECT_EQ(Run(outside, false, fPath, "", group).size(), 1u) << "Silver";
    auto inOrAcross = Make<SpotAll>();
    EXPECT_EQ(Run(inOrAcross, false, fPath, "", group).size(), 1u);

    outside.SetParameter(SpotAll::kFixOn, GValue(true));
    const std::string out = ::testing::TempDir() + "spot-all-fixed.pdf";
    Run(outside, true, fPath, out, group);
    ASSERT_TRUE(QpdfCheck(out));
    const Strings spaces = FillSpaces(out), before = FillSpaces(fPath);
    ASSERT_EQ(spaces.size(), size_t(kSpotCount));
    EXPECT_EQ(spaces[kSilverOff], "CMYK");
    // Gold is a real spot colour too and stays because it lies on the page, outside the region of
    // the fix. All, None and Cyan stay although the fix is addressed to the name All, which here
    // doesn't mean the separation of that name.
    for (int i : {kGold, kAll, kNone, kCyan}) EXPECT_EQ(spaces[size_t(i)], before[size_t(i)]) << i;
    EXPECT_EQ(Run(outside, false, out, "", group).size(), 0u);
}

TEST_F(SpotItemsOnFiles, NamedSpotColourFixes) {
    RequireTools("qpdf");
    const int32_t group = kGOVActionCheckSpotByName;
    auto item = Make<Named>({{Named::kName, GValue(GString("Gold"))}});
    EXPECT_EQ(Run(item, false, fPath, "", group).size(), 1u);
    // The name is matched with its case: the page has Gold, so gold finds nothing.
    auto absent = Make<Named>({{Named::kName, GValue(GString("gold"))}});
    EXPECT_EQ(Run(absent, false, fPath, "", group).size(), 0u);

    struct Case {
        const char* name;
        long kind;
        bool rename;
        std::string space;
        std::vector<double> values;
    } cases[] = {
        {"ThroughAlternate", 0, false, "CMYK", {0, 0.2, 0.8, 0.1}},  // the alternate at full tint
        {"GivenValues", 1, false, "CMYK", {0.1, 0.2, 0.3, 0.4}},
        {"Renamed", 1, true, "Separation (Metallic)", {1}},
    };
    const auto before = PageFills(fPath);
    for (const Case& c : cases) {
        // One item serves all the cases, so each round sets every parameter it depends on; a value
        // left out here would carry over from the round before.
        item.SetParameter(Named::kFixOn, GValue(true));
        item.SetParameter(Named::kFixKind, GValue(c.kind));
        item.SetParameter(Named::kRename, GValue(c.rename));
        item.SetParameter(Named::kNewName, GValue(GString("Metallic")));
        // The four ink parameters have consecutive keys from kCyan on, which this loop relies on.
        // The values are percentages: 10, 20, 30 and 40 come out as 0.1, 0.2, 0.3 and 0.4 in the
        // page.
        for (long k = 0; k < 4; ++k) item.SetParameter(Named::kCyan + k, GValue(10.0 * double(k + 1)));
        const std::string out = ::testing::TempDir() + "spot-named-" + c.name + ".pdf";
        Run(item, true, fPath, out, group);
        ASSERT_TRUE(QpdfCheck(out)) << c.name;
        const auto after = PageFills(out);
        ASSERT_EQ(after.size(), before.size()) << c.name;
        EXPECT_EQ(after[kGold].first, c.space) << c.name;
        ASSERT_EQ(after[kGold].second.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(after[kGold].second[i], c.values[i], 0.01) << c.name << i;
        // Everything except Gold must keep both its colour space and its values, Silver included,
        // although it is a spot colour with the same tint function.
        for (size_t i = 0; i < before.size(); ++i)
            if (i != kGold) {
                EXPECT_EQ(after[i], before[i]) << c.name << " object " << i;
            }
        // A fresh item without a fix looks for the old name in the output. This holds for the
        // renamed case as well, since the colorant there is now called Metallic.
        Named recheck = Make<Named>({{Named::kName, GValue(GString("Gold"))}});
        EXPECT_EQ(Run(recheck, false, out, "", group).size(), 0u) << c.name;
    }
    // The renamed colorant prints on its own plate with the new name.
    RequireTools("gs");
    {
        // Reads the file that the Renamed case above has saved, so the name here must stay in step
        // with the name of that case.
        const std::string out = ::testing::TempDir() + "spot-named-Renamed.pdf";
        const std::string plates = ::testing::TempDir() + "spot-plates";
        RunTestCommand("rm -rf " + ShellQuote(plates) + " && mkdir -p " + ShellQuote(plates));
        RunTestCommand("gs -q -dBATCH -dNOPAUSE -r10 -sDEVICE=tiffsep -sOutputFile=" + ShellQuote(plates + "/p.tif") +
                       " " + ShellQuote(out) + " >/dev/null 2>&1");
        const std::string listing = RunTestCommand("ls " + ShellQuote(plates)).output;
        EXPECT_NE(listing.find("Metallic"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("Gold"), std::string::npos) << listing;
    }
}

TEST_F(SpotItemsOnFiles, DamagedSeparationsAreNoCrash) {
    RequireTools("qpdf");
    // Separations without a name or tint transform, a DeviceN without colorants, a colour
    // space that is a number, and a sound Gold square last.
    PdfBuilder pdf;
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>";
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /ColorSpace << /Sa [/Separation] /Sb [/Separation /Bad /DeviceCMYK] "
        "/Sc [/DeviceN [] /DeviceCMYK 5] /Sd 42 /Sg [/Separation /Gold /DeviceCMYK " +
            tint + "] >> >>",
        "/Sa cs 1 scn 10 10 5 5 re f\n/Sb cs 1 scn 20 10 5 5 re f\n/Sc cs 1 scn 30 10 5 5 re f\n"
        "/Sd cs 1 scn 40 10 5 5 re f\n/Sg cs 1 scn 50 10 5 5 re f\n");
    const std::string path = ::testing::TempDir() + "spot-damaged.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    // Taken before the items run, so that each run over the damaged file can be shown to have left
    // the input unchanged.
    const std::string fingerprint = PdfBuilder::Fingerprint(path);

    auto spot = Make<Spot>({{Spot::kFixOn, GValue(true)}});
    auto seps = Make<Seps>({{Seps::kNumber, GValue(0L)}});
    auto all = Make<SpotAll>({{SpotAll::kFixOn, GValue(true)}});
    auto named = Make<Named>({{Named::kName, GValue(GString("Gold"))},
                              {Named::kFixOn, GValue(true)},
                              {Named::kFixKind, GValue(1L)},
                              {Named::kRename, GValue(true)},
                              {Named::kNewName, GValue(GString("Metallic"))}});
    // The element type is spelled out because the four addresses have different types, from which
    // no common one could be deduced. The separation count item has no fix, but it runs in fixing
    // mode like the others and must also save a file that holds up.
    for (GpetProfileItem* item : std::initializer_list<GpetProfileItem*>{&spot, &seps, &all, &named}) {
        const std::string out = ::testing::TempDir() + "spot-damaged-" + std::to_string(item->GetID()) + ".pdf";
        std::vector<int32_t> found;
        // The findings are thrown away with group -1; what counts is that the run ends without an
        // exception and that the output passes qpdf. Each item writes to a name with its own id,
        // so no output replaces another.
        EXPECT_NO_THROW(found = Run(*item, true, path, out, -1)) << item->GetID();
        EXPECT_TRUE(QpdfCheck(out)) << item->GetID();
        EXPECT_EQ(PdfBuilder::Fingerprint(path), fingerprint) << "the input stays as it was";
    }
    // The sound Gold square is still found and counted.
    EXPECT_EQ(Run(named, false, path, "", kGOVActionCheckSpotByName).size(), 1u);
    // The item asks for more than 0 separations, so a single finding shows that the count was
    // still made despite the broken colour spaces before the Gold square.
    EXPECT_EQ(Run(seps, false, path, "", kGOVActionCheckNumSeparations).size(), 1u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
