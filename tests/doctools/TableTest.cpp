/*
 * Exercises GOVTable and the visitors it holds: who owns them, how compound ones are expanded, and
 * how a sequence is checked for unbalanced contexts and missing selections. Ownership is measured
 * through CountedCheck, whose static counter rises with each construction or copy and falls with
 * each destruction. The fixture resets that counter before a test, and the ownership tests compare
 * it after appending, removing and destroying tables. The syntax cases build their visitors from
 * small factory lambdas, so a table receives fresh heap objects that it then owns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ParamCaseName.h"

#include "GOVCosmeticGroup.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"

namespace {

// A check that counts the live instances of its kind, to see who deletes what.
class CountedCheck : public GOVCheck {
public:
    explicit CountedCheck(long id) : GOVCheck(id) { ++sLive; }
    // The copy must count as well. The implicit copy constructor would leave sLive alone while the
    // destructor still lowers it, so tests that copy tables would end below zero.
    CountedCheck(const CountedCheck& o) : GOVCheck(o) { ++sLive; }
    ~CountedCheck() override { --sLive; }
    GOV_DECLARE_CLONE(CountedCheck)
    static int sLive;
};
int CountedCheck::sLive = 0;

// A compound visitor that stands for two others.
class Pair : public GOVCheck {
public:
    Pair() : GOVCheck(900010) {}
    GOV_DECLARE_CLONE(Pair)
    void Expand(GTable<GOVisitorBase*>& table) const override {
        // The parts are created anew on each call and handed over as raw pointers. The table that
        // asked for the expansion ends up owning them, which the Expand test confirms by counting
        // after Clear.
        table.Add(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Add(new CountedCheck(900011));
    }
};

// Every test starts with no counted checks alive.
class VisitorTable : public ::testing::Test {
protected:
    void SetUp() override { CountedCheck::sLive = 0; }
};

TEST_F(VisitorTable, TakesOverAVisitorHandedInAUniquePtr) {
    {
        GOVTable table;
        auto visitor = std::make_unique<CountedCheck>(7);
        table.Append(std::move(visitor));
        // Converting to the base class pointer empties the caller's pointer, so exactly one owner
        // is left.
        EXPECT_EQ(visitor, nullptr);
        table.Append(std::unique_ptr<GOVisitorBase>());  // an empty pointer is ignored
        ASSERT_EQ(table.GetCount(), 1u);
        EXPECT_EQ(table.GetVisitors()[0]->GetID(), 7);
        EXPECT_EQ(CountedCheck::sLive, 1);
    }
    // Checked outside the block, because the table's destructor has to run first.
    EXPECT_EQ(CountedCheck::sLive, 0);
}

TEST_F(VisitorTable, OwnsAppendedVisitorsAndCopiesAnotherTable) {
    {
        GOVTable a;
        a.Append(new CountedCheck(1));
        a.Append(nullptr);  // ignored
        GTable<GOVisitorBase*> released;
        released.Add(new CountedCheck(2));
        released.Add(new CountedCheck(3));
        a.Append(released);  // taken over, no copies
        // One check was appended alone and two through the released list; the null pointer added
        // nothing.
        EXPECT_EQ(CountedCheck::sLive, 3);
        ASSERT_EQ(a.GetCount(), 3u);
        // The very same object must sit in both containers. The list still shows the pointer but
        // no longer owns it, so only the table may delete it.
        EXPECT_EQ(a.GetVisitors()[1], released[0]);

        GOVTable b;
        b.Append(a);  // copies
        // Three originals in a plus three copies in b.
        EXPECT_EQ(CountedCheck::sLive, 6);
        ASSERT_EQ(b.GetCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NE(b.GetVisitors()[i], a.GetVisitors()[i]);
            EXPECT_EQ(b.GetVisitors()[i]->GetID(), a.GetVisitors()[i]->GetID());
        }
        GOVTable c(b);
        c.Append(c);  // a table appended to itself doubles in copies
        EXPECT_EQ(c.GetCount(), 6u);
        // a and b hold three each and c holds six, which makes 12. RemoveAt then deletes one (11),
        // and Clear deletes the remaining five of c (6).
        EXPECT_EQ(CountedCheck::sLive, 12);
        c.RemoveAt(0);
        EXPECT_EQ(CountedCheck::sLive, 11);
        c.Clear();
        EXPECT_EQ(CountedCheck::sLive, 6);
    }
    EXPECT_EQ(CountedCheck::sLive, 0);
}

TEST_F(VisitorTable, ExpandReplacesCompoundVisitorsByTheirParts) {
    GOVTable t;
    t.Append(new CountedCheck(5));
    t.Append(new Pair);
    t.Expand();
    // The plain check stays first, and Pair gives way to its two parts at its own position: 1 + 2
    // = 3.
    ASSERT_EQ(t.GetCount(), 3u);
    EXPECT_EQ(t.GetVisitors()[0]->GetID(), 5);
    EXPECT_EQ(t.GetVisitors()[1]->GetType(), GOVisitorBase::kSelect);
    EXPECT_EQ(t.GetVisitors()[2]->GetID(), 900011);
    t.Clear();
    EXPECT_EQ(CountedCheck::sLive, 0);
}

// One sequence of visitors with the outcome expected from CheckSyntax. The visitors are kept as
// factories because the table deletes what it is given, so each run needs new objects. For a sound
// sequence the index is -1.
struct SyntaxCase {
    const char* name;
    std::vector<std::function<GOVisitorBase*()>> visitors;
    long result;
    long index;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckSyntaxTest : public ::testing::TestWithParam<SyntaxCase> {};

// The index reported for an open context is that of the unmatched set, not of the end of the
// table. In "set never reset" the only reset closes the inner set at 2, which leaves the one at 0.
TEST_P(CheckSyntaxTest, FindsTheFirstProblem) {
    const SyntaxCase& c = GetParam();
    GOVTable t;
    for (auto& make : c.visitors) t.Append(make());
    GString message;
    long index = -1;
    EXPECT_EQ(t.CheckSyntax(message, index, true), c.result);
    if (c.result != GOVTable::kSyntaxOK) {
        EXPECT_EQ(index, c.index);
        EXPECT_FALSE(message.IsEmpty());
    } else {
        EXPECT_EQ(index, -1);
        EXPECT_TRUE(message.IsEmpty());
    }
}

// The code is captured by value, since the parameter is gone by the time the table's test calls
// the inner lambda.
auto TableOp = [](long code) {
    return [code] { return static_cast<GOVisitorBase*>(new GOVSelectOperator(GOVSelectOperator::ToOperation(code))); };
};
auto Chk = [] { return static_cast<GOVisitorBase*>(new CountedCheck(7)); };
auto Set = [] { return static_cast<GOVisitorBase*>(new GOVSetReportContext(4311031L)); };
auto Reset = [] { return static_cast<GOVisitorBase*>(new GOVResetReportContext); };
auto Roll = [](long n, long k) {
    return [n, k] { return static_cast<GOVisitorBase*>(new GOVSelectOperatorRoll(n, k)); };
};
auto TableSel = [] { return static_cast<GOVisitorBase*>(new GOVSelectSave(GString("x"))); };
auto Restore = [] { return static_cast<GOVisitorBase*>(new GOVSelectRestore(GString("x"))); };
auto Group = [] { return static_cast<GOVisitorBase*>(new GOVCosmeticGroup); };

// The selection cases follow from a depth count in which the run's own selection is already there.
// Restore, Restore gives 1 + 2 = 3, enough for Roll(3, 1). After TableOp(1) the depth is back to
// 1, so one Restore makes 2 and the same roll fails at index 2. For the same reason TableOp(3)
// fails directly after TableOp(1), but passes after two restores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSyntaxTest,
    ::testing::Values(
        SyntaxCase{"empty", {}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"select all and a check", {TableOp(1), Chk}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"bracketed check", {TableOp(1), Set, Chk, Reset}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"nested brackets", {Set, TableOp(1), Set, Chk, Reset, Reset}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"reset without set is harmless", {TableOp(1), Chk, Reset}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"extra resets after a closed bracket",
                   {Set, TableOp(1), Chk, Reset, Reset, Reset},
                   GOVTable::kSyntaxOK,
                   -1},
        SyntaxCase{"a stray reset does not close a later set",
                   {Reset, Set, TableOp(1), Chk},
                   GOVTable::kSyntaxUnbalancedContext,
                   1},
        SyntaxCase{"set never reset", {Set, TableOp(1), Set, Chk, Reset}, GOVTable::kSyntaxUnbalancedContext, 0},
        SyntaxCase{"union of two restored sets", {Restore, Restore, TableOp(3)}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"intersection with the run's selection", {Restore, TableOp(4), Chk}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"union right after select all", {TableOp(1), TableOp(3)}, GOVTable::kSyntaxMissingSelection, 1},
        SyntaxCase{
            "roll deeper than the stack", {TableOp(1), Restore, Roll(3, 1)}, GOVTable::kSyntaxMissingSelection, 2},
        SyntaxCase{
            "roll within the stack", {Restore, Restore, Roll(3, 1), TableOp(7), TableOp(7)}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"save keeps the depth", {Restore, TableSel, TableOp(4)}, GOVTable::kSyntaxOK, -1},
        SyntaxCase{"cosmetic groups are ignored", {Group, TableOp(1), Group, Chk}, GOVTable::kSyntaxOK, -1}),
    ParamCaseName());

TEST_F(VisitorTable, SelectionBalanceFollowsRemovedSelections) {
    // The balance the profile compiler computes: 1 - removed per select, reset by code 1.
    auto balance = [](const std::vector<GOVisitorBase*>& vs) {
        long b = 0;
        for (auto* v : vs) {
            long r = v->GetRemovedPreviousSelections();
            // A negative count means that all earlier selections go, so the balance restarts at 0.
            // Otherwise the visitor adds one selection and takes away r: a complement after one
            // restore gives 1 + 1 - 1 = 1.
            b = r < 0 ? 0 : b + 1 - r;
            delete v;
        }
        return b;
    };
    EXPECT_EQ(balance({new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll)}), 0);
    EXPECT_EQ(balance({new GOVSelectRestore, new GOVSelectRestore, new GOVSelectOperator(GOVSelectOperator::kUnion)}),
              1);
    EXPECT_EQ(balance({new GOVSelectRestore, new GOVSelectOperator(GOVSelectOperator::kComplement)}), 1);
    EXPECT_EQ(balance({new GOVSelectRestore, new GOVSelectOperator(GOVSelectOperator::kDuplicate)}), 2);
    EXPECT_EQ(
        balance({new GOVSelectRestore, new GOVSelectRestore, new GOVSelectRestore, new GOVSelectOperatorRoll(3, 2),
                 new GOVSelectOperator(GOVSelectOperator::kJoin), new GOVSelectOperator(GOVSelectOperator::kJoin)}),
        1);
    EXPECT_EQ(balance({new GOVSelectRestore, new GOVSelectSave, new GOVSetLastAdded(false)}), 1);
}

}  // namespace
