/*
 * Tests the certification parts around a preflight: the workflow parameters, the session records,
 * the client for the preflight certificate and the preparation of a certified document for saving.
 * The first three tests use plain objects without the engine fixture. The last needs a started
 * engine, because the preparation takes the comment and the file mapping action from the manager's
 * current configuration; it then saves the file, has qpdf judge it and reads the session back.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GPrCertificationUpdates.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrSMClient.h"
#include "GPrSessionRecords.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwDocumentSessions.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

TEST(CertificationParameters, DefaultsResetsAndCopies) {
    GPrCertifiedWFParams params;
    EXPECT_EQ(params.GetCertifyMode(), GPrCertifiedWFParams::kLeaveUnchanged);
    EXPECT_FALSE(params.GetStoreProfile());
    EXPECT_EQ(params.GetFileMappingAction(), 0);
    params.SetCertifyMode(0);
    params.SetStoreProfile(true);
    params.SetComment(GString("checked"));
    params.SetFileMappingAction(1);
    std::unique_ptr<GPrCertifiedWFParams> copy = params.Clone();
    // The clone was taken before this reset and must keep mode 0 and its comment, so the two
    // objects share no state.
    params.ResetToUncertify();
    EXPECT_EQ(params.GetCertifyMode(), GPrCertifiedWFParams::kMakeUncertified);
    EXPECT_TRUE(params.GetComment().IsEmpty());
    EXPECT_EQ(copy->GetCertifyMode(), 0);
    EXPECT_EQ(copy->GetComment(), GString("checked"));
    // Reset returns to the starting values, mode 1 and no stored profile, whereas ResetToUncertify
    // ends in kMakeUncertified.
    copy->Reset();
    EXPECT_EQ(copy->GetCertifyMode(), 1);
    EXPECT_FALSE(copy->GetStoreProfile());
}

TEST(CertificationRecords, SessionRecordsBeforeAnyQuery) {
    GPrSessionInfo info;
    // Unset is -1, so an index of 0 cannot be mistaken for a missing one.
    EXPECT_EQ(info.GetSessionIndex(), -1);
    EXPECT_EQ(info.GetPreflightStatus(), -1);
    GDateTime t;
    // The return value tells whether the time was set; t is only worth reading after true.
    EXPECT_FALSE(info.GetFirstTime(t));
    info.GetProfileStatus()->AddItem(std::make_unique<GPrProfileStatusItem>());
    EXPECT_EQ(info.GetProfileStatus()->GetItems()[0]->GetStatus(), 5);
    info.SetSecondTime(GDateTime(2026, 1, 2));
    EXPECT_TRUE(info.GetSecondTime(t));
    EXPECT_EQ(t, GDateTime(2026, 1, 2));
}

TEST(CertificationClient, NamesThePreflightCertificateAndRefusesInteractiveRequests) {
    GPrSMClient client;
    GcwCertificateType type;
    client.GetCertificateType(type);
    EXPECT_EQ(type.GetTypeID(), "com.brenmoor.preflight");
    EXPECT_EQ(type.GetTypeVersionMajor(), 1);
    EXPECT_EQ(type.GetKind(), 2);
    EXPECT_TRUE(client.CanRunUnattended());
    // A try block gives access to the error number, which EXPECT_THROW would not; ADD_FAILURE
    // covers the case that nothing is thrown.
    try {
        client.EditCertificate(GBuffer("id"));
        ADD_FAILURE();
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 9999);
    }
    EXPECT_THROW(client.ShowCertificate(GBuffer()), GDCException);
    EXPECT_THROW(client.VerifyCertificate(GBuffer()), GDCException);
}

class CertificationSave : public StartedEngineTest<> {};

TEST_F(CertificationSave, ActiveSessionTakesCommentAndHistorySettingAndTheFileStaysValid) {
    GADoc doc;
    doc.Open();
    // An uncertified document: nothing happens, also without a configuration.
    EXPECT_NO_THROW(PrepareCertificationForSave(doc));
    EXPECT_FALSE(doc.GetCatalog().Has(GcwDocumentData::kCatalogKey));

    GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(
        doc, GcwPersonalInfo(GString("Ann"), GString("ann@example.org")), GcwSystemInfo());
    // No configuration has been made current yet. The uncertified document above passed without
    // one, but a certified one needs its values and fails with 2215.
    try {
        PrepareCertificationForSave(doc);
        ADD_FAILURE() << "no exception without a current configuration";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2215);
    }

    struct Case {
        int32_t historyAction;
        int32_t fileMapping;  // expected afterwards
    };
    GcwSessionManager sessions(doc);
    // The stored value is not a copy of the configured action: 1 gives 0, while 0 and 5 both give
    // 1.
    for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{5, 1}}) {
        SCOPED_TRACE(c.historyAction);
        GPrConfig* config = manager->CreateConfig();
        config->GetPreflight().GetCertifiedWFParams().SetComment(GString("run ") + GString(long(c.historyAction)));
        config->GetPreflight().GetCertifiedWFParams().SetFileMappingAction(c.historyAction);
        manager->SetCurrentConfig(config);
        PrepareCertificationForSave(doc);
        EXPECT_EQ(sessions.GetFileMappingAction(), c.fileMapping);
        ASSERT_NE(sessions.GetActiveSession(), nullptr);
        // Each pass replaces the comment of the one before, so "run 5" from the last pass is what
        // the saved file holds.
        EXPECT_EQ(sessions.GetActiveSession()->GetComment(), GString("run ") + GString(long(c.historyAction)));
    }

    fs::path out = scratch.Path() / "certified.pdf";
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    RequireTools("qpdf");
    {
        EXPECT_TRUE(QpdfCheck(out.string()));
        std::string json = RunTestCommand("qpdf --json " + ShellQuote(out.string())).output;
        EXPECT_NE(json.find("QVZL:Sealmark"), std::string::npos);
        EXPECT_NE(json.find("run 5"), std::string::npos);
    }
    GADoc reread{GPathName(out)};
    GcwSessionManager again(reread);
    // Three preparations leave one session, so each updated the active session instead of opening
    // another.
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetActiveSession()->GetOperator().GetName(), GString("Ann"));

    GcwCertifyWorkflowInterface::GetInstance().RemoveCertification(reread);
    EXPECT_FALSE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(reread));
}
