/*
 * Runs small visitor tables over synthetic documents and compares the selections seen with sets
 * written by hand. Select visitors push sets on a stack, operators combine or reorder them, and a
 * RecordSelection visitor notes the page, the selection and the report context whenever it runs;
 * what it sees depends on the steps before it in the table. GOVRun takes a table through the pages
 * in segments, so some tests also check the order of visits, the number of page opens and which
 * steps share a segment. The last tests drive GOVSelectionState directly, without a table or
 * document.
 */
#include <gtest/gtest.h>

#include "ParamCaseName.h"

#include <functional>
#include <set>

#include "GOVActor.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "SyntheticDocument.h"

namespace {

// Page 0 of every case: 2 annotations and 6 content objects. Sets are written as the
// content positions they hold; "page" and "annots" add the page itself and its annotations.
struct Expected {
    std::set<long> contents;
    bool page = false;
    bool annots = false;
};

// The extent gives the page index for every reference and the number of annotations. Annotations
// are added all together or not at all, so a case cannot expect a single one.
GOVObjectSet MakeSet(const GOVScopeExtent& e, const Expected& x) {
    GOVObjectSet s(e);
    if (x.page) s.Add(GOVObjectRef::Page(e.pageIndex));
    if (x.annots)
        for (long i = 0; i < e.numAnnotations; ++i) s.Add(GOVObjectRef::Annotation(e.pageIndex, i));
    for (long c : x.contents) s.Add(GOVObjectRef::Content(e.pageIndex, c));
    return s;
}

using Builder = std::function<void(GOVTable&)>;
// Positions that a page does not have are left out of its set, which the tests with pages of
// different sizes use.
GOVisitorBase* Sel(std::vector<long> p) {
    return new SelectPositions(std::move(p));
}
// The codes as the cases below use them: 1 pushes everything, 3 unites, 4 intersects, 5 takes the
// complement, 7 joins and 8 duplicates the top.
GOVisitorBase* Op(long code) {
    return new GOVSelectOperator(GOVSelectOperator::ToOperation(code));
}

struct Case {
    const char* name;
    // Appends only the steps under test; the test body puts the recorder after them.
    Builder build;
    Expected expected;
};

// Found by googletest when it prints a parameter; without it a failure would show the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// All content positions of the page. A case that expects everything must also set page and annots.
const std::set<long> kAll = {0, 1, 2, 3, 4, 5};

class SelectionEngineTest : public ::testing::TestWithParam<Case> {};

TEST_P(SelectionEngineTest, TopOfStackIsTheExpectedSet) {
    const Case& c = GetParam();
    auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
    GOVTable table;
    c.build(table);
    table.Append(new RecordSelection(seen));

    // One page with 2 annotations and 6 content objects. One page and one recorder make the single
    // entry asserted below.
    SyntheticDocument doc({{2, 6}});
    GOVRun run(table, doc, GOVScope(), nullptr);
    run.Execute();

    ASSERT_EQ(seen->size(), 1u);
    const GOVScopeExtent extent{0, 2, 6};
    EXPECT_EQ(seen->at(0).selection, MakeSet(extent, c.expected)) << c.name;
}

// A = {0,1,2}, B = {2,3}, C = {4}, D = {1,2,5}
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionEngineTest,
    ::testing::Values(
        Case{"nothing selected means everything", [](GOVTable&) {}, {kAll, true, true}},
        Case{"push all",
             [](GOVTable& t) {
                 // A smaller set lies underneath, so the result shows that the operator pushes
                 // everything on top of it.
                 t.Append(Sel({0}));
                 t.Append(Op(1));
             },
             {kAll, true, true}},
        Case{"a selection pushes its set",
             [](GOVTable& t) {
                 t.Append(Op(1));
                 t.Append(Sel({0, 1, 2}));
             },
             {{0, 1, 2}}},
        Case{"union",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(Op(3));
             },
             {{0, 1, 2, 3}}},
        Case{"intersection",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(Op(4));
             },
             {{2}}},
        Case{"complement within the page",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 // The complement is taken within the whole extent: contents 3, 4 and 5, and also
                 // the page and both annotations, as the selection held none of these.
                 t.Append(Op(5));
             },
             {{3, 4, 5}, true, true}},
        Case{"join",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 // On these operands the join leaves the same set as the intersection above.
                 t.Append(Op(7));
             },
             {{2}}},
        Case{"duplicate keeps the original below",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Op(8));
                 // Complements only the copy. The stack is then {0,1,2} below {3,4,5, page,
                 // annotations}, and their union is everything.
                 t.Append(Op(5));
                 t.Append(Op(3));
             },
             {kAll, true, true}},
        Case{"duplicate then intersect with its complement is empty",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Op(8));
                 t.Append(Op(5));
                 // An empty set on the stack stays empty. It is not taken for "nothing selected",
                 // which the first case shows to mean everything.
                 t.Append(Op(4));
             },
             {{}}},
        Case{"roll 3 1 brings the top under the two others",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(Sel({4}));
                 // The rightmost set in these notes is the top, so B = {2,3} is what the recorder
                 // sees.
                 t.Append(new GOVSelectOperatorRoll(3, 1));  // (A B C) -> (C A B)
             },
             {{2, 3}}},
        Case{"roll 3 2 brings the oldest to the top",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(Sel({4}));
                 // A = {0,1,2}, the first one pushed, ends on top.
                 t.Append(new GOVSelectOperatorRoll(3, 2));  // (A B C) -> (B C A)
             },
             {{0, 1, 2}}},
        Case{"roll then union combines the right pair",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(Sel({4}));
                 // The roll decides the result. Without it the union would pair B with C to
                 // {2,3,4}, and the intersection with A would leave {2} instead of nothing.
                 t.Append(new GOVSelectOperatorRoll(3, 1));  // (C A B)
                 t.Append(Op(3));                            // (C, A u B)
                 t.Append(Op(4));                            // C n (A u B)
             },
             {{}}},
        Case{"restricting list of three selections combined by roll and joins",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3, 5}));
                 t.Append(Sel({1, 2, 5}));
                 // Brings {0,1,2} to the top, above {1,2,5} and {2,3,5}. The first join gives
                 // {1,2}, the second gives {2}.
                 t.Append(new GOVSelectOperatorRoll(3, 2));
                 t.Append(Op(7));
                 t.Append(Op(7));
             },
             {{2}}},
        Case{"save and restore by name",
             [](GOVTable& t) {
                 t.Append(Sel({2, 3}));
                 t.Append(new GOVSelectSave(GString("kept")));
                 t.Append(Op(1));
                 t.Append(Sel({0}));
                 // Puts the saved {2,3} on top, untouched by the two pushes made since it was
                 // saved.
                 t.Append(new GOVSelectRestore(GString("kept")));
             },
             {{2, 3}}},
        Case{"restore of an unknown name gives everything",
             [](GOVTable& t) {
                 t.Append(Sel({2}));
                 // An unknown name does not leave {2} on top: everything is selected instead.
                 t.Append(new GOVSelectRestore(GString("none")));
             },
             {kAll, true, true}},
        Case{"save does not change the stack",
             [](GOVTable& t) {
                 t.Append(Sel({0, 1, 2}));
                 t.Append(Sel({2, 3}));
                 t.Append(new GOVSelectSave(GString("s")));
                 // Needs both operands still in place: {0,1,2} and {2,3} give {2} only if the save
                 // left {2,3} on the stack.
                 t.Append(Op(4));
             },
             {{2}}},
        Case{"operator without operands works on everything", [](GOVTable& t) { t.Append(Op(3)); }, {kAll, true, true}},
        Case{"restriction applied to a pre-selection",
             [](GOVTable& t) {
                 t.Append(Op(1));              // pre-selection of group 0
                 t.Append(Sel({0, 1, 2, 4}));  // the item's own selection
                 t.Append(Sel({2, 3, 4}));     // the restriction's selection
                 // Takes the top two sets only, {0,1,2,4} and {2,3,4}; the pre-selection stays
                 // underneath.
                 t.Append(Op(4));              // combined with what it restricts
             },
             {{2, 4}}}),
    ParamCaseName());

TEST(SelectionEngine, RestrictionBracketCarriesItsContextAndEndsWithIt) {
    auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
    GOVTable table;
    table.Append(Op(1));
    // Opens the bracket: recorders up to the reset note this context's id, those after it note 0.
    table.Append(new GOVSetReportContext(GString("Pages 1-3: %Context%")));
    table.Append(Sel({1, 2, 3}));  // restriction selection
    table.Append(Op(4));
    table.Append(new RecordSelection(seen));
    table.Append(new GOVResetReportContext);
    table.Append(new RecordSelection(seen));
    GString message;
    long index = -1;
    EXPECT_EQ(table.CheckSyntax(message, index, true), GOVTable::kSyntaxOK);

    SyntheticDocument doc({{0, 4}, {1, 5}});
    GOVRun run(table, doc, GOVScope(), nullptr);
    run.Execute();

    // Looked up by text after the run; it must be the id the run itself used, as the recorded
    // contexts are compared with it.
    const int32_t ctx = GOVSetReportContext::GetNamedContextID(GString("Pages 1-3: %Context%"));
    EXPECT_NE(ctx, 0);
    // Two recorders on two pages. Entries 0 and 2 are the recorder inside the bracket, 1 and 3 the
    // one after it.
    ASSERT_EQ(seen->size(), 4u);
    // Page-major: both visitors see page 0 before either sees page 1.
    EXPECT_EQ(seen->at(0).page, 0);
    EXPECT_EQ(seen->at(1).page, 0);
    EXPECT_EQ(seen->at(2).page, 1);
    EXPECT_EQ(seen->at(0).context, ctx);
    EXPECT_EQ(seen->at(1).context, 0);
    EXPECT_EQ(seen->at(0).selection, MakeSet({0, 0, 4}, {{1, 2, 3}}));
    EXPECT_EQ(seen->at(2).selection, MakeSet({1, 1, 5}, {{1, 2, 3}}));
    // The same text gives the same context id, and the pool knows its text.
    EXPECT_EQ(GOVSetReportContext::GetNamedContextID(GString("Pages 1-3: %Context%")), ctx);
}

TEST(SelectionEngine, PagesKeepTheirOwnSetsAcrossABarrier) {
    auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
    GOVTable table;
    table.Append(Sel({0, 7}));  // position 7 exists only on the second page
    table.Append(new RecordSelection(seen));
    // A barrier: a step of the whole document that may change it.
    table.Append(new RecordSelection(seen, GOVisitorBase::kWholeDocument, GOVisitorBase::kOtherChange));
    table.Append(new RecordSelection(seen));

    SyntheticDocument doc({{0, 3}, {0, 8}, {0, 1}});
    GOVRun run(table, doc, GOVScope(), nullptr);
    run.Execute();

    // The barrier forms a segment of its own, between the steps before it and the step after it.
    EXPECT_EQ(run.GetNumSegments(), 3u);
    EXPECT_EQ(run.GetNumPageOpens(), 9);  // each segment opens each page once
    ASSERT_EQ(seen->size(), 9u);
    // Segment order: visitor 2 on pages 0..2, then the barrier on pages 0..2, then visitor 4.
    for (size_t i = 0; i < 9; ++i) {
        const long page = long(i % 3);
        EXPECT_EQ(seen->at(i).page, page);
        std::set<long> expected = {0};
        // Page 1 has 8 objects, so 7 is its last position; the pages with 3 and 1 objects keep
        // only 0. The recorder after the barrier expects the same sets, so each page's stack must
        // outlive its segment.
        if (page == 1) expected.insert(7);
        const long counts[] = {3, 8, 1};
        EXPECT_EQ(seen->at(i).selection, MakeSet({page, 0, counts[page]}, {expected})) << i;
    }
}

// The depth of the document's selection stack when the visitor ends its document step.
class RecordDepthAtEnd : public GOVCheck {
public:
    explicit RecordDepthAtEnd(std::shared_ptr<std::vector<size_t>> out) : GOVCheck(900003), fOut(std::move(out)) {}
    GOV_DECLARE_CLONE(RecordDepthAtEnd)
    void RunDocumentEnd(GOVRunScope& scope) override { fOut->push_back(scope.GetState().GetDepth()); }

private:
    // Shared, so that a copy of the visitor still writes to the vector the test reads.
    std::shared_ptr<std::vector<size_t>> fOut;
};

// Steps that change nothing run as one segment across a step of the whole document among
// them: each page is opened once, and every step sees on it what it sees when a barrier that
// may change the document parts them (the page's sets; at its document end, the document's
// state as its own part left it, not as the selections after the barrier left it).
TEST(SelectionEngine, StepsThatChangeNothingRunAsOneSegmentAcrossWholeDocumentChecks) {
    struct Run {
        size_t segments;
        long opens;
        std::vector<RecordSelection::Seen> seen;
        std::vector<size_t> depths;
    };
    // The two runs differ only in the type of the whole-document step in the middle: kCheck
    // changes nothing, kOtherChange may change the document.
    auto run = [](long barrierType) {
        auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
        auto depths = std::make_shared<std::vector<size_t>>();
        GOVTable table;
        table.Append(Sel({0, 7}));
        table.Append(new RecordSelection(seen));
        table.Append(new RecordDepthAtEnd(depths));
        table.Append(new RecordSelection(seen, GOVisitorBase::kWholeDocument, barrierType));
        table.Append(Sel({1}));
        table.Append(new RecordSelection(seen));
        table.Append(new RecordDepthAtEnd(depths));
        SyntheticDocument doc({{0, 3}, {0, 8}, {0, 1}});
        GOVRun r(table, doc, GOVScope(), nullptr);
        r.Execute();
        // Copies the results out, as the table, document and run end with the lambda. The opens
        // are counted by the document itself.
        return Run{r.GetNumSegments(), doc.fOpens, *seen, *depths};
    };
    const Run joined = run(GOVisitorBase::kCheck);
    const Run parted = run(GOVisitorBase::kOtherChange);
    EXPECT_EQ(joined.segments, 1u);
    EXPECT_EQ(joined.opens, 3);
    EXPECT_EQ(parted.segments, 3u);
    EXPECT_EQ(parted.opens, 9);
    // The first depth recorder follows one selection, the second follows two. In the joined run
    // Sel({1}) belongs to the same segment, yet the first recorder must still find depth 1 at its
    // document end.
    EXPECT_EQ(joined.depths, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(parted.depths, joined.depths);
    // Page-major when joined, segment-major when parted: the same sets per step and page.
    ASSERT_EQ(joined.seen.size(), 9u);
    ASSERT_EQ(parted.seen.size(), 9u);
    const long counts[] = {3, 8, 1};
    for (size_t step = 0; step < 3; ++step)
        for (long page = 0; page < 3; ++page) {
            // The same visit has different places in the two lists. Step 2 on page 1 is entry 1 *
            // 3 + 2 = 5 when joined and 2 * 3 + 1 = 7 when parted.
            const RecordSelection::Seen& j = joined.seen[size_t(page) * 3 + step];
            const RecordSelection::Seen& p = parted.seen[step * 3 + size_t(page)];
            EXPECT_EQ(j.page, page);
            EXPECT_EQ(p.page, page);
            // Step 2 comes after Sel({1}). Page 2 has only position 0, so the comparison there
            // relies on MakeSet and the selection treating a position outside the extent alike.
            std::set<long> expected = {1};
            if (step < 2) expected = page == 1 ? std::set<long>{0, 7} : std::set<long>{0};
            EXPECT_EQ(j.selection, MakeSet({page, 0, counts[page]}, {expected})) << step << " " << page;
            EXPECT_EQ(p.selection, j.selection) << step << " " << page;
        }
}

TEST(SelectionEngine, ScopeOfAPageRangeVisitsOnlyThosePages) {
    auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
    GOVTable table;
    table.Append(new RecordSelection(seen));
    SyntheticDocument doc({{0, 1}, {0, 1}, {0, 1}, {0, 1}});
    GRange pages;
    // Pages 1 and 2 of four, counted from 0, so a page on either side has to be left out.
    pages.AddSequence(1, 2);
    GOVRun run(table, doc, GOVScope(GOVScope::kPageRange, pages), nullptr);
    run.Execute();
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ(seen->at(0).page, 1);
    EXPECT_EQ(seen->at(1).page, 2);
}

TEST(SelectionEngine, LastAddedRecordsWhatAddersNoted) {
    GOVSelectionState state(GOVScopeExtent{0, 0, 5});
    // False starts a new record, true continues the present one. NoteAdded only writes to the
    // record; PushLastAdded puts it on the stack as a set.
    state.SetLastAddedTracking(false);
    state.NoteAdded(GOVObjectRef::Content(0, 3));
    state.PushLastAdded();
    EXPECT_EQ(state.GetCurrent().GetObjects(), std::vector<GOVObjectRef>{GOVObjectRef::Content(0, 3)});
    state.SetLastAddedTracking(true);  // continue the record
    state.NoteAdded(GOVObjectRef::Content(0, 4));
    state.PushLastAdded();
    // Position 3 from before and the new 4, as tracking was continued.
    EXPECT_EQ(state.GetCurrent().Count(), 2u);
    state.SetLastAddedTracking(false);  // start again
    state.PushLastAdded();
    // An empty record pushes an empty set, not the whole page.
    EXPECT_TRUE(state.GetCurrent().IsEmpty());
}

TEST(SelectionEngine, StatesFollowAPageWhoseContentChangedSize) {
    GOVSelectionState state(GOVScopeExtent{2, 1, 4});
    GOVObjectSet s(state.GetExtent());
    s.Add(GOVObjectRef::Content(2, 1));
    s.Add(GOVObjectRef::Content(2, 3));
    state.Push(s);
    // Sets already on the stack are cut to the new extent. With 2 contents left the valid
    // positions are 0 and 1, so 1 stays and 3 drops out.
    state.SetExtent(GOVScopeExtent{2, 1, 2});  // the page lost two objects
    EXPECT_EQ(state.GetCurrent().GetObjects(), std::vector<GOVObjectRef>{GOVObjectRef::Content(2, 1)});
}

TEST(SelectionEngine, AHugeRollFromStoredSettingsStaysBounded) {
    GOVSelectionState state(GOVScopeExtent{0, 0, 3});
    GOVObjectSet a(state.GetExtent());
    a.Add(GOVObjectRef::Content(0, 1));
    state.Push(a);
    // The stack holds far fewer sets than the roll asks for; the depth must not grow to match the
    // count.
    state.Roll(2000000000L, 1);
    EXPECT_LE(state.GetDepth(), GOVSelectionState::kMaxDepth);
    state.Roll(-5, 3);  // nonsense counts change nothing
    EXPECT_LE(state.GetDepth(), GOVSelectionState::kMaxDepth);
}

TEST(SelectionEngine, DepthIsBounded) {
    GOVSelectionState state(GOVScopeExtent{0, 0, 1});
    // Ten pushes more than the limit, after which the depth must be exactly the limit.
    for (size_t i = 0; i < GOVSelectionState::kMaxDepth + 10; ++i) state.Push(GOVObjectSet::All(state.GetExtent()));
    EXPECT_EQ(state.GetDepth(), GOVSelectionState::kMaxDepth);
}

}  // namespace
