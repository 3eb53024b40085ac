/*
 * Tests how certification sessions are kept in a PDF document and read back. A document is
 * certified, a session manager made for it lists its sessions, and the certification is then
 * repeated, saved and reopened, or removed. The managers read the document's current data, so one
 * made before a change also sees the change. The first test uses the core classes directly; the
 * second goes through the tool layer, which it starts first and finalizes last.
 */
#include <gtest/gtest.h>

#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwCoreLayer.h"
#include "GcwDocumentSessions.h"
#include "GcwtCertifiedDocumentTool.h"
#include "GcwtLayer.h"
#include "IccTestSupport.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

TEST(DocumentSessions, CertifyingAgainTurnsTheActiveSessionIntoHistory) {
    GADoc doc;
    doc.Open();
    GcwSessionManager sessions(doc);
    EXPECT_EQ(sessions.GetCount(), 0);
    EXPECT_EQ(sessions.GetActiveSession(), nullptr);
    EXPECT_EQ(sessions.GetSession(0), nullptr);

    GcwDocumentData::MakeCertified(doc, GcwPersonalInfo(GString("Ann"), GString()),
                                   GcwDefaultSystemInfo::GetDefaultSystemInfo());
    GcwDocumentData::MakeCertified(doc, GcwPersonalInfo(GString("Bo"), GString()), GcwSystemInfo());
    ASSERT_EQ(sessions.GetCount(), 2);
    EXPECT_EQ(sessions.GetSession(0)->GetSessionType(), GcwHistorySession::cSessionType);
    EXPECT_EQ(sessions.GetSession(0)->GetOperator().GetName(), GString("Ann"));
    EXPECT_FALSE(sessions.GetSession(0)->GetSystemInfo().GetApplication().IsEmpty());
    ASSERT_NE(sessions.GetActiveSession(), nullptr);
    EXPECT_EQ(sessions.GetActiveSession()->GetOperator().GetName(), GString("Bo"));
    GDateTime created;
    EXPECT_TRUE(sessions.GetActiveSession()->GetCreated(created));
    EXPECT_EQ(sessions.GetActiveSession()->GetNumEditLogRecords(), 0);

    // A session entry without the active flag is of unknown kind.
    GADict data;
    ASSERT_TRUE(GcwDocumentData::GetData(doc, data));
    GAArray list;
    ASSERT_TRUE(data.GetArray("Sessions", list));
    GADict odd(doc);
    odd.PutText("Comment", GString("written elsewhere"));
    // The dictionary and the array are handles onto the document's own data, so the appended entry
    // shows without being stored back. Bo's entry is still there at index 1, yet no session is
    // active any more: the active session has to be the last entry.
    list.Append(odd);
    EXPECT_EQ(sessions.GetSession(2)->GetSessionType(), GcwSessionUnknown::cSessionType);
    EXPECT_EQ(sessions.GetActiveSession(), nullptr);
}

TEST(DocumentSessions, ToolsExistOnlyForCertifiedDocumentsAndTheFileStaysValid) {
    GcwtLayer::Initialize();
    GADoc doc;
    doc.Open();
    GcwtCertifiedDocumentToolManager& tools = GcwtCertifiedDocumentToolManager::GetInstance();
    EXPECT_EQ(tools.GetTool(doc), nullptr);
    GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(doc, GcwPersonalInfo(), GcwSystemInfo());
    GcwtCertifiedDocumentTool* tool = tools.GetTool(doc);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tools.GetTool(doc), tool);
    tool->GetSessionManager().SetFileMappingAction(0);
    tool->GetSessionManager().GetActiveSession()->SetComment(GString("ok \xc3\xa4"));

    ScratchFolder dir("sealmark");
    fs::path out = dir.Path() / "c.pdf";
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    EXPECT_TRUE(QpdfCheck(out.string()));
    GADoc again{GPathName(out)};
    GcwSessionManager reread(again);
    EXPECT_EQ(reread.GetFileMappingAction(), 0);
    EXPECT_EQ(reread.GetActiveSession()->GetComment().GetUTF8(), "ok \xc3\xa4");

    // Only the reopened document loses its certification; reread was made before that and now
    // counts no sessions.
    GcwCertifyWorkflowInterface::GetInstance().RemoveCertification(again);
    EXPECT_EQ(tools.GetTool(again), nullptr);
    EXPECT_EQ(reread.GetCount(), 0);
    // The document is closed while the layer is still up, so Finalize comes last.
    doc.Close();
    GcwtLayer::Finalize();
}
