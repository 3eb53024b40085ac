// The tint item: the visitors it builds, its tint table in the item dictionary, strictness,
// older profiles, its summary, and its check and fix over a page of CMYK and spot colours.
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
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetColorWrongTint.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

using Tint = GpetColorWrongTint;

// Components are fractions from 0 to 1, so 0.25 means 25 percent. A null name and an empty one
// differ: null leaves the tint without a name, while "" gives it a name that happens to be empty,
// and several tests depend on that difference.
struct TintSpec {
    double c, m, y, k;
    const char* name;  // null: no name
};

// Shared helpers for the tests below: Make builds an item from a list of tints and parameter
// values, and the text functions turn its tint table into strings, so that a failed comparison
// prints readable colours.
class TintItem : public ColourItemTest {
protected:
    // Starts from the defaults, applies the parameter values and then appends the tints in list
    // order. Parameters not passed keep their defaults; the tests rely on this for the choice,
    // which is then -1, and for the colour set flag, which is then off.
    static std::unique_ptr<Tint> Make(std::initializer_list<TintSpec> tints,
                                      std::initializer_list<std::pair<long, GValue>> values = {}) {
        auto item = std::make_unique<Tint>();
        item->SetDefaults();
        for (const auto& v : values) item->SetParameter(v.first, v.second);
        for (const TintSpec& t : tints) {
            item->AddTint();
            // AddTint puts the new entry at the end of the table, so the last index is the one to
            // fill in.
            XASnapColor* tint = item->GetTint(item->GetTints().GetSize() - 1);
            tint->SetCMYK(t.c, t.m, t.y, t.k);
            // The test is for a null pointer, not for an empty text, so "" still reaches
            // SetColorantName and the tint counts as named.
            if (t.name) tint->SetColorantName(GBuffer(t.name));
        }
        return item;
    }
    // Writes the four components with %g, which drops trailing zeros, then " /" and the name if
    // there is one. A tint named Gold gives "0 1 0 0 /Gold"; an empty name still leaves the " /"
    // at the end, so it cannot be mistaken for no name.
    static std::string TintText(const XASnapColor& t) {
        char text[96];
        std::snprintf(text, sizeof text, "%g %g %g %g", t.GetCyan(), t.GetMagenta(), t.GetYellow(), t.GetBlack());
        return std::string(text) + (t.HasColorantName() ? " /" + t.GetColorantString() : "");
    }
    static Strings TintTexts(const Tint& item) {
        Strings out;
        for (size_t i = 0; i < item.GetTints().GetSize(); ++i) out.push_back(TintText(*item.GetTints()[i]));
        return out;
    }
};

// Compares the visitor lists for check and fix as text. In tints(...) and fixtints(...) the first
// number is the colour set flag, the second the choice, and the brackets hold the tints. Selecting
// all objects replaces the type(images) and sel(5) pair with a single sel(1).
TEST_F(TintItem, VisitorSequences) {
    struct Case {
        bool selectAll, fix, withTints;
        long choice;
        Strings checks, fixes;
    } cases[] = {
        // Without tints and without the selection of all objects, the fix gets choice -1.
        {false,
         true,
         false,
         3,
         {"type(images)", "sel(5)", "tints(0,3,[] W2)"},
         {"type(images)", "sel(5)", "fixtints(0,-1,[]) L"}},
        {true, true, false, 3, {"sel(1)", "tints(0,3,[] W2)"}, {"sel(1)", "fixtints(0,3,[]) L"}},
        {false,
         true,
         true,
         0,
         {"type(images)", "sel(5)", "tints(0,0,[0.25 0 0 0|0 1 0 0 /Gold] W2)"},
         {"type(images)", "sel(5)", "fixtints(0,0,[0.25 0 0 0|0 1 0 0 /Gold]) L"}},
        {true, false, true, -2, {"sel(1)", "tints(0,-2,[0.25 0 0 0|0 1 0 0 /Gold] W2)"}, {}},
    };
    // The check visitor gets the stored choice unchanged in each row, even where the fix visitor
    // does not: the first row stores 3 and expects 3 in the check but -1 in the fix. With tints in
    // the table, the third row keeps its choice 0 without the selection. The last row has the fix
    // turned off and expects no fix visitors at all.
    for (const Case& c : cases) {
        auto item = c.withTints ? Make({{0.25, 0, 0, 0, nullptr}, {0, 1, 0, 0, "Gold"}}) : Make({});
        item->SetParameter(Tint::kSelectAll, GValue(c.selectAll));
        item->SetParameter(Tint::kFixOn, GValue(c.fix));
        item->SetParameter(Tint::kChoice, GValue(c.choice));
        EXPECT_EQ(item->GetCheckSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(item->GetFixSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(Checks(*item), c.checks) << c.selectAll << c.fix << c.withTints;
        EXPECT_EQ(Fixes(*item), c.fixes) << c.selectAll << c.fix << c.withTints;
    }
    // Turning on the colour set flag changes the first number to 1. No choice is set here, so the
    // default -1 shows up in both lists. Passing false to Fixes makes the trailing L disappear.
    auto flagged =
        Make({}, {{Tint::kColorSet, GValue(true)}, {Tint::kFixOn, GValue(true)}, {Tint::kSelectAll, GValue(true)}});
    EXPECT_EQ(Checks(*flagged), (Strings{"sel(1)", "tints(1,-1,[] W2)"}));
    EXPECT_EQ(Fixes(*flagged, false), (Strings{"sel(1)", "fixtints(1,-1,[])"}));
}

TEST_F(TintItem, VisitorsKeepTheirCopiesWhenTheItemChanges) {
    auto item = Make({{0.1, 0.2, 0.3, 0.4, "Blue"}}, {{Tint::kFixOn, GValue(true)}});
    GpetVisitorList checks;
    item->CreateCheckVisitors(nullptr, checks);
    // Two separate ways to go wrong are covered: removing the tint would show up in a visitor that
    // shares the item's table, and destroying the item would break one that keeps a pointer to it.
    // The description is taken only after both.
    item->RemoveTint(0);
    item.reset();
    EXPECT_EQ(DescribeList(checks).back(), "tints(0,-1,[0.1 0.2 0.3 0.4 /Blue] W2)");
}

// Each tint takes a group of seven keys, and the groups lie 100 apart: tint 0 starts at 11075,
// tint 1 at 11175, tint 2 at 11275. Within a group, offset 0 marks presence, 1 to 4 hold the
// components, 5 says whether there is a name and 6 holds the name. The item's own settings at
// 11074 and 11082 to 11084 sit around the first group, so new keys must avoid both ranges.
TEST_F(TintItem, DictionaryHoldsNumberedTintGroups) {
    GmProfile store;
    auto item = Make({{0.25, 0, 0.5, 1, nullptr}, {0, 0.4, 0, 0, "Gold"}, {0.1, 0.1, 0.1, 0.1, ""}},
                     {{Tint::kColorSet, GValue(true)},
                      {Tint::kSelectAll, GValue(true)},
                      {Tint::kChoice, GValue(1L)},
                      {Tint::kFixOn, GValue(true)}});
    GOPDFDict dict;
    auto back = RoundTrip(*item, store, &dict);
    // All seven keys are written even for a tint without a name. No fourth group may start at
    // 11375, because its presence key would make a reader carry on past the last tint.
    for (long base : {11075L, 11175L, 11275L})
        for (long k = 0; k <= 6; ++k) EXPECT_FALSE(dict.Get(GAKey(base + k)).IsNull()) << base + k;
    EXPECT_TRUE(dict.Get(GAKey(11375L)).IsNull());
    // The dictionary stores percentages while the tint holds fractions: cyan 0.25 is written as
    // 25.
    EXPECT_DOUBLE_EQ(dict.GetRealValue(GAKey(11076L)), 25);
    EXPECT_FALSE(dict.GetBooleanValue(GAKey(11080L), true));
    // The name text is empty both for tint 0, which has no name, and for tint 2, whose name is
    // empty. Only the flag at offset 5 tells them apart, so a reader must not infer it from the
    // text.
    EXPECT_EQ(dict.GetTextValue(GAKey(11081L)).GetUTF8(), "");
    EXPECT_TRUE(dict.GetBooleanValue(GAKey(11180L)));
    EXPECT_EQ(dict.GetTextValue(GAKey(11181L)).GetUTF8(), "Gold");
    EXPECT_TRUE(dict.GetBooleanValue(GAKey(11280L)));  // an empty name is a name
    EXPECT_EQ(dict.GetIntegerValue(GAKey(11083L)), 1);

    auto& read = static_cast<Tint&>(*back);
    EXPECT_EQ(TintTexts(read), TintTexts(*item));
    EXPECT_TRUE(read.GetTints()[2]->HasColorantName());
    EXPECT_FALSE(read.GetTints()[0]->HasColorantName());
    for (long key : {11074L, 11082L, 11083L, 11084L})
        EXPECT_TRUE(*back->GetParameter(key) == *item->GetParameter(key)) << key;
    GmProfile p;
    EXPECT_TRUE(item->IsEqualTo(*back, p, p));

    // A gap ends the list: the tints behind a missing presence key are not read.
    dict.Remove(GAKey(11175L));
    // The third group is still complete in the dictionary, so a loader that skipped over the gap
    // would return two tints here instead of one.
    GOVisitorSettings settings{dict};
    Tint cut;
    cut.SetDefaults();
    cut.Load(settings);
    EXPECT_EQ(TintTexts(cut), Strings{TintText(*item->GetTints()[0])});
}

// Turning the name flag on gives the tint an empty name, and turning it off drops the name; the
// components stay as they were either way. Removing tint 0 moves the next one into its place, so
// indexes held from before a removal are no longer valid. SetDefaults also empties the table.
TEST_F(TintItem, TintTableOperations) {
    auto item = Make({{0.1, 0.2, 0.3, 0.4, nullptr}, {0.5, 0.6, 0.7, 0.8, "Gold"}});
    item->SetTintHasName(0, true);
    EXPECT_TRUE(item->GetTint(0)->HasColorantName());
    EXPECT_EQ(item->GetTint(0)->GetColorantString(), "");
    item->SetTintHasName(1, false);
    EXPECT_EQ(TintTexts(*item), (Strings{"0.1 0.2 0.3 0.4 /", "0.5 0.6 0.7 0.8"}));
    item->RemoveTint(0);
    EXPECT_EQ(TintTexts(*item), (Strings{"0.5 0.6 0.7 0.8"}));
    item->SetDefaults();
    EXPECT_EQ(item->GetTints().GetSize(), 0u);
}

TEST_F(TintItem, EqualityAndStrictnessCompareTintSets) {
    GmProfile p;
    const TintSpec a{0.1, 0, 0, 0, nullptr}, b{0, 0.5, 0, 0, "Gold"}, c{0, 0, 1, 0, ""}, d{0, 0.5, 0, 0, nullptr};
    // Tint sets for the comparisons: ba holds the tints of ab in another order with b twice, and d
    // is b without its name, so ab and ad differ in nothing but that name.
    auto ab = Make({a, b}), ba = Make({b, a, b}), abc = Make({a, b, c}), ad = Make({a, d}), ac = Make({a, c});
    EXPECT_TRUE(ab->IsEqualTo(*ba, p, p));  // order and duplicates do not count
    EXPECT_FALSE(ab->IsEqualTo(*abc, p, p));
    EXPECT_FALSE(ab->IsEqualTo(*ad, p, p));  // a name and no name differ
    EXPECT_FALSE(ab->IsEqualTo(*ac, p, p));
    EXPECT_TRUE(ab->IsAtLeastAsStrictAs(*abc, p, p));
    EXPECT_FALSE(abc->IsAtLeastAsStrictAs(*ab, p, p));

    // Fields ending in A configure x, the item being asked, and those ending in B configure y, the
    // one it is compared with. Strictness is not symmetric: x with the selection of all objects is
    // at least as strict as y without it, but not the other way round.
    struct Case {
        bool colorSetA, selectA;
        long choiceA;
        bool colorSetB, selectB;
        long choiceB;
        bool equal, strict;
    } cases[] = {
        {false, false, 0, false, false, 5, true, true},  // the choice counts only with the selection on
        {true, false, 0, false, false, 0, false, false}, {false, true, 0, false, false, 0, false, true},
        {false, false, 0, false, true, 0, false, false}, {false, true, 1, false, true, 2, false, false},
        {false, true, 1, false, true, 1, true, true},
    };
    // Both items get the same two tints in opposite order, so any difference in the result comes
    // from the flags and the choice alone.
    for (const Case& k : cases) {
        auto x = Make({a, b}, {{Tint::kColorSet, GValue(k.colorSetA)},
                               {Tint::kSelectAll, GValue(k.selectA)},
                               {Tint::kChoice, GValue(k.choiceA)}});
        auto y = Make({b, a}, {{Tint::kColorSet, GValue(k.colorSetB)},
                               {Tint::kSelectAll, GValue(k.selectB)},
                               {Tint::kChoice, GValue(k.choiceB)}});
        EXPECT_EQ(x->IsEqualTo(*y, p, p), k.equal) << k.colorSetA << k.selectA << k.choiceA << k.selectB << k.choiceB;
        EXPECT_EQ(x->IsAtLeastAsStrictAs(*y, p, p), k.strict)
            << k.colorSetA << k.selectA << k.choiceA << k.selectB << k.choiceB;
    }
}

// Old profiles have slots of seven keys from 14002 on, so slot n starts at 14002 + 7 * (n - 1):
// slot 2 at 14009, slot 5 at 14030. The first key enables the slot, the next four are percentages,
// then come the name flag and the name. Slot 2 has 50 at 14010 and 20 at 14013, which gives 0.5 0
// 0 0.2; components without a key become 0.
TEST_F(TintItem, LegacyImportTakesTheEnabledSlots) {
    ScopedLegacyKeys keys;
    LegacyTextsProfile legacy({{1011, "1"},
                               {14000, "1"},
                               {14000 + ScopedLegacyKeys::kErrorOffset, "1"},
                               {14001, "1"},
                               {14037, "1"},
                               {14038, "-2"},
                               {14200, "1"}});
    // Slot 1 has its values but no enable key, slot 2 is on, slot 3 off, slot 5 on and named.
    for (long key : {14003L, 14010L, 14017L, 14031L}) legacy.Put(key, GString("50"));
    PutLegacyTexts(legacy, {{14009, "1"}, {14013, "20"}, {14016, "0"}, {14030, "1"}, {14035, "1"}, {14036, "Gold"}});
    auto item = Make({});
    EXPECT_EQ(item->ImportFromLegacyProfile(legacy), 1);
    EXPECT_EQ(TintTexts(*item), (Strings{"0.5 0 0 0.2", "0.5 0 0 0 /Gold"}));
    EXPECT_EQ(item->GetLongParameter(100004), 1);
    EXPECT_TRUE(item->GetBoolParameter(Tint::kColorSet));
    EXPECT_TRUE(item->GetBoolParameter(Tint::kSelectAll));
    EXPECT_EQ(item->GetLongParameter(Tint::kChoice), -2);
    EXPECT_TRUE(item->GetBoolParameter(Tint::kFixOn));
    // The import consumes its whole key range, including slots that it did not take over, but
    // leaves 1011 in the profile.
    for (long key = 14000; key <= 14038; ++key) EXPECT_FALSE(legacy.Has(key)) << key;
    EXPECT_FALSE(legacy.Has(14200));
    EXPECT_TRUE(legacy.Has(1011));

    // Slot 1 is enabled here, yet the import returns 0 and adds no tint. Its key is removed all
    // the same, so a declined import leaves no slot key behind.
    LegacyTextsProfile off({{1011, "0"}, {14000, "1"}, {14002, "1"}});
    auto none = Make({});
    EXPECT_EQ(none->ImportFromLegacyProfile(off), 0);
    EXPECT_EQ(none->GetTints().GetSize(), 0u);
    EXPECT_FALSE(off.Has(14002));
}

// The summary is compared by line ids, where 0 stands for a line of literal text. Each tint
// contributes a fixed run of lines, and a named tint adds two more, 201820 and its name.
TEST_F(TintItem, SummaryListsTintsAndTheChosenName) {
    const TintSpec a{0.1, 0.2, 0.3, 0.4, nullptr}, b{0, 1, 0, 0, "Bee"}, c{0, 0, 1, 0, "Sea"};
    const std::vector<int32_t> tintA{200127, 201893, 0, 201814, 0, 201816, 0, 201818, 0};
    std::vector<int32_t> tintB = tintA, tintC = tintA;
    for (auto* t : {&tintB, &tintC}) t->insert(t->end(), {201820, 0});
    auto expected = [&](std::vector<int32_t> head) {
        // The elements of a braced list must all have one type for the loop to deduce it. tintA is
        // const and the other two are not, hence the casts.
        for (const std::vector<int32_t>* t : {&tintA, static_cast<const std::vector<int32_t>*>(&tintB),
                                              static_cast<const std::vector<int32_t>*>(&tintC)})
            head.insert(head.end(), t->begin(), t->end());
        return head;
    };
    // The choice counts named tints only. Tint a has no name, so choice 0 means Bee at table index
    // 1 and choice 1 means Sea at index 2. Choice 2 is past the last named tint and gets no line;
    // -1 and -2 have fixed texts of their own.
    struct Case {
        long choice;
        std::vector<int32_t> head;
        const char* chosen;  // the literal text of the choice line, if it is a name
    } cases[] = {
        {0, {201810, 201890, 0}, "Bee"},         {1, {201810, 201890, 0}, "Sea"},
        {2, {201810, 201890}, nullptr},          {-2, {201810, 201890, 201892}, nullptr},
        {-1, {201810, 201890, 201811}, nullptr},
    };
    for (const Case& k : cases) {
        auto item = Make({a, b, c}, {{Tint::kSelectAll, GValue(true)}, {Tint::kChoice, GValue(k.choice)}});
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        EXPECT_EQ(LineIds(summary.checkLines), expected(k.head)) << k.choice;
        if (k.chosen) {
            EXPECT_EQ(summary.checkLines[2].GetParams().at(0).GetUTF8(), k.chosen);
        }
        EXPECT_TRUE(summary.fixLines.GetSize() == 0);
    }
    auto plain = Make({b}, {{Tint::kColorSet, GValue(true)}, {Tint::kFixOn, GValue(true)}});
    GpetItemSummary summary;
    plain->DescribeSettings(summary);
    EXPECT_EQ(LineIds(summary.checkLines),
              (std::vector<int32_t>{201810, 201811, 200127, 201893, 0, 201814, 0, 201816, 0, 201818, 0, 201820, 0}));
    // Index 6 is the text after 201814, the magenta value: 1 is shown as the percentage 100. Index
    // 12 is the last line, the name after 201820.
    EXPECT_EQ(summary.checkLines[6].GetParams().at(0).GetUTF8(), "100");
    EXPECT_EQ(summary.checkLines[12].GetParams().at(0).GetUTF8(), "Bee");
    EXPECT_EQ(LineIds(summary.fixLines), (std::vector<int32_t>{201880}));
}

// Over a page of CMYK and spot colours ------------------------------------------------------

// A page filling, in this order: CMYK 25/0/0/0, CMYK 50/50/0/0, a Gold separation at tint
// 0.5, a Silver separation, and a CMYK 25/0/0/0 square drawn through a form.
enum TintObject { kCyan25, kCyanMagenta, kGold, kSilver, kFormCyan, kTintObjects };

// Both separations share a linear tint function from no ink to 0 0.2 0.8 0.1, which differs on
// purpose from the 0 1 0 0 that the tests list for Gold. The drawing order must match TintObject,
// since the fix test uses those values as indexes.
std::string WriteTintPage(const std::string& path) {
    PdfBuilder pdf;
    const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>";
    // The form has to be added before the page, because the page's resources refer to it by the
    // object number returned here.
    const int form =
        pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0.25 0 0 0 k 10 100 20 20 re f\n");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /Sg [/Separation /Gold /DeviceCMYK " + fn +
                    "] /Ss [/Separation /Silver /DeviceCMYK " + fn + "] >> /XObject << /F " + std::to_string(form) +
                    " 0 R >> >>",
                "0.25 0 0 0 k 10 10 20 20 re f\n0.5 0.5 0 0 k 40 10 20 20 re f\n/Sg cs 0.5 scn 70 10 20 20 re f\n"
                "/Ss cs 1 scn 100 10 20 20 re f\n/F Do\n");
    return WrittenPdf(pdf, path);
}

class TintItemOnFiles : public WithDefaultActor<TintItem> {
protected:
    void SetUp() override {
        WithDefaultActor::SetUp();
        fPath = WriteTintPage(::testing::TempDir() + "tint-item-page.pdf");
    }
    // The number of colour-set findings over the file; with an output, the run saves there.
    size_t Run(GpetProfileItem& item, bool fixing, const std::string& path, const std::string& output = "") {
        ItemTestProfile profile(fixing, item);
        size_t count = 0;
        for (int32_t id : RunItemProfile(profile, path, output)) count += id == kStrColorNotInSet;
        return count;
    }
    std::string fPath;
};

// Without the flag the list names forbidden colours; with it, the only allowed ones. Gold is
// recognised by its name: the page uses it at tint 0.5 and the list has 0 1 0 0, yet it counts as
// listed.
TEST_F(TintItemOnFiles, CheckReportsColoursOnOrOffTheList) {
    struct Case {
        bool colorSet;
        size_t findings;
    } cases[] = {{false, 3}, {true, 2}};  // forbidden: both CMYK 25 squares and Gold; allowed: 50/50 and Silver
    for (const Case& c : cases) {
        auto item = Make({{0.25, 0, 0, 0, nullptr}, {0, 1, 0, 0, "Gold"}}, {{Tint::kColorSet, GValue(c.colorSet)}});
        EXPECT_EQ(Run(*item, false, fPath), c.findings) << c.colorSet;
    }
    auto empty = Make({}, {{Tint::kColorSet, GValue(true)}});
    EXPECT_EQ(Run(*empty, false, fPath), size_t(kTintObjects));  // nothing allowed: every CMYK and spot colour
}

TEST_F(TintItemOnFiles, FixReplacesColoursOffTheList) {
    RequireTools("qpdf");
    using Fill = std::pair<std::string, std::vector<double>>;
    const auto before = PageFills(fPath);
    // The enum values index this list below, so a different number of fills has to stop the test
    // here.
    ASSERT_EQ(before.size(), size_t(kTintObjects));
    const Fill gold{"Separation (Gold)", {1}}, cmyk25{"CMYK", {0.25, 0, 0, 0}};
    // Choice 0 turns process and spot colours off the list into full Gold. Choice -1 moves
    // 50/50/0/0 to the nearer process tint, 25/0/0/0, and leaves Silver alone. Choice -2 converts
    // only the listed spot colour, scaling the list's values by the tint on the page: Gold 0 1 0 0
    // at 0.5 becomes 0 0.5 0 0. The forbidden cyan squares stay as they are.
    struct Case {
        const char* name;
        bool colorSet;
        long choice;
        std::vector<std::pair<int, Fill>> changed;  // the objects that change and what they become
    } cases[] = {
        {"AllowedToNamedTint", true, 0, {{kCyanMagenta, gold}, {kSilver, gold}}},
        {"AllowedToNearest", true, -1, {{kCyanMagenta, cmyk25}}},
        {"ForbiddenSpotToProcess", false, -2, {{kGold, {"CMYK", {0, 0.5, 0, 0}}}}},
    };
    for (const Case& c : cases) {
        auto item = Make(
            {{0.25, 0, 0, 0, nullptr}, {0, 1, 0, 0, "Gold"}},
            {{Tint::kColorSet, GValue(c.colorSet)}, {Tint::kChoice, GValue(c.choice)}, {Tint::kFixOn, GValue(true)}});
        const std::string out = ::testing::TempDir() + "tint-item-" + c.name + ".pdf";
        Run(*item, true, fPath, out);
        ASSERT_TRUE(QpdfCheck(out)) << c.name;
        // Starting from the original fills means that objects not named in the case are checked
        // for staying unchanged.
        auto expected = before;
        for (const auto& change : c.changed) expected[size_t(change.first)] = change.second;
        const auto after = PageFills(out);
        ASSERT_EQ(after.size(), expected.size()) << c.name;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].first, expected[i].first) << c.name << " object " << i;
            // Stops on a different component count, since the loop below reads both lists by the
            // same index.
            ASSERT_EQ(after[i].second.size(), expected[i].second.size()) << c.name << " object " << i;
            for (size_t v = 0; v < after[i].second.size(); ++v)
                EXPECT_NEAR(after[i].second[v], expected[i].second[v], 0.001) << c.name << " object " << i;
        }
    }
    // After moving everything off the list to Gold, the check finds nothing more.
    auto item = Make({{0.25, 0, 0, 0, nullptr}, {0, 1, 0, 0, "Gold"}},
                     {{Tint::kColorSet, GValue(true)}, {Tint::kChoice, GValue(0L)}, {Tint::kFixOn, GValue(true)}});
    // Reads the file saved by the first case of the loop above, so that case's name and this path
    // must stay in step.
    const std::string out = ::testing::TempDir() + "tint-item-AllowedToNamedTint.pdf";
    EXPECT_EQ(Run(*item, false, out), 0u);
}

// The page has a Separation array with nothing after its type, a number in place of a colour
// space, and a k operator with one operand instead of four, followed by one well-formed cyan
// square.
TEST_F(TintItemOnFiles, DamagedColoursAreNoCrash) {
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /Bad [/Separation] /Num 7 >> >>",
        "/Bad cs 1 scn 0 0 10 10 re f\n/Num cs 1 scn 20 0 10 10 re f\n0.5 k 40 0 10 10 re f\n1 0 0 0 k 60 0 10 10 re f\n");
    const std::string path = ::testing::TempDir() + "tint-item-damaged.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    auto item = Make({{1, 0, 0, 0, nullptr}}, {{Tint::kColorSet, GValue(false)}, {Tint::kFixOn, GValue(true)}});
    // A lower bound, because the test leaves open whether the damaged fills are reported as well.
    EXPECT_GE(Run(*item, false, path), 1u);  // the sound cyan square
    const std::string out = ::testing::TempDir() + "tint-item-damaged-out.pdf";
    // Nothing is expected of the count or the saved file; the test only requires the fixing run to
    // return.
    Run(*item, true, path, out);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
