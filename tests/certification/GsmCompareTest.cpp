/*
 * Tests when one condition is at least as strict as another: when it reports everything the other
 * one reports. Text lists are compared by which entries contain each other, integer conditions by
 * turning value and operator into a set and checking that one set contains the other. Equality is
 * checked beside strictness, since containment in one direction isn't enough for it.
 */
#include <gtest/gtest.h>

#include "GsmCompare.h"

namespace {

TEST(GsmCompareTextLists, StrictnessAndEqualityFollowContainment) {
    struct Case {
        const char* a;
        const char* b;
        long modeA;
        long modeB;
        bool strict;
        bool equal;
    } cases[] = {
        // Mode 0 reports texts containing an entry: a shorter entry reports more.
        {"a, b", "a", 0, 0, true, false},
        {"a", "a, b", 0, 0, false, false},
        {"ab", "ab", 0, 0, true, true},
        {"a", "xab", 0, 0, true, false},
        {"xab", "a", 0, 0, false, false},
        {" a ,b", "b,a", 0, 0, true, true},  // trimmed, order does not matter
        {"a", "a,", 0, 0, false, false},     // B has an empty entry, A none
        {"a,", "a", 0, 0, true, false},
        {"", "", 0, 0, true, true},
        // Mode 1 reports texts containing none of the entries: the mirror image.
        {"a", "a, b", 1, 1, true, false},
        {"a, b", "a", 1, 1, false, false},
        {"xab", "a", 1, 1, true, false},
        {"a", "a", 1, 1, true, true},
        // Mixed modes.
        {"a", "b", 0, 1, false, false},
        {"a", "", 1, 0, true, false},  // B reports nothing
        {"", "b", 1, 0, true, false},  // A reports every text
        {"a", "", 0, 1, false, false},
    };
    // In mode 0, "a" against "xab" is strict, because every text containing "xab" also contains
    // "a"; the reverse fails on the text "a". Mode 1 turns this round, so there "xab" is the
    // stricter entry.
    for (const Case& c : cases) {
        EXPECT_EQ(IsTextListConditionAtLeastAsStrict(GString(c.a), GString(c.b), c.modeA, c.modeB), c.strict)
            << "'" << c.a << "' " << c.modeA << " vs '" << c.b << "' " << c.modeB;
        EXPECT_EQ(IsTextListConditionEquivalent(GString(c.a), GString(c.b), c.modeA, c.modeB), c.equal)
            << "'" << c.a << "' " << c.modeA << " vs '" << c.b << "' " << c.modeB;
    }
}

TEST(GsmCompareTextLists, MixedComparisonIsNeverEqual) {
    // The first list stands for mode 1 and the second for mode 0, as in the mixed rows above: an
    // empty second list reports nothing, so the first covers it.
    const GsmListComparison oneSided = CompareTextListsMixed(GString("a"), GString(""));
    EXPECT_TRUE(oneSided.strict);
    EXPECT_FALSE(oneSided.equal);
    EXPECT_TRUE(CompareTextListsMixed(GString(""), GString("b")).strict);
    EXPECT_FALSE(CompareTextListsMixed(GString("a,"), GString("")).strict);
    EXPECT_FALSE(CompareTextListsMixed(GString("a"), GString("b")).strict);
}

TEST(GsmCompareIntConditions, SetsOfTheOperators) {
    GRange notZero;
    IntConditionToRange(0, 3, notZero);
    EXPECT_EQ(notZero.IsInRange(0), 0);
    // The sets are finite: "not 0" includes both bounds but nothing beyond them.
    EXPECT_EQ(notZero.IsInRange(kGsmLowerBound), 1);
    EXPECT_EQ(notZero.IsInRange(kGsmUpperBound), 1);
    EXPECT_EQ(notZero.IsInRange(kGsmUpperBound + 1), 0);
    GRange none;
    // Operator 9 gives the empty set whatever the value, which the last two comparisons below rely
    // on.
    IntConditionToRange(5, 9, none);
    EXPECT_TRUE(none.IsEmpty());

    struct Case {
        long valueA, valueB, opA, opB;
        bool strict, equal;
    } cases[] = {
        {4, 5, 4, 4, true, false},                               // > 4 covers > 5
        {5, 4, 4, 4, false, false}, {4, 5, 4, 5, true, true},    // > 4 and >= 5 are the same integers
        {3, 3, 2, 2, true, true},   {3, 3, 3, 2, false, false},  // != 3 does not contain 3
        {3, 4, 3, 2, true, false},  {0, 0, 9, 9, true, true},    // both empty
        {0, 0, 1, 9, true, false},                               // the empty set lies in any set
    };
    // Here 2 is "equal", 3 "not equal", 4 "greater" and 5 "at least". The row 3, 4, 3, 2 asks
    // whether "not 3" covers "equal to 4": it does, but it holds other values too, so the two
    // aren't equal.
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntConditionAtLeastAsStrict(c.valueA, c.valueB, c.opA, c.opB), c.strict)
            << c.valueA << " " << c.opA << " / " << c.valueB << " " << c.opB;
        EXPECT_EQ(IsIntConditionEquivalent(c.valueA, c.valueB, c.opA, c.opB), c.equal)
            << c.valueA << " " << c.opA << " / " << c.valueB << " " << c.opB;
    }
}

TEST(GsmCompareIntConditions, ConditionSetsAcrossSeveralSequences) {
    // The second argument is a length: a holds 0 to 4 and 10 to 14, b holds 1 to 2 and 11 to 14.
    // Each part of b lies within a part of a, and the answer 0 means contained.
    GRange a, b;
    a.AddSequence(0, 5);
    a.AddSequence(10, 5);
    b.AddSequence(1, 2);
    b.AddSequence(11, 4);
    EXPECT_EQ(b.PartialOrderLessThan(a), 0);
    // 7 falls in the gap of a and becomes the second of three sequences in b, so b is no longer
    // contained. Nor is a in b, whose first sequence lacks 0; both answers are nonzero.
    b.Add(7);
    EXPECT_EQ(b.PartialOrderLessThan(a), 2);
    EXPECT_EQ(a.PartialOrderLessThan(a), 1);
}

}  // namespace
