/*
 * Exercises the steps that change a document's certification after a preflight run: updating it by
 * mode, recording the result and extracting the stored databases. The fixture makes its
 * configuration current, because the update takes the mode and the store flag from there. Most
 * results are checked on a saved and reopened copy, so they are read from the file and not from
 * objects in memory. Failures are told apart by engine error number: 2215 without a current
 * configuration, 3403 without stored findings, 2201 without a document.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GPrCertificationUpdates.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "GODocument.h"
#include "GrRDBChain.h"
#include "GrReportResultSummary.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwDocumentSessions.h"
#include "GmProfile.h"
#include "GrReportDatabase.h"
#include "GsmPreflightData.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {

class CertificationRun : public ConfiguredEngineTest<> {
protected:
    void SetUp() override {
        ConfiguredEngineTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // lines below could use a manager or configuration that was never made.
        if (HasFatalFailure()) return;
        manager->SetCurrentConfig(config);
        ProfileBuilder::FillSampleProfile(profile);
        profile.SetName(GString("Run profile"));
    }
    GPrCertifiedWFParams& Params() { return config->GetPreflight().GetCertifiedWFParams(); }
    // A certified document whose certificate holds another profile.
    void MakeCertifiedWithProfile(GADoc& doc) {
        CertifyWorkflow().MakeDocumentCertified(doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        GmProfile earlier;
        ProfileBuilder::FillSampleProfile(earlier);
        earlier.SetName(GString("Earlier profile"));
        // ASSERT_EQ needs a function returning void, so the document is passed in by reference. A
        // failure ends this helper only, not the calling test.
        ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&earlier), 0);
    }
    // Saves fully, checks with qpdf and reopens.
    GADoc SaveAndReopen(const GADoc& doc, const std::string& leaf) {
        fs::path out = scratch.Path() / leaf;
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        // An EXPECT, since the function returns a value: a file that qpdf rejects fails the test
        // but is still reopened.
        EXPECT_TRUE(QpdfCheck(out.string()));
        return GADoc(GPathName(out));
    }
    GmProfile profile;
};

TEST_F(CertificationRun, ModesDecideWhatHappensToTheCertification) {
    // certified before, mode, store profile, result reused -> certified after, profile kept
    struct Case {
        bool certified;
        int32_t mode;
        bool store;
        bool reused;
        bool certifiedAfter;
        const char* profileAfter;  // null: none
    } cases[] = {
        {false, 1, false, false, false, nullptr},          // leave unchanged: nothing
        {false, 2, true, false, false, nullptr},           // make uncertified: nothing to remove
        {false, 0, false, false, true, "Run profile"},     // make certified: the run's profile
        {true, 2, true, false, false, nullptr},            // removed, no profile stored
        {true, 1, false, false, true, "Earlier profile"},  // store flag off
        {true, 1, true, false, true, "Run profile"},
        {true, 0, true, true, true, "Earlier profile"},  // result reused
        {true, 0, true, false, true, "Run profile"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        GADoc doc;
        doc.Open();
        if (c.certified) MakeCertifiedWithProfile(doc);
        // Clears whatever the set-up marked, so a dirty flag seen below comes from the update
        // alone.
        doc.SetDirty(false);
        Params().SetCertifyMode(c.mode);
        Params().SetStoreProfile(c.store);
        // The last two rows differ only in the reused flag: with mode 0 and storing on, a reused
        // result keeps "Earlier profile", a fresh one puts "Run profile" in its place. The third
        // row gets the run's profile although its store flag is off, because the document is newly
        // certified.
        UpdateCertificationAfterRun(doc, c.reused, &profile);
        // Only the first two rows get here, uncertified before and after: the update must not
        // touch such a document at all.
        if (!c.certified && !c.certifiedAfter) {
            EXPECT_FALSE(doc.IsDirty());
        }
        // The counter moves on only after the trace has taken it, so both agree: the row traced as
        // 4 writes mode4.pdf.
        GADoc saved = SaveAndReopen(doc, "mode" + std::to_string(n++) + ".pdf");
        EXPECT_EQ(CertifyWorkflow().IsDocumentCertified(saved), c.certifiedAfter);
        // Looks at the catalog entry itself, so removing a certification has to take its data out
        // of the file as well.
        EXPECT_EQ(saved.GetCatalog().Has(GcwDocumentData::kCatalogKey), c.certifiedAfter);
        GmProfile* stored = PreflightDataOf(saved).GetCertificateProfile();
        if (c.profileAfter) {
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->GetName().GetUTF8(), c.profileAfter);
            // No row records a preflight result, and storing or keeping a profile must not make
            // the certificate look preflighted.
            EXPECT_EQ(PreflightDataOf(saved).GetCertificationStatus(), kGsmNotPreflighted);
        } else {
            EXPECT_EQ(stored, nullptr);
        }
        saved.Close();
        doc.Close();
    }
}

TEST_F(CertificationRun, StepsNeedACurrentConfiguration) {
    manager->DeleteConfig(config);
    // The pointer would dangle after the deletion; null keeps later code from using a deleted
    // configuration.
    config = nullptr;
    ASSERT_EQ(manager->GetCurrentConfig(), nullptr);
    GADoc doc;
    doc.Open();
    EXPECT_EQ(EngineErrorOf([&] { UpdateCertificationAfterRun(doc, false, &profile); }), 2215);
}

TEST_F(CertificationRun, DatabasesAreExtractedIntoSavedDatabaseFiles) {
    GADoc doc;
    doc.Open();
    MakeCertifiedWithProfile(doc);
    GPathName out;
    int32_t version = -1;
    // Not preflighted, no database: 3403, and no file is left behind.
    EXPECT_EQ(EngineErrorOf([&] { ExtractReportDatabaseFile(doc, out, version); }), 3403);
    EXPECT_FALSE(GFileSystemBase::TryFileExists(out));
    GPathName signOff;
    EXPECT_FALSE(ExtractSignOffDatabaseFile(doc, signOff));
    // The false answer does not say whether a file was made under this name, so the test clears it
    // away itself.
    GFileSystemBase::TryToRemoveFile(signOff);

    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    GPathName file(scratch.Path() / "run.rdb");
    db.SaveToFile(file);
    GBuffer id;
    ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
    PreflightDataOf(doc).StoreReportDatabase(id, file, 2);
    // The same file fills both slots, so the two extractions below return equal contents and only
    // their paths tell them apart.
    PreflightDataOf(doc).StoreSignOffDatabase(id, file);
    PreflightDataOf(doc).SetPreflightResult(id, 3, GString("errors"));
    GADoc saved = SaveAndReopen(doc, "with-databases.pdf");

    ExtractReportDatabaseFile(saved, out, version);
    EXPECT_EQ(version, 2);
    const fs::path temp = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder).Path();
    EXPECT_EQ(out.Path().parent_path(), temp);
    // A prefix test: rfind limited to position 0 answers 0 when the name starts with "SavedDB" and
    // npos otherwise.
    EXPECT_EQ(out.Path().filename().string().rfind("SavedDB", 0), 0u);
    EXPECT_EQ(out.Path().extension(), ".rdb");
    GrReportDatabase extracted;
    extracted.LoadFromFile(out);
    EXPECT_EQ(extracted.Save(), db.Save());
    ASSERT_TRUE(ExtractSignOffDatabaseFile(saved, signOff));
    // The second extraction must not land on the file of the first, or it would overwrite the
    // findings.
    EXPECT_NE(signOff, out);
    GrReportDatabase signOffDB;
    signOffDB.LoadFromFile(signOff);
    EXPECT_EQ(signOffDB.GetNumLogs(), db.GetNumLogs());
    saved.Close();
}

}  // namespace

TEST_F(CertificationRun, RecordedResultAndFindingsComeBackThroughTheExtraction) {
    GADoc doc;
    doc.Open();
    MakeCertifiedWithProfile(doc);
    GODocument document(doc, false);
    GPrExtractPreflightReport empty;
    empty.SetDocument(&document);
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::ExtractReportDatabase(empty); }), 3403);
    // A failed extraction leaves the kind at 0; the successful one below sets it to 2.
    EXPECT_EQ(empty.GetKind(), 0);

    GrRDBChain chain;
    auto db = std::make_unique<GrReportDatabase>();
    FindingsBuilder::FillSample(*db);
    // Serialised before the move into the chain, since db is null afterwards. These bytes are what
    // the extracted database is compared with.
    const GBuffer saved = db->Save();
    chain.SetPreflightRDB(std::move(db));
    GBuffer id;
    ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
    // One call does what the previous test did by hand: the certificate then counts as preflighted
    // and reports database version 2.
    RecordPreflightResultInCertificate(&chain, PreflightDataOf(doc), id);
    EXPECT_TRUE(PreflightDataOf(doc).IsPreflighted(id));
    EXPECT_EQ(PreflightDataOf(doc).GetReportDatabaseVersion(id), 2);

    GADoc reopened = SaveAndReopen(doc, "recorded.pdf");
    GODocument reread(reopened, false);
    GPrExtractPreflightReport report;
    report.SetDocument(&reread);
    GPrReportDatabaseAccess::ExtractReportDatabase(report);
    ASSERT_EQ(report.GetKind(), 2);
    std::unique_ptr<GrRDBChain> extracted = report.TakeRDBChain();
    ASSERT_NE(extracted, nullptr);
    ASSERT_NE(extracted->GetPreflightRDB(false), nullptr);
    EXPECT_EQ(extracted->GetPreflightRDB(false)->Save(), saved);
    // The counts read back equal those of the run's own findings.
    GPrReportStats before, after;
    GPrReportDatabaseAccess::GetReportStats(&chain, before);
    GPrReportDatabaseAccess::GetReportStats(extracted.get(), after);
    // Keeps the comparisons below from passing on nothing but zeros.
    EXPECT_GT(after.GetErrors(), 0);
    EXPECT_EQ(after.GetErrors(), before.GetErrors());
    EXPECT_EQ(after.GetWarnings(), before.GetWarnings());
    EXPECT_EQ(after.GetFixes(), before.GetFixes());
    EXPECT_EQ(after.GetCriticalFailures(), before.GetCriticalFailures());

    GPrExtractPreflightReport noDocument;
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::ExtractReportDatabase(noDocument); }), 2201);
}

TEST_F(CertificationRun, DamagedFindingsInTheCertificateGiveALibraryError) {
    GADoc doc;
    doc.Open();
    MakeCertifiedWithProfile(doc);
    const fs::path junk = scratch.Path() / "junk.rdb";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is handed on.
    std::ofstream(junk, std::ios::binary) << "not a findings database";
    GBuffer id;
    ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
    // Storing does not look into the file: the junk goes in without an error and comes to light
    // only on extraction.
    PreflightDataOf(doc).StoreReportDatabase(id, GPathName(junk), 2);
    PreflightDataOf(doc).SetPreflightResult(id, 4, GString("warnings"));
    GODocument document(doc, false);
    GPrExtractPreflightReport report;
    report.SetDocument(&document);
    EXPECT_THROW(GPrReportDatabaseAccess::ExtractReportDatabase(report), GException);
    // The failed load must leave no half-filled report behind: the kind stays 0 and there is no
    // chain.
    EXPECT_EQ(report.GetKind(), 0);
    EXPECT_EQ(report.GetRDBChain(), nullptr);
}
