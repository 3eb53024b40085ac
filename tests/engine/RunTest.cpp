// The engine run, the facade's test hooks and the statistics of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GPrProgressCenter.h"
#include "GPrReportStatsGenerator.h"
#include "GPrRun.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmProfileFile.h"
#include "GmActionList.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GrReportItem.h"
#include "GrRecordConfiguration.h"
#include "PdfBuilder.h"
#include "ProfileBuilder.h"

namespace fs = std::filesystem;

namespace {
// Returns the path of a freshly written PDF with exactly five pages. The page range tests depend
// on that count, and a failed write is recorded as a test failure while the path is still
// returned.
std::string FivePagePDF(const fs::path& where) {
    PdfBuilder pdf;
    for (int i = 0; i < 5; ++i) pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
    const std::string path = (where / "five.pdf").string();
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

// The ids of the library messages a database holds, in logging order.
std::vector<int32_t> LoggedMessages(GrRDBChain& chain) {
    return LoggedMessageIDs(chain, true);
}

// Tests here build a configuration through the manager, make it the current one, process a
// document and then hand the configuration back with DeleteConfig. The configuration pointer stays
// the manager's, so a test must not delete it directly.
class EngineRun : public StartedEngineTest<> {
protected:
    // A configuration with a current-format profile of the default items.
    GPrConfig* CreateConfigWithDefaultProfile() {
        // The caller has to pass the result to DeleteConfig, and also to SetCurrentConfig, since
        // creating a configuration here does not select it. The local profile ends with this
        // function, while the configuration goes on being used in later runs.
        GPrConfig* config = manager->CreateConfig();
        GmAcquiredProfile profile;
        profile.GetProfile()->SetVersion(4, 0);
        AddDefaultProfileItems(profile.GetProfile());
        config->GetPreflight().SetProfile(*profile.GetProfile());
        return config;
    }

    // Turns the engine's exception into a number that a test can compare. The process information
    // is taken by reference, so a caller can still fetch the findings from it after the run has
    // failed.
    int32_t ProcessExpectingError(GPrProcessInfo& info) {
        try {
            GPrInterface::GetInstance()->Process(info);
        } catch (const GDCException& e) {
            // Only GDCException is caught. Any other exception type passes through and fails the
            // test in GoogleTest itself.
            return e.GetErrorID();
        }
        // Zero stands for a run that ended without an exception, so comparing the result with a
        // nonzero id also fails when no error was raised.
        return 0;
    }
};
}  // namespace

TEST(EngineRunPages, OpenEndedRangesRunToTheLastPageAndRangesOutsideFail) {
    struct Case {
        const char* name;
        // A range is a zero-based first page and a count, so GRange(1, 2) covers indexes 1 and 2,
        // which are pages 2 and 3. A count of -1 means up to the last page, and so does a count
        // that makes start plus count equal 2147483647 without overflowing a 32-bit integer.
        GRange requested;
        const char* expected;  // nullptr: 3602
    } cases[] = {
        {"all pages", GRange(), ""},
        {"third page to the end", GRange(2, 2147483647 - 2), "3-5"},
        {"open count", GRange(2, -1), "3-5"},
        {"pages 2 and 3", GRange(1, 2), "2-3"},
        {"pages 7 and 8", GRange(6, 2), nullptr},
        {"last page and one more", GRange(4, 2), nullptr},
        {"open from past the last page", GRange(6, -1), nullptr},
        {"to the end from past the last page", GRange(5, 2147483647 - 5), nullptr},
        {"open from the last page", GRange(4, -1), "5"},
    };
    // Each range is resolved against five pages, so valid indexes are 0 to 4. GRange(4, 2) needs
    // indexes 4 and 5 and therefore throws instead of being cut down to page 5, while GRange(4,
    // -1) gives page 5 alone.
    for (const Case& c : cases) {
        if (!c.expected) {
            EXPECT_THROW(GPrRun::ResolvePageRange(c.requested, 5), GDCException) << c.name;
            // Without this the same range would be resolved again below, outside any expectation
            // that accepts the exception.
            continue;
        }
        // The argument 1 shifts the zero-based indexes to printed page numbers: GRange(2, -1)
        // becomes indexes 2 to 4 and prints as 3-5. The range of all pages prints as an empty
        // string.
        EXPECT_EQ(GPrRun::ResolvePageRange(c.requested, 5).ToString(1).GetUTF8(), c.expected) << c.name;
    }
}

TEST(EngineRunDecision, ReuseAndCertifyFollowTheCertificateAndTheMode) {
    using In = GPrRun::DecisionInput;
    // Sets the fields that vary in the table and declares the profile present. The remaining
    // flags, such as strict, bound and hasWork, keep the defaults of DecisionInput, and the reuse
    // part below sets them by hand.
    auto make = [](int32_t mode, bool certified, bool whole, bool supported) {
        In in;
        in.mode = mode;
        in.certified = certified;
        in.whole = whole;
        in.supported = supported;
        in.profileExists = true;
        return in;
    };
    struct Case {
        const char* name;
        In in;
        // Reuse means that the stored report is taken over, certify that the run certifies the
        // document. In the table only mode 0 on an uncertified, whole document with a supported
        // profile leads to certifying.
        bool reuse, certify;
    } cases[] = {
        {"make uncertified never certifies", make(2, false, true, true), false, false},
        {"make certified, uncertified document, whole, supported", make(0, false, true, true), false, true},
        {"make certified on some pages only", make(0, false, false, true), false, false},
        {"make certified with an unsupported profile", make(0, false, true, false), false, false},
        {"leave unchanged on an uncertified document", make(1, false, true, true), false, false},
        {"leave unchanged, certified, neither store nor same", make(1, true, true, true), false, false},
    };
    for (const Case& c : cases) {
        GPrRun::Decision d = GPrRun::Decide(c.in);
        EXPECT_EQ(d.reuse, c.reuse) << c.name;
        EXPECT_EQ(d.certify, c.certify) << c.name;
    }
    // Reuse: a strict certificate profile with a stored current report and no extra work.
    In reuse = make(1, true, true, true);
    // All four conditions are met first to show that reuse is possible at all. After that one
    // condition at a time is broken and restored before the next, so each refusal has a single
    // cause.
    reuse.strict = reuse.preflighted = reuse.version2 = reuse.bound = true;
    EXPECT_TRUE(GPrRun::Decide(reuse).reuse);
    reuse.bound = false;
    EXPECT_FALSE(GPrRun::Decide(reuse).reuse) << "a certificate not bound to the document's bytes";
    reuse.bound = true;
    reuse.hasWork = true;
    EXPECT_FALSE(GPrRun::Decide(reuse).reuse) << "action lists always run";
    // Has to be restored before whole is cleared, otherwise the last expectation would pass
    // because of the pending work and say nothing about the page range.
    reuse.hasWork = false;
    reuse.whole = false;
    EXPECT_FALSE(GPrRun::Decide(reuse).reuse) << "only a whole-document run reuses";
}

// A name acts when it starts with the given word, followed by TestError and a number. The digits
// end at the first other character, so 3602abc gives 3602. A zero or missing number does nothing,
// upper and lower case must match, and a longer word does not accept a name that carries only the
// shorter one.
TEST(EngineTestHooks, FileNamesRaiseTheirErrorOnlyWithThePrefixAtTheStart) {
    struct Case {
        const char* word;
        const char* file;
        int32_t error;  // 0: nothing happens
    } cases[] = {
        {"Brenmoor", "/x/BrenmoorTestError2010.pdf", 2010},
        {"Brenmoor", "/x/BrenmoorTestError3602abc.pdf", 3602},
        {"Brenmoor", "/x/BrenmoorTestError0.pdf", 0},
        {"Brenmoor", "/x/BrenmoorTestError.pdf", 0},
        {"Brenmoor", "/x/xBrenmoorTestError2010.pdf", 0},
        {"Brenmoor", "/x/brenmoorTestError2010.pdf", 0},
        {"BrenmoorSaveReport", "/x/BrenmoorTestError2010.pdf", 0},
        {"BrenmoorSaveReport", "/x/BrenmoorSaveReportTestError3402.xml", 3402},
        {"Brenmoor", "/x/BrenmoorTestExit0.pdf", 0},
    };
    // A sender names inputs, outputs and reports: without the test switch no name acts.
    ASSERT_FALSE(GPrInterface::AreTestHooksEnabled());
    // The table is walked twice. With the switch off no row may throw, and with it on the rows
    // with a nonzero error must.
    for (bool enabled : {false, true}) {
        GPrInterface::SetTestHooksEnabled(enabled);
        for (const Case& c : cases) {
            try {
                GPrInterface::CheckTestHooks(GString(c.word), GPathName(c.file));
                // This line is reached only if the check returned normally, which is right for
                // rows with error 0 and for every row while the switch is off.
                EXPECT_TRUE(c.error == 0 || !enabled) << c.file;
            } catch (const GDCException& e) {
                // An exception is acceptable only with the switch on. The id is compared as well,
                // so a row that expects 0 fails here if its name raises a nonzero error.
                EXPECT_TRUE(enabled) << c.file;
                EXPECT_EQ(e.GetErrorID(), c.error) << c.file;
            }
        }
    }
    // The switch is static and outlives this test. It must be off before the next call, because
    // that file name would otherwise end the whole test process with code 3.
    GPrInterface::SetTestHooksEnabled(false);
    // An exit hook without the switch does nothing either.
    GPrInterface::CheckTestHooks(GString("BrenmoorSavePdf"), GPathName("/x/BrenmoorSavePdfTestExit3.pdf"));
}

// GoogleTest runs suites whose names end in DeathTest before the others. The statement is executed
// in a child process, so the switch turned on inside it does not stay on for the tests in the
// parent.
TEST(EngineTestHooksDeathTest, AnExitHookEndsTheProcessWithItsCode) {
    EXPECT_EXIT(
        {
            GPrInterface::SetTestHooksEnabled(true);
            GPrInterface::CheckTestHooks(GString("BrenmoorSavePdf"), GPathName("/x/BrenmoorSavePdfTestExit3.pdf"));
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(EngineStatistics, CategoriesMapByReportCategoryAndLevel) {
    struct Case {
        int32_t category;
        GrWarningLevel::Type level;
        // The value -1 means that an item is counted nowhere. A check is sorted by its level, so
        // an error and a warning land in different statistics, and a check without a level gets
        // -1.
        int32_t statistics;
    } cases[] = {
        {GrReportCategory::eFix, GrWarningLevel::eNone, GPrReportStatsGenerator::kFixes},
        {GrReportCategory::eCheck, GrWarningLevel::eWarning, GPrReportStatsGenerator::kWarnings},
        {GrReportCategory::eCheck, GrWarningLevel::eError, GPrReportStatsGenerator::kErrors},
        {GrReportCategory::eCheck, GrWarningLevel::eNone, -1},
        {GrReportCategory::eAnticipatedFailure, GrWarningLevel::eError, GPrReportStatsGenerator::kCriticalFailures},
        {GrReportCategory::eFailure, GrWarningLevel::eWarning, GPrReportStatsGenerator::kNonCriticalFailures},
        {GrReportCategory::eSignOff, GrWarningLevel::eError, GPrReportStatsGenerator::kSignOffs},
        {GrReportCategory::eFontInfo, GrWarningLevel::eNone, -1},
    };
    // The rows have no names, so a failure is identified by its category and level.
    for (const Case& c : cases)
        EXPECT_EQ(GPrReportStatsGenerator::GetStatisticsCategory(c.category, c.level), c.statistics)
            << c.category << "/" << c.level;
}

TEST(EngineStatistics, ItemsAreFoundByCategoryAndIndex) {
    GrRDBChain chain;
    // The returned database is dereferenced at once, so the call with true must deliver one even
    // for a chain that has just been created.
    FindingsBuilder findings(*chain.GetPreflightRDB(true));
    findings.Content(findings.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "first error"), 0, 0);
    findings.Content(findings.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "second error"), 1, 0);
    findings.Content(findings.Config(GrReportCategory::eCheck, GrWarningLevel::eWarning, "a warning"), 0, 1);
    findings.Content(findings.Config(GrReportCategory::eFix, GrWarningLevel::eNone, "a fix"), 0, 2);
    // The generator keeps working from the chain it is given a pointer to, so the chain is
    // declared first and outlives it.
    GPrReportStatsGenerator statistics(&chain);
    // All findings are in the chain before this call. The two errors, one warning and one fix then
    // have to show up as counts of 2, 1 and 1.
    statistics.Generate();
    EXPECT_EQ(statistics.GetNumErrors(), 2);
    EXPECT_EQ(statistics.GetNumWarnings(), 1);
    EXPECT_EQ(statistics.GetNumFixes(), 1);
    // Both lookups are asserted to be non-null first. Otherwise the inequality below could hold
    // merely because one of them returned null.
    ASSERT_NE(statistics.GetItem(GPrReportStatsGenerator::kErrors, 1), nullptr);
    ASSERT_NE(statistics.GetItem(GPrReportStatsGenerator::kErrors, 0), nullptr);
    EXPECT_NE(statistics.GetItem(GPrReportStatsGenerator::kErrors, 0),
              statistics.GetItem(GPrReportStatsGenerator::kErrors, 1));
    ASSERT_NE(statistics.GetItem(GPrReportStatsGenerator::kWarnings, 0), nullptr);
    EXPECT_EQ(statistics.GetItem(GPrReportStatsGenerator::kWarnings, 0)->GetString().GetUTF8(), "a warning");
    // There is one warning, so index 1 is just past the end. Lookups outside the range give null,
    // not an exception, and the same goes for an empty statistic, an unknown category number and a
    // negative index.
    EXPECT_EQ(statistics.GetItem(GPrReportStatsGenerator::kWarnings, 1), nullptr);
    EXPECT_EQ(statistics.GetItem(GPrReportStatsGenerator::kFixes, 0)->GetString().GetUTF8(), "a fix");
    EXPECT_EQ(statistics.GetItem(GPrReportStatsGenerator::kSignOffs, 0), nullptr);
    EXPECT_EQ(statistics.GetItem(7, 0), nullptr);
    EXPECT_EQ(statistics.GetItem(GPrReportStatsGenerator::kErrors, -1), nullptr);
}

TEST_F(EngineRun, WithoutCurrentConfigurationTheRunFailsAndProgressIsIdle) {
    const std::string path = FivePagePDF(scratch.Path());
    GODocument document{GPathName(path)};
    GPrProcessInfo info;
    info.SetDocument(&document);
    // The process information carries a document, but no configuration was made current, which is
    // what error 2215 reports.
    EXPECT_EQ(ProcessExpectingError(info), 2215);
    // A failed run must not leave the shared progress center in the middle of a phase; -4 is the
    // value it has when nothing is running.
    EXPECT_EQ(GPrProgressCenter::GetInstance()->GetPhase(), -4);
}

TEST_F(EngineRun, AConfigurationWithNothingToRunLogsAndRaisesItsCheckIds) {
    const std::string path = FivePagePDF(scratch.Path());
    GODocument document{GPathName(path)};
    // Nothing is added to this configuration, neither a profile nor action lists, so it is valid
    // as a selection but gives the run nothing to do.
    GPrConfig* config = manager->CreateConfig();
    manager->SetCurrentConfig(config);
    GPrProcessInfo info;
    info.SetDocument(&document);
    EXPECT_EQ(ProcessExpectingError(info), 3605);
    // Ownership of the findings moves to the test. They have to be available even though Process
    // threw, since the logged message is part of how the failure is reported.
    std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
    ASSERT_NE(chain, nullptr) << "the findings stay with the process information";
    // The logged id is the raised id plus 10000000, so 3605 appears as 10003605. Comparing whole
    // vectors also proves that nothing else was logged.
    EXPECT_EQ(LoggedMessages(*chain), std::vector<int32_t>{10003605});
    // A run that fails early must release its hold on the configuration, which is checked before
    // the configuration is deleted.
    EXPECT_FALSE(config->IsLocked());
    manager->DeleteConfig(config);
}

TEST_F(EngineRun, ARunWithAProfileFillsTheFindingsAndARangeOutsideTheDocumentFails) {
    const std::string path = FivePagePDF(scratch.Path());
    GODocument document{GPathName(path)};
    GPrConfig* config = manager->CreateConfig();
    GmAcquiredProfile profile;
    profile.GetProfile()->SetVersion(4, 0);
    AddDefaultProfileItems(profile.GetProfile());
    config->GetPreflight().SetProfile(*profile.GetProfile());
    manager->SetCurrentConfig(config);
    {
        GPrProcessInfo info;
        std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info);
        ASSERT_NE(chain, nullptr);
        EXPECT_GT(chain->GetPreflightRDB(false)->GetNumLogs(), 0u) << "the page and filter informs report";
        EXPECT_TRUE(LoggedMessages(*chain).empty());
        EXPECT_NE(info.GetProfileCopy(), nullptr);
        // A caller that never takes the copy gets the same findings and no copy.
        GPrProcessInfo without;
        // Must be set before processing. The equal log counts below show that leaving out the copy
        // does not change what the run finds.
        without.SetWantsProfileCopy(false);
        std::unique_ptr<GrRDBChain> same = ProcessDocument(document, without);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->GetPreflightRDB(false)->GetNumLogs(), chain->GetPreflightRDB(false)->GetNumLogs());
        EXPECT_EQ(without.GetProfileCopy(), nullptr);
    }
    {
        GPrProcessInfo info;
        info.SetDocument(&document);
        // This asks for pages 7 and 8 of a five-page document. The run raises 3602 and logs it as
        // 10003602, following the same offset of 10000000 as other raised errors.
        info.SetPageRange(GRange(6, 2));
        EXPECT_EQ(ProcessExpectingError(info), 3602);
        std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
        EXPECT_EQ(LoggedMessages(*chain), std::vector<int32_t>{10003602});
    }
    {
        // The copy has the same content as the file that was processed successfully above, so only
        // its name can cause the error 2010.
        const fs::path hooked = scratch.Path() / "BrenmoorTestError2010.pdf";
        fs::copy_file(path, hooked);
        GODocument hookedDocument{GPathName(hooked)};
        GPrProcessInfo info;
        info.SetDocument(&hookedDocument);
        // (The name hooks act under their test switch only.)
        GPrInterface::SetTestHooksEnabled(true);
        // The helper catches the engine error, so control reaches the next line and the switch
        // goes off again for the tests that follow.
        EXPECT_EQ(ProcessExpectingError(info), 2010);
        GPrInterface::SetTestHooksEnabled(false);
    }
    // By now the configuration has been through two successful and two failing runs, and none of
    // them may leave it locked.
    EXPECT_FALSE(config->IsLocked());
    manager->DeleteConfig(config);
}

TEST_F(EngineRun, TheCertifyModeDecidesWhatHappensToACertifiedDocument) {
    const std::string path = FivePagePDF(scratch.Path());
    GPrConfig* config = CreateConfigWithDefaultProfile();
    manager->SetCurrentConfig(config);
    // Both cases start from a certified document. Making it uncertified removes the certificate
    // and leaves no workflow record, while leaving it unchanged keeps the certificate and fills
    // the record in the process information.
    struct Case {
        int32_t mode;
        bool certifiedAfter;
        bool workflowRecord;
    } cases[] = {{GPrCertifiedWFParams::kMakeUncertified, false, false},
                 {GPrCertifiedWFParams::kLeaveUnchanged, true, true}};
    for (const Case& c : cases) {
        // The document is opened from the file again for each case, because certifying and
        // processing change it in memory and nothing is saved back to the file.
        GODocument document{GPathName(path)};
        GADoc doc = document.GetGADoc();
        GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(doc, GcwPersonalInfo(), GcwSystemInfo());
        ASSERT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc));
        // Both cases share the one current configuration, so the mode has to be set again before
        // each run.
        config->GetPreflight().GetCertifiedWFParams().SetCertifyMode(c.mode);
        GPrProcessInfo info;
        info.SetDocument(&document);
        GPrInterface::GetInstance()->Process(info);
        // The handle was taken before processing and still shows the outcome, because it refers to
        // the same document that the run changed.
        EXPECT_EQ(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc), c.certifiedAfter) << c.mode;
        EXPECT_EQ(info.GetSealmarkWorkflowInfo() != nullptr, c.workflowRecord) << c.mode;
    }
    manager->DeleteConfig(config);
}

TEST_F(EngineRun, ACertifyingRunReportsTheStepsOfItsCertificateUpdate) {
    // Mode 0 on an uncertified document certifies it, so the run stores its findings in the
    // certificate after processing. That last share of the processing (0.15) is reported in
    // its steps: writing the database file (half), storing it (a quarter), then the sign-off
    // database and the result (a quarter).
    struct Recorder : GPrProgressor {
        explicit Recorder(std::vector<double>& out) : fractions(out) {}
        bool Progress(double fraction, int32_t, int32_t, int32_t) override {
            fractions.push_back(fraction);
            // The run completes with this return value, which the certification check below
            // depends on.
            return false;
        }
        // Only a reference is kept, so the vector must live longer than the recorder. The test
        // reads it after the recorder has been replaced.
        std::vector<double>& fractions;
    };
    const std::string path = FivePagePDF(scratch.Path());
    GPrConfig* config = CreateConfigWithDefaultProfile();
    config->GetPreflight().GetCertifiedWFParams().SetCertifyMode(GPrCertifiedWFParams::kMakeCertified);
    manager->SetCurrentConfig(config);
    std::vector<double> fractions;
    // The progress center is shared by the whole process and takes ownership of the recorder,
    // which therefore stays in place until another progressor is set.
    GPrProgressCenter::GetInstance()->SetProgressor(std::make_unique<Recorder>(fractions));
    {
        GODocument document{GPathName(path)};
        GPrProcessInfo info;
        info.SetDocument(&document);
        GPrInterface::GetInstance()->Process(info);
        EXPECT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(document.GetGADoc()));
    }
    // Replaces the recorder before the vector it refers to goes out of scope. Otherwise a later
    // run would report into a vector that no longer exists.
    GPrProgressCenter::GetInstance()->SetProgressor(std::unique_ptr<GPrProgressor>());
    // The process: resources 0.1, then the run 0.9 of which preparation 0.02 and certification
    // 0.03 come before the processing share 0.9; its first 0.85 are the visitors.
    const double processingStart = 0.1 + 0.9 * (0.02 + 0.03);
    const double processingSize = 0.9 * 0.9;
    // With these shares processing starts at 0.145 and spans 0.81. The update then starts at 0.145
    // + 0.6885 = 0.8335 and spans 0.1215.
    const double updateStart = processingStart + processingSize * 0.85, updateSize = processingSize * 0.15;
    // The shares are products of floating-point numbers, so a reported fraction is matched within
    // a tolerance. Other reports and their order are not examined.
    auto reported = [&](double fraction) {
        for (double f : fractions)
            if (std::abs(f - fraction) < 1e-6) return true;
        return false;
    };
    // Writing the file ends at 0.8335 + 0.06075 = 0.89425, and storing it at 0.8335 + 0.091125 =
    // 0.924625.
    EXPECT_TRUE(reported(updateStart + updateSize * 0.5));
    EXPECT_TRUE(reported(updateStart + updateSize * 0.75));
    manager->DeleteConfig(config);
}

TEST_F(EngineRun, AProfileBoundToVariablesCompilesWithTheConfigurationsVariableSet) {
    const std::string path = FivePagePDF(scratch.Path());
    GODocument document{GPathName(path)};
    // A set with one constant variable, in a file as a job writes it.
    GString name("ListOn");
    const fs::path setFile = scratch.Path() / "job-variables.xml";
    WriteConstantVariableSet(setFile, name, GvVariableTypes::kBoolean, QVariant(true));

    // A profile whose embedded list is switched on by that variable.
    GmAcquiredProfile profile;
    FillSwitchedListProfile(*profile.GetProfile(), GString("Switched list"), {}, name);
    // Without a variable in the source profile, the later check that the stored one has none would
    // prove nothing.
    ASSERT_TRUE(ProfileUsesVariables(profile.GetProfile()));

    GPrConfig* config = manager->CreateConfig();
    config->GetPreflight().SetProfile(*profile.GetProfile());
    // The configuration receives only the path, so the file has to be in place when the run
    // starts.
    config->GetPreflight().SetVariableSetFile(GPathName(setFile));
    // A run that certifies stores the profile that ran: the one compiled with the values.
    config->GetPreflight().GetCertifiedWFParams().SetCertifyMode(GPrCertifiedWFParams::kMakeCertified);
    config->GetPreflight().GetCertifiedWFParams().SetStoreProfile(true);
    manager->SetCurrentConfig(config);
    GPrProcessInfo info;
    info.SetDocument(&document);
    EXPECT_NO_THROW(GPrInterface::GetInstance()->Process(info));
    std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(LoggedMessages(*chain).empty());
    ASSERT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(document.GetGADoc()));
    GmProfile* stored = PreflightDataOf(document.GetGADoc()).GetCertificateProfile();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), profile.GetProfile()->GetName());
    // The configured profile depended on the variable, whereas the stored one has the value true
    // built in, so its list is enabled without any variable set.
    EXPECT_FALSE(ProfileUsesVariables(stored)) << "the values are applied";
    EXPECT_TRUE(stored->GetActionListEnabled(1, 0));
    manager->DeleteConfig(config);
}

TEST_F(EngineRun, ARunThatCertifiesStoresTheConfiguredProfileWithoutVariables) {
    const std::string path = FivePagePDF(scratch.Path());
    GODocument document{GPathName(path)};
    GmAcquiredProfile profile;
    FillSwitchedListProfile(*profile.GetProfile(), GString("Plain list"), {}, GString());
    profile.GetProfile()->SetName(GString("Plain profile"));
    // Confirms that this profile takes the path without variable values, in contrast to the test
    // before it.
    ASSERT_FALSE(ProfileUsesVariables(profile.GetProfile()));
    GPrConfig* config = manager->CreateConfig();
    config->GetPreflight().SetProfile(*profile.GetProfile());
    config->GetPreflight().GetCertifiedWFParams().SetCertifyMode(GPrCertifiedWFParams::kMakeCertified);
    manager->SetCurrentConfig(config);
    GPrProcessInfo info;
    info.SetDocument(&document);
    EXPECT_NO_THROW(GPrInterface::GetInstance()->Process(info));
    ASSERT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(document.GetGADoc()));
    GmProfile* stored = PreflightDataOf(document.GetGADoc()).GetCertificateProfile();
    ASSERT_NE(stored, nullptr);
    // Equal fingerprints and change dates show that the profile was stored as configured, neither
    // altered nor given a new date by the run.
    EXPECT_EQ(stored->GetFingerprint(), profile.GetProfile()->GetFingerprint());
    EXPECT_EQ(stored->GetLastChangedDate(), profile.GetProfile()->GetLastChangedDate());
    manager->DeleteConfig(config);
}
