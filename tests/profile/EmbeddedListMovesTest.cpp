// Moving embedded action lists up and down: a list swaps with the nearest one of its own
// restriction in that direction, and nothing changes at the end of its group or outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "GSubject.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetProfileLayers.h"

namespace {
namespace TARVEX_UNITY_ID {

class MoveCountingObserver : public GObserver {
public:
    void Update(GSubject*, int32_t, void*) override { ++count; }
    int count = 0;
};

class EmbeddedListMoves : public testing::Test {
protected:
    EmbeddedListMoves() : env({42}) { InitializeActionToolsLayer(); }
    ~EmbeddedListMoves() override { FinalizeActionToolsLayer(); }
    CompilerTestEnvironment env;
};

// Five lists in section 1 told apart by their action counts 1 to 5; the lists with 1, 4 and 5
// actions have restriction 5, those with 2 and 3 restriction -1.
TEST_F(EmbeddedListMoves, SwapWithTheNearestListOfTheSameRestriction) {
    enum Direction { kUp, kDown };
    const std::vector<long> kUnmoved = {1, 2, 3, 4, 5};
    const long kRestrictions[] = {5, -1, -1, 5, 5};
    struct Case {
        Direction direction;
        long index;
        std::vector<long> counts;  // the action counts of the five lists afterwards
    } const cases[] = {
        {kDown, 0, {4, 2, 3, 1, 5}}, {kDown, 1, {1, 3, 2, 4, 5}}, {kDown, 2, kUnmoved},
        {kDown, 3, {1, 2, 3, 5, 4}}, {kDown, 4, kUnmoved},        {kUp, 4, {1, 2, 3, 5, 4}},
        {kUp, 3, {4, 2, 3, 1, 5}},   {kUp, 2, {1, 3, 2, 4, 5}},   {kUp, 1, kUnmoved},
        {kUp, 0, kUnmoved},          {kDown, -1, kUnmoved},       {kDown, 5, kUnmoved},
        {kUp, 5, kUnmoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direction == kUp ? "up " : "down ") + std::to_string(c.index));
        TestProfile profile(4, 0);
        for (long list = 0; list < 5; ++list)
            profile.AddEmbeddedList(1, std::vector<long>(list + 1, kTestActionCheck), kRestrictions[list]);
        GpetEmbeddedActionListsTool tool(1, &profile.Get());
        MoveCountingObserver observer;
        tool.Attach(&observer);
        if (c.direction == kUp)
            tool.MoveListUp(c.index);
        else
            tool.MoveListDown(c.index);
        std::vector<long> counts;
        for (long list = 0; list < 5; ++list) counts.push_back(profile.Get().GetActionList(1, list)->GetNumActions());
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(observer.count, c.counts == kUnmoved ? 0 : 1);
        tool.Detach(&observer);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
