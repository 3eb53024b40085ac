// Visitor sequences of compiled profiles, written by hand from the compiler's algorithm.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileUtilities.h"
#include "GrReportCustomiser.h"

namespace {

using Labels = std::vector<std::string>;

// The fixture registers item classes for these types alone, so a test that adds another type has
// to extend this list. A new type must also be one that AllCreators lists, or its creator is null.
const std::vector<long> kTypes = {42, 43, 37, 101, 140, 141};

// Google Test builds a new fixture for each TEST_F, so a test may overwrite a type's behaviour
// without affecting the next one. The tests compare whole label sequences, which makes both the
// order and the absence of a visitor significant.
class CompilerGolden : public ::testing::Test {
protected:
    // The env member is constructed before this body runs and clears the shared behaviour map, so
    // the entries have to be filled in here and not earlier. Type 101 gets no entry and falls back
    // to the defaults: one check, no fix and selection group -1, which gives no pre-selection.
    CompilerGolden() : env(kTypes) {
        auto& b = TestItem::Behaviours();
        b[140] = {-1, -1, 0, 1, true};  // colour management: one settings fix, no check
        b[141] = {-1, -1, 1, 0};        // general: one check
        b[42] = {0, 0, 1, 1};           // select-all group, one check, one fix
        b[43] = {0, -1, 1, 0};          // select-all group, check only
        b[37] = {1, 1, 1, 1};           // text group, one check, one fix
    }

    // Restriction 5 (named, with its number of selections, saved or not) used by the items of
    // the category, on or off.
    static void Restrict(TestProfile& profile, long category, const char* name, long selections, bool saved,
                         bool used) {
        // The restriction item and its selection list must exist under id 5 as well as being
        // enabled for the category. UseRestriction also enables -1, so unrestricted items of the
        // same category keep taking part even when used is false.
        profile.AddRestrictionItem(5, name, selections, saved);
        profile.UseRestriction(category, 5, used);
    }
    // Compiles the profile without an error into a table whose labels must be the expected:
    // working on a copy, and (the profile binds no variables) reading the profile itself,
    // which leaves it as it was.
    void ExpectCompiled(TestProfile& profile, const Labels& expected) {
        // The same labels are expected from three compilations: the default one, one that reads
        // the profile directly, and one that reuses items collected earlier. A fatal assertion
        // leaves only this helper, so code after the call in the test still runs.
        GOVTable table;
        ASSERT_EQ(Compile(profile, table), 0);
        EXPECT_EQ(Describe(table), expected);
        // Taken after the first compilation, so the comparison at the end covers the two runs that
        // read the profile directly and the collecting call between them.
        const GBuffer before = profile.Get().GetFingerprint();
        GpetCompileFacts facts;
        facts.withoutVariables = true;
        // The answer is worked out once and handed to the compiler in the facts. The collecting
        // variant further down must give the same answer, because the third compilation still uses
        // this stored value.
        facts.supported = IsProfileSupported(&profile.Get(), false, true);
        GOVTable read;
        ASSERT_EQ(BuildVisitorTable(read, &profile.Get(), nullptr, nullptr, facts), 0);
        EXPECT_EQ(Describe(read), expected) << "reading the profile itself";
        // With the items a reading for the support and the variables kept.
        GpetReadItems items;
        // The facts hold just a pointer to items, so items has to stay alive until the third
        // compilation is done. The collected variables are not looked at.
        GTable<GOVariableAttribute> variables;
        EXPECT_EQ(IsProfileSupportedCollectingVariables(&profile.Get(), variables, &items), *facts.supported);
        facts.readItems = &items;
        GOVTable taken;
        ASSERT_EQ(BuildVisitorTable(taken, &profile.Get(), nullptr, nullptr, facts), 0);
        EXPECT_EQ(Describe(taken), expected) << "taking the items read before";
        EXPECT_EQ(profile.Get().GetFingerprint(), before);
    }
    // Uses default facts and passes no profile to receive the result. It returns the error code, 0
    // meaning success, so that callers can assert on it before they look into the table.
    long Compile(TestProfile& profile, GOVTable& table) {
        return BuildVisitorTable(table, &profile.Get(), nullptr, nullptr);
    }

    // Its destructor removes the test actions, clears the behaviours and resets the item manager,
    // so nothing of the setup outlives the test.
    CompilerTestEnvironment env;
};

// Group 0 shows up as Op1 and group 1 as TypeText. The fix pass and the check pass each start with
// their own pre-selection, so Op1 comes back before C42 although F42 already had one. The general
// item is added first, yet its check comes last: the position follows the compiler's order, not
// the order of adding.
TEST_F(CompilerGolden, FixingOnRunsColourManagementItemFixesAndChecksThenInforms) {
    TestProfile profile;
    profile.AddGeneral(true, true);
    profile.AddItem(140);
    profile.AddItem(42);
    profile.AddItem(43);
    profile.AddItem(37);
    ExpectCompiled(profile, Labels{
                                "S140",                                  // colour-management fixes, always
                                "Op1", "F42", "TypeText", "F37",         // item fixes with their pre-selections
                                "Op1", "C42", "C43", "TypeText", "C37",  // item checks: 42 and 43 share one
                                "Op1", "InformPages", "InformFilters",   // inform pass
                                "C141",                                  // the general item last
                            });
}

TEST_F(CompilerGolden, FixingOffKeepsOnlyColourManagementFixes) {
    // Both final flags are set so that the absence of FF37 and FC37 from the expected labels means
    // something: with fixing off the final check is dropped along with the final fix. S140 stays,
    // while F42 and F37 go.
    TestItem::Behaviours()[37].finalFix = true;
    TestItem::Behaviours()[37].finalCheck = true;
    TestProfile profile;
    profile.AddGeneral(false, true);
    profile.AddItem(140);
    profile.AddItem(42);
    profile.AddItem(37);
    ExpectCompiled(profile,
                   Labels{"S140", "Op1", "C42", "TypeText", "C37", "Op1", "InformPages", "InformFilters", "C141"});
}

TEST_F(CompilerGolden, FinalFixesAndChecksFollowWithFixingOn) {
    // Type 37 has group 1 for fixes and checks, so TypeText is emitted once in each of the two
    // passes. FF37 and FC37 then follow C37 directly, without a pre-selection of their own.
    TestItem::Behaviours()[37].finalFix = true;
    TestItem::Behaviours()[37].finalCheck = true;
    TestProfile profile;
    profile.AddGeneral(true, false);
    profile.AddItem(37);
    ExpectCompiled(profile, Labels{"TypeText", "F37", "TypeText", "C37", "FF37", "FC37", "Op1", "InformPages",
                                   "InformFilters", "C141"});
}

// Type 42 is set up with one fix and one check. Just C42 is expected, so the lack of a general
// item has the same effect as fixing turned off, and no C141 ends the table.
TEST_F(CompilerGolden, WithoutGeneralItemFixingIsOff) {
    TestProfile profile;
    profile.AddItem(42);
    ExpectCompiled(profile, Labels{"Op1", "C42", "Op1", "InformPages", "InformFilters"});
}

// Both general items ask for fixing, yet F42 does not appear: the setting counts only when exactly
// one general item exists. The two items still take part as items, hence C141 twice.
TEST_F(CompilerGolden, TwoGeneralItemsTurnFixingOff) {
    TestProfile profile;
    profile.AddGeneral(true, true);
    profile.AddGeneral(true, true);
    profile.AddItem(42);
    ExpectCompiled(profile, Labels{"Op1", "C42", "Op1", "InformPages", "InformFilters", "C141", "C141"});
}

TEST_F(CompilerGolden, ItemsThatAskWhetherFixingIsOnGetTheGeneralItemsAnswer) {
    // The check of 43 now calls IsFixingEnabled while the table is being built and puts the answer
    // into its label. This shows that an item asking during compilation gets the same answer the
    // compiler uses to include or drop F42.
    TestItem::Behaviours()[43].checkAsksFixing = true;
    struct Case {
        const char* name;
        std::vector<bool> generals;  // the general items, fixing on or off
        Labels expected;
    };
    const Case cases[] = {
        {"fixing on", {true}, {"Op1", "F42", "Op1", "C42", "C43+fixing", "Op1", "InformPages", "InformFilters", "C141"}},
        {"fixing off", {false}, {"Op1", "C42", "C43", "Op1", "InformPages", "InformFilters", "C141"}},
        {"no general item", {}, {"Op1", "C42", "C43", "Op1", "InformPages", "InformFilters"}},
        {"two general items", {true, true}, {"Op1", "C42", "C43", "Op1", "InformPages", "InformFilters", "C141", "C141"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile profile;
        for (bool fixing : c.generals) profile.AddGeneral(fixing, false);
        profile.AddItem(42);
        profile.AddItem(43);
        ExpectCompiled(profile, c.expected);
        // After the compilation the profile is read again: one more general item (turning
        // fixing on) changes the answer.
        profile.AddGeneral(true, false);
        // Traced through the cases: with no general item before, the added one is the single one
        // and fixing is on. With one before there are two, and with two before there are three, so
        // fixing is off. A stale answer kept from the compilation would give false in the first
        // case and true in the "fixing on" case.
        EXPECT_EQ(GpetProfileItem::IsFixingEnabled(&profile.Get()), c.generals.empty());
    }
}

TEST_F(CompilerGolden, FixLoggingFollowsTheGeneralItem) {
    for (bool log : {false, true}) {
        TestProfile profile;
        profile.AddGeneral(true, log);
        profile.AddItem(140);
        profile.AddItem(42);
        GOVTable table;
        ASSERT_EQ(Compile(profile, table), 0);
        // The labels are S140, Op1, F42, Op1, C42, Op1, InformPages, InformFilters, C141, which
        // puts the fix at index 2 and the informs at 6 and 7. Asserting the label first keeps the
        // logging test from reading a different visitor if the order changes.
        ASSERT_EQ(Describe(table)[2], "F42");
        EXPECT_EQ(table.GetVisitors()[2]->GetLogging(), log) << "log " << log;
        // The informs always log.
        ASSERT_EQ(Describe(table)[6], "InformPages");
        EXPECT_TRUE(table.GetVisitors()[6]->GetLogging());
        EXPECT_TRUE(table.GetVisitors()[7]->GetLogging());
    }
}

TEST_F(CompilerGolden, OffCategoryContributesNothing) {
    TestProfile profile;
    profile.AddGeneral(true, true);
    profile.AddItem(42);
    profile.AddItem(101);  // category 108
    // Has to come after AddItem, which turns the item's category on. Type 42 would give both a fix
    // and a check; both are gone, while 101 in its own category keeps its check and needs no
    // pre-selection.
    profile.SetCategory(102, false);
    ExpectCompiled(profile, Labels{"C101", "Op1", "InformPages", "InformFilters", "C141"});
}

TEST_F(CompilerGolden, ColourManagementAndGeneralCategoriesStoredOffRunNoItems) {
    // Categories 114 and 115 are always visited, but an item takes part only when its own
    // category is on as the profile stores it. Fixing still follows the general item.
    struct Case {
        const char* name;
        // The two flags are the stored states of categories 114 and 115. In the GeneralOff case
        // C141 disappears but F42 remains, which shows that the fixing setting is read from the
        // general item even when its category is off.
        bool colourOn, generalOn;
        Labels expected;
    } cases[] = {
        {"BothOn", true, true, {"S140", "Op1", "F42", "Op1", "C42", "Op1", "InformPages", "InformFilters", "C141"}},
        {"ColourOff", false, true, {"Op1", "F42", "Op1", "C42", "Op1", "InformPages", "InformFilters", "C141"}},
        {"GeneralOff", true, false, {"S140", "Op1", "F42", "Op1", "C42", "Op1", "InformPages", "InformFilters"}},
        {"BothOff", false, false, {"Op1", "F42", "Op1", "C42", "Op1", "InformPages", "InformFilters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile profile;
        profile.AddGeneral(true, true);
        profile.AddItem(140);
        profile.AddItem(42);
        // The states are set last because adding items 140 and 141 switches their categories on
        // again.
        profile.SetCategory(114, c.colourOn);
        profile.SetCategory(115, c.generalOn);
        ExpectCompiled(profile, c.expected);
    }
}

TEST_F(CompilerGolden, PreSelectionIsEmittedOncePerGroupAndRestrictionAcrossTypes) {
    // 101 (category 108) and 42 (category 102) are next to each other in the execution order
    // only through 110, which is absent: group 0 of 101 carries over to 42 and 43.
    TestItem::Behaviours()[101] = {0, -1, 1, 0};
    TestProfile profile;
    profile.AddItem(101);
    profile.AddItem(42);
    profile.AddItem(43);
    profile.AddItem(37);
    profile.AddItem(42);  // a second item of type 42 follows the first one directly
    ExpectCompiled(
        profile, Labels{"Op1", "C101", "C42", "C42", "C43", "TypeText", "C37", "Op1", "InformPages", "InformFilters"});
}

TEST_F(CompilerGolden, GroupMinusOneWithNewRestrictionBecomesTheLastPairWithoutVisitor) {
    // Group -1 leaves 42 without a pre-selection, so its block holds just the restricting
    // selection, Op4 and the check. Type 43 keeps group 0 and therefore gets two context blocks,
    // one around its pre-selection and one around the check. The restriction is not saved, so LSel
    // is run again for 43.
    TestItem::Behaviours()[42] = {-1, -1, 1, 0};
    TestProfile profile;
    Restrict(profile, 102, "Right half", 1, false, true);
    profile.AddItem(42, 5);
    profile.AddItem(43, 5);
    ExpectCompiled(profile, Labels{
                                "Ctx:Right half: %Context%",
                                "LSel",
                                "Op4",
                                "C42",
                                "EndCtx",  // no pre-selection for group -1
                                "Ctx:Right half: %Context%",
                                "Op1",
                                "EndCtx",  // 43's select-all, restricted
                                "Ctx:Right half: %Context%",
                                "LSel",
                                "Op4",
                                "C43",
                                "EndCtx",
                                "Op1",
                                "InformPages",
                                "InformFilters",
                            });
}

TEST_F(CompilerGolden, SavedRestrictionSelectsOnceThenRestores) {
    TestProfile profile;
    Restrict(profile, 102, "R", 1, true, true);
    profile.AddItem(42, 5);
    profile.AddItem(37, 5);
    // Added last, but 43 runs between 42 and 37. The sequence thus goes restricted, unrestricted,
    // restricted, and shows that the saved selection is still restored after an unrestricted item.
    // Type 43 has the same group 0 as 42, yet it gets a new Op1 because the restriction changed.
    profile.AddItem(43, -1);
    // The number at the end is 1 although the restriction's id is 5, so it is not the id. Save and
    // Restore must carry the same name, which is why both labels are built from this one constant.
    const std::string saved = "QVZL:SavedRestrictionSelection_1";
    ExpectCompiled(profile, Labels{
                                "Ctx:R: %Context%",
                                "Op1",
                                "EndCtx",
                                "Ctx:R: %Context%",
                                "LSel",
                                "Save:" + saved,
                                "Op4",
                                "C42",
                                "EndCtx",  // first use selects
                                "Op1",
                                "C43",  // unrestricted
                                "Ctx:R: %Context%",
                                "TypeText",
                                "EndCtx",
                                "Ctx:R: %Context%",
                                "Restore:" + saved,
                                "Op4",
                                "C37",
                                "EndCtx",  // later uses restore
                                "Op1",
                                "InformPages",
                                "InformFilters",
                            });
}

TEST_F(CompilerGolden, DisabledRestrictionLeavesItsItemsOut) {
    TestProfile profile;
    // The restriction exists but is disabled for category 102. Item 42 then gives no visitors at
    // all, rather than running unrestricted, while 43 with -1 is unaffected.
    Restrict(profile, 102, "R", 1, false, false);
    profile.AddItem(42, 5);
    profile.AddItem(43, -1);
    ExpectCompiled(profile, Labels{"Op1", "C43", "Op1", "InformPages", "InformFilters"});
}

TEST_F(CompilerGolden, RestrictingListWithSeveralSelectionsIsCombined) {
    TestProfile profile;
    // Three selections give LSel three times, then Roll3,2 and two Op7, one fewer than the
    // selections. After that comes the same Op4 that follows a list with one selection.
    Restrict(profile, 102, "R", 3, false, true);
    TestItem::Behaviours()[42] = {-1, -1, 1, 0};
    profile.AddItem(42, 5);
    ExpectCompiled(profile, Labels{"Ctx:R: %Context%", "LSel", "LSel", "LSel", "Roll3,2", "Op7", "Op7", "Op4", "C42",
                                   "EndCtx", "Op1", "InformPages", "InformFilters"});
}

TEST_F(CompilerGolden, EmbeddedListsRunWithFixesAndChecks) {
    TestProfile profile;
    profile.AddGeneral(true, true);
    profile.AddItem(42);
    // Section 0 holds change lists, which run before the item fixes, and section 1 holds check
    // lists, which run after the item checks. The two actions of this list share one leading Op1
    // and keep their order, LF before LS.
    profile.AddEmbeddedList(0, {kTestActionFix, kTestActionSettings});
    profile.AddEmbeddedList(1, {kTestActionCheck});
    // If this list took part, its action would show up with the label LI.
    profile.AddEmbeddedList(1, {kTestActionInform}, -1, false);  // disabled: left out
    ExpectCompiled(profile, Labels{
                                "Op1",
                                "LF",
                                "LS",  // embedded change list, with a leading selection
                                "Op1",
                                "F42",
                                "Op1",
                                "C42",
                                "Op1",
                                "LC",  // embedded check list
                                "Op1",
                                "InformPages",
                                "InformFilters",
                                "C141",
                            });
}

TEST_F(CompilerGolden, EmbeddedChangeListsGiveOnlySettingsWithFixingOff) {
    TestProfile profile;
    profile.AddGeneral(false, true);
    // The list mixes a fix with a settings action. With fixing off the list is not dropped as a
    // whole: LF goes, while LS stays and still gets its leading Op1.
    profile.AddEmbeddedList(0, {kTestActionFix, kTestActionSettings});
    ExpectCompiled(profile, Labels{"Op1", "LS", "Op1", "InformPages", "InformFilters", "C141"});
}

TEST_F(CompilerGolden, EmbeddedChangeListsLogOnlyWhenFixLoggingIsOn) {
    for (bool log : {false, true}) {
        TestProfile profile;
        profile.AddGeneral(true, log);
        profile.AddEmbeddedList(0, {kTestActionFix});
        GOVTable table;
        ASSERT_EQ(Compile(profile, table), 0);
        // The table starts with Op1, so the embedded fix is at index 1. AddEmbeddedList stores the
        // action with logging on by default, so in this loop the general item's setting decides.
        ASSERT_EQ(Describe(table)[1], "LF");
        EXPECT_EQ(table.GetVisitors()[1]->GetLogging(), log);
    }
    // A change whose own logging is off stays off.
    TestProfile profile;
    profile.AddGeneral(true, true);
    // The last argument stores the action with its logging off. Together with the loop above this
    // shows that both settings must be on: general on and action on logs, and either one off does
    // not.
    profile.AddEmbeddedList(0, {kTestActionFix}, -1, true, false);
    GOVTable table;
    ASSERT_EQ(Compile(profile, table), 0);
    EXPECT_FALSE(table.GetVisitors()[1]->GetLogging());
}

TEST_F(CompilerGolden, EmbeddedListsAreRestrictedPerRestrictionOfCategory113) {
    TestProfile profile;
    // Embedded lists take their restrictions from category 113, not from the categories of the
    // items. Unlike a restricted item, a restricted list has its pre-selection and its restricting
    // selection inside one context block: Op1, LSel, Op4, LC.
    Restrict(profile, 113, "R", 1, false, true);
    // The restricted list is added first on purpose: the expected labels have the unrestricted one
    // in front, so lists are grouped by restriction and not run in the order of adding.
    profile.AddEmbeddedList(1, {kTestActionCheck}, 5);
    profile.AddEmbeddedList(1, {kTestActionCheck}, -1);
    ExpectCompiled(profile, Labels{
                                "Op1",
                                "LC",  // restriction -1 first
                                "Ctx:R: %Context%",
                                "Op1",
                                "LSel",
                                "Op4",
                                "LC",
                                "EndCtx",  // then restriction 5
                                "Op1",
                                "InformPages",
                                "InformFilters",
                            });
}

TEST_F(CompilerGolden, EverySectionInItsPlace) {
    // Type 37 has no normal fix here, so TypeText occurs just once, before C37, and FF37 comes
    // from the final flag alone.
    TestItem::Behaviours()[37] = {1, -1, 1, 0, false, true, true};  // text checks, final fix and check
    TestProfile profile;
    profile.AddGeneral(true, true);
    profile.AddItem(140);
    profile.AddItem(42);
    profile.AddItem(37);
    // The restriction is saved on its first use even though no later visitor restores it; the
    // check list that follows is unrestricted.
    Restrict(profile, 113, "R", 1, true, true);
    profile.AddEmbeddedList(0, {kTestActionFix}, 5);
    profile.AddEmbeddedList(1, {kTestActionCheck}, -1);
    const std::string saved = "Save:QVZL:SavedRestrictionSelection_1";
    ExpectCompiled(profile, Labels{
                                "S140",  // colour management
                                "Ctx:R: %Context%",
                                "Op1",
                                "LSel",
                                saved,
                                "Op4",
                                "LF",
                                "EndCtx",  // restricted change list
                                "Op1",
                                "F42",  // item fixes
                                "Op1",
                                "C42",
                                "TypeText",
                                "C37",  // item checks
                                "Op1",
                                "LC",  // check list
                                "FF37",
                                "FC37",  // final fix and check
                                "Op1",
                                "InformPages",
                                "InformFilters",
                                "C141",  // inform pass
                            });
}

TEST_F(CompilerGolden, RestrictionOfTheWholeDocumentIsNeverApplied) {
    TestProfile profile;
    // Id -1 gets a real restriction item with one selection and saving turned on. None of the
    // labels Ctx, LSel or Save may result from it, since -1 stands for the whole document.
    profile.AddRestrictionItem(-1, "Not restricted", 1, true);
    profile.AddRestriction(102, -1, true);
    profile.AddItem(42, -1);
    ExpectCompiled(profile, Labels{"Op1", "C42", "Op1", "InformPages", "InformFilters"});
}

TEST_F(CompilerGolden, CompiledProfileIsHandedOutWithTheSourceDate) {
    TestProfile profile;
    profile.AddItem(42);
    // Read before compiling, so that a compilation that touched the date would be noticed. Both
    // ways of compiling must hand out a profile with this date and the same fingerprint as the
    // source.
    const GDateTime date = profile.Get().GetLastChangedDate();
    for (bool withoutVariables : {false, true}) {
        SCOPED_TRACE(withoutVariables ? "reading the profile itself" : "working on a copy");
        GpetCompileFacts facts;
        facts.withoutVariables = withoutVariables;
        GmProfile out;
        GOVTable table;
        ASSERT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, &out, facts), 0);
        EXPECT_EQ(out.GetFingerprint(), profile.Get().GetFingerprint());
        EXPECT_EQ(out.GetLastChangedDate(), date);
    }
}

TEST_F(CompilerGolden, ItemReportOverridesReachEveryVisitorOfTheItem) {
    TestProfile profile;
    profile.AddItem(42);
    // The item is built by hand because AddItem gives no access to the report customiser. Its
    // dictionary is created in the profile's document, as AddItem does, and then stored at index
    // 0, ahead of the plain item 42.
    TestItem item(42);
    item.GetReportCustomiser()->SetOverrideString(1001, GString("Custom text"));
    GOVisitorSettings settings{GOPDFDict(profile.Get().GetDoc())};
    item.Save(settings);
    profile.Get().PutProblemsInCategory(102, 0, settings.GetDict());  // the overriding item first
    GOVTable table;
    ASSERT_EQ(Compile(profile, table), 0);
    ASSERT_EQ(Describe(table), (Labels{"Op1", "C42", "C42", "Op1", "InformPages", "InformFilters"}));
    GString text;
    // Index 1 is the check of the overriding item and index 2 that of the plain one; both are
    // labelled C42, so only the position tells them apart. The null test comes first because the
    // next lines dereference the customiser.
    ASSERT_NE(table.GetVisitors()[1]->GetReportCustomiser(), nullptr);
    EXPECT_TRUE(table.GetVisitors()[1]->GetReportCustomiser()->GetOverrideString(1001, text));
    EXPECT_EQ(text, GString("Custom text"));
    EXPECT_FALSE(table.GetVisitors()[1]->GetReportCustomiser()->GetVariablesUsed());
    // Pre-selections and the other item's visitors keep the pooled messages.
    EXPECT_EQ(table.GetVisitors()[0]->GetReportCustomiser(), nullptr);
    EXPECT_EQ(table.GetVisitors()[2]->GetReportCustomiser(), nullptr);
}

}  // namespace
