// The font type, name, vendor, artificial style and corrupt-font items: the visitors they
// append, their stored parameters, strictness, older-profile import and summaries.
#include <gtest/gtest.h>

#include <functional>

#include "DocumentItemRun.h"
#include "FontItemProfiles.h"
#include "GOText.h"
#include "GOVTable.h"
#include "GpetGeneral.h"
#include "GpetProfileCompiler.h"
#include "GOVActionsLayer.h"
#include "GOVFontKindChecks.h"
#include "GOVFontNameVisitors.h"
#include "GOVSelectType.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetFontCorrupt.h"
#include "GpetFontItems.h"
#include "GpetFontName.h"
#include "GpetFontStyle.h"
#include "GpetFontTypeItems.h"
#include "GpetFontVendor.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "ScopedLegacyKeys.h"

namespace {
namespace TARVEX_UNITY_ID {

// Font-related profile items are taken through their whole life here: creation by type number,
// compiling into visitors, saving and reading back, comparison, summaries and import from older
// profiles. Most of the checking is table-driven: a row names an item type, the parameters to set
// over the values it is created with, and the expected outcome. Visitors and summary lines are
// first turned into short strings, so a row can state a whole sequence as text. The item manager
// is shared global state, so it is emptied and refilled around each test, and items can be made
// only after that has happened.
class FontItems : public ::testing::Test {
protected:
    // The manager is set to null before the item classes are registered; the other way round, the
    // new registrations would be dropped with it.
    void SetUp() override {
        GOVActionsLayer::Initialize();
        SetProfileItemManager(nullptr);
        GpetRegisterFontItems();
        // The fixing row of CompiledProfilesHoldTheItemsVisitors puts an item of this type into
        // its profile next to the font item, so this class is registered beside the font ones.
        GpetRegisterItemClass(GpetGeneral::kTypeID, []() -> GpetProfileItem* { return new GpetGeneral; });
    }
    // Undoes SetUp in reverse: the manager goes first, then the actions layer that was initialized
    // before it.
    void TearDown() override {
        SetProfileItemManager(nullptr);
        GOVActionsLayer::Finalize();
    }
    // The raw pointer from the manager is owned by the caller, so it is wrapped at once and freed
    // even when an assertion ends the test early. A null result is left for the caller to check.
    static std::unique_ptr<GpetProfileItem> Make(long type) {
        return std::unique_ptr<GpetProfileItem>(GetProfileItemManager()->CreateItem(type));
    }
    // Lets a bare visitor list and the table of a compiled profile go through the same formatter,
    // so both can be compared with the same strings.
    static std::vector<std::string> Describe(GpetVisitorList& list) { return Describe(VisitorListGetVisitors(list)); }
    // The visitors as text: class and arguments; "*" for the visitors of other kinds.
    static std::vector<std::string> Describe(const GTable<GOVisitorBase*>& visitors) {
        std::vector<std::string> out;
        for (GOVisitorBase* v : visitors) {
            // Whatever matches none of the casts below keeps this mark.
            // CompiledProfilesHoldTheItemsVisitors relies on it to recognise the closing visitors.
            // The casts are not chained with else, so if a visitor matched two of them, the later
            // text would win.
            std::string text = "*";
            if (auto* select = dynamic_cast<GOVSelectType*>(v)) {
                // Two selections get names of their own. Another GOVSelectType becomes
                // "SelectType" and not "*", so it would not be trimmed from the end of a compiled
                // sequence and would show up as a difference.
                const GOObjectType& types = select->GetSelectedTypes();
                text = types == GOTextBase::GetClassType() ? "SelectTextBase"
                       : types == GOText::GetClassType()   ? "SelectText"
                                                           : "SelectType";
            }
            // Flags print as 0 or 1: "FontType(1,0,1)" is font type 1 with skip-invisible off and
            // skip-embedded on.
            if (auto* c = dynamic_cast<GOVCheckFontType*>(v))
                text = "FontType(" + std::to_string(c->GetFontType()) + "," + std::to_string(c->GetSkipInvisible()) +
                       "," + std::to_string(c->GetSkipEmbedded()) + ")";
            if (dynamic_cast<GOVCheckCityFonts*>(v)) text = "CityFonts";
            if (auto* c = dynamic_cast<GOVCheckFontVendor*>(v))
                text = "Vendor('" + c->GetVendor().GetUTF8() + "'," + std::to_string(c->GetOtherVendors()) + ")";
            if (auto* c = dynamic_cast<GOVCheckFontArtificial*>(v))
                text = "Artificial(" + std::to_string(c->GetArtificialType()) + ")";
            if (auto* c = dynamic_cast<GOVCheckMissingCharacters*>(v))
                text = "Missing(" + std::to_string(c->GetDamagedOnly()) + ")";
            if (auto* c = dynamic_cast<GOVCheckByFontName*>(v))
                text = "ByName('" + c->GetName().GetUTF8() + "'," + std::to_string(c->GetOtherNames()) + ")";
            // Table entries are joined without a separator. One entry with an empty replacement
            // and logging on gives "Substitute('Arial'->'',log)"; with logging off the text ends
            // in ")" alone.
            if (auto* c = dynamic_cast<GOVChangeSubstituteFont*>(v)) {
                text = "Substitute(";
                for (const auto& entry : c->GetTable())
                    text += "'" + entry.first.Str() + "'->'" + entry.second.Str() + "'";
                text += c->GetLogging() ? ",log)" : ")";
            }
            out.push_back(text);
        }
        return out;
    }
};

using Params = std::vector<std::pair<long, GValue>>;

// Asks the items directly, without a profile. Some rows pin how odd values are treated: for type
// 89, key 18008 maps 0 to font type 7 and 1 to font type 6, while 2, its value on creation, and
// the out-of-range 5 both give 3. For type 91, 7 in key 18002 counts as on and prints as 1. For
// type 144 the flag is inverted: key 0 set to false gives "Missing(1)".
TEST_F(FontItems, CompiledVisitorsFollowTheSettings) {
    // The group tells who supplies the selection in front of a check. With 1 or 2 the item appends
    // its check alone and leaves the selection to the profile compiler. With -1 it brings its own,
    // which is why the rows of type 92 start with "SelectTextBase".
    struct Case {
        long type;
        Params params;
        long group;
        Strings checks;
        Strings fixes;
    } cases[] = {
        {85, {}, 2, {"FontType(5,0,0)"}, {}},
        {85, {{18004, GValue(true)}, {18000, GValue(false)}}, 2, {"FontType(5,1,0)"}, {}},
        {86, {{18007, GValue(true)}}, 2, {"FontType(1,0,1)"}, {}},
        {87, {}, 2, {"FontType(2,1,0)"}, {}},
        {88, {}, 2, {"FontType(4,1,0)"}, {}},
        {89, {}, 2, {"FontType(3,1,0)"}, {}},
        {89, {{18008, GValue(0L)}}, 2, {"FontType(7,1,0)"}, {}},
        {89, {{18008, GValue(1L)}}, 2, {"FontType(6,1,0)"}, {}},
        {89, {{18008, GValue(5L)}}, 2, {"FontType(3,1,0)"}, {}},
        {90, {}, 2, {"CityFonts"}, {}},
        {91, {}, 2, {"Vendor('',0)"}, {}},
        {91, {{18002, GValue(7L)}, {18003, GValue(GString("URW"))}}, 2, {"Vendor('URW',1)"}, {}},
        {92, {}, -1, {"SelectTextBase", "ByName('',0)"}, {}},
        {92,
         {{18020, GValue(GString("Arial"))}, {18022, GValue(GString("Helvetica"))}},
         -1,
         {"SelectTextBase", "ByName('Arial',0)"},
         {}},
        {92,
         {{18020, GValue(GString("Arial"))}, {18021, GValue(true)}},
         -1,
         {"SelectTextBase", "ByName('Arial',0)"},
         {"SelectTextBase", "Substitute('Arial'->'',log)"}},
        {132, {}, 1, {"Artificial(1)"}, {}},
        {133, {}, 1, {"Artificial(2)"}, {}},
        {134, {}, 1, {"Artificial(3)"}, {}},
        {144, {}, 2, {"Missing(0)"}, {}},
        {144, {{0, GValue(false)}}, 2, {"Missing(1)"}, {}},
    };
    for (const Case& c : cases) {
        auto item = Make(c.type);
        ASSERT_TRUE(item) << c.type;
        // Parameters go on top of the values from creation, so an empty list in a row tests the
        // defaults.
        for (const auto& p : c.params) item->SetParameter(p.first, p.second);
        GpetVisitorList checks, fixes;
        item->CreateCheckVisitors(nullptr, checks);
        // Fix visitors are requested for each row, so an empty expected list means that the item
        // itself declined. Type 92 adds a substitution when key 18021 is on; a replacement name in
        // 18022 without that flag adds nothing.
        item->CreateFixVisitors(nullptr, true, fixes);
        EXPECT_EQ(item->GetCheckSelectionGroup(), c.group) << c.type;
        // No item here shares a selection for its fixes: the substitution of type 92 carries its
        // own "SelectTextBase" in the fix list.
        EXPECT_EQ(item->GetFixSelectionGroup(), -1) << c.type;
        EXPECT_EQ(Describe(checks), c.checks) << c.type;
        EXPECT_EQ(Describe(fixes), c.fixes) << c.type;
    }
}

// Repeats the visitor check one level up, through the profile compiler, where a selection group
// turns into a real visitor: group 2 appears as "SelectTextBase", and group 1 as "SelectText" in
// the row for type 133.
TEST_F(FontItems, CompiledProfilesHoldTheItemsVisitors) {
    // One item per profile: the shared pre-selection (group 1 or 2) or the item's own, its
    // check, then the visitors every compiled profile ends with.
    struct Case {
        long type;
        Params params;
        bool fixing;
        Strings sequence;
    } cases[] = {
        {85, {}, false, {"SelectTextBase", "FontType(5,0,0)"}},
        {89, {{18008, GValue(0L)}}, false, {"SelectTextBase", "FontType(7,1,0)"}},
        {90, {}, false, {"SelectTextBase", "CityFonts"}},
        {91, {{18002, GValue(1L)}, {18003, GValue(GString("URW"))}}, false, {"SelectTextBase", "Vendor('URW',1)"}},
        {133, {}, false, {"SelectText", "Artificial(2)"}},
        {144, {}, false, {"SelectTextBase", "Missing(0)"}},
        {92,
         {{18020, GValue(GString("Arial"))}, {18021, GValue(true)}, {18022, GValue(GString("Helvetica"))}},
         false,
         {"SelectTextBase", "ByName('Arial',0)"}},
        // With fixing on, the fix pass comes first; the name item's check stays.
        {92,
         {{18020, GValue(GString("Arial"))}, {18021, GValue(true)}, {18022, GValue(GString("Helvetica"))}},
         true,
         {"SelectTextBase", "Substitute('Arial'->'Helvetica',log)", "SelectTextBase", "ByName('Arial',0)"}},
    };
    for (const Case& c : cases) {
        GmProfile profile;
        // The last two rows hold identical settings for type 92, so the general item added here is
        // the whole difference between them. Without it the substitution stays out of the table
        // even though key 18021 is on.
        if (c.fixing)
            AddFontTestItem(profile, GpetGeneral::kTypeID,
                            {{GpetGeneral::kFixingEnabled, GValue(true)}, {GpetGeneral::kFixLogging, GValue(true)}});
        AddFontTestItem(profile, c.type, c.params);
        GOVTable table;
        // Zero means the table was built. Stopping here on another value keeps the comparison from
        // running on an incomplete table.
        ASSERT_EQ(BuildVisitorTable(table, &profile, nullptr, nullptr), 0) << c.type;
        // Trimming works from the back and stops at the first named visitor, so an unexpected "*"
        // before or between the item's visitors stays in and fails the comparison.
        Strings sequence = Describe(table.GetVisitors());
        // The compiler's closing visitors (selection of everything and the informs) are not the item's.
        while (!sequence.empty() && sequence.back() == "*") sequence.pop_back();
        EXPECT_EQ(sequence, c.sequence) << c.type;
    }
}

TEST_F(FontItems, ChecksCarryTheItemSeverity) {
    // Key 100004 holds the severity. Values 1 and 2 give the same warning level, 3, and are told
    // apart by the sign-off flag alone; 0 gives level 2 without sign-off.
    struct Case {
        long severity;
        GrWarningLevel::Type level;
        bool signOff;
    } cases[] = {
        {0, GrWarningLevel::Type(2), false}, {1, GrWarningLevel::Type(3), false}, {2, GrWarningLevel::Type(3), true}};
    for (long type : {85L, 87L, 90L, 91L, 92L, 132L, 144L}) {
        for (const Case& c : cases) {
            auto item = Make(type);
            item->SetParameter(100004, GValue(c.severity));
            GpetVisitorList checks;
            item->CreateCheckVisitors(nullptr, checks);
            // The check is the last visitor an item appends. Taking the first would fail for type
            // 92, whose list starts with a selection. A visitor that does not derive from
            // GrDefaultLogging makes the cast null, and the assertion catches that.
            auto* check = dynamic_cast<GrDefaultLogging*>(VisitorListGetVisitors(checks).Last());
            ASSERT_TRUE(check) << type;
            EXPECT_EQ(check->GetWarningLevel(), c.level) << type << " " << c.severity;
            EXPECT_EQ(check->GetAllowSignOff(), c.signOff) << type << " " << c.severity;
        }
    }
}

// Two things are verified for each type: the dictionary holds exactly the item's own keys, and an
// item created from that dictionary alone has the same parameters as the one saved.
TEST_F(FontItems, ItemDictionariesHoldTheirKeysAndComeBack) {
    struct Case {
        long type;
        Params params;
        std::vector<long> keys;  // the item's own keys, in the order they are written
    } cases[] = {
        {85, {{18004, GValue(true)}, {18000, GValue(false)}}, {18004, 18005, 18000}},
        {86, {{18007, GValue(true)}}, {18006, 18007, 18001}},
        {87, {}, {}},
        {88, {}, {}},
        {89, {{18008, GValue(1L)}}, {18008}},
        {90, {}, {}},
        {91, {{18002, GValue(1L)}, {18003, GValue(GString("Linotype \xC3\xA9"))}}, {18002, 18003}},
        {92,
         {{18020, GValue(GString("Arial"))}, {18021, GValue(true)}, {18022, GValue(GString("Helvetica"))}},
         {18020, 18021, 18022}},
        {132, {}, {}},
        {133, {}, {}},
        {134, {}, {}},
        {144, {{0, GValue(false)}}, {0}},
    };
    for (const Case& c : cases) {
        auto item = Make(c.type);
        for (const auto& p : c.params) item->SetParameter(p.first, p.second);
        // The dictionary is made inside this profile's document, so the profile is declared before
        // the settings and outlives them.
        GmProfile store;
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        std::vector<long> own;
        for (const std::string& key : settings.GetDict().GetHandle().getKeys()) {
            // The first character of a key is the slash of the PDF name; the rest must be a
            // number, or stol throws. Numbers from 100000 up, such as the severity 100004, are not
            // the item's own keys and are left out.
            const long number = std::stol(key.substr(1));
            if (number < 100000) own.push_back(number);
        }
        // Keys come out of the dictionary sorted, not in writing order, so the expected ones are
        // sorted too. For type 85 the row's 18004, 18005, 18000 becomes 18000, 18004, 18005.
        std::vector<long> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(own, expected) << c.type;
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        ASSERT_TRUE(back) << c.type;
        // Equal sizes, together with the loop that finds each original key in the copy, rule out
        // both lost and additional parameters.
        EXPECT_EQ(back->GetParameters().GetSize(), item->GetParameters().GetSize()) << c.type;
        for (const auto& entry : item->GetParameters()) {
            const GValue* value = back->GetParameter(entry.first);
            ASSERT_TRUE(value) << c.type << " " << entry.first;
            EXPECT_TRUE(*value == entry.second) << c.type << " " << entry.first;
        }
    }
    // The TrueType defaults as stored.
    auto trueType = Make(85);
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    trueType->Save(settings);
    // Starting from true makes the first check meaningful: 18004 passes only if a stored false
    // overwrites it. The variable is then false after 18005, so 18000 in turn passes only if a
    // stored true is read.
    bool value = true;
    EXPECT_TRUE(settings.GetDict().GetBoolean(GAKey(18004L), value) && !value);
    EXPECT_TRUE(settings.GetDict().GetBoolean(GAKey(18005L), value) && !value);
    EXPECT_TRUE(settings.GetDict().GetBoolean(GAKey(18000L), value) && value);
}

// IsAtLeastAsStrictAs is expected to be false for equal settings, as with two untouched items of
// type 89, so no row has both results true. Callers that want "stricter or the same" have to ask
// both questions.
TEST_F(FontItems, StrictnessAndEquality) {
    // One empty profile stands on both sides, so the rows differ by the items' parameters alone.
    GmProfile p;
    // For vendors, an item with 18002 on and name A looks for vendors other than A. It therefore
    // covers an item that looks for B, but not one that looks for A. Two type 85 items with
    // different flags on cover each other in neither direction, and key 18000 does not count at
    // all. Names are compared with case, so "X" and "x" are neither equal nor ordered.
    struct Case {
        long type;
        Params mine, theirs;
        bool atLeastAsStrict, equal;
    } cases[] = {
        // TrueType: a flag on narrows the check.
        {85, {}, {{18004, GValue(true)}}, true, false},
        {85, {{18004, GValue(true)}}, {}, false, false},
        {85, {{18000, GValue(false)}}, {}, false, true},
        {85, {{18005, GValue(true)}}, {{18004, GValue(true)}}, false, false},
        {85, {{18004, GValue(true)}}, {{18005, GValue(true)}}, false, false},
        {86, {}, {{18006, GValue(true)}, {18007, GValue(true)}}, true, false},
        // Composite: 2 covers the narrower kinds.
        {89, {}, {{18008, GValue(0L)}}, true, false},
        {89, {{18008, GValue(0L)}}, {}, false, false},
        {89, {}, {}, false, true},
        {89, {{18008, GValue(5L)}}, {}, false, false},
        // Vendor.
        {91, {{18002, GValue(1L)}, {18003, GValue(GString("A"))}}, {{18003, GValue(GString("B"))}}, true, false},
        {91, {{18002, GValue(1L)}, {18003, GValue(GString("A"))}}, {{18003, GValue(GString("A"))}}, false, false},
        {91, {{18003, GValue(GString("B"))}}, {{18002, GValue(1L)}, {18003, GValue(GString("A"))}}, false, false},
        {91, {{18003, GValue(GString("A"))}}, {{18003, GValue(GString("A"))}}, false, true},
        // Name: the fix settings take no part.
        {92,
         {{18020, GValue(GString("X"))}, {18021, GValue(true)}},
         {{18020, GValue(GString("X"))}, {18022, GValue(GString("Y"))}},
         false,
         true},
        {92, {{18020, GValue(GString("X"))}}, {{18020, GValue(GString("x"))}}, false, false},
        // No settings of their own: always equal.
        {87, {{100004, GValue(2L)}}, {}, false, true},
        {132, {{100004, GValue(1L)}}, {}, false, true},
        {144, {{0, GValue(false)}}, {}, false, true},
    };
    for (const Case& c : cases) {
        auto mine = Make(c.type), theirs = Make(c.type);
        for (const auto& v : c.mine) mine->SetParameter(v.first, v.second);
        for (const auto& v : c.theirs) theirs->SetParameter(v.first, v.second);
        EXPECT_EQ(mine->IsAtLeastAsStrictAs(*theirs, p, p), c.atLeastAsStrict) << c.type;
        EXPECT_EQ(mine->IsEqualTo(*theirs, p, p), c.equal) << c.type;
    }
}

// The summary lines as ids, texts of their own as the text.
std::vector<std::string> Lines(const GTable<GLngString>& lines) {
    std::vector<std::string> out;
    // A line with an id is reduced to that number and its parameters are not shown, so these tests
    // would not notice a change in them. A line with id 0 gives its first parameter, as with "URW"
    // after "200840", or an empty string when it has none.
    for (const GLngString& line : lines)
        out.push_back(line.GetID()               ? std::to_string(line.GetID())
                      : line.GetParams().empty() ? ""
                                                 : line.GetParams()[0].GetUTF8());
    return out;
}

TEST_F(FontItems, SummariesDescribeTheSettings) {
    struct Case {
        long type;
        Params params;
        Strings checks, fixes;
    } cases[] = {
        {85, {}, {"200810"}, {}},
        {85, {{18004, GValue(true)}, {18005, GValue(true)}}, {"200810", "200821", "200822"}, {}},
        {86, {{18007, GValue(true)}}, {"200811", "200822"}, {}},
        {87, {}, {"200812"}, {}},
        {88, {}, {"200813"}, {}},
        {89, {}, {"200814", "200832"}, {}},
        {89, {{18008, GValue(0L)}}, {"200814", "200830"}, {}},
        {89, {{18008, GValue(5L)}}, {"200814"}, {}},
        {90, {}, {"200820"}, {}},
        {91, {{18003, GValue(GString("URW"))}}, {"200815", "200816", "200840", "URW"}, {}},
        {91, {{18002, GValue(7L)}, {18003, GValue(GString("URW"))}}, {"200815", "200840", "URW"}, {}},
        {92, {{18020, GValue(GString("Arial"))}, {18022, GValue(GString("Helvetica"))}}, {"200910", "Arial"}, {}},
        {92,
         {{18020, GValue(GString("Arial"))}, {18021, GValue(true)}, {18022, GValue(GString("Helvetica"))}},
         {"200910", "Arial"},
         {"200970", "Helvetica"}},
        {132, {}, {"201110"}, {}},
        {133, {}, {"201111"}, {}},
        {134, {}, {"201112"}, {}},
        {144, {}, {"206100", "206101"}, {}},
        {144, {{0, GValue(false)}}, {"206100"}, {}},
    };
    for (const Case& c : cases) {
        auto item = Make(c.type);
        for (const auto& p : c.params) item->SetParameter(p.first, p.second);
        // A new summary for each row, so that no lines carry over from the item before.
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        EXPECT_EQ(Lines(summary.checkLines), c.checks) << c.type;
        EXPECT_EQ(Lines(summary.fixLines), c.fixes) << c.type;
    }
}

// Old and new key numbers overlap with different meanings. In the older profile 18000 switches the
// check of type 85 on, while in the item 18000 is a parameter of its own; likewise 18004 is the
// old switch of type 89 and a new parameter of type 85. Read the keys column as old numbers and
// the expected column as new ones.
TEST_F(FontItems, OlderProfilesBecomeItems) {
    ScopedLegacyKeys legacyKeys;
    // The severity is stored as extra keys beside the switch: switch plus 50000 gives severity 1,
    // and when plus 60000 is set as well the result is 2. For type 86 that is 68001 and 78001.
    // With the section key 1015 at "0" the import returns 0 and flags are read as off, yet the
    // item's old keys are still removed. Section keys and the switches of other items have to
    // stay, because other imports read them.
    struct Case {
        long type;
        std::vector<std::pair<long, std::string>> keys;
        long result;
        Params expected;
        std::vector<long> removed, kept;
    } cases[] = {
        {85,
         {{1015, "1"}, {18000, "1"}, {34004, "1"}, {34005, "0"}, {18000 + 50000, "1"}},
         1,
         {{18004, GValue(true)}, {18005, GValue(false)}, {18000, GValue(true)}, {100004, GValue(1L)}},
         {18000, 34004, 34005, 68000},
         {1015}},
        {85,
         {{1015, "0"}, {18000, "1"}, {34004, "1"}},
         0,
         {{18004, GValue(false)}, {100004, GValue(0L)}},
         {18000, 34004, 34005},
         {1015}},
        {86,
         {{1015, "1"}, {18001, "1"}, {34007, "3"}, {18001 + 50000, "1"}, {18001 + 60000, "1"}},
         1,
         {{18006, GValue(false)}, {18007, GValue(true)}, {100004, GValue(2L)}},
         {18001, 34006, 34007, 68001, 78001},
         {}},
        {87, {{1015, "1"}, {18002, "1"}}, 1, {{100004, GValue(0L)}}, {18002}, {}},
        {88, {{1015, "1"}, {18003, "0"}, {18002, "1"}}, 0, {}, {18003}, {18002}},
        {89, {{1015, "1"}, {18004, "1"}, {34008, "1"}}, 1, {{18008, GValue(1L)}}, {18004, 34008}, {}},
        {89, {{1015, "1"}, {18004, "0"}, {34008, "0"}}, 0, {{18008, GValue(2L)}}, {18004, 34008}, {}},
        {90, {{1015, "1"}, {18008, "1"}}, 1, {}, {18008}, {}},
        {91,
         {{1015, "1"}, {18005, "1"}, {18006, "1"}, {18007, "URW"}},
         1,
         {{18002, GValue(1L)}, {18003, GValue(GString("URW"))}},
         {18005, 18006, 18007},
         {}},
        {91,
         {{1015, "0"}, {18005, "1"}, {18006, "1"}, {18007, "URW"}},
         0,
         {{18002, GValue(0L)}, {18003, GValue(GString())}},
         {18005, 18006, 18007},
         {}},
        {132, {{1017, "1"}, {20001, "1"}}, 0, {}, {20000}, {20001}},
        {133, {{1017, "1"}, {20001, "1"}}, 1, {}, {20001}, {}},
        {134, {{1017, "1"}, {20001, "1"}}, 0, {}, {20002}, {20001}},
        {144, {{1015, "1"}, {18000, "1"}}, 0, {{0, GValue(true)}}, {}, {18000}},
    };
    for (const Case& c : cases) {
        GmProfile legacy;
        for (const auto& k : c.keys) legacy.Put(k.first, GString(k.second.c_str()));
        auto item = Make(c.type);
        EXPECT_EQ(item->ImportFromLegacyProfile(legacy), c.result) << c.type;
        for (const auto& p : c.expected) {
            const GValue* value = item->GetParameter(p.first);
            ASSERT_TRUE(value) << c.type << " " << p.first;
            EXPECT_TRUE(*value == p.second) << c.type << " " << p.first;
        }
        // Some listed keys, such as 34005 in the second row, were never stored; for those the
        // check just says that the import did not create them.
        for (long key : c.removed) EXPECT_FALSE(legacy.Has(key)) << c.type << " " << key;
        for (long key : c.kept) EXPECT_TRUE(legacy.Has(key)) << c.type << " " << key;
    }
}

// One older profile can hold several font name checks, and each call turns one of them into the
// item's settings. A result of 2 means a check was imported and the caller should ask again; 0
// means none is left.
TEST_F(FontItems, OlderFontNameChecksBecomeOneItemEach) {
    ScopedLegacyKeys legacyKeys;
    GmProfile legacy;
    legacy.Put(1016, GString("1"));
    // Both ranges are filled with zeros first, so the loops at the end prove that keys were
    // removed and not that they never existed.
    for (long key = 19000; key < 19016; ++key) legacy.Put(key, GString("0"));
    for (long key = 19200; key < 19216; ++key) legacy.Put(key, GString("0"));
    // Switch and text sit in neighbouring keys: 19002 turns a check on and 19003 holds its font
    // name. The fix has the same places 200 higher, so 19202 and 19203 belong to it, and 69002 is
    // the severity.
    PutLegacyTexts(legacy, {{19002, "1"},
                            {19003, "Arial"},
                            {19202, "1"},
                            {19203, "Helvetica"},
                            {19002 + 50000, "1"},
                            {19010, "1"},
                            {19011, "Courier"},
                            {19211, "Ignored"}});

    auto item = ItemWithValues<GpetFontName>();
    ASSERT_EQ(item.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(item.GetStringParameter(18020), GString("Arial"));
    EXPECT_TRUE(item.GetBoolParameter(18021));
    EXPECT_EQ(item.GetStringParameter(18022), GString("Helvetica"));
    EXPECT_EQ(item.GetLongParameter(100004), 1);
    // Only the switch disappears after a successful call, and that is how the next call gets past
    // this check. The name and the fix keys remain until the final clearing.
    EXPECT_FALSE(legacy.Has(19002));
    EXPECT_TRUE(legacy.Has(19003) && legacy.Has(19202) && legacy.Has(19203));

    // The same item is reused, so settings of the first check must be overwritten: the fix flag
    // returns to false and the severity to 0. The replacement text is taken over even though its
    // switch, 19210, is "0".
    ASSERT_EQ(item.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(item.GetStringParameter(18020), GString("Courier"));
    EXPECT_FALSE(item.GetBoolParameter(18021));
    EXPECT_EQ(item.GetStringParameter(18022), GString("Ignored"));
    EXPECT_EQ(item.GetLongParameter(100004), 0);

    // With no switch left, this call returns 0 and clears both ranges. The section key 1016 is not
    // part of them and survives.
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), 0);
    for (long key = 19000; key < 19016; ++key) EXPECT_FALSE(legacy.Has(key)) << key;
    for (long key = 19200; key < 19216; ++key) EXPECT_FALSE(legacy.Has(key)) << key;
    EXPECT_TRUE(legacy.Has(1016));

    // With the section off nothing is imported, even where check keys are set.
    LegacyTextsProfile off({{1016, "0"}, {19000, "1"}, {19001, "Arial"}});
    EXPECT_EQ(item.ImportFromLegacyProfile(off), 0);
    // The old keys are removed even when the section is off, so they cannot be imported by a later
    // call.
    EXPECT_FALSE(off.Has(19000) || off.Has(19001));
}

TEST_F(FontItems, EveryItemIsRegistered) {
    // The id must match as well as the pointer: a class registered under the wrong number would
    // still create an item.
    for (long type : {85L, 86L, 87L, 88L, 89L, 90L, 91L, 92L, 132L, 133L, 134L, 144L}) {
        auto item = Make(type);
        ASSERT_TRUE(item) << type;
        EXPECT_EQ(item->GetID(), type);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
