// The preflight configuration: its visitor table, its cache and its check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <typeinfo>

#include "EngineTestSupport.h"
#include "GDCException.h"
#include "GException.h"
#include "GOVActionsLayer.h"
#include "GOVFontEmbedding.h"
#include "GOVFontVisitors.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GpetVariableBinding.h"
#include "ProfileBuilder.h"

namespace fs = std::filesystem;

namespace {
class PreflightConfiguration : public ConfiguredEngineTest<> {
protected:
    void TearDown() override {
        // The configuration is deleted through its manager, which must happen while the engine is
        // still running; the base class stops the engine afterwards.
        manager->DeleteConfig(config);
        ConfiguredEngineTest::TearDown();
    }

    // A profile file with the default items of this build.
    fs::path WriteProfile(const char* name) {
        const fs::path path = scratch.Path() / name;
        GmProfileFile file(GPathName(path), true);
        // Version 4.0 is one this build accepts without a finding; the last test shows that 4.1 is
        // reported as unsupported.
        file.GetProfile()->SetVersion(4, 0);
        AddDefaultProfileItems(file.GetProfile());
        // The function returns a value, so a fatal assertion, which returns without one, cannot be
        // used here.
        EXPECT_TRUE(file.Save());
        return path;
    }

    std::vector<int32_t> Check() { return CheckConfigurationIds(Preflight()); }
};
}  // namespace

TEST_F(PreflightConfiguration, WithNothingToRunTheTableStillListsThePagesAndFilters) {
    // An empty configuration is reported as 3605 by the check, yet building a run table from it
    // succeeds.
    EXPECT_EQ(Check(), std::vector<int32_t>{3605});
    GOVTable table;
    GTable<GOVisitorBase*> none;
    ASSERT_EQ(Preflight().BuildRunVisitorTable(table, false, none, nullptr, nullptr), 0);
    // The order counts as well as the number: two selection operators come first, then the visitor
    // that lists the pages, then the one for the filters.
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_NE(dynamic_cast<GOVSelectOperator*>(table.GetVisitors()[0]), nullptr);
    EXPECT_NE(dynamic_cast<GOVSelectOperator*>(table.GetVisitors()[1]), nullptr);
    EXPECT_NE(dynamic_cast<GOVInformPages*>(table.GetVisitors()[2]), nullptr);
    EXPECT_NE(dynamic_cast<GOVInformFilterFormatCompr*>(table.GetVisitors()[3]), nullptr);
    EXPECT_TRUE(table.GetVisitors()[2]->GetLogging());
}

TEST_F(PreflightConfiguration, AProfileTableStartsWithTheSelectionAndIsCompiledOncePerChange) {
    const fs::path profile = WriteProfile("general.kfp");
    ASSERT_TRUE(Preflight().SetProfileFile(GPathName(profile)));
    EXPECT_TRUE(Check().empty());
    // The count is read after the first check has compiled the profile, so everything below is
    // measured from that point.
    const long compiled = Preflight().GetCompileCount();
    EXPECT_TRUE(Check().empty());
    EXPECT_EQ(Preflight().GetCompileCount(), compiled) << "a second check reuses its results";

    GOVTable table;
    GTable<GOVisitorBase*> none;
    ASSERT_EQ(Preflight().BuildRunVisitorTable(table, false, none, nullptr, nullptr), 0);
    EXPECT_EQ(Preflight().GetCompileCount(), compiled) << "the run appends the cached table";
    ASSERT_GT(table.GetCount(), 1u);
    EXPECT_NE(dynamic_cast<GOVSelectOperator*>(table.GetVisitors()[0]), nullptr);

    // Marking the configurations as changed makes the cached table stale. The next build must
    // compile exactly once more and arrive at the same number of visitors.
    manager->MarkAllConfigsChanged();
    // A run appends its visitors to the table it is given, so reusing the first table would mix
    // both results.
    GOVTable again;
    ASSERT_EQ(Preflight().BuildRunVisitorTable(again, false, none, nullptr, nullptr), 0);
    EXPECT_EQ(Preflight().GetCompileCount(), compiled + 1);
    EXPECT_EQ(again.GetCount(), table.GetCount());

    // A profile file that changes on disk is read again by the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << "no longer a profile";
    // Moving the time 5 seconds ahead makes the change visible even where the file system stores
    // times too coarsely for the short sleep to show.
    fs::last_write_time(profile, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(Check(), std::vector<int32_t>{3204});
}

TEST_F(PreflightConfiguration, FilesKindsAndTheIdArrayAreChecked) {
    // SetProfileFile answers a bad file with false, whereas AddFile and SetVariableSetFile below
    // throw an error id.
    EXPECT_FALSE(Preflight().SetProfileFile(GPathName(scratch.Path() / "missing.kfp")));
    std::ofstream(scratch.Path() / "junk.kfp") << "junk";
    EXPECT_FALSE(Preflight().SetProfileFile(GPathName(scratch.Path() / "junk.kfp")));
    EXPECT_EQ(Preflight().GetProfile(), nullptr) << "an invalid file leaves the configuration unchanged";

    // A relative path gets the same id as a missing file, 2018. A file that exists but has
    // unusable contents gets 2201 from AddFile and 3501 from SetVariableSetFile.
    EXPECT_EQ(EngineErrorOf([&] { Preflight().AddFile(GPathName("relative.kfp")); }), 2018);
    EXPECT_EQ(EngineErrorOf([&] { Preflight().AddFile(GPathName(scratch.Path() / "missing.kfp")); }), 2018);
    EXPECT_EQ(EngineErrorOf([&] { Preflight().AddFile(GPathName(scratch.Path() / "junk.kfp")); }), 2201);
    EXPECT_EQ(EngineErrorOf([&] { Preflight().RemoveByKind(3); }), 2211);
    EXPECT_EQ(EngineErrorOf([&] { Preflight().SetVariableSetFile(GPathName(scratch.Path() / "missing.xml")); }), 2018);
    EXPECT_EQ(EngineErrorOf([&] { Preflight().SetVariableSetFile(GPathName(scratch.Path() / "junk.kfp")); }), 3501);
    EXPECT_TRUE(Preflight().AddFile(GPathName(WriteProfile("added.kfp"))));
    EXPECT_NE(Preflight().GetProfile(), nullptr);

    config->Lock();
    // The lock shows in the two styles again: RemoveProfile throws 2216, and SetProfileFile
    // returns false even though the file itself is valid.
    EXPECT_EQ(EngineErrorOf([&] { Preflight().RemoveProfile(); }), 2216);
    EXPECT_FALSE(Preflight().SetProfileFile(GPathName(WriteProfile("locked.kfp"))));
    // The steps below change the configuration again and would be refused while it is locked.
    config->Unlock();

    // Capacity 1 with two ids to report: the second raises 2204.
    Preflight().RemoveProfile();
    // This folder exists and adds no finding; it stands beside the second one, which is removed
    // after it was added.
    config->AddFontPath(GPathName(scratch.Path()));
    fs::path fonts = scratch.Path() / "fonts";
    fs::create_directories(fonts);
    config->AddFontPath(GPathName(fonts));
    // Only now does the configured font folder become missing. Together with 3605 for an empty
    // configuration, the check has two ids to report.
    fs::remove(fonts);
    int32_t ids[1] = {0};
    // On the way in, count is the capacity of the array: 1 here, so the second id does not fit and
    // raises 2204 instead of being written past the end.
    int32_t count = 1;
    EXPECT_EQ(EngineErrorOf([&] { config->CheckConfiguration(ids, count); }), 2204);
}

TEST_F(PreflightConfiguration, OnlyChangingActionsCountAsChangingTheDocument) {
    // The action classes are set up before their ids are used in the table and released again at
    // the end of the test.
    GOVActionsLayer::Initialize();
    struct Case {
        const char* name;
        std::vector<long> actions;
        bool changes;
    } cases[] = {
        {"a check", {GOVCheckFontEmbedded().GetID()}, false},
        {"a check and a change", {GOVCheckFontEmbedded().GetID(), GOVUnEmbedFont().GetID()}, true},
    };
    // Both flags start as true, so the false values expected next must have been written by the
    // call.
    bool hasWork = true, changes = true;
    Preflight().GetActionSummary(hasWork, changes);
    EXPECT_FALSE(hasWork) << "no action lists and no callbacks";
    EXPECT_FALSE(changes);
    for (const Case& c : cases) {
        // Lists add up in the configuration; without this, the second case would be judged
        // together with the list of the first.
        Preflight().RemoveAllActionLists();
        GmAcquiredActionList list;
        ProfileBuilder::FillActionList(*list.GetActionList(), GString(c.name), c.actions);
        Preflight().AddActionList(*list.GetActionList());
        Preflight().GetActionSummary(hasWork, changes);
        EXPECT_TRUE(hasWork) << c.name;
        // One changing action is enough: the second case keeps the check of the first and adds an
        // action that removes embedded fonts.
        EXPECT_EQ(changes, c.changes) << c.name;
    }
    GOVActionsLayer::Finalize();
}

TEST_F(PreflightConfiguration, ClearingDropsProfileAndActionListsUnlessLocked) {
    GmAcquiredActionList list;
    // A list without any actions still counts as a list, which is all this test needs.
    ProfileBuilder::FillActionList(*list.GetActionList(), GString("L"), {});
    Preflight().AddActionList(*list.GetActionList());
    ASSERT_EQ(Preflight().GetNumActionLists(), 1u);

    config->Lock();
    try {
        config->ClearProfileAndActionLists();
        // ADD_FAILURE records the failure but goes on, so the configuration is unlocked and the
        // remaining steps still run.
        ADD_FAILURE() << "a locked configuration was cleared";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2216);
    }
    // The lock is tested before anything is removed, so a refused call does not leave a
    // half-cleared configuration.
    EXPECT_EQ(Preflight().GetNumActionLists(), 1u) << "a refused clear changes nothing";
    config->Unlock();

    config->ClearProfileAndActionLists();
    EXPECT_EQ(Preflight().GetNumActionLists(), 0u);
    EXPECT_EQ(Preflight().GetProfile(), nullptr);
}

TEST_F(PreflightConfiguration, AnActionListWithAnyFlagIsInvalidAndNeverRuns) {
    // A flag that would still let its action be used (a newer version wrote it) fails the list
    // as well as an action this build does not know: the check reports the list as invalid,
    // then the table it could not compile (left empty), and a run gets no visitors.
    GOVActionsLayer::Initialize();
    struct Case {
        const char* name;
        bool newer;
        std::vector<long> actions;
    } cases[] = {
        {"written by a newer version", true, {GOVCheckFontEmbedded().GetID()}},
        {"an unknown action", false, {GOVCheckFontEmbedded().GetID(), 987654}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preflight().RemoveAllActionLists();
        GmAcquiredActionList list;
        ProfileBuilder::FillActionList(*list.GetActionList(), GString(c.name), c.actions);
        // The first case contains only a known action and is made invalid by its version entry
        // alone; the second is invalid only through the unknown id 987654.
        if (c.newer) {
            GADict dict;
            // The dictionary refers to the entry inside the list, so the value put into it changes
            // the list itself. This has to happen before the list is added to the configuration.
            ASSERT_TRUE(list.GetActionList()->GetActionDict(0, dict));
            dict.PutInteger(GOVisitorBase::kKeyVersions, 7);
        }
        Preflight().AddActionList(*list.GetActionList());
        EXPECT_EQ(Check(), (std::vector<int32_t>{3201, 3603, 3604}));
        GOVTable table;
        GTable<GOVisitorBase*> none;
        // The run returns the id of the invalid list itself, where the check returns three, and
        // the table stays empty although one action in each list is known.
        EXPECT_EQ(Preflight().BuildRunVisitorTable(table, false, none, nullptr, nullptr), 3201);
        EXPECT_EQ(table.GetCount(), 0u);
    }
    GOVActionsLayer::Finalize();
}

namespace {
// What a table holds, visitor by visitor: class, id, type and stored settings.
std::vector<std::string> DescribeVisitors(const GTable<GOVisitorBase*>& visitors, size_t first) {
    // Settings are written into a PDF dictionary, which has to belong to a document. This
    // temporary profile supplies one and lives until all lines are made.
    GmAcquiredProfile scratchDocument;
    const GADoc doc = scratchDocument.GetProfile()->GetDoc();
    std::vector<std::string> lines;
    for (size_t i = first; i < visitors.GetSize(); ++i) {
        const GOVisitorBase& visitor = *visitors[i];
        // Applied to a reference, typeid gives the class of the actual visitor. The name's
        // spelling depends on the compiler, but it is the same throughout one run, which is all a
        // comparison needs.
        std::string line = std::string(typeid(visitor).name()) + " " + std::to_string(visitor.GetID()) + " " +
                           std::to_string(visitor.GetType()) + " ";
        try {
            GOVisitorSettings settings{GOPDFDict(doc)};
            visitor.Save(settings);
            line += settings.GetDict().Unparse().Str();
        } catch (const GException& e) {
            // A visitor that cannot save its settings still gets a line, with the id of the
            // exception, so both tables stay comparable entry by entry.
            line += "not stored " + std::to_string(e.GetID());
        }
        lines.push_back(line);
    }
    return lines;
}
}  // namespace

TEST_F(PreflightConfiguration, TheCheckCompilesEachSampleProfileAsItsCopyWouldAndLeavesTheProfileAsItWas) {
    // The check compiles a profile without variables by reading the configured profile
    // itself; a run's table must be the one a compilation of a copy gives.
    const fs::path folder = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles";
    // Counted so that an empty or misplaced folder, for which the loop would check nothing, fails
    // at the end.
    size_t profiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".kfp") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++profiles;
        GmProfileFile file{GPathName(entry.path())};
        ASSERT_TRUE(file.IsValid());
        Preflight().SetProfile(*file.GetProfile());
        // The fingerprint is taken before the check, which reads the configured profile directly;
        // an equal value afterwards shows that nothing was written into it.
        const GBuffer before = Preflight().GetProfile()->GetFingerprint();
        EXPECT_TRUE(Check().empty());
        EXPECT_EQ(Preflight().GetProfile()->GetFingerprint(), before);

        GOVTable copied;
        {
            // The context is needed only while the visitors are compiled. It ends with the block,
            // whereas the table is declared outside and is described afterwards.
            GpetScopedVariableContext context(false);
            ASSERT_EQ(Preflight().CompileVisitors(context.Get(), copied, nullptr), 0);
        }
        const std::vector<std::string> expected = DescribeVisitors(copied.GetVisitors(), 0);
        // An empty configuration already yields 4 visitors, so more than 4 means that the profile
        // contributed some of its own.
        EXPECT_GT(expected.size(), 4u);
        // Class, id, type and settings must agree at every position, so a visitor that is merely
        // in another place also fails.
        EXPECT_EQ(DescribeVisitors(Preflight().GetCachedTable().GetVisitors(), 0), expected);
        GOVTable run;
        GTable<GOVisitorBase*> none;
        ASSERT_EQ(Preflight().BuildRunVisitorTable(run, false, none, nullptr, nullptr), 0);
        // The table built for a run must start with the very first visitor of the compiled one,
        // with nothing put before or after.
        EXPECT_EQ(DescribeVisitors(run.GetVisitors(), 0), expected);
    }
    EXPECT_GE(profiles, 7u);
}

TEST_F(PreflightConfiguration, TheSupportOfTheProfileIsJudgedAgainForEveryProfileTaken) {
    // The check takes the verdict read with the variable names: it must follow the profile.
    auto profileOfVersion = [](long minor) {
        // The profile is held by a shared_ptr because ShareProfile takes the holder itself, while
        // SetProfile is given the profile inside it.
        auto profile = std::make_shared<GmAcquiredProfile>();
        profile->GetProfile()->SetVersion(4, minor);
        AddDefaultProfileItems(profile->GetProfile());
        return profile;
    };
    const std::shared_ptr<GmAcquiredProfile> current = profileOfVersion(0), newer = profileOfVersion(1);
    // Supported and unsupported profiles alternate, so a verdict kept from the step before gives
    // the wrong ids. The sequence runs once with SetProfile and once with ShareProfile, as each
    // has to discard the old verdict.
    const struct Step {
        const char* name;
        std::shared_ptr<GmAcquiredProfile> profile;
        bool shared;
        std::vector<int32_t> ids;
    } steps[] = {
        {"current", current, false, {}},
        {"newer minor", newer, false, {3606, 3604}},
        {"current, shared", current, true, {}},
        {"newer minor, shared", newer, true, {3606, 3604}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.shared)
            Preflight().ShareProfile(step.profile);
        else
            Preflight().SetProfile(*step.profile->GetProfile());
        // Asking about variables first makes the configuration read the profile before the check,
        // so the check has an earlier verdict to take over.
        EXPECT_FALSE(Preflight().UsesVariables());
        EXPECT_EQ(Check(), step.ids);
        // The separate query must agree with the check: the profile is supported exactly when no
        // ids are listed for the step.
        EXPECT_EQ(Preflight().IsConfiguredProfileSupported(), step.ids.empty());
    }
    Preflight().RemoveProfile();
    // With no profile configured the answer is false, even though the shared profile objects still
    // exist.
    EXPECT_FALSE(Preflight().IsConfiguredProfileSupported());
}
