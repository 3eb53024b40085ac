// Runs over certified documents: whether the findings kept in the certificate stand for the
// run, what the run certifies, and the certification workflow record the reports print.
#include <gtest/gtest.h>

#include "GcwDocumentSessions.h"
#include "GPrInterface.h"

#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <regex>
#include <set>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GADocFileDigest.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GOActionRegistry.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "GPrReportStatsGenerator.h"
#include "GPrRun.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmActionList.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetPDFVersionCheck.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GrReportResultSummary.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GrRecordConfiguration.h"
#include "GsmCheckDocCertified.h"
#include "GsmPreflightData.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "OutsideJudges.h"
#include "VisitorTableRun.h"

namespace fs = std::filesystem;

namespace {

std::string PdfVersionOf(const fs::path& file) {
    const std::string out = RunTestCommand("pdfinfo " + ShellQuote(file.string()) + " 2>/dev/null").output;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("PDF version: +([0-9.]+)"))) return m[1];
    return std::string();
}

// The profile the runs use: the default items and a PDF version item that
// reports documents older than PDF 1.5 and brings them up to 1.5. A run whose visitors ran
// over a PDF 1.3 input therefore leaves a PDF 1.5 document. Another version code v makes
// the item report documents older than PDF 1.(v+2) and raise them to that version.
void FillRaisingProfile(GmProfile& profile, const char* name, long versionCode = 3) {
    profile.SetVersion(4, 0);
    profile.SetName(GString(name));
    AddDefaultProfileItems(&profile);  // the general item lets fixes run

    std::unique_ptr<GpetProfileItem> version(GetProfileItemManager()->CreateItem(GpetPDFVersionCheck::kTypeID));
    ASSERT_NE(version, nullptr);
    version->SetParameter(GpetPDFVersionCheck::kOperator1, GValue(0L));          // less than
    version->SetParameter(GpetPDFVersionCheck::kVersion1, GValue(versionCode));  // 3: PDF 1.5
    version->SetParameter(GpetPDFVersionCheck::kFixOn, GValue(true));
    version->SetParameter(GpetPDFVersionCheck::kFixVersion, GValue(versionCode));
    version->SetParameter(kGpetKeySeverity, GValue(1L));
    GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
    version->Save(settings);
    profile.SetCategoryState(GpetPDFVersionCheck::kCategory, true);
    profile.PutProblemsInCategory(GpetPDFVersionCheck::kCategory, 0, settings.GetDict());
}

class CertifiedRun : public ConfiguredEngineTest<> {
protected:
    void SetUp() override {
        ConfiguredEngineTest::SetUp();
        if (HasFatalFailure()) return;
        FillRaisingProfile(profile, "Run profile");
        config->GetPreflight().SetProfile(profile);
        manager->SetCurrentConfig(config);
        // The strictness comparison of profiles is its own module; here the test says how
        // the certificate's profile compares with the configured one.
        SetProfileComparison([this](const GmProfile&, const GmProfile&, bool& equal, bool& strict) {
            equal = compareEqual;
            strict = compareStrict;
        });
    }
    void TearDown() override {
        SetProfileComparison(nullptr);
        ConfiguredEngineTest::TearDown();
    }
    GPrCertifiedWFParams& Params() { return config->GetPreflight().GetCertifiedWFParams(); }
    // The certification mode of the runs, storing the profile in the document or not.
    void SetCertifying(int32_t mode, bool storeProfile) {
        Params().SetCertifyMode(mode);
        Params().SetStoreProfile(storeProfile);
    }

    // A PDF 1.3 input of three pages.
    fs::path MakeInput(const std::string& leaf) {
        PdfBuilder pdf;
        pdf.SetVersion("1.3");
        for (int i = 0; i < 3; ++i) pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
        const fs::path path = scratch.Path() / leaf;
        EXPECT_TRUE(pdf.WriteTo(path.string()));
        return path;
    }

    // Certifies the input as an earlier preflight would have: the certificate keeps a
    // profile named certificateName, the given findings database in the given format
    // version and the status. Saved back in place and judged by qpdf.
    void Certify(const fs::path& file, const char* certificateName, const GrReportDatabase& findings,
                 int32_t databaseVersion, int32_t status) {
        GADoc doc{GPathName(file)};
        CertifyWorkflow().MakeDocumentCertified(doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        GmProfile kept;
        FillRaisingProfile(kept, certificateName);
        ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&kept), 0);
        GBuffer id;
        ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
        const fs::path database = scratch.Path() / "kept.rdb";
        findings.SaveToFile(GPathName(database));
        PreflightDataOf(doc).StoreReportDatabase(id, GPathName(database), databaseVersion);
        PreflightDataOf(doc).SetPreflightResult(id, status, GString("kept result"));
        const fs::path certified = scratch.Path() / ("certified-" + file.filename().string());
        // Saved with its document, the certificate is bound to the file's bytes.
        GcwDocumentData::PrepareBinding(doc);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(certified)));
        doc.Close();
        ExpectQpdfAccepts(certified);
        fs::rename(certified, file);
    }

    void ExpectQpdfAccepts(const fs::path& file) { EXPECT_TRUE(QpdfCheck(file.string())) << file; }

    // Runs the current configuration over the document's pages (empty: all); the findings
    // come back, the rest stays in the process information.
    // Runs over the input with "make certified" and the profile stored, generates the
    // statistics (they give the certificate its result), lets `inspect` see the processed
    // document and saves it to `certified` (judged by qpdf). Answers the run's findings.
    using Inspect = std::function<void(GODocument&, GPrProcessInfo&, GPrReportStatsGenerator&)>;
    GBuffer CertifyByRun(const fs::path& input, const fs::path& certified, const Inspect& inspect = nullptr) {
        SetCertifying(GPrCertifiedWFParams::kMakeCertified, true);
        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info);
        EXPECT_NE(chain, nullptr);
        if (!chain) return GBuffer();
        const GBuffer findings = chain->GetPreflightRDB(false)->Save();
        GPrReportStatsGenerator statistics(chain.get());
        statistics.Generate();
        if (inspect) inspect(document, info, statistics);
        GPrInterface::GetInstance()->SaveDocument(document,
                                                  GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(certified)));
        ExpectQpdfAccepts(certified);
        return findings;
    }

    // Saves the processed document and answers its PDF version as pdfinfo reads it.
    std::string SaveAndReadVersion(GODocument& document, const std::string& leaf) {
        const fs::path out = scratch.Path() / leaf;
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        ExpectQpdfAccepts(out);
        return PdfVersionOf(out);
    }

    GmProfile profile;
    bool compareEqual = false;
    bool compareStrict = false;
};

}  // namespace

TEST(EngineRunCertificationLines, EachDecisionExplainsItselfInOneLine) {
    using In = GPrRun::DecisionInput;
    // A certified document whose certificate would allow reuse: strict, preflighted, current.
    In reusable;
    reusable.certified = reusable.whole = reusable.strict = reusable.preflighted = reusable.version2 = true;
    reusable.bound = true;
    reusable.statusOK = reusable.profileExists = reusable.certificateHasProfile = true;
    reusable.mode = 1;
    auto with = [&](auto change) {
        In in = reusable;
        change(in);
        return in;
    };
    struct Case {
        const char* name;
        In in;
        bool reuse;
    } cases[] = {
        {"strict certificate profile", reusable, true},
        {"equal, not strict, successful", with([](In& in) {
             in.strict = false;
             in.equal = true;
         }),
         true},
        {"some pages only", with([](In& in) { in.whole = false; }), false},
        {"the certificate not bound to the document's bytes", with([](In& in) { in.bound = false; }), false},
        {"not preflighted", with([](In& in) { in.preflighted = in.statusOK = false; }), false},
        {"action lists", with([](In& in) { in.hasWork = true; }), false},
        {"less strict", with([](In& in) { in.strict = false; }), false},
        {"older findings format", with([](In& in) { in.version2 = false; }), false},
        {"profile to store differs", with([](In& in) { in.store = true; }), false},
        {"uncertified, make certified", with([](In& in) {
             in = In();
             in.whole = in.profileExists = true;
             in.mode = 0;
         }),
         false},
        {"uncertified, leave unchanged", with([](In& in) {
             in = In();
             in.whole = in.profileExists = true;
             in.mode = 1;
         }),
         false},
    };
    std::set<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GPrRun::Decision decision = GPrRun::Decide(c.in);
        EXPECT_EQ(decision.reuse, c.reuse);
        const std::string line = GPrRun::GetActionLine(c.in, decision).GetUTF8();
        if (!c.in.certified && c.in.mode != 0) {
            EXPECT_EQ(line, "") << "no line for a record that is not kept";
            continue;
        }
        EXPECT_FALSE(line.empty());
        EXPECT_TRUE(lines.insert(line).second) << "every reason has a line of its own: " << line;
        // Only the run over some pages of a document the certificate would cover has no
        // reason of its own.
        EXPECT_EQ(line.back() == '?', std::string(c.name) == "some pages only") << line;
    }
    // The equal-but-not-stricter reuse says so after the reuse line.
    const std::string strictLine = GPrRun::GetActionLine(cases[0].in, GPrRun::Decide(cases[0].in)).GetUTF8();
    const std::string equalLine = GPrRun::GetActionLine(cases[1].in, GPrRun::Decide(cases[1].in)).GetUTF8();
    EXPECT_EQ(equalLine.rfind(strictLine + " ", 0), 0u) << equalLine;
}

TEST(EngineRunCertificationLines, WholeDocumentMeansEveryPage) {
    struct Case {
        GRange pages;
        bool whole;
    } cases[] = {
        {GRange(), true},
        {GRange(0L, 3L), true},
        {GRange(0L, 2L), false},
        {GRange(1, 2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GPrRun::CoversWholeDocument(c.pages, 3), c.whole) << c.pages.ToString(1).GetUTF8();
    GRange pieces;
    pieces.AddSequence(2, 1);
    pieces.AddSequence(0, 2);
    EXPECT_TRUE(GPrRun::CoversWholeDocument(pieces, 3));
}

TEST_F(CertifiedRun, KeptFindingsStandForTheRunOnlyWhenTheCertificateCoversIt) {
    GrReportDatabase kept;
    FindingsBuilder::FillSample(kept);
    const GBuffer keptBytes = kept.Save();
    struct Case {
        const char* name;
        bool strict, equal;
        int32_t status;
        int32_t databaseVersion;
        GRange pages;
        bool actionList;
        bool reuse;
    } cases[] = {
        {"strict profile, warnings, whole document", true, false, 4, 2, GRange(), false, true},
        {"equal profile, clean", false, true, 5, 2, GRange(), false, true},
        {"strict profile, only some pages", true, false, 5, 2, GRange(0L, 2L), false, false},
        {"equal profile, preflighted with errors", false, true, 3, 2, GRange(), false, false},
        {"strict profile, older findings format", true, false, 5, 1, GRange(), false, false},
        {"strict profile, with an action list", true, false, 5, 2, GRange(), true, false},
        {"less strict profile", false, false, 5, 2, GRange(), false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = MakeInput("reuse" + std::to_string(n) + ".pdf");
        Certify(input, "Run profile", kept, c.databaseVersion, c.status);
        compareStrict = c.strict;
        compareEqual = c.equal;
        SetCertifying(GPrCertifiedWFParams::kLeaveUnchanged, false);
        config->GetPreflight().RemoveAllActionLists();
        if (c.actionList) {
            GmActionList list;
            ProfileBuilder::FillActionList(list, GString("Informs"), {1101});
            config->GetPreflight().AddActionList(list);
        }

        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        std::unique_ptr<GrRDBChain> chain = ProcessDocument(document, info, c.pages);
        ASSERT_NE(chain, nullptr);
        ASSERT_NE(chain->GetPreflightRDB(false), nullptr);
        EXPECT_EQ(chain->GetPreflightRDB(false)->Save() == keptBytes, c.reuse) << "the certificate's findings";
        // The version fix is one of the visitors: it ran exactly when nothing was reused.
        EXPECT_EQ(SaveAndReadVersion(document, "processed" + std::to_string(n) + ".pdf"), c.reuse ? "1.3" : "1.5");

        const GrSealmarkWorkflowInfo* record = info.GetSealmarkWorkflowInfo();
        ASSERT_NE(record, nullptr) << "the document stays certified";
        EXPECT_TRUE(record->incomingCertified);
        EXPECT_EQ(record->incomingProfileName.GetUTF8(), "Run profile");
        ASSERT_EQ(record->actions.GetSize(), 1u);
        const std::string line = record->actions[0].GetUTF8();
        EXPECT_EQ(line.back() == '?', c.pages.GetNumSequences() != 0) << line;
        EXPECT_TRUE(record->outgoingCertified);
        ++n;
    }
}

TEST_F(CertifiedRun, MakeCertifiedCertifiesAWholeRunAndTheNextRunReusesIt) {
    const fs::path certified = scratch.Path() / "certified.pdf";
    const GBuffer runFindings = CertifyByRun(
        MakeInput("uncertified.pdf"), certified,
        [&](GODocument& document, GPrProcessInfo& info, GPrReportStatsGenerator& statistics) {
            GADoc doc = document.GetGADoc();
            ASSERT_TRUE(CertifyWorkflow().IsDocumentCertified(doc));
            GBuffer id;
            ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
            EXPECT_EQ(PreflightDataOf(doc).GetReportDatabaseVersion(id), 2) << "the certificate received the findings";
            EXPECT_EQ(PreflightDataOf(doc).GetCertificationStatus(), GetPreflightDocumentStatus(statistics))
                << "and the result";

            const GrSealmarkWorkflowInfo* record = info.GetSealmarkWorkflowInfo();
            ASSERT_NE(record, nullptr);
            EXPECT_FALSE(record->incomingCertified);
            EXPECT_EQ(record->actions.GetSize(), 1u) << "the document will be certified";
            EXPECT_TRUE(record->outgoingCertified);
            EXPECT_EQ(record->outgoingProfileName.GetUTF8(), "Run profile");
            EXPECT_FALSE(record->outgoingDocumentStatus.IsEmpty());
            EXPECT_TRUE(IsOutgoingDocumentGenerated(*record)) << "the fixed document passes";
        });
    EXPECT_EQ(PdfVersionOf(certified), "1.5");

    // Visitors running again over the fixed PDF 1.5 file would find nothing to report or fix;
    // the findings that come back are those of the first run, the version finding and its fix
    // included.
    compareStrict = true;
    SetCertifying(GPrCertifiedWFParams::kLeaveUnchanged, false);
    GODocument again{GPathName(certified)};
    GPrProcessInfo info;
    std::unique_ptr<GrRDBChain> chain = ProcessDocument(again, info);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetPreflightRDB(false)->Save(), runFindings);
}

TEST_F(CertifiedRun, TheModeDecidesWhetherThereIsAWorkflowRecord) {
    GrReportDatabase kept;
    FindingsBuilder::FillSample(kept);
    struct Case {
        int32_t mode;
        bool certified;
        bool record;
        bool certifiedAfter;
    } cases[] = {
        {GPrCertifiedWFParams::kMakeUncertified, true, false, false},
        {GPrCertifiedWFParams::kMakeUncertified, false, false, false},
        {GPrCertifiedWFParams::kLeaveUnchanged, false, false, false},
        {GPrCertifiedWFParams::kLeaveUnchanged, true, true, true},
        {GPrCertifiedWFParams::kMakeCertified, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const fs::path input = MakeInput("mode" + std::to_string(n++) + ".pdf");
        if (c.certified) Certify(input, "Earlier profile", kept, 2, 3);
        Params().SetCertifyMode(c.mode);
        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        ProcessDocument(document, info);
        EXPECT_EQ(info.GetSealmarkWorkflowInfo() != nullptr, c.record);
        EXPECT_EQ(CertifyWorkflow().IsDocumentCertified(document.GetGADoc()), c.certifiedAfter);
        // The visitors ran in every one of these runs.
        EXPECT_EQ(SaveAndReadVersion(document, "mode-out" + std::to_string(n) + ".pdf"), "1.5");
    }
}

TEST_F(CertifiedRun, DamagedKeptFindingsFailTheRunWithALibraryError) {
    const fs::path input = MakeInput("damaged.pdf");
    {
        GADoc doc{GPathName(input)};
        CertifyWorkflow().MakeDocumentCertified(doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        GmProfile kept;
        FillRaisingProfile(kept, "Run profile");
        ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&kept), 0);
        GBuffer id;
        ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
        const fs::path junk = scratch.Path() / "junk.rdb";
        std::ofstream(junk, std::ios::binary) << "not a findings database";
        PreflightDataOf(doc).StoreReportDatabase(id, GPathName(junk), 2);
        PreflightDataOf(doc).SetPreflightResult(id, 5, GString("clean"));
        const fs::path out = scratch.Path() / "damaged-certified.pdf";
        GcwDocumentData::PrepareBinding(doc);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        doc.Close();
        fs::rename(out, input);
    }
    compareStrict = true;
    Params().SetCertifyMode(GPrCertifiedWFParams::kLeaveUnchanged);
    GODocument document{GPathName(input)};
    GPrProcessInfo info;
    info.SetDocument(&document);
    try {
        GPrInterface::GetInstance()->Process(info);
        ADD_FAILURE() << "no error";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 3403);
    }
    EXPECT_NE(info.TakeRDBChain(), nullptr) << "the findings database stays with the process information";
    EXPECT_FALSE(config->IsLocked());
}

TEST_F(CertifiedRun, TheStrictnessOfTheCertificatesProfileDecidesReuse) {
    SetProfileComparison(nullptr);  // the certification module's own comparison
    const fs::path certified = scratch.Path() / "certified-once.pdf";
    const GBuffer runFindings = CertifyByRun(MakeInput("to-certify.pdf"), certified);
    ASSERT_EQ(PdfVersionOf(certified), "1.5");

    // The certificate keeps the profile that checks below PDF 1.5. A run with a profile of the
    // same checks, or of looser ones, can stand on the certificate's findings (those of the
    // first run, with the finding on the PDF 1.3 input that a new run could not make); a
    // stricter profile needs its own run, whose fix raises the file to PDF 1.7.
    struct Case {
        const char* name;
        long version;
        bool reuse;
        const char* profileStatus;
        const char* processedVersion;
    } cases[] = {
        {"the same profile", 3, true, "Match", "1.5"},
        {"a looser profile", 2, true, "Stricter", "1.5"},
        {"a stricter profile", 5, false, "No match", "1.7"},
    };
    SetCertifying(GPrCertifiedWFParams::kLeaveUnchanged, false);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile configured;
        FillRaisingProfile(configured, "Run profile", c.version);
        config->GetPreflight().SetProfile(configured);
        GODocument again{GPathName(certified)};
        GPrProcessInfo info;
        std::unique_ptr<GrRDBChain> chain = ProcessDocument(again, info);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->GetPreflightRDB(false)->Save() == runFindings, c.reuse) << "the certificate's findings";
        const GrSealmarkWorkflowInfo* record = info.GetSealmarkWorkflowInfo();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->incomingProfileStatus.GetUTF8(), c.profileStatus);
        ASSERT_EQ(record->actions.GetSize(), 1u);
        EXPECT_EQ(record->actions[0].GetUTF8().rfind("The findings of the certificate were reused.", 0) == 0, c.reuse)
            << record->actions[0].GetUTF8();
        EXPECT_EQ(SaveAndReadVersion(again, "again" + std::to_string(n++) + ".pdf"), c.processedVersion);
    }
}

namespace {

// The certified-document check as an action list holds it, run over the document alone; the
// context ids of its findings come back.
std::vector<int32_t> RunCertifiedDocumentCheck(const fs::path& file,
                                               const std::function<void(GsmCheckDocCertified&)>& configure) {
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(GsmCheckDocCertified::kActionID));
    auto* check = dynamic_cast<GsmCheckDocCertified*>(action.get());
    EXPECT_NE(check, nullptr) << "action 2105 is registered while the report layer runs";
    if (!check) return {};
    configure(*check);
    GOVTable table;
    table.Append(std::move(action));
    return RunVisitorTable(table, file.string());
}

TEST_F(CertifiedRun, CertifiedDocumentCheckReportsWhatTheDocumentLacks) {
    GrReportDatabase kept;
    FindingsBuilder::FillSample(kept);
    constexpr int32_t kNotCertified = 4309474, kProfileDiffers = 4309475, kPreflightErrors = 4309476,
                      kNotPreflighted = 4309477;
    struct Case {
        const char* name;
        bool certified;
        int32_t status;
        long savedVersionCode;  // -1: no saved profile
        bool profileCheck, preflightCheck, preflightSelected;
        std::vector<int32_t> contexts;
    } cases[] = {
        {"uncertified, every check on", false, 0, 3, true, true, true, {kNotCertified}},
        {"uncertified, every check off", false, 0, -1, false, false, false, {kNotCertified}},
        {"certified with the saved profile, warnings", true, 4, 3, true, true, false, {}},
        {"certified, no saved profile", true, 5, -1, true, false, false, {kProfileDiffers}},
        {"certified with another profile", true, 5, 5, true, false, false, {kProfileDiffers}},
        {"another profile, profile check off", true, 5, 5, false, false, false, {}},
        {"errors, preflight not selected", true, 3, 3, true, true, false, {kNotPreflighted}},
        {"errors, preflight selected", true, 3, 3, true, true, true, {}},
        {"not preflighted, preflight selected", true, 2, 3, true, true, true, {kPreflightErrors}},
        {"not preflighted, another profile", true, 2, 5, true, true, false, {kProfileDiffers, kNotPreflighted}},
        {"clean", true, 5, 3, true, true, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = MakeInput("check" + std::to_string(n++) + ".pdf");
        if (c.certified) Certify(input, "Run profile", kept, 2, c.status);
        std::shared_ptr<GmProfile> saved;
        if (c.savedVersionCode >= 0) {
            saved = std::make_shared<GmProfile>();
            FillRaisingProfile(*saved, "Run profile", c.savedVersionCode);
        }
        const std::vector<int32_t> contexts = RunCertifiedDocumentCheck(input, [&](GsmCheckDocCertified& check) {
            check.SetSavedProfile(saved);
            check.SetProfileCheckOn(c.profileCheck);
            check.SetPreflightCheckOn(c.preflightCheck);
            check.SetPreflightSelected(c.preflightSelected);
        });
        EXPECT_EQ(contexts, c.contexts);
    }
}

// The certified-document check takes a record only when a worker of the site bound it to
// the file as it is: a clean certified document whose record was changed afterwards (bytes
// appended, the length and digest computed anew for an edit, the binding filled in under
// another key) is reported as not certified.
TEST_F(CertifiedRun, CertifiedDocumentCheckTakesOnlyRecordsTheSiteBound) {
    GrReportDatabase kept;
    FindingsBuilder::FillSample(kept);
    constexpr int32_t kNotCertified = 4309474;
    const auto readFile = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto writeFile = [](const fs::path& f, const std::string& bytes) {
        std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
    };
    // The binding's names put back to their placeholders, and filled in under the key.
    const auto rebind = [&](const fs::path& f, const std::string& key) {
        std::string bytes = readFile(f);
        bytes = std::regex_replace(bytes, std::regex("/L[0-9]{20}"), "/" + GAFileDigest::LengthPlaceholder());
        bytes = std::regex_replace(bytes, std::regex("/D[0-9a-f]{64}"), "/" + GAFileDigest::DigestPlaceholder());
        bytes = std::regex_replace(bytes, std::regex("/M[0-9a-f]{64}"), "/" + GAFileDigest::CodePlaceholder());
        writeFile(f, bytes);
        ASSERT_TRUE(GAFileDigest::Fill(f.string(), key));
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::vector<int32_t> contexts;
    } cases[] = {
        {"as certified", [](const fs::path&) {}, {}},
        {"bytes appended", [&](const fs::path& f) { writeFile(f, readFile(f) + "\n% later\n"); }, {kNotCertified}},
        {"the binding filled in under another key", [&](const fs::path& f) { rebind(f, std::string(32, 'o')); },
         {kNotCertified}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = MakeInput("site" + std::to_string(n++) + ".pdf");
        Certify(input, "Run profile", kept, 2, 5);
        c.change(input);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<int32_t> contexts = RunCertifiedDocumentCheck(input, [](GsmCheckDocCertified& check) {
            check.SetProfileCheckOn(false);
            check.SetPreflightCheckOn(true);
        });
        EXPECT_EQ(contexts, c.contexts);
    }
}

TEST_F(CertifiedRun, CertifiedDocumentCheckOverADocumentCertifiedByARun) {
    const fs::path certified = scratch.Path() / "certified-by-run.pdf";
    CertifyByRun(MakeInput("to-certify.pdf"), certified);
    auto same = std::make_shared<GmProfile>();
    FillRaisingProfile(*same, "Run profile");
    auto other = std::make_shared<GmProfile>();
    FillRaisingProfile(*other, "Run profile", 5);
    // The run found and fixed the old version: the certificate keeps a preflight result.
    auto contextsWith = [&](std::shared_ptr<GmProfile> saved, bool historyCheck, int32_t historyIndex) {
        return RunCertifiedDocumentCheck(certified, [&](GsmCheckDocCertified& check) {
            check.SetSavedProfile(saved);
            check.SetPreflightCheckOn(false);
            check.SetHistoryStatusCheckOn(historyCheck);
            check.SetHistoryStatusIndex(historyIndex);
        });
    };
    EXPECT_EQ(contextsWith(same, false, 0), std::vector<int32_t>{});
    EXPECT_EQ(contextsWith(other, false, 0), std::vector<int32_t>{4309475});
    // No session of the history has status 3; index 1 looks at the one before the last only.
    EXPECT_EQ(contextsWith(same, true, 0), std::vector<int32_t>{});
    EXPECT_EQ(contextsWith(same, true, 1), std::vector<int32_t>{});
    EXPECT_EQ(contextsWith(same, true, 4), std::vector<int32_t>{});
    GADoc doc{GPathName(certified)};
    EXPECT_GE(CertifyWorkflow().GetHistoryCount(doc), 1);
}

}  // namespace
