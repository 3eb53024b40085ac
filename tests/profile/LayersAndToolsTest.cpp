// The counted layers, the action-list file client, the control-panel preferences, the editor
// tool manager and the embedded action lists tool.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "GFileType.h"
#include "GOActionRegistry.h"
#include "GPreferences.h"
#include "GStringPool.h"
#include "GfmFile.h"
#include "GfmFileBaseFactory.h"
#include "GmActionListFile.h"
#include "GmtActionDBClient.h"
#include "GmtActionListEditorToolMgr.h"
#include "GpetActionLists.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileLayers.h"
#include "ActionListTestSupport.h"

namespace {

// Counts notifications, so that a test can tell a change that was announced from a call that did
// nothing.
class CountingObserver : public GObserver {
public:
    void Update(GSubject*, int32_t, void*) override { ++count; }
    int count = 0;
};

// A manager whose deletion the test can see.
class WatchedManager : public GpetProfileItemManager {
public:
    explicit WatchedManager(bool* deleted) : fDeleted(deleted) {}
    ~WatchedManager() override { *fDeleted = true; }

private:
    // Not owned. It points to a bool in the test, which has to outlive the manager because the
    // destructor writes to it.
    bool* fDeleted;
};

}  // namespace

TEST(ProfileLayers, CountNestedStartsAndIgnoreUnmatchedStops) {
    // The counts belong to the process, so this holds only if earlier tests stopped each layer as
    // often as they started it.
    ASSERT_EQ(GetProfileItemLayerCount(), 0);
    FinalizeProfileItemLayer();  // a stop without a start does nothing
    FinalizeActionToolsLayer();
    EXPECT_EQ(GetProfileItemLayerCount(), 0);
    EXPECT_EQ(GetActionToolsLayerCount(), 0);

    EXPECT_TRUE(InitializeProfileItemLayer());
    EXPECT_TRUE(InitializeProfileItemLayer());
    // Two starts of the item layer give one start of the action tools layer: only the first start
    // passes on to the layer below.
    EXPECT_EQ(GetActionToolsLayerCount(), 1);
    bool deleted = false;
    // The layer takes over the manager and deletes it with its last stop, so the test must not
    // delete it.
    SetProfileItemManager(new WatchedManager(&deleted));
    EXPECT_TRUE(GetEditorToolManager());
    EXPECT_EQ(GetRegionRelationTableText(3), GStringPool::GetInstance().GetString(200517));
    // Indexes 0 and 6 give an empty text instead of failing.
    EXPECT_TRUE(GetRegionRelationTableText(0).IsEmpty());
    EXPECT_TRUE(GetRegionRelationTableText(6).IsEmpty());
    EXPECT_EQ(GStringPool::GetInstance().GetString(15002).GetUTF8(), "Not restricted");
    EXPECT_EQ(GStringPool::GetInstance().GetString(11022020).GetUTF8(), "Action List %1 contains configuration errors");
    EXPECT_TRUE(GfmFileBaseFactory::GetInstance()->GetClient(GFileType::GetFromUserID(GFileType::kActionList)));
    EXPECT_TRUE(GfmFileBaseFactory::GetInstance()->GetClient(GFileType::GetFromUserID(GFileType::kProfile)));

    // This stop lowers the count from 2 to 1, so the managers stay. The second stop reaches 0,
    // deletes the item manager and stops the action tools layer, which takes the tool manager with
    // it.
    FinalizeProfileItemLayer();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(GetEditorToolManager());
    FinalizeProfileItemLayer();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GetActionToolsLayerCount(), 0);
    EXPECT_FALSE(GetEditorToolManager());
    // A surplus stop after real use leaves the count at 0. If it went to -1, the next start would
    // not count as the first.
    FinalizeProfileItemLayer();
    EXPECT_EQ(GetProfileItemLayerCount(), 0);
    // The pools stay for the process.
    EXPECT_EQ(GStringPool::GetInstance().GetString(15002).GetUTF8(), "Not restricted");
}

TEST(ProfileLayers, EditorToolManagerTellsEveryChange) {
    InitializeActionToolsLayer();
    GmtActionListEditorToolMgr* manager = GetEditorToolManager();
    ASSERT_TRUE(manager);
    CountingObserver observer;
    manager->Attach(&observer);
    // Tools are told apart by their address, so two plain ints are enough.
    int tool = 0, other = 0;
    manager->RegisterEditorTool(&tool);
    manager->UnregisterEditorTool(&other);  // not registered: still told
    EXPECT_EQ(manager->GetEditorTools().GetSize(), 1u);
    manager->UnregisterEditorTool(&tool);
    EXPECT_TRUE(manager->GetEditorTools().IsEmpty());
    // One notification each for the registration, the removal of the unknown tool and the removal
    // of the known one.
    EXPECT_EQ(observer.count, 3);
    // The manager goes away with the layer, so the observer has to be detached before the layer is
    // stopped.
    manager->Detach(&observer);
    EXPECT_EQ(GmtSimpleException(GmtSimpleException::kProfileTooRecent).GetDescription().GetUTF8(),
              "The version of the Preflight Profile is too recent.");
    FinalizeActionToolsLayer();
}

TEST(ActionDBClient, NewListHoldsTheDefaultActionOnlyWhenRegistered) {
    InitializeActionToolsLayer();
    GmtActionDBClient client;
    const GFileType* type = GFileType::GetFromUserID(GFileType::kActionList);
    // The round with the action comes first, so the second has something to remove and the
    // registry is left without it.
    for (bool registered : {true, false}) {
        if (registered)
            GOActionRegistry::AddVisitor(new LabelledCheck(kGpetActionNewListDefault, "Default"));
        else
            GOActionRegistry::RemoveVisitor(kGpetActionNewListDefault);
        std::unique_ptr<GfmAcquiredFile> file = client.CreateNewFile(type);
        ASSERT_TRUE(file);
        GmActionList* list = static_cast<GmAcquiredActionList*>(file.get())->GetActionList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetNumActions(), registered ? 1 : 0);
        EXPECT_EQ(list->GetNumCosmetics(), 0);
        GADict dict;
        long id = 0;
        // The ID stays 0 unless the dictionary can be read, so an unreadable first action fails
        // the comparison in the registered round.
        if (registered && list->GetActionDict(0, dict)) dict.GetInteger(GOVisitorBase::kKeyActionID, id);
        EXPECT_EQ(id, registered ? static_cast<long>(kGpetActionNewListDefault) : 0L);
    }
    EXPECT_FALSE(client.CreateNewFile(GFileType::GetFromUserID(GFileType::kProfile)));

    // Opening stores the summary with the list; another requested type is refused.
    GOActionRegistry::AddVisitor(new LabelledSelect(kTestActionSelect, "LSel"));
    TempFolder dir;
    const GPathName path(dir.File("select.pdf"));
    {
        GmActionListFile file(path, true);
        std::unique_ptr<GOVisitorBase> select(GOActionRegistry::GetActionWithID(kTestActionSelect));
        GmtActionTree tree;
        // release() hands the visitor to the tree; keeping it in the unique_ptr as well would
        // delete it twice.
        tree.GetRoot()->AddChild(select.release());
        WriteActionTree(tree.GetRoot(), *file.GetActionList());
        ASSERT_TRUE(file.Save());
    }
    std::unique_ptr<GfmFile> opened;
    // The file is a valid action list, but a profile was asked for. The refusal must also leave
    // the output pointer empty.
    EXPECT_FALSE(client.OpenFile(path, GFileType::GetFromUserID(GFileType::kProfile), opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(client.OpenFile(path, type, opened), type);
    ASSERT_TRUE(opened);
    GmActionListSummaryData summary;
    ASSERT_TRUE(static_cast<GmActionListFile*>(opened.get())->GetActionList()->GetActionListSummary(summary));
    EXPECT_TRUE(summary.hasSelect);
    EXPECT_FALSE(summary.hasCheck);
    // The single select action in the saved tree leaves a balance of 1.
    EXPECT_EQ(summary.selectionBalance, 1);
    // The registry outlives this test, so the visitor added above is taken out again.
    GOActionRegistry::RemoveVisitor(kTestActionSelect);
    FinalizeActionToolsLayer();
}

TEST(ControlPanelStates, TextsMapToStates) {
    const GBuffer key("AllowedToExportPDFProfileWithoutPassword");
    const GBuffer section("ControlPanelDialogStates");
    EXPECT_EQ(GetExportProfileWithoutPasswordState(), 1);  // no application preferences: ask
    GPreferences::SetPrefModule(-3, new GPrefMemoryModule, true);
    EXPECT_EQ(GetExportProfileWithoutPasswordState(), 1);  // missing: ask
    // Only the exact texts "true" and "false" count. Another spelling such as "True", or an empty
    // text, reads as state 1, the same as "ask".
    for (const auto& [text, state] : {std::pair{"true", 2L}, {"false", 0L}, {"ask", 1L}, {"True", 1L}, {"", 1L}}) {
        GPreferences::Set(-3, section, key, GBuffer(text));
        EXPECT_EQ(GetExportProfileWithoutPasswordState(), state) << text;
    }
    // The way back has the same fallback: the unknown state 5 is written as "ask".
    for (const auto& [state, text] : {std::pair{2L, "true"}, {0L, "false"}, {1L, "ask"}, {5L, "ask"}}) {
        SetExportProfileWithoutPasswordState(state);
        EXPECT_EQ(GPreferences::GetBuffer(-3, section, key), GBuffer(text)) << state;
    }
    // Starting from 2 gives the reset something to change. A missing entry would also read as 1,
    // so the stored text is checked too: the reset writes "ask" and does not just remove the
    // entry.
    SetUpgradeToV4ProfileState(2);
    ResetControlPanelStates();
    EXPECT_EQ(GetUpgradeToV4ProfileState(), 1);
    EXPECT_EQ(GPreferences::GetBuffer(-3, section, GBuffer("AllowedUpgradeToV4Profile")), GBuffer("ask"));
    // Without this, later tests would still find application preferences under -3.
    GPreferences::RemovePrefModule(-3);
}

namespace {

// Runs the action tools layer inside a compiler environment. The env member is built before the
// constructor body starts the layer, and the destructor body stops the layer before env is
// destroyed.
class EmbeddedToolTest : public testing::Test {
protected:
    EmbeddedToolTest() : env({42}) { InitializeActionToolsLayer(); }
    ~EmbeddedToolTest() override { FinalizeActionToolsLayer(); }
    CompilerTestEnvironment env;
};

}  // namespace

TEST_F(EmbeddedToolTest, MovesStayInsideTheRestrictionGroup) {
    TestProfile profile(4, 0);
    // Lists 0 and 2 share restriction 5 and differ in their number of actions, 1 and 2, which
    // shows later whether they changed places.
    profile.AddEmbeddedList(1, {kTestActionCheck}, 5);
    profile.AddEmbeddedList(1, {kTestActionInform}, -1);
    profile.AddEmbeddedList(1, {kTestActionCheck, kTestActionCheck}, 5);
    GpetEmbeddedActionListsTool tool(1, &profile.Get());
    CountingObserver observer;
    tool.Attach(&observer);
    tool.MoveListUp(0);  // first of its group
    EXPECT_EQ(observer.count, 0);
    tool.MoveListUp(1);  // the only list of group -1
    EXPECT_EQ(observer.count, 0);
    tool.MoveListUp(2);  // swaps with list 0, skipping list 1
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(profile.Get().GetActionList(1, 0)->GetNumActions(), 2);
    EXPECT_EQ(profile.Get().GetActionList(1, 2)->GetNumActions(), 1);
    // The caller owns the returned table. It holds list indexes, and these are still 0 and 2
    // because the swap exchanged the lists within their group's positions.
    std::unique_ptr<GTable<long>> group(tool.GetListsWithRestriction(5));
    EXPECT_EQ(group->Items(), (std::vector<long>{0, 2}));
    tool.DeleteList(7);  // outside: nothing
    EXPECT_EQ(observer.count, 1);
    // The observer is declared after the tool and so destroyed before it; detaching keeps the tool
    // from holding a dead pointer.
    tool.Detach(&observer);
}

TEST_F(EmbeddedToolTest, ReplaceChecksPlacementAndKeepsEnablingAndVariable) {
    TestProfile profile(4, 0);
    // The list starts disabled, so that a replacement which wrongly enabled it would be noticed
    // below.
    profile.AddEmbeddedList(0, {kTestActionFix}, -1, false);
    GpetEmbeddedActionListsTool tool(0, &profile.Get());
    tool.SetEnabledVariable(0, GString("Switch"));

    TempFolder dir;
    // Saves a list file with one action of the given ID and returns its path. It uses EXPECT_TRUE
    // because the ASSERT macros return without a value, which does not compile in a lambda that
    // returns one.
    auto write = [&](const char* leaf, long id) {
        GmActionListFile file(GPathName(dir.File(leaf)), true);
        std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
        GmtActionTree tree;
        tree.GetRoot()->AddChild(visitor.release());
        WriteActionTree(tree.GetRoot(), *file.GetActionList());
        EXPECT_TRUE(file.Save());
        return GPathName(dir.File(leaf));
    };
    const GPathName checks = write("checks.pdf", kTestActionCheck);
    const GPathName fixes = write("fixes.pdf", kTestActionSettings);
    const GPathName notAList(dir.File("missing.pdf"));

    const GBuffer before = profile.Get().GetFingerprint();
    // The result tells the cases apart: 1 for a file that cannot be opened, 3 for an action that
    // may not stand in section 0, and 0 for a completed replacement. The fingerprint shows that
    // both refusals leave the profile unchanged.
    EXPECT_EQ(tool.ReplaceList(0, notAList), 1);
    EXPECT_EQ(tool.ReplaceList(0, checks), 3);
    EXPECT_EQ(profile.Get().GetFingerprint(), before);
    EXPECT_EQ(tool.ReplaceList(0, fixes), 0);
    // Only the content is exchanged; the disabled state and the bound variable stay with the
    // position in the profile.
    EXPECT_FALSE(profile.Get().GetActionListEnabled(0, 0));
    EXPECT_EQ(tool.GetEnabledVariable(0).GetUTF8(), "Switch");
    EXPECT_EQ(profile.Get().GetActionList(0, 0)->GetNumActions(), 1);
    EXPECT_TRUE(tool.AnyListHasEnabledVariable());

    // An exported list is a file of its own, known as an action list.
    const GPathName exported(dir.File("exported.pdf"));
    tool.ExportList(0, exported);
    GmActionListFile reread(exported, false);
    ASSERT_TRUE(reread.IsValid());
    EXPECT_EQ(reread.GetActionList()->GetNumActions(), 1);
    EXPECT_EQ(GfmFile::GetFileTypeOfPath(exported), GFileType::GetFromUserID(GFileType::kActionList));
    // There is no list 4, so the export returns without creating a file.
    tool.ExportList(4, GPathName(dir.File("nothing.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("nothing.pdf")));
}

TEST_F(EmbeddedToolTest, ValidationTakesDisabledBoundListsAndIsReused) {
    TestProfile profile(4, 0);
    profile.AddEmbeddedList(1, {kTestActionCheck}, -1, false);
    {
        GmActionList list;
        list.SetName(GString("Broken"));
        GADict dict = list.NewDict();
        // The dictionary holds nothing but this action ID, which is enough for validation to
        // report the list once it takes part.
        dict.PutInteger(GOVisitorBase::kKeyActionID, 939393);
        list.AddActionDict(dict);
        profile.Get().InsertActionList(1, 1, -1, list);
        profile.Get().EnableActionList(1, 1, false);
    }
    GpetEmbeddedActionListsTool tool(1, &profile.Get());
    GString message;
    EXPECT_TRUE(tool.Validate(message));  // both disabled, neither bound
    EXPECT_TRUE(message.IsEmpty());
    tool.SetEnabledVariable(1, GString("Switch"));  // a bound list takes part although disabled
    // The earlier true answer is not reused here, because the binding was made through the tool,
    // which then validates afresh.
    EXPECT_FALSE(tool.Validate(message));
    // This is string 11022020 with %1 replaced by the name of the list.
    EXPECT_EQ(message.GetUTF8(), "Action List Broken contains configuration errors");
    // Reused until a change: removing the broken list from the profile behind the tool's
    // back does not change the answer.
    profile.Get().DeleteActionList(1, 1);
    EXPECT_FALSE(tool.Validate(message));
    // Changes made directly on the profile do not reach the tool, so the kept answer has to be
    // dropped by hand. The remaining list is disabled and unbound, and validation succeeds again.
    tool.Invalidate();
    EXPECT_TRUE(tool.Validate(message));
}
