// What the preflight configuration adds to a run besides the profile: the host's callbacks,
// the removal of a certification, the embedded action lists of its check and profiles of
// major version 2.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "GADocSaveParams.h"
#include "GCCallbackChangeColor.h"
#include "GDCException.h"
#include "GFunctor.h"
#include "GOCallbackOPI.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVChangeRemoveCWInfo.h"
#include "GOVFontVisitors.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVOPICallbackVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmActionList.h"
#include "GmProfileFile.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GrRDBChain.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "OpiImagePdf.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {

// Reports every OPI reference as missing.
class EveryOpiFileMissing : public GOCallbackCheckOPI {
public:
    // Returning true reports a problem. The OPI run test at the end recognises such a finding by
    // its logged value named Problem.
    bool CheckOPI(const GODocument&, const XAOpiInfo&, GString& problem) override {
        problem = GString("missing");
        return true;
    }
};

// Points every OPI reference into another folder.
class MoveOpiFiles : public GOCallbackChangeOPI {
public:
    Result ChangeOPI(const GODocument&, XAOpiInfo& info) override {
        // Rewrites just the version 1.3 name, in place: scan.tif becomes /moved/scan.tif. The
        // kChanged result tells the caller that info was edited.
        info.SetFileName(XAOpiInfo::kVersion13, GString("/moved/" + info.GetFileName(XAOpiInfo::kVersion13).GetUTF8()));
        return kChanged;
    }
};

// Used where the mere presence of a check callback matters, for the table, the summary and the
// engine stop, and not what it answers.
class NoOpiProblems : public GOCallbackCheckOPI {
public:
    bool CheckOPI(const GODocument&, const XAOpiInfo&, GString&) override { return false; }
};

class KeepOpi : public GOCallbackChangeOPI {
public:
    // Although it never changes a reference, a configuration with this callback counts as one that
    // changes the document: the summary goes by what is installed, not by results.
    Result ChangeOPI(const GODocument&, XAOpiInfo&) override { return kUnchanged; }
};

class KeepColours : public GCCallbackChangeColor {
public:
    // The tests that install this callback start no run, so its answer plays no part in them.
    bool ChangeColor(int32_t, double*, int) override { return false; }
};

// The callbacks sit in one static slot per callback type, shared by the whole process, so a
// callback left behind would add visitors to the tables of later tests.
void RemoveCallbacks() {
    GFunctor<GOCallbackCheckOPI>::SetFunctor(nullptr);
    GFunctor<GOCallbackChangeOPI>::SetFunctor(nullptr);
    GFunctor<GCCallbackChangeColor>::SetFunctor(nullptr);
}

// The kind of each visitor of a table, by the classes the configuration adds.
std::vector<std::string> Kinds(const GOVTable& table) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : table.GetVisitors()) {
        // The first matching cast wins, so a class derived from another one listed here has to be
        // tested before its base. A visitor of no listed class becomes "other", which makes an
        // unexpected addition fail the comparison instead of going unnoticed.
        if (dynamic_cast<GOVChangeRemoveCWInfo*>(v))
            out.push_back("remove-certification");
        else if (dynamic_cast<GOVSelectOperator*>(v))
            out.push_back("select");
        else if (dynamic_cast<GOVChangeOpiInfo*>(v))
            out.push_back("OPI change");
        else if (dynamic_cast<GOVCheckCallbackOPI*>(v))
            out.push_back("OPI check");
        else if (dynamic_cast<GOVInformFilterFormatCompr*>(v))
            out.push_back("filters");
        else if (dynamic_cast<GOVInformPages*>(v))
            out.push_back("pages");
        else if (dynamic_cast<GOVCheckFontEmbedded*>(v))
            out.push_back("list check");
        else
            out.push_back("other");
    }
    return out;
}

// Gives each test a started engine and an empty configuration that is not yet current. Tests that
// process a document have to make it current themselves.
class ConfigurationCallbacks : public StartedEngineTest<> {
protected:
    void SetUp() override {
        StartedEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // Comes before the configuration is created, and its counterpart in TearDown comes after
        // the configuration is deleted, so the actions layer outlives whatever the configuration
        // builds from it.
        GOVActionsLayer::Initialize();
        config = manager->CreateConfig();
    }
    void TearDown() override {
        RemoveCallbacks();
        // A default-constructed object means no older-profile support. This takes back the
        // counting functions that one of the tests installs.
        GpetSetLegacyServices(GpetLegacyServices());
        manager->DeleteConfig(config);
        GOVActionsLayer::Finalize();
        StartedEngineTest::TearDown();
    }
    GPrConfigPreflight& Preflight() { return config->GetPreflight(); }

    std::vector<int32_t> Check() { return CheckConfigurationIds(Preflight()); }

    // Adds a list with the font-embedding check as its single action. Kinds shows that visitor as
    // "list check".
    void AddCheckList() {
        GmAcquiredActionList list;
        ProfileBuilder::FillActionList(*list.GetActionList(), GString("Fonts"), {GOVCheckFontEmbedded().GetID()});
        Preflight().AddActionList(*list.GetActionList());
    }

    GPrConfig* config = nullptr;
};

}  // namespace

TEST_F(ConfigurationCallbacks, RunTableOrderWithEverythingTheConfigurationAdds) {
    // Both OPI callbacks are installed ahead of the first build so that their visitors appear in
    // the table for all four cases.
    GFunctor<GOCallbackCheckOPI>::SetFunctor(new NoOpiProblems);
    GFunctor<GOCallbackChangeOPI>::SetFunctor(new KeepOpi);
    AddCheckList();
    struct Case {
        const char* name;
        bool certified;
        int32_t mode;
        bool removal;
    } cases[] = {
        {"certified, make uncertified", true, 2, true},
        {"certified, leave unchanged", true, 1, false},
        {"certified, make certified", true, 0, false},
        {"not certified, make uncertified", false, 2, false},
    };
    // Mode 2 on a certified document is the one combination that adds the removal. The same
    // configuration serves all cases, so a removal visitor kept from the first case would show up
    // in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preflight().GetCertifiedWFParams().SetCertifyMode(c.mode);
        GOVTable table;
        GTable<GOVisitorBase*> pre;
        // Made anew for each case, because the build hands the visitor over to that case's table.
        pre.Append(new GOVInformPages);
        ASSERT_EQ(Preflight().BuildRunVisitorTable(table, c.certified, pre, nullptr, nullptr), 0);
        EXPECT_TRUE(pre.IsEmpty()) << "the table takes the pre-visitors over";
        // The leading "pages" is the pre-visitor from above, the later one belongs to the
        // configuration itself. The OPI change stands before the OPI check, so the check judges
        // the reference as changed.
        std::vector<std::string> expected = {"pages",     "list check", "select", "OPI change",
                                             "OPI check", "select",     "pages",  "filters"};
        // The removal goes in front of even the pre-visitors.
        if (c.removal) expected.insert(expected.begin(), "remove-certification");
        EXPECT_EQ(Kinds(table), expected);
        if (c.removal) {
            auto* removal = dynamic_cast<GOVChangeRemoveCWInfo*>(table.GetVisitors()[0]);
            ASSERT_NE(removal, nullptr);
            // These settings make the removal log its finding as a warning, which the run on a
            // certified file further down looks for in the report.
            EXPECT_TRUE(removal->GetLogging());
            EXPECT_EQ(removal->GetWarningLevel(), GrWarningLevel::eWarning);
            EXPECT_TRUE(removal->GetAlwaysLogCWStopped());
        }
    }
    // Without callbacks the OPI visitors are left out again: the cached table follows the
    // callbacks, with or without a check in between.
    EXPECT_TRUE(Check().empty());
    // The check just before may have cached a table with OPI visitors, and no further check
    // follows, so the build itself has to notice that the callbacks are gone.
    RemoveCallbacks();
    GOVTable table;
    GTable<GOVisitorBase*> pre;
    ASSERT_EQ(Preflight().BuildRunVisitorTable(table, false, pre, nullptr, nullptr), 0);
    // Of the eight kinds expected above, three are missing: the two OPI visitors and the leading
    // "pages", since pre is empty here.
    EXPECT_EQ(Kinds(table), (std::vector<std::string>{"list check", "select", "select", "pages", "filters"}));
}

TEST_F(ConfigurationCallbacks, AnyInstalledCallbackGivesARunWork) {
    struct Case {
        const char* name;
        std::function<void()> install;
        bool changesDocument;
        bool nothingToRun;  // an OPI check callback alone leaves a configuration with nothing to run
    } cases[] = {
        {"colour change", [] { GFunctor<GCCallbackChangeColor>::SetFunctor(new KeepColours); }, false, false},
        {"OPI change", [] { GFunctor<GOCallbackChangeOPI>::SetFunctor(new KeepOpi); }, true, false},
        {"OPI check", [] { GFunctor<GOCallbackCheckOPI>::SetFunctor(new NoOpiProblems); }, false, true},
    };
    // Baseline: with no profile, no list and no callback, the check says that there is nothing to
    // run.
    EXPECT_EQ(Check(), std::vector<int32_t>{3605});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the callback of the case before, so that each one is judged alone.
        RemoveCallbacks();
        c.install();
        EXPECT_EQ(Check(), c.nothingToRun ? std::vector<int32_t>{3605} : std::vector<int32_t>{});
        // Both outputs start at the opposite of what is expected, so a call that leaves one of
        // them unwritten fails the test.
        bool hasWork = false, changes = !c.changesDocument;
        Preflight().GetActionSummary(hasWork, changes);
        // Holds for the OPI check as well, although the configuration check reports 3605 for it:
        // the summary counts that callback as work, the check does not.
        EXPECT_TRUE(hasWork);
        EXPECT_EQ(changes, c.changesDocument);
    }
}

TEST_F(ConfigurationCallbacks, TheEngineStopRemovesTheCallbacks) {
    GFunctor<GOCallbackCheckOPI>::SetFunctor(new NoOpiProblems);
    GFunctor<GOCallbackChangeOPI>::SetFunctor(new KeepOpi);
    GFunctor<GCCallbackChangeColor>::SetFunctor(new KeepColours);
    // The configuration is deleted while its manager still exists; the stop that follows makes
    // both pointers unusable.
    manager->DeleteConfig(config);
    StopPreflightEngine();
    EXPECT_EQ(GFunctor<GOCallbackCheckOPI>::GetFunctor(), nullptr);
    EXPECT_EQ(GFunctor<GOCallbackChangeOPI>::GetFunctor(), nullptr);
    EXPECT_EQ(GFunctor<GCCallbackChangeColor>::GetFunctor(), nullptr);
    // TearDown needs a running engine, a valid manager and a configuration to delete, so all three
    // are set up again.
    StartEngineForTest(scratch.Path());
    manager = GPrConfigurationManager::GetInstance();
    config = manager->CreateConfig();
}

TEST_F(ConfigurationCallbacks, EmbeddedActionListsThatFailValidationAreSyntaxErrors) {
    // The profile's checks section holds a list switched on by a variable, so that the
    // check validates the lists instead of compiling the table.
    GString name("ListOn");
    const fs::path setFile = scratch.Path() / "variables.xml";
    // The variable is the constant true, so the list that is switched off below counts as on once
    // the variable is evaluated.
    WriteConstantVariableSet(setFile, name, GvVariableTypes::kBoolean, QVariant(true));
    struct Case {
        const char* name;
        std::vector<long> changesList;  // actions of a list in the changes section
        std::vector<int32_t> ids;
    } cases[] = {
        {"known actions", {GOVCheckFontEmbedded().GetID()}, {}},
        {"an action this build does not know", {987654}, {3604}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmAcquiredProfile profile;
        // A current version, so that the older-profile update has no part in the result.
        profile.GetProfile()->SetVersion(4, 0);
        AddDefaultProfileItems(profile.GetProfile());
        GmActionList switched;
        switched.SetName(GString("Switched"));
        profile.GetProfile()->InsertActionList(1, 0, -1, switched);
        // The list's own switch is off; what turns it on is the variable attached to it below.
        profile.GetProfile()->EnableActionList(1, 0, false);
        GmActionList changes;
        // The action under test goes into the changes section, not into the list with the
        // variable. Id 987654 must therefore be found by validating the embedded lists in general,
        // not just the switched one.
        ProfileBuilder::FillActionList(changes, GString("Changes"), c.changesList);
        profile.GetProfile()->InsertActionList(0, 0, -1, changes);
        profile.GetProfile()->SetCategoryState(kGpetCategoryEmbeddedLists, true);
        GpetEmbeddedActionListsTool(1, profile.GetProfile()).SetEnabledVariable(0, name);
        // Makes sure the variable was really attached. Without one the check would compile the
        // table, and the ids below would say nothing about validation.
        ASSERT_TRUE(ProfileUsesVariables(profile.GetProfile()));

        // Replaces the profile of the previous case, and the check has to give a fresh result for
        // it.
        Preflight().SetProfile(*profile.GetProfile());
        Preflight().SetVariableSetFile(GPathName(setFile));
        EXPECT_EQ(Check(), c.ids);
    }
}

namespace {
// Older-profile support as far as the configuration needs it: counts the updates and builds
// an empty table.
int gUpdates = 0;
void CountUpdate(GmProfile& profile) {
    ++gUpdates;
    // The new name marks an updated profile, so a test can tell the configuration's copy from the
    // profile it was given.
    profile.SetName(GString("Updated"));
}
// A result of 0 means success, so a version-2 profile passes the check although no visitor was
// added.
long BuildNothing(GOVTable&, GmProfile*) {
    return 0;
}

fs::path WriteVersion2Profile(const fs::path& path) {
    GmProfileFile file(GPathName(path), true);
    ProfileBuilder::FillVersion2Profile(*file.GetProfile());
    // A fatal assertion is not possible in a function that returns a value, so a failed save is
    // recorded and the test goes on.
    EXPECT_TRUE(file.Save());
    return path;
}
}  // namespace

TEST_F(ConfigurationCallbacks, Version2ProfilesWithoutOlderProfileSupportAreAnUnknownVersion) {
    // The engine installs the older-profile support at its start; take it away again.
    GpetSetLegacyServices(GpetLegacyServices());
    const fs::path file = WriteVersion2Profile(scratch.Path() / "old.kfp");
    // Taking the file succeeds even without the support, and the profile stays at version 2. The
    // refusal comes later, from the check and from the build, with the same id 3606.
    ASSERT_TRUE(Preflight().SetProfileFile(GPathName(file)));
    ASSERT_NE(Preflight().GetProfile(), nullptr);
    EXPECT_EQ(Preflight().GetProfile()->GetMajorVersion(), 2);
    const std::vector<int32_t> ids = Check();
    ASSERT_FALSE(ids.empty());
    // Looks at the first id alone, so further ids may follow it.
    EXPECT_EQ(ids.front(), 3606);
    GOVTable table;
    GTable<GOVisitorBase*> pre;
    EXPECT_EQ(Preflight().BuildRunVisitorTable(table, false, pre, nullptr, nullptr), 3606);
    EXPECT_EQ(table.GetCount(), 0u) << "a failed build leaves the table empty";
}

TEST_F(ConfigurationCallbacks, Version2ProfilesAreUpdatedWhenTakenAndReread) {
    GpetLegacyServices services;
    services.updateVersion2Profile = CountUpdate;
    services.buildLegacyVisitorTable = BuildNothing;
    GpetSetLegacyServices(services);
    // The counter is global and would carry over if the test were repeated in the same process.
    // From here each taken version-2 profile adds one: the copied profile makes it 1, the file
    // makes it 2.
    gUpdates = 0;

    GmProfile copied;
    ProfileBuilder::FillVersion2Profile(copied);
    Preflight().SetProfile(copied);
    EXPECT_EQ(gUpdates, 1);
    EXPECT_EQ(Preflight().GetProfile()->GetName(), GString("Updated")) << "the configuration's copy is updated";
    EXPECT_NE(copied.GetName(), GString("Updated")) << "the caller's profile is not";

    const fs::path file = WriteVersion2Profile(scratch.Path() / "old.kfp");
    ASSERT_TRUE(Preflight().SetProfileFile(GPathName(file)));
    EXPECT_EQ(gUpdates, 2);
    EXPECT_TRUE(Check().empty());

    // Changed on disk: re-read and updated again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteVersion2Profile(file);
    // Sets the time stamp five seconds ahead, so that the change is visible even on a file system
    // with coarse time stamps.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(Check().empty());
    // Asks for more than 2 instead of exactly 3, since how often the file is re-read is not part
    // of what is tested.
    EXPECT_GT(gUpdates, 2);
    EXPECT_EQ(Preflight().GetProfile()->GetName(), GString("Updated"));

    // A current profile is left alone.
    const int updates = gUpdates;
    GmProfile current;
    current.SetVersion(4, 0);
    AddDefaultProfileItems(&current);
    Preflight().SetProfile(current);
    // A version 4 profile must not reach the update function, so the counter stands still.
    EXPECT_EQ(gUpdates, updates);

    // A shared profile is taken as it is, and neither a check nor a run changes it; a
    // version-2 one is copied, and the copy is updated.
    auto sharedOld = std::make_shared<GmAcquiredProfile>();
    ProfileBuilder::FillVersion2Profile(*sharedOld->GetProfile());
    Preflight().ShareProfile(sharedOld);
    EXPECT_EQ(gUpdates, updates + 1);
    // A different address shows that a copy was made. Updating the shared object itself would
    // change it for everyone else who holds it.
    EXPECT_NE(Preflight().GetProfile(), sharedOld->GetProfile());
    EXPECT_EQ(Preflight().GetProfile()->GetName(), GString("Updated"));
    EXPECT_NE(sharedOld->GetProfile()->GetName(), GString("Updated"));

    auto shared = std::make_shared<GmAcquiredProfile>();
    shared->GetProfile()->SetVersion(4, 0);
    AddDefaultProfileItems(shared->GetProfile());
    // Taken before the profile is shared, so that the comparison at the end covers the sharing,
    // the check and the run together.
    const GBuffer print = shared->GetProfile()->GetFingerprint();
    Preflight().ShareProfile(shared);
    EXPECT_EQ(gUpdates, updates + 1);
    // The same address this time: a current profile is used directly, without a copy.
    EXPECT_EQ(Preflight().GetProfile(), shared->GetProfile());
    EXPECT_TRUE(Check().empty());
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
    const fs::path input = scratch.Path() / "shared.pdf";
    ASSERT_TRUE(pdf.WriteTo(input.string()));
    GODocument document{GPathName(input)};
    // ProcessDocument gets no configuration as an argument, so the one to use has to be made
    // current before the call.
    manager->SetCurrentConfig(config);
    GPrProcessInfo info;
    std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info);
    ASSERT_NE(chain, nullptr);
    // Shows that the run had findings. An unchanged fingerprint would prove little if nothing had
    // been processed.
    EXPECT_GT(chain->GetPreflightRDB(false)->GetNumLogs(), 0u);
    EXPECT_EQ(shared->GetProfile()->GetFingerprint(), print);
}

TEST_F(ConfigurationCallbacks, ARunInMakeUncertifiedModeStopsTheCertification) {
    // A certified input file.
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
    const fs::path plain = scratch.Path() / "plain.pdf";
    ASSERT_TRUE(pdf.WriteTo(plain.string()));
    const fs::path input = scratch.Path() / "certified.pdf";
    {
        // The inner scope ends the life of the source document once the certified copy is written,
        // before that copy is opened as the input.
        GODocument source{GPathName(plain)};
        GADoc doc = source.GetGADoc();
        GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(
            doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        source.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(input)));
    }
    GODocument document{GPathName(input)};
    // If the input were not certified, no removal visitor would be added and the rest of the test
    // would have nothing to look at.
    ASSERT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(document.GetGADoc()));

    AddCheckList();
    // Mode 2 is "make uncertified" in the table order test; together with a certified input it
    // puts the removal at the front of the run.
    Preflight().GetCertifiedWFParams().SetCertifyMode(2);
    manager->SetCurrentConfig(config);
    GPrProcessInfo info;
    std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info);
    ASSERT_NE(chain, nullptr);

    // The findings say that the certification stopped, as a warning of the document.
    int stopped = 0;
    GrReportDatabase* db = chain->GetPreflightRDB(false);
    ASSERT_NE(db, nullptr);
    for (size_t i = 0; i < db->GetNumLogs(); ++i) {
        GrRecordConfiguration* c = db->GetLog(i).configuration;
        // The finding is recognised by its message id, so whatever the font check logs is skipped.
        if (c->GetContext().GetStringID() != GOVChangeRemoveCWInfo::kMessageCWStopped) continue;
        ++stopped;
        EXPECT_EQ(c->GetReportCategory(), GrReportCategory::eCheck);
        EXPECT_EQ(c->GetWarningLevel().GetType(), GrWarningLevel::eWarning);
    }
    // Exactly one: the stop is reported for the document as a whole and must not be repeated.
    EXPECT_EQ(stopped, 1);

    const fs::path output = scratch.Path() / "processed.pdf";
    // The run changes the document in memory. Saving it and opening the result again shows that
    // the removal reached the file.
    GPrInterface::GetInstance()->SaveDocument(document, GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    EXPECT_TRUE(QpdfCheck(output.string()));
    GODocument saved{GPathName(output)};
    EXPECT_FALSE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(saved.GetGADoc()));
}

TEST_F(ConfigurationCallbacks, InstalledOpiCallbacksTakePartInARun) {
    const PdfBuilder pdf = OpiImagePdf("scan.tif", 200, '\x40');
    const fs::path input = scratch.Path() / "opi.pdf";
    ASSERT_TRUE(pdf.WriteTo(input.string()));
    // There is no profile and no action list in this test, so the findings come from what the
    // callbacks do.
    GFunctor<GOCallbackCheckOPI>::SetFunctor(new EveryOpiFileMissing);
    GFunctor<GOCallbackChangeOPI>::SetFunctor(new MoveOpiFiles);
    manager->SetCurrentConfig(config);

    GODocument document{GPathName(input)};
    GPrProcessInfo info;
    std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info);
    ASSERT_NE(chain, nullptr);
    GrReportDatabase* db = chain->GetPreflightRDB(false);
    ASSERT_NE(db, nullptr);
    // The change runs first, so the check sees the moved file.
    std::vector<std::string> files;
    for (size_t i = 0; i < db->GetNumLogs(); ++i) {
        const GrRecordConfiguration* c = db->GetLog(i).configuration;
        const GrLoggedValues* values = db->GetLog(i).values.get();
        // A change is logged as a fix with NewFileName, a problem as a check with Problem. Taking
        // both in log order into one list lets a single comparison cover the number of findings
        // and their sequence.
        if (c->GetReportCategory() == GrReportCategory::eFix && values->GetValue("NewFileName"))
            files.push_back("changed to " + values->GetValue("NewFileName")->GetString().GetUTF8());
        if (c->GetReportCategory() == GrReportCategory::eCheck && values->GetValue("Problem"))
            files.push_back("reported " + values->GetValue("OPIFileName")->GetString().GetUTF8());
    }
    // The name starts as scan.tif. If the check ran first, the list would begin with "reported
    // scan.tif" instead.
    EXPECT_EQ(files, (std::vector<std::string>{"changed to /moved/scan.tif", "reported /moved/scan.tif"}));

    const fs::path output = scratch.Path() / "opi-out.pdf";
    GPrInterface::GetInstance()->SaveDocument(document, GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    // The command below runs qpdf through the shell, so the tool has to be present before its
    // output can mean anything.
    RequireTools("qpdf");
    {
        EXPECT_TRUE(QpdfCheck(output.string()));
        // The qdf form without object streams writes the objects uncompressed, which lets grep
        // find the path as plain text. With -c grep prints the number of matching lines, so "0"
        // and a line break would mean that the moved name was not saved.
        EXPECT_NE(RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output.string()) +
                                 " - | grep -a -c '/moved/scan.tif'")
                      .output,
                  "0\n");
    }
}
