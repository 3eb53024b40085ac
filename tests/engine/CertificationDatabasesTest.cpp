/*
 * Stores the findings database of a run in a document's preflight certificate and checks that an
 * earlier sign-off database comes back into the run's chain. An uncertified document is tried
 * first, then certified and given a sign-off database. The stored findings are read from a saved
 * and reopened copy, so they must survive the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GPrCertificationUpdates.h"
#include "GPrEngine.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmProfile.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GsmPreflightData.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {

// The findings databases of a certified run and the preflight certificate.
class CertificationDatabases : public StartedEngineTest<> {
protected:
    void MakeCertifiedWithProfile(GADoc& doc) {
        CertifyWorkflow().MakeDocumentCertified(doc, GcwPersonalInfo(), GcwSystemInfo());
        GmProfile profile;
        ProfileBuilder::FillSampleProfile(profile);
        ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&profile), 0);
    }
    GADoc SaveAndReopen(const GADoc& doc, const std::string& leaf) {
        GADoc again = SaveAndOpenAgain(doc, scratch.Path() / leaf);
        EXPECT_TRUE(QpdfCheck(scratch.Path() / leaf));
        return again;
    }
};

TEST_F(CertificationDatabases, RunDatabasesGoIntoTheCertificateAndSignOffsComeBack) {
    GADoc doc;
    doc.Open();
    GrRDBChain chain;
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    // With no certificate to hold the databases the call answers false; the same call succeeds
    // below, once the document is certified.
    EXPECT_FALSE(StoreRunDatabasesInCertificate(doc, chain));
    MakeCertifiedWithProfile(doc);

    // An earlier preflight left a sign-off database in the certificate.
    GrReportDatabase signOffs;
    // The inner builder's result is the first argument of the outer call, and both write to
    // signOffs. This one finding is the single log counted later.
    FindingsBuilder(signOffs).DocObject(FindingsBuilder(signOffs).Config(16, GrWarningLevel::eError, "signed off"), 7);
    GPathName signOffFile(scratch.Path() / "signoff.rdb");
    signOffs.SaveToFile(signOffFile);
    GBuffer id;
    ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
    PreflightDataOf(doc).StoreSignOffDatabase(id, signOffFile);
    PreflightDataOf(doc).SetPreflightResult(id, 4, GString());

    ASSERT_TRUE(StoreRunDatabasesInCertificate(doc, chain));
    // The chain was filled with a preflight database only, so a sign-off database here must come
    // from the certificate.
    ASSERT_NE(chain.GetSignOffRDB(), nullptr);
    EXPECT_EQ(chain.GetSignOffRDB()->GetNumLogs(), 1u);
    GADoc saved = SaveAndReopen(doc, "run-databases.pdf");
    GPathName out;
    int32_t version = 0;
    ExtractReportDatabaseFile(saved, out, version);
    EXPECT_EQ(version, 2);
    GrReportDatabase stored;
    stored.LoadFromFile(out);
    EXPECT_EQ(stored.Save(), chain.GetPreflightRDB(false)->Save());
    saved.Close();
}

}  // namespace
