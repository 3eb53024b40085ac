/*
 * Exercises the operator graph on small hand-built graphs of labelled constants, checking edges,
 * roots, membership and change notifications. Edges belong to a graph and not to the operators, so
 * the same operator can stand in two graphs with different children. Results are compared as
 * comma-joined labels, or as operator handles where the difference between an original and a copy
 * matters. Change counters are attached after the set-up edges, so that they see just the steps
 * under test.
 */
#include "VariablesTestSupport.h"

namespace {
GvOperatorPtr Op(const char* label) {
    return Const(QVariant(label));
}
QString Label(const GvOperatorPtr& op) {
    // An empty slot reads as "-", which makes padding visible in the joined text. The cast below
    // is unchecked, so the graphs given to these helpers may hold constants only.
    if (!op) return QStringLiteral("-");
    return static_cast<GvOperatorConstant&>(*op).GetValue().toString();
}
QString Children(const GvOperatorGraph& g, const GvOperatorPtr& op) {
    QStringList out;
    for (const auto& c : g.GetChildren(op)) out << Label(c);
    return out.join(',');
}
}  // namespace

TEST(GvOperatorGraph, EmptyGraphAndRoots) {
    GvOperatorGraph g;
    ChangeCounter spy(g);
    EXPECT_EQ(g.GetRoot(), nullptr);
    g.Clear();
    EXPECT_EQ(spy.count, 0);

    auto a = Op("A"), b = Op("B"), c = Op("C"), d = Op("D");
    g.AddChild(a, b);
    g.AddChild(a, c);
    EXPECT_EQ(g.GetRoot(), a);
    g.AddOperator(d);
    // D has no parent either, so there are two roots. That raises an error, whereas an empty graph
    // just answers null.
    EXPECT_EQ(RaisedId([&] { g.GetRoot(); }), 4380109);
    EXPECT_EQ(RaisedId([&] { g.MakeTree(); }), 4380109);
    GvOperatorList roots;
    g.GetRoots(roots);
    EXPECT_EQ(roots.size(), 2u);
}

TEST(GvOperatorGraph, SharedChildIsDuplicatedByMakeTree) {
    GvOperatorGraph g;
    auto a = Op("A"), b = Op("B");
    g.AddChild(a, b);
    g.AddChild(a, b);
    // B hangs under A at index 0 and at index 1, so it has no single position and the answer is -1
    // with a null parent.
    EXPECT_EQ(g.GetPosition(b).index, -1);
    EXPECT_EQ(g.GetPosition(b).parent, nullptr);
    ChangeCounter spy(g);
    g.MakeTree();
    EXPECT_EQ(spy.count, 1);
    ASSERT_EQ(g.GetChildren(a).size(), 2u);
    // The first edge keeps the original operator; the second gets a copy with the same value.
    EXPECT_EQ(g.GetChild(a, 0), b);
    EXPECT_NE(g.GetChild(a, 1), b);
    EXPECT_EQ(Label(g.GetChild(a, 1)), "B");
}

TEST(GvOperatorGraph, CyclesAreFoundNotFollowed) {
    GvOperatorGraph g;
    auto a = Op("A"), b = Op("B"), r = Op("R");
    g.AddChild(a, b);
    g.AddChild(b, a);
    EXPECT_EQ(g.GetRoot(), nullptr);
    g.MakeTree();  // no root: nothing happens
    // R gives the graph a root from which the cycle can be reached, so MakeTree now raises an
    // error instead of returning early.
    g.AddChild(r, a);
    EXPECT_EQ(g.GetRoot(), r);
    EXPECT_EQ(RaisedId([&] { g.MakeTree(); }), 4380110);
    auto r2 = g.CopySubtree(r);  // the copy of a cycle is a cycle, not an endless copy
    auto a2 = g.GetChild(r2, 0), b2 = g.GetChild(a2, 0);
    EXPECT_EQ(g.GetChild(b2, 0), a2);
}

TEST(GvOperatorGraph, SetChildPadsAndRemoveChildPrunes) {
    GvOperatorGraph g;
    auto a = Op("A"), b = Op("B"), x = Op("X"), e = Op("E"), f = Op("F");
    g.AddChild(a, b);
    // Index 3 lies beyond the single child, so slots 1 and 2 are filled with null.
    g.SetChild(a, 3, x);
    EXPECT_EQ(Children(g, a), "B,-,-,X");

    g.AddChild(b, e);
    g.AddChild(e, f);
    // Removing B also drops E, which had no other parent, and the later slots move down by one.
    g.RemoveChild(a, 0);
    EXPECT_FALSE(g.IsEntered(b));
    EXPECT_FALSE(g.IsEntered(e));
    EXPECT_EQ(Children(g, a), "-,-,X");

    // A subtree still referenced elsewhere stays.
    GvOperatorGraph h;
    auto p = Op("P"), q = Op("Q"), s = Op("S");
    h.AddChild(p, q);
    h.AddChild(p, s);
    h.AddChild(s, q);
    h.AddChild(q, e);
    // Q is still a child of S, so only the edge from P goes.
    h.RemoveChild(p, 0);
    EXPECT_TRUE(h.IsEntered(q));
    h.RemoveChild(a, 5);  // parent not entered here, index out of range: nothing
}

TEST(GvOperatorGraph, InsertParentAndMergeIntoParent) {
    GvOperatorGraph g;
    auto a = Op("A"), b = Op("B"), c = Op("C"), n = Op("N");
    g.AddChild(a, b);
    g.AddChild(a, c);
    ChangeCounter spy(g);
    // N takes over slot 1 and C, which stood there, becomes its child.
    g.InsertParent(GvOperatorPosition(a, 1), n);
    EXPECT_EQ(spy.count, 1);
    EXPECT_EQ(Children(g, a), "B,N");
    EXPECT_EQ(Children(g, n), "C");

    GvOperatorGraph m;
    auto d = Op("D"), e = Op("E"), f = Op("F"), n2 = Op("N");
    m.AddChild(a, b);
    m.AddChild(a, c);
    m.AddChild(a, d);
    m.AddChild(c, e);
    m.AddChild(c, f);
    // N replaces both A and its child C. The children of C are spliced in where C stood: B, then E
    // and F, then D.
    m.MergeIntoParent(GvOperatorPosition(a, 1), n2);
    EXPECT_EQ(Children(m, n2), "B,E,F,D");
    EXPECT_FALSE(m.IsEntered(a));
    EXPECT_FALSE(m.IsEntered(c));

    GvOperatorGraph leaf;
    auto n3 = Op("N");
    leaf.AddChild(a, b);
    leaf.AddChild(a, c);
    leaf.AddChild(a, d);
    // C has no children in this graph, so its slot simply disappears.
    leaf.MergeIntoParent(GvOperatorPosition(a, 1), n3);
    EXPECT_EQ(Children(leaf, n3), "B,D");
}

TEST(GvOperatorGraph, CopySubtreeKeepsInnerSharing) {
    GvOperatorGraph g;
    auto leaf = Op("L");
    auto copy = g.CopySubtree(leaf);
    EXPECT_NE(copy, leaf);
    EXPECT_FALSE(g.IsEntered(copy));

    auto a = Op("A"), b = Op("B");
    g.AddChild(a, b);
    g.AddChild(a, b);
    ChangeCounter spy(g);
    auto a2 = g.CopySubtree(a);
    EXPECT_EQ(spy.count, 1);
    ASSERT_EQ(g.GetChildren(a2).size(), 2u);
    // Unlike MakeTree, copying keeps the sharing: both edges lead to one new copy of B.
    EXPECT_EQ(g.GetChild(a2, 0), g.GetChild(a2, 1));
    EXPECT_NE(g.GetChild(a2, 0), b);
}

TEST(GvOperatorGraph, ReplaceRemoveAndBatchedNotification) {
    GvOperatorGraph g;
    auto a = Op("A"), b = Op("B"), c = Op("C"), n = Op("N");
    g.AddChild(a, b);
    g.AddChild(b, c);
    g.ReplaceOperator(b, n);
    EXPECT_EQ(Children(g, a), "N");
    EXPECT_EQ(Children(g, n), "C");
    g.RemoveOperator(n);
    EXPECT_EQ(Children(g, a), "");
    EXPECT_FALSE(g.IsEntered(c));

    ChangeCounter spy(g);
    g.BlockUpdates();
    g.BlockUpdates();
    for (int i = 0; i < 10; ++i) g.AddChild(a, Op("X"));
    // Blocks nest. This call ends the inner one, so the ten additions are reported once, after the
    // outer one ends.
    g.UnblockUpdates();
    EXPECT_EQ(spy.count, 0);
    g.UnblockUpdates();
    EXPECT_EQ(spy.count, 1);
    g.AddOperator(a);  // already entered: no change
    EXPECT_EQ(spy.count, 1);

    GvOperatorGraph copy(g);
    EXPECT_EQ(copy.GetChildren(a), g.GetChildren(a));
    GvOperatorGraph other;
    other.Assign(g);
    EXPECT_EQ(other.GetRoot(), a);
}
