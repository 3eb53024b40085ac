#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GOVTextEditActions.h"
#include "GStringPool.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxTextEditLayer.h"

namespace texteditlayer {

// A layout factory that tells when it is deleted.
class WatchedFactory : public GtxEditTextLayoutFactory {
public:
    explicit WatchedFactory(bool* deleted) : fDeleted(deleted) {}
    ~WatchedFactory() override { *fDeleted = true; }

private:
    bool* fDeleted;
};

// Every test leaves the layer stopped.
class TextEditLayerTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (GetTextEditLayerStartCount() > 0) FinalizeTextEditLayer();
    }
};

// A sequence of starts (+) and stops (-) with the start count and the text-editing actions'
// start count after each step.
struct LayerCase {
    const char* name;
    std::string steps;
    std::vector<int> counts;
    std::vector<long> actionStarts;
};

class TextEditLayerSequence : public TextEditLayerTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(TextEditLayerSequence, CountsNestedStartsAndClampsAtZero) {
    const LayerCase& c = GetParam();
    const long actionsBefore = GOVTextEditActions::GetStartCount();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (c.steps[i] == '+')
            EXPECT_TRUE(InitializeTextEditLayer());
        else
            EXPECT_EQ(FinalizeTextEditLayer(), c.counts[i]);
        EXPECT_EQ(GetTextEditLayerStartCount(), c.counts[i]);
        // Only the first start brings the text-editing actions up, only the last stop takes them down.
        EXPECT_EQ(GOVTextEditActions::GetStartCount() - actionsBefore, c.actionStarts[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TextEditLayerSequence,
                         ::testing::Values(LayerCase{"start_stop", "+-", {1, 0}, {1, 0}},
                                           LayerCase{"nested", "++--", {1, 2, 1, 0}, {1, 1, 1, 0}},
                                           LayerCase{"stop_without_start", "-", {0}, {0}},
                                           LayerCase{"extra_stops", "+---+", {1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}},
                                           LayerCase{"restart", "+-+-", {1, 0, 1, 0}, {1, 0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextEditLayerTest, RegistersTheEditVisitorTitles) {
    ASSERT_TRUE(InitializeTextEditLayer());
    EXPECT_EQ(GStringPool::GetInstance().GetString(kGtxStrInsertText).GetUTF8(), "Insert text");
    EXPECT_EQ(GStringPool::GetInstance().GetString(kGtxStrMoveText).GetUTF8(), "Move text");
    EXPECT_EQ(GStringPool::GetInstance().GetString(kGtxStrStopTextEditing).GetUTF8(), "Stop text editing");
    EXPECT_EQ(FinalizeTextEditLayer(), 0);
    // The texts stay after the last stop.
    EXPECT_EQ(GStringPool::GetInstance().GetString(kGtxStrMoveText).GetUTF8(), "Move text");
}

TEST_F(TextEditLayerTest, OnlyTheLastStopDeletesTheLayoutFactory) {
    bool deleted = false;
    ASSERT_TRUE(InitializeTextEditLayer());
    ASSERT_TRUE(InitializeTextEditLayer());
    GtxEditTextLayoutFactory::SetEditTextLayoutFactory(new WatchedFactory(&deleted));
    EXPECT_EQ(FinalizeTextEditLayer(), 1);
    EXPECT_FALSE(deleted);
    // The registrars stay until the last stop.
    EXPECT_EQ(GetTextEditLayerRegistrarCount(), 2u);
    EXPECT_EQ(FinalizeTextEditLayer(), 0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GetTextEditLayerRegistrarCount(), 0u);
    // A new start makes a new factory on first use.
    ASSERT_TRUE(InitializeTextEditLayer());
    EXPECT_EQ(dynamic_cast<WatchedFactory*>(&GtxEditTextLayoutFactory::GetEditTextLayoutFactory()), nullptr);
}

}  // namespace texteditlayer
