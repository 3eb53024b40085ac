/*
 * Checks the tool that sorts action ids into categories and keeps the favourite and recent lists.
 * Categories are single bits, and the mask of an id combines the bits of those that contain it.
 * The user lists live in preferences or, once paths are set, in text files, so several tests build
 * a second tool to read back what the first one stored. Preferences, list files and the id filter
 * are set for the whole process and have to be reset.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ActionListTestSupport.h"
#include "CompilerTestSupport.h"
#include "GOActionRegistry.h"
#include "GPreferences.h"
#include "GmtActionTool.h"

namespace {

// Records kind and id of each message in the order received. The cast takes the data to be a
// GmtActionToolMessage, so attach it only to a subject that sends those.
class CountingToolObserver : public GObserver {
public:
    void Update(GSubject*, int32_t message, void* data) override {
        kinds.push_back(message);
        ids.push_back(static_cast<GmtActionToolMessage*>(data)->actionID);
    }
    std::vector<long> kinds, ids;
};

class ActionToolTest : public testing::Test {
protected:
    // A memory module stands in for the preferences, so the tests start without stored lists.
    // TearDown also resets the list file paths, which would otherwise point into a removed folder.
    void SetUp() override { GPreferences::SetPrefModule(-3, new GPrefMemoryModule, true); }
    void TearDown() override {
        GPreferences::RemovePrefModule(-3);
        SetActionToolListFiles(GPathName(), GPathName());
    }
};

std::vector<long> Ids(const GmtActionTool& tool, long category) {
    GTable<long> out;
    tool.GetCategoryActionIds(category, out);
    return out.Items();
}

}  // namespace

TEST_F(ActionToolTest, CategoriesAndMasks) {
    {
        GmtActionTool tool;
        EXPECT_EQ(Ids(tool, 0x100), (std::vector<long>{2101, 3243, 3139, 1021, 3133, 4793, 2076}));
        EXPECT_TRUE(Ids(tool, 0x40000).empty());
        EXPECT_EQ(Ids(tool, 0x8).size(), 85u);
        EXPECT_EQ(Ids(tool, 0x20000).size(), 12u);
        // 0x408 combines the categories 0x400 and 0x8. Once a check is registered under the same
        // id, a new tool adds bit 1, which gives 0x409.
        EXPECT_EQ(tool.GetCategoryMask(1054), 0x408);
        EXPECT_EQ(tool.GetCategoryMask(424242), 0);
    }
    GOActionRegistry::AddVisitor(new LabelledCheck(1054, "x"));
    {
        GmtActionTool tool;
        long count = 0;
        for (long id : tool.GetAllActions()) count += id == 1054;
        EXPECT_EQ(count, 4);
        EXPECT_EQ(tool.GetCategoryMask(1054), 0x409);
    }
    GOActionRegistry::RemoveVisitor(1054);
    EXPECT_EQ(GmtActionTool::GetCategoryCount(), 18);
    // 0x20000 is bit 17, the last of 18 categories. The value 3 has two bits set and so names no
    // single category; the index is then 0.
    EXPECT_EQ(GmtActionTool::GetCategoryIndex(0x20000), 17);
    EXPECT_EQ(GmtActionTool::GetCategoryIndex(3), 0);
}

TEST_F(ActionToolTest, KindBits) {
    GOActionRegistry::AddVisitor(new LabelledSelect(kTestActionSelect, "s"));
    GOActionRegistry::AddVisitor(new LabelledFix(kTestActionFix, "f"));
    GOActionRegistry::AddVisitor(new LabelledCheck(kTestActionCheck, "c"));
    GOActionRegistry::AddVisitor(new LabelledSettings(kTestActionSettings, "s"));
    EXPECT_EQ(GmtActionTool::GetActionKindBit(kTestActionSelect), 1);
    EXPECT_EQ(GmtActionTool::GetActionKindBit(kTestActionFix), 2);
    EXPECT_EQ(GmtActionTool::GetActionKindBit(kTestActionCheck), 4);
    EXPECT_EQ(GmtActionTool::GetActionKindBit(kTestActionSettings), 32);
    // An id that is not registered gets the same bit as a select.
    EXPECT_EQ(GmtActionTool::GetActionKindBit(939393), 1);
    for (long id : {kTestActionSelect, kTestActionFix, kTestActionCheck, kTestActionSettings})
        GOActionRegistry::RemoveVisitor(id);
}

TEST_F(ActionToolTest, UserListsInPreferences) {
    GPreferences::Set(-3, GBuffer("AddActionListTreeSettings"), GBuffer("Favorites"), GBuffer("12,34"));
    {
        GmtActionTool tool;
        EXPECT_EQ(tool.GetFavorites().Items(), (std::vector<long>{12, 34}));
        EXPECT_TRUE(tool.GetRecent().IsEmpty());
        EXPECT_EQ(tool.GetCategoryMask(12), 4);
        CountingToolObserver observer;
        tool.Attach(&observer);
        tool.RemoveFavorite(99);  // not a favourite: no message
        tool.RemoveFavorite(12);
        tool.AddFavorite(34);  // already there: told all the same
        // The recent list holds ten ids. Adding 1 to 11 pushes out the oldest, so 1 is gone and 11
        // stands last.
        for (long id = 1; id <= 11; ++id) tool.AddRecent(id);
        EXPECT_EQ(tool.GetRecent().Items(), (std::vector<long>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        tool.AddRecent(5);  // moves to the end, nothing dropped
        EXPECT_EQ(tool.GetRecent().Items(), (std::vector<long>{2, 3, 4, 6, 7, 8, 9, 10, 11, 5}));
        // One removal, one added favourite, eleven recent ids and the repeated 5 make 14 messages.
        EXPECT_EQ(observer.kinds.size(), 14u);
        EXPECT_EQ(observer.kinds[0], GmtActionToolMessage::kFavoriteRemoved);
        EXPECT_EQ(observer.ids[0], 12);
        EXPECT_EQ(observer.kinds[1], GmtActionToolMessage::kFavoriteAdded);
        EXPECT_EQ(observer.kinds[2], GmtActionToolMessage::kRecentUsed);
        EXPECT_EQ(tool.GetCategoryMask(5), 2);
        // The observer is declared after the tool and so is destroyed first; it has to be detached
        // before that.
        tool.Detach(&observer);
    }
    EXPECT_EQ(GPreferences::GetBuffer(-3, GBuffer("AddActionListTreeSettings"), GBuffer("Favorites")), GBuffer("34"));
    EXPECT_EQ(GPreferences::GetBuffer(-3, GBuffer("AddActionListTreeSettings"), GBuffer("Recent")),
              GBuffer("2,3,4,6,7,8,9,10,11,5"));
    GPreferences::Set(-3, GBuffer("AddActionListTreeSettings"), GBuffer("Favorites"), GBuffer(""));
    GmtActionTool empty;
    EXPECT_TRUE(empty.GetFavorites().IsEmpty());
}

TEST_F(ActionToolTest, UserListsInListFiles) {
    // Declared before the tools of this test body, so the folder is removed only after they are
    // destroyed.
    TempFolder dir;
    const GPathName recent(dir.File("recent.txt")), favorites(dir.File("favorites.txt"));
    SetActionToolListFiles(recent, favorites);
    {
        GmtActionTool tool;
        tool.AddFavorite(1215);
        tool.AddFavorite(4724);
        tool.AddRecent(7);
    }
    std::ifstream in(dir.File("favorites.txt"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "#BEGINTABLE\n\"1215\"\n\"4724\"\n#ENDTABLE\n");
    GmtActionTool again;
    EXPECT_EQ(again.GetFavorites().Items(), (std::vector<long>{1215, 4724}));
    EXPECT_EQ(again.GetRecent().Items(), (std::vector<long>{7}));

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next tool reads it. Without the table markers the file gives an empty list, even though it
    // has a quoted id.
    std::ofstream(dir.File("favorites.txt")) << "not a table\n\"5\"\n";
    GmtActionTool unreadable;
    EXPECT_TRUE(unreadable.GetFavorites().IsEmpty());
}

// The filter takes effect on a tool that already exists. The range 1-2075 leaves only 1021 of the
// seven ids; the second range leaves out 2076 alone, which turns 7 into 6 and 85 into 84.
TEST_F(ActionToolTest, IdFilterShortensTheLists) {
    SetActionToolIDFilter(GRange(GString("1-2075")));
    GmtActionTool tool;
    EXPECT_EQ(Ids(tool, 0x100), (std::vector<long>{1021}));
    SetActionToolIDFilter(GRange(GString("0-2075,2077-99999")));
    EXPECT_EQ(Ids(tool, 0x100), (std::vector<long>{2101, 3243, 3139, 1021, 3133, 4793}));
    EXPECT_EQ(Ids(tool, 0x8).size(), 84u);
    EXPECT_NE(Ids(tool, 0x8).back(), 2076);
    // The filter stays on for the process; later tools see every id of the tests again.
    SetActionToolIDFilter(GRange(GString("0-99999999")));
    GOActionRegistry::ClearActionIDFilter();
}
