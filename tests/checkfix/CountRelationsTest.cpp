// The relations of the page-count selection and the separations check: each relation for a
// count below, at and above the number, the page selection's parity and multiple conditions,
// and what each answers for a relation it does not know.
#include <gtest/gtest.h>

#include "GOVCheckNumSeparations.h"
#include "GOVPageCountVisitors.h"

namespace {

struct RelationCase {
    long pages;             // GOVSelectPages condition
    long separations;       // GOVCheckNumSeparations relation
    bool below, at, above;  // count 3, 4 and 5 against the number 4
};

const RelationCase kOrderings[] = {
    {GOVSelectPages::kLess, GOVCheckNumSeparations::kLess, true, false, false},
    {GOVSelectPages::kAtMost, GOVCheckNumSeparations::kLessOrEqual, true, true, false},
    {GOVSelectPages::kEqual, GOVCheckNumSeparations::kEqual, false, true, false},
    {GOVSelectPages::kNotEqual, GOVCheckNumSeparations::kNotEqual, true, false, true},
    {GOVSelectPages::kGreater, GOVCheckNumSeparations::kGreater, false, false, true},
    {GOVSelectPages::kAtLeast, GOVCheckNumSeparations::kGreaterOrEqual, false, true, true},
};

TEST(CountRelations, TheSixOrderingsAnswerTheSameForPagesAndSeparations) {
    for (const RelationCase& c : kOrderings) {
        SCOPED_TRACE(c.pages);
        EXPECT_EQ(GOVSelectPages::ConditionHolds(c.pages, 3, 4), c.below);
        EXPECT_EQ(GOVSelectPages::ConditionHolds(c.pages, 4, 4), c.at);
        EXPECT_EQ(GOVSelectPages::ConditionHolds(c.pages, 5, 4), c.above);
        EXPECT_EQ(GOVCheckNumSeparations::RelationHolds(c.separations, 3, 4), c.below);
        EXPECT_EQ(GOVCheckNumSeparations::RelationHolds(c.separations, 4, 4), c.at);
        EXPECT_EQ(GOVCheckNumSeparations::RelationHolds(c.separations, 5, 4), c.above);
    }
}

TEST(CountRelations, PageConditionsOfParityAndMultiples) {
    struct Case {
        long condition, count, number;
        bool holds;
    } cases[] = {
        {GOVSelectPages::kEven, 4, 0, true},
        {GOVSelectPages::kEven, 3, 0, false},
        {GOVSelectPages::kOdd, 3, 0, true},
        {GOVSelectPages::kOdd, 0, 0, false},
        {GOVSelectPages::kNotMultipleOf, 7, 3, true},
        {GOVSelectPages::kNotMultipleOf, 6, 3, false},
        {GOVSelectPages::kNotMultipleOf, 7, 0, false},  // no multiple of 0 is asked for
    };
    for (const Case& c : cases)
        EXPECT_EQ(GOVSelectPages::ConditionHolds(c.condition, c.count, c.number), c.holds)
            << c.condition << " " << c.count << " " << c.number;
}

// An unknown condition selects nothing; an unknown relation reports nothing (it "holds").
TEST(CountRelations, UnknownRelations) {
    for (long unknown : {-1L, 0L, 10L}) EXPECT_FALSE(GOVSelectPages::ConditionHolds(unknown, 4, 4)) << unknown;
    for (long unknown : {-1L, 6L, 7L}) EXPECT_TRUE(GOVCheckNumSeparations::RelationHolds(unknown, 4, 4)) << unknown;
}

}  // namespace
