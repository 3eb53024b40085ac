#include <gtest/gtest.h>

#include <vector>

#include "GContainers.h"

namespace {

// Action types as the interactive-content fixes add them: more than the room a set is made
// with, some of them twice.
TEST(Set, KeepsEveryValueOnceBeyondTheRoomItWasMadeWith) {
    GSet<long> set(GDictUtil::GetAllocation(5));
    const std::vector<long> added = {22, 23, 3, 6, 7, 10, 11, 12, 13, 8, 18, 19, 20, 21, 3, 22};
    for (long type : added) set.AddItem(type);

    EXPECT_EQ(set.GetCount(), 14u);
    for (long type : added) EXPECT_TRUE(set.Contains(type)) << type;
    for (long type : {0L, 1L, 2L, 4L, 5L, 9L}) EXPECT_FALSE(set.Contains(type)) << type;
    // The order of iteration is that of the values, not of adding, so what a visitor
    // stores from a set does not depend on how it was filled.
    EXPECT_EQ(std::vector<long>(set.begin(), set.end()),
              (std::vector<long>{3, 6, 7, 8, 10, 11, 12, 13, 18, 19, 20, 21, 22, 23}));
    GSet<long> sameValues{23, 22, 21, 20, 19, 18, 13, 12, 11, 10, 8, 7, 6, 3};
    EXPECT_EQ(set, sameValues);
}

TEST(DictUtil, AllocationGivesRoomForTheExpectedEntries) {
    for (size_t expected : {0u, 1u, 4u, 5u, 24u, 1000u}) EXPECT_GE(GDictUtil::GetAllocation(expected), expected);
}

}  // namespace
