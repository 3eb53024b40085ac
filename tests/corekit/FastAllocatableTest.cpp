#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "GFastAllocatable.h"

namespace fast_allocatable_test {

struct Small : GFastAllocatable {
    virtual ~Small() = default;
    char bytes[24] = {};
};
// A derived class of another size class, deleted through its base.
struct Larger : Small {
    double values[12] = {};
};
struct Huge : GFastAllocatable {
    char bytes[1000] = {};
};

TEST(FastAllocatable, FreedBlocksAreReusedPerSize) {
    delete new Small;
    delete new Larger;
    const size_t smallFree = GFastAllocatable::GetFreeBlockCount(sizeof(Small));
    const size_t largerFree = GFastAllocatable::GetFreeBlockCount(sizeof(Larger));
    ASSERT_NE(sizeof(Small) / 16, sizeof(Larger) / 16);  // two size classes

    // Deleting a Larger through a Small pointer returns its block to the Larger pool.
    Small* asBase = new Larger;
    EXPECT_EQ(GFastAllocatable::GetFreeBlockCount(sizeof(Larger)), largerFree - 1);
    delete asBase;
    EXPECT_EQ(GFastAllocatable::GetFreeBlockCount(sizeof(Larger)), largerFree);
    EXPECT_EQ(GFastAllocatable::GetFreeBlockCount(sizeof(Small)), smallFree);

    // Many objects: distinct, aligned, writable; freed, the next ones take the same blocks.
    std::vector<std::unique_ptr<Small>> objects;
    std::set<const void*> first;
    for (int i = 0; i < 500; ++i) {
        objects.emplace_back(new Small);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back().get()) % alignof(std::max_align_t), 0u);
        objects.back()->bytes[23] = static_cast<char>(i);
        EXPECT_TRUE(first.insert(objects.back().get()).second);
    }
    for (int i = 0; i < 500; ++i) EXPECT_EQ(objects[size_t(i)]->bytes[23], static_cast<char>(i));
    objects.clear();
    for (int i = 0; i < 500; ++i) {
        objects.emplace_back(new Small);
        EXPECT_EQ(first.count(objects.back().get()), 1u);
    }
}

TEST(FastAllocatable, LargeObjectsUseTheGeneralHeap) {
    EXPECT_EQ(GFastAllocatable::GetFreeBlockCount(sizeof(Huge)), 0u);
    auto huge = std::make_unique<Huge>();
    huge->bytes[999] = 1;
    EXPECT_EQ(GFastAllocatable::GetFreeBlockCount(sizeof(Huge)), 0u);
}

}  // namespace fast_allocatable_test
