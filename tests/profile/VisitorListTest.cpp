/*
 * Tests who owns the visitors that pass through a GpetVisitorList, and how a restriction's
 * selection is worked into a list of selects, checks and fixes. The ownership tests count live
 * CountedCheck instances while lists are cloned, cleared, released or moved; a second list then
 * takes over the released pointers and deletes them, so the count has to end at zero. The
 * restriction tests fill lists, insert the selection and compare the resulting labels in order.
 * The last test asks one compiler for saved-selection names until it gives no more.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CompilerTestSupport.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GpetProfileCompiler.h"
#include "GpetRestriction.h"
#include "GpetVisitorList.h"

namespace {

using Labels = std::vector<std::string>;

// A check that counts its live instances, to see who deletes what.
class CountedCheck : public LabelledCheck {
public:
    CountedCheck() : LabelledCheck(1, "K") { ++sLive; }
    // Copies have to be counted too: the destructor subtracts them, so an uncounted clone would
    // let sLive fall below the number of live checks.
    CountedCheck(const CountedCheck& o) : LabelledCheck(o) { ++sLive; }
    ~CountedCheck() override { --sLive; }
    GOV_DECLARE_CLONE(CountedCheck)
    static int sLive;
};
int CountedCheck::sLive = 0;

TEST(VisitorList, OwningListsDeleteTheirVisitorsReleasedOnesDoNot) {
    // The counter is static and shared by the tests, so a test starts it at zero instead of
    // relying on what ran before.
    CountedCheck::sLive = 0;
    GTable<GOVisitorBase*> handedOver;
    {
        GpetVisitorList list;
        VisitorListAppendCheck(list, new CountedCheck());
        VisitorListAppend(list, new CountedCheck());
        VisitorListAppend(list, nullptr);
        EXPECT_EQ(VisitorListGetCount(list), 2);
        GpetVisitorList clones;
        VisitorListAppendCheckClones(clones, list);
        EXPECT_EQ(CountedCheck::sLive, 4);
        EXPECT_NE(clones.visitors[0], list.visitors[0]);
        VisitorListClear(clones);
        EXPECT_EQ(CountedCheck::sLive, 2);
        handedOver = VisitorListRelease(list);
    }
    EXPECT_EQ(CountedCheck::sLive, 2);  // the released list kept them alive
    // handedOver is a plain table of pointers and deletes nothing, so the released visitors need a
    // new owner: appending the table to taker makes destroying taker delete them.
    GpetVisitorList taker;
    VisitorListAppendTable(taker, handedOver);
    VisitorListDestroy(taker);
    EXPECT_EQ(CountedCheck::sLive, 0);
}

TEST(VisitorList, UniquePtrHandOverMovesOwnershipIntoTheList) {
    CountedCheck::sLive = 0;
    GTable<GOVisitorBase*> handedOver;
    {
        GpetVisitorList list;
        auto check = std::make_unique<CountedCheck>();
        const GOVisitorBase* raw = check.get();
        VisitorListAppendCheck(list, std::move(check));
        EXPECT_EQ(check, nullptr);
        VisitorListAppend(list, std::unique_ptr<GOVisitorBase>());  // an empty pointer is ignored
        ASSERT_EQ(VisitorListGetCount(list), 1);
        EXPECT_EQ(list.visitors[0], raw);
        // Releasing gives up ownership but leaves the pointers in the list; reading list.visitors
        // below therefore yields both the released check and the one appended afterwards.
        VisitorListRelease(list);
        // Appended after the release: whoever takes the released visitors owns it as well.
        VisitorListAppend(list, std::make_unique<CountedCheck>());
        handedOver = list.visitors;
        EXPECT_EQ(CountedCheck::sLive, 2);
    }
    EXPECT_EQ(CountedCheck::sLive, 2);
    GpetVisitorList taker;
    VisitorListAppendTable(taker, handedOver);
    VisitorListDestroy(taker);
    EXPECT_EQ(CountedCheck::sLive, 0);
}

// The compiler hands an item's visitors on to its run lists: moved, each visitor lives once
// and is deleted once; a list that gave its visitors away hands on copies and keeps its own.
TEST(VisitorList, MovedVisitorsKeepTheirOrderAndAreDeletedOnce) {
    CountedCheck::sLive = 0;
    {
        GpetVisitorList target;
        VisitorListAppend(target, new LabelledCheck(3, "before"));
        GpetVisitorList made;
        VisitorListAppend(made, new LabelledSelect(2, "s"));
        VisitorListAppend(made, new CountedCheck());
        VisitorListAppend(made, new LabelledFix(4, "f"));
        // Copied before the move, because made is empty afterwards. The loop below compares
        // addresses with it, shifted by one for the "before" check that target already held.
        const GTable<GOVisitorBase*> madeVisitors = made.visitors;
        VisitorListAppendMoved(target, made);
        EXPECT_EQ(VisitorListGetCount(made), 0);
        EXPECT_EQ(Describe(target.visitors), (Labels{"before", "s", "K", "f"}));
        for (size_t i = 0; i < madeVisitors.GetCount(); ++i) EXPECT_EQ(target.visitors[i + 1], madeVisitors[i]);
        EXPECT_EQ(CountedCheck::sLive, 1);
        VisitorListAppendMoved(target, target);  // onto itself: nothing happens
        EXPECT_EQ(VisitorListGetCount(target), 4);
    }
    EXPECT_EQ(CountedCheck::sLive, 0);

    GTable<GOVisitorBase*> handedOver;
    {
        GpetVisitorList released;
        VisitorListAppend(released, new CountedCheck());
        handedOver = VisitorListRelease(released);
        GpetVisitorList target;
        // released no longer owns its check, so moving from it must not pass on that pointer:
        // target gets a clone at another address, and released still lists its own entry.
        VisitorListAppendMoved(target, released);
        ASSERT_EQ(VisitorListGetCount(target), 1);
        EXPECT_NE(target.visitors[0], handedOver[0]);
        EXPECT_EQ(VisitorListGetCount(released), 1);
        EXPECT_EQ(CountedCheck::sLive, 2);
    }
    EXPECT_EQ(CountedCheck::sLive, 1);  // the copy went with its list, the handed-over one lives on
    GpetVisitorList taker;
    VisitorListAppendTable(taker, handedOver);
    VisitorListDestroy(taker);
    EXPECT_EQ(CountedCheck::sLive, 0);
}

// What comes first decides: nothing is added to an empty list or to one that opens with a select,
// while a list that opens with a check gets the operator labelled Op1 in front of it.
TEST(VisitorList, LeadingSelectIsAddedOnlyInFrontOfAnAction) {
    GpetVisitorList empty;
    VisitorListEnsureLeadingSelect(empty);
    EXPECT_EQ(VisitorListGetCount(empty), 0);

    GpetVisitorList startsWithSelect;
    VisitorListAppend(startsWithSelect, new LabelledSelect(2, "LSel"));
    VisitorListAppend(startsWithSelect, new LabelledCheck(3, "C"));
    VisitorListEnsureLeadingSelect(startsWithSelect);
    EXPECT_EQ(Describe(startsWithSelect.visitors), (Labels{"LSel", "C"}));

    GpetVisitorList startsWithCheck;
    VisitorListAppend(startsWithCheck, new LabelledCheck(3, "C"));
    VisitorListEnsureLeadingSelect(startsWithCheck);
    EXPECT_EQ(Describe(startsWithCheck.visitors), (Labels{"Op1", "C"}));
}

// Builds a list from labels: s select, c check, f fix, t settings.
void Fill(GpetVisitorList& list, const std::string& kinds) {
    auto make = [](char k) -> GOVisitorBase* {
        if (k == 's') return new LabelledSelect(2, "s");
        if (k == 'c') return new LabelledCheck(3, "c");
        if (k == 'f') return new LabelledFix(4, "f");
        if (k == 't') return new LabelledSettings(5, "t");
        return nullptr;
    };
    for (char k : kinds)
        if (GOVisitorBase* visitor = make(k)) VisitorListAppend(list, visitor);
}

TEST(Restriction, ApplyingInsertsTheSelectionAfterEveryRunOfSelects) {
    struct Case {
        const char* list;
        Labels expected;
    };
    // The selection R and Op4 go between a run of selects and the action behind it, or to the
    // front if no select precedes the action. In "sscsf" that happens twice: after the first two
    // selects before c, and after the third select before f. In "cf" the fix directly follows the
    // check, so it gets no second insertion, and a list of selects alone gets only the surrounding
    // context.
    const Case cases[] = {
        {"c", {"Ctx:R: %Context%", "R", "Op4", "c", "EndCtx"}},
        {"sscsf", {"Ctx:R: %Context%", "s", "s", "R", "Op4", "c", "s", "R", "Op4", "f", "EndCtx"}},
        {"s", {"Ctx:R: %Context%", "s", "EndCtx"}},
        {"stc", {"Ctx:R: %Context%", "s", "t", "R", "Op4", "c", "EndCtx"}},  // settings are transparent
        {"tc", {"Ctx:R: %Context%", "R", "Op4", "t", "c", "EndCtx"}},
        {"cf", {"Ctx:R: %Context%", "R", "Op4", "c", "f", "EndCtx"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        GpetRestrictionSelection restriction;
        restriction.contextName = GString("R: %Context%");
        VisitorListAppend(restriction.selection, new LabelledSelect(2, "R"));
        GpetVisitorList list;
        Fill(list, c.list);
        ApplyRestriction(list, restriction);
        EXPECT_EQ(Describe(list.visitors), c.expected) << c.list;
    }
    // An empty selection changes nothing.
    GpetRestrictionSelection none;
    GpetVisitorList list;
    Fill(list, "c");
    ApplyRestriction(list, none);
    EXPECT_EQ(Describe(list.visitors), (Labels{"c"}));
}

TEST(Restriction, SavedSelectionIsInsertedOnceThenRestored) {
    GpetRestrictionSelection restriction;
    restriction.contextName = GString("R: %Context%");
    VisitorListAppend(restriction.selection, new LabelledSelect(2, "R"));
    VisitorListAppend(restriction.selection, new GOVSelectSave(GString("QVZL:SavedRestrictionSelection_1")));
    restriction.savedSelectionName = GString("QVZL:SavedRestrictionSelection_1");
    GpetVisitorList list;
    Fill(list, "cc");
    InsertRestrictionSelection(list, 0, restriction);
    // The first insertion puts three entries in front, R, the save and Op4, so the checks now
    // stand at 3 and 4, and 4 is the place before the second check.
    InsertRestrictionSelection(list, 4, restriction);
    EXPECT_EQ(Describe(list.visitors), (Labels{"R", "Save:QVZL:SavedRestrictionSelection_1", "Op4", "c",
                                               "Restore:QVZL:SavedRestrictionSelection_1", "Op4", "c"}));
    DestroyRestrictionSelection(restriction);
    EXPECT_EQ(VisitorListGetCount(restriction.selection), 0);
    EXPECT_TRUE(restriction.savedSelectionName.IsEmpty());
}

TEST(Restriction, AtMostTwentySelectionsAreSavedPerCompilation) {
    GmProfile profile;
    GpetProfileCompiler compiler(&profile, nullptr);
    // One compiler serves all 21 rounds, because it keeps the number of names given out; round 21
    // is the first past the limit.
    for (int i = 1; i <= 21; ++i) {
        GTable<GOVisitorBase*> visitors;
        visitors.Add(new LabelledSelect(2, "s"));
        visitors.Add(new GOVSelectSave());
        // The name is also written into the save operator inside the table. When none is left, the
        // result is empty and the table itself is changed: its save disappears, so 2 entries
        // become 1.
        const GString name = compiler.NameSavedSelection(visitors);
        if (i <= 20) {
            EXPECT_EQ(name, GString("QVZL:SavedRestrictionSelection_") + GString(static_cast<long>(i)));
            EXPECT_EQ(visitors.GetCount(), 2u);
            EXPECT_EQ(static_cast<GOVSelectSave*>(visitors[1])->GetSelectionName(), name);
        } else {
            EXPECT_TRUE(name.IsEmpty());
            EXPECT_EQ(visitors.GetCount(), 1u);  // the save was taken out again
        }
        // The table does not delete what it points to, so each round frees its remaining visitors
        // by hand.
        for (GOVisitorBase* v : visitors) delete v;
    }
}

}  // namespace
