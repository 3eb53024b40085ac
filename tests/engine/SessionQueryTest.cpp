/*
 * Checks what can be asked about the certification sessions of a document: their number, the
 * details of each, the edit log records and the rectangles on a page. The tests certify documents
 * through a fixture, store profiles and preflight results in the certificate, and then fill a
 * request object with a document and indexes that the query completes with its results. Depending
 * on its position, an older session is evaluated on the document itself, on a temporary snapshot
 * or from legacy entries. Requests that cannot be met are compared by error id.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestSupport.h"
#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GPrEngine.h"
#include "GPrSessionQueries.h"
#include "GPrSessionRecords.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwDocumentSessions.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GsmPreflightData.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {

// Each certification of a document adds a session, so the order of the helper calls in a test
// fixes the session indexes it asks for later.
class SessionQuery : public StartedEngineTest<> {
protected:
    // The operator name tells the sessions apart. The application name and version are the same
    // for every session, and the edit log test expects them back as a short and a long application
    // name.
    void Certify(GADoc& doc, const char* operatorName) {
        CertifyWorkflow().MakeDocumentCertified(doc, GcwPersonalInfo(GString(operatorName), GString()),
                                                GcwSystemInfo(GString("Checker"), GString("2.1"), GString("Linux")));
    }
    // Stores a profile of that name with a preflight result in the document's certificate.
    void Preflight(GADoc& doc, const char* profileName, int32_t result) {
        GmProfile profile;
        ProfileBuilder::FillSampleProfile(profile);
        profile.SetName(GString(profileName));
        // The profile has to be stored first, because the lookup below finds the preflight
        // certificate by which the result is then filed. A failed assertion leaves only this
        // helper, not the calling test.
        ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&profile), 0);
        GBuffer id;
        ASSERT_TRUE(PreflightDataOf(doc).FindPreflightCertificate(id));
        PreflightDataOf(doc).SetPreflightResult(id, result, GString());
    }
    // A profile file with the sample content under that name.
    GPathName ProfileFile(const char* leaf, const char* name) {
        // The profile is filled and renamed before saving. Since the sample content is the same
        // each time, two such files differ only in their names.
        GPathName path(scratch.Path() / leaf);
        GmProfileFile file(path, true);
        ProfileBuilder::FillSampleProfile(*file.GetProfile());
        file.GetProfile()->SetName(GString(name));
        EXPECT_TRUE(file.Save());
        return path;
    }
    // Ownership of the item passes to the session information. The compare mode decides how
    // strictly the file's profile must agree with the one in the certificate.
    void AddItem(GPrSessionInfo& info, const GPathName& path, int32_t mode) {
        auto item = std::make_unique<GPrProfileStatusItem>();
        item->SetProfilePath(path);
        item->SetCompareMode(mode);
        info.GetProfileStatus()->AddItem(std::move(item));
    }
    // Collects the statuses in the order of the items, so a test can compare them with the order
    // in which it added its files.
    std::vector<int32_t> Statuses(GPrSessionInfo& info) {
        std::vector<int32_t> statuses;
        for (const auto& item : info.GetProfileStatus()->GetItems()) statuses.push_back(item->GetStatus());
        return statuses;
    }
    // The mode chooses between a full and an incremental save, and the written file must also pass
    // the external qpdf check.
    void Save(const GADoc& doc, const fs::path& path, long mode) {
        doc.Save(GADocSaveParams(mode, GPathName(path)));
        EXPECT_TRUE(QpdfCheck(path));
    }
    size_t SnapshotFilesLeft() {
        size_t n = 0;
        const GPathName temp = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
        // A find at position 0 from the right, compared with 0, is a test for the beginning of the
        // name. A count of zero after a query means that its temporary snapshot files have been
        // removed.
        for (const GPathName& p : GFileSystemBase::GetFolderContent(temp))
            if (p.Path().filename().string().rfind("SessionDoc_", 0) == 0) ++n;
        return n;
    }
};

TEST_F(SessionQuery, UncertifiedDocumentsHaveNoSessions) {
    GODocument document(true);
    GPrSessionInfo info;
    info.SetDocument(&document);
    info.SetSessionIndex(0);
    GPrEditLogInfo log;
    log.SetDocument(&document);
    GPrEditLogDetails details;
    details.SetDocument(&document);
    // All four queries give the same error for an uncertified document, even where a session index
    // was set. A null document has its own error, 2201.
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetNumSessions(&document); }), 5005);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetSessionInfo(info); }), 5005);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetEditLogInfo(log); }), 5005);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetEditLogRectangles(details); }), 5005);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetNumSessions(nullptr); }), 2201);
}

TEST_F(SessionQuery, HistorySessionBeforeTheActiveOneIsEvaluatedOnTheDocument) {
    GODocument document(true);
    GADoc doc = document.GetGADoc();
    Certify(doc, "Ann");
    // The result is stored before the second certification, so it belongs to the first session,
    // and the later query for index 0 must give it back.
    Preflight(doc, "Ads", 4);
    Certify(doc, "Bo");
    EXPECT_EQ(GPrSessionQueries::GetNumSessions(&document), 2);

    const GPathName same = ProfileFile("same.pdf", "Ads");
    const GPathName other = ProfileFile("other.pdf", "Other");
    GPrSessionInfo info;
    info.SetDocument(&document);
    info.SetSessionIndex(0);
    // The four items cover a file of the same name and content, one with another name, mode 0, and
    // a path where no file exists. An unreadable file affects only its own status and does not
    // make the query fail.
    AddItem(info, same, 2);
    AddItem(info, other, 2);
    AddItem(info, same, 0);
    AddItem(info, GPathName(scratch.Path() / "missing.pdf"), 1);
    GPrSessionQueries::GetSessionInfo(info);
    EXPECT_EQ(info.GetSessionKind(), GPrSessionInfo::kHistory);
    EXPECT_EQ(info.GetOperator().GetName(), GString("Ann"));
    EXPECT_EQ(info.GetSystemInfo().GetApplication(), GString("Checker"));
    GDateTime created;
    EXPECT_TRUE(info.GetFirstTime(created));
    EXPECT_EQ(info.GetPreflightStatus(), 4);
    EXPECT_TRUE(info.GetProfileCompared());
    EXPECT_EQ(info.GetProfileName(), GString("Ads"));
    // The sample profile binds variables, so the strictness comparison cannot vouch for it,
    // not even against a file of the same content: 1; mode 0 and an unreadable file: 5.
    // (Comparable profiles: ProfileStatusQueryTest.cpp.)
    EXPECT_EQ(Statuses(info), (std::vector<int32_t>{1, 1, 5, 5}));
    // Session 0 comes directly before the active one, so no snapshot file may remain from its
    // evaluation.
    EXPECT_EQ(SnapshotFilesLeft(), 0u);

    GPrSessionInfo active;
    active.SetDocument(&document);
    active.SetSessionIndex(1);
    GPrSessionQueries::GetSessionInfo(active);
    EXPECT_EQ(active.GetSessionKind(), GPrSessionInfo::kActive);
    EXPECT_EQ(active.GetOperator().GetName(), GString("Bo"));
    // No preflight was stored after the second certification, so the active session still shows
    // the result 4 that the certificate holds.
    EXPECT_EQ(active.GetPreflightStatus(), 4);

    // With two sessions the valid indexes are 0 and 1, and these are the nearest values on either
    // side.
    for (int32_t index : {-1, 2}) {
        GPrSessionInfo bad;
        bad.SetDocument(&document);
        bad.SetSessionIndex(index);
        EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetSessionInfo(bad); }), 5003) << index;
    }
}

TEST_F(SessionQuery, ProfileStatusesComeFromTheStrictnessComparison) {
    // Profiles that report documents older than PDF 1.(v+2) as errors; the certificate keeps
    // the one of v = 3.
    auto fill = [](GmProfile& profile, const char* name, long version) {
        profile.SetVersion(4, 0);
        profile.SetName(GString(name));
        AddDefaultProfileItems(&profile);
        profile.SetCategoryState(101, true);
        // The version value is the one difference in content between these profiles. With 3
        // documents older than PDF 1.5 are errors, with 2 those older than 1.4, and with 4 those
        // older than 1.6, so a larger value is stricter.
        profile.PutProblemsInCategory(101, 0, ProfileBuilder::Item(profile, 9, 1, {{3001, 0}, {3002, version}}));
    };
    auto file = [&](const char* leaf, const char* name, long version) {
        GPathName path(scratch.Path() / leaf);
        GmProfileFile stored(path, true);
        fill(*stored.GetProfile(), name, version);
        EXPECT_TRUE(stored.Save());
        return path;
    };
    GODocument document(true);
    GADoc doc = document.GetGADoc();
    Certify(doc, "Ann");
    GmProfile kept;
    fill(kept, "Ads", 3);
    ASSERT_EQ(PreflightDataOf(doc).SetCertificateProfile(&kept), 0);

    GPrSessionInfo info;
    info.SetDocument(&document);
    info.SetSessionIndex(0);
    // An identical profile gives 0. The looser profile gives 2 in mode 2, because whatever passes
    // the certificate's profile passes it too, but 1 in mode 1.
    AddItem(info, file("equal.pdf", "Ads", 3), 1);
    AddItem(info, file("looser.pdf", "Looser", 2), 2);
    AddItem(info, file("looser1.pdf", "Looser1", 2), 1);
    // The certificate's profile lets a PDF 1.5 document through that this one reports, so it
    // cannot vouch for it and the status is 1.
    AddItem(info, file("stricter.pdf", "Stricter", 4), 2);
    // Two versions of one profile, only one of them equal: which was meant decides.
    AddItem(info, file("v1.pdf", "Shared", 3), 2);
    // Because this file shares its name with the one before but not its content, the matching file
    // gets 3 and this one 1.
    AddItem(info, file("v2.pdf", "Shared", 4), 2);
    GPrSessionQueries::GetSessionInfo(info);
    EXPECT_TRUE(info.GetProfileCompared());
    EXPECT_EQ(Statuses(info), (std::vector<int32_t>{0, 2, 1, 1, 3, 1}));
}

TEST_F(SessionQuery, OlderSessionsAreEvaluatedOnSnapshots) {
    // Each file is built from the one before and adds one session with its own profile and result,
    // which gives every session a distinct answer to look for.
    const fs::path a = scratch.Path() / "a.pdf", b = scratch.Path() / "b.pdf", c = scratch.Path() / "c.pdf";
    {
        GADoc doc;
        doc.Open();
        Certify(doc, "Ann");
        Preflight(doc, "First", 4);
        Save(doc, a, GADocSaveParams::kSaveFull);
        doc.Close();
    }
    {
        GADoc doc{GPathName(a)};
        Certify(doc, "Bo");
        Preflight(doc, "Second", 3);
        // An incremental save appends to the file and keeps the earlier bytes, so the state of an
        // older session remains contained in it.
        Save(doc, b, GADocSaveParams::kSaveIncremental);
        doc.Close();
    }
    {
        GADoc doc{GPathName(b)};
        Certify(doc, "Cy");
        Preflight(doc, "Third", 5);
        // The last session is closed explicitly.
        GADict data;
        ASSERT_TRUE(GcwDocumentData::GetData(doc, data));
        GAArray sessions;
        ASSERT_TRUE(data.GetArray("Sessions", sessions));
        GADict last;
        ASSERT_TRUE(sessions.GetDict(2, last));
        // The change goes into the document's own session entry at index 2, the third session, and
        // must come before the save to reach the file.
        last.PutBoolean("Active", false);
        Save(doc, c, GADocSaveParams::kSaveIncremental);
        doc.Close();
    }
    // Meeting the document again begins the session of this processing: four sessions, the
    // first two evaluated on snapshots, the third (before the active one) on the document.
    GODocument document{GPathName(c)};
    // Three sessions come from the files and the fourth from this processing. The indexes below
    // are only meaningful if that count holds.
    ASSERT_EQ(GPrSessionQueries::GetNumSessions(&document), 4);
    struct Case {
        int32_t index;
        const char* profile;
        int32_t status;
    } cases[] = {{0, "First", 4}, {1, "Second", 3}, {2, "Third", 5}};
    for (const Case& expected : cases) {
        GPrSessionInfo info;
        info.SetDocument(&document);
        info.SetSessionIndex(expected.index);
        // The file does not exist, but its item is what makes the query attempt a comparison,
        // which must be reported as done for a snapshot as well.
        AddItem(info, GPathName(scratch.Path() / "none.pdf"), 2);
        GPrSessionQueries::GetSessionInfo(info);
        EXPECT_EQ(info.GetSessionKind(), GPrSessionInfo::kHistory);
        EXPECT_EQ(info.GetProfileName().GetUTF8(), expected.profile) << expected.index;
        EXPECT_EQ(info.GetPreflightStatus(), expected.status) << expected.index;
        EXPECT_TRUE(info.GetProfileCompared());
    }
    EXPECT_EQ(SnapshotFilesLeft(), 0u);
}

TEST_F(SessionQuery, SessionsWithoutSnapshotsGiveTheirLegacyInformation) {
    GODocument document(true);
    GADoc doc = document.GetGADoc();
    Certify(doc, "Ann");
    Certify(doc, "Bo");
    // With three sessions, index 0 no longer comes directly before the active one. The document
    // was never saved, so there is no earlier state from which a snapshot could be made.
    Certify(doc, "Cy");
    GcwSessionManager manager(doc);
    // Entries put into this dictionary change the session in the document, which is how both
    // queries below get to see them.
    GADict first = manager.GetSession(0)->GetDict();
    GADict legacy(doc);
    legacy.PutText("Text", GString("Old profile"));
    legacy.PutInteger("State", 1);
    first.Put("LegacyPreflight", legacy);

    GPrSessionInfo info;
    info.SetDocument(&document);
    info.SetSessionIndex(0);
    AddItem(info, GPathName(scratch.Path() / "x.pdf"), 2);
    GPrSessionQueries::GetSessionInfo(info);
    // The legacy entry with State 1 is reported as preflight status 5. It holds a name but no
    // profile to compare, so the item gets status 6.
    EXPECT_EQ(info.GetPreflightStatus(), 5);
    EXPECT_EQ(info.GetProfileName(), GString("Old profile"));
    EXPECT_FALSE(info.GetProfileCompared());
    EXPECT_EQ(Statuses(info), std::vector<int32_t>{6});

    // A session of status 3: the legacy information, preflight status 7.
    first.PutInteger("Status", 3);
    // A fresh request object ensures that the values checked below come from this second query and
    // not from the first.
    GPrSessionInfo old;
    old.SetDocument(&document);
    old.SetSessionIndex(0);
    GPrSessionQueries::GetSessionInfo(old);
    EXPECT_EQ(old.GetSessionStatus(), 3);
    EXPECT_EQ(old.GetPreflightStatus(), 7);
    EXPECT_EQ(old.GetProfileName(), GString("Old profile"));
}

TEST_F(SessionQuery, EditLogRecordsAndTheirRectangles) {
    GODocument document(true);
    GADoc doc = document.GetGADoc();
    Certify(doc, "Ann");
    Preflight(doc, "Ads", 5);
    GcwEditLogRecord record(1600030, 0x4);
    // The record covers page indexes 1 and 2. Its positions hold two rectangles for the first of
    // these pages and one for the second.
    record.SetPageRange(GRange(1, 2));
    record.AddPosition(GcwEditLogPosition(1, {GRectBase<double>(0, 0, 10, 20), GRectBase<double>(5, 5, 6, 6)}));
    record.AddPosition(GcwEditLogPosition(2, {GRectBase<double>(1, 2, 3, 4)}));
    CertifyWorkflow().AddEditLogRecord(doc, record, -1, CertifyWorkflow().GetEditLogDefault());

    GPrSessionInfo info;
    info.SetDocument(&document);
    info.SetSessionIndex(0);
    GPrSessionQueries::GetSessionInfo(info);
    // One record was added here and the other comes from the calls above. The added one is last,
    // so it has index 1.
    EXPECT_EQ(info.GetNumEditLogRecords(), 2);

    GPrEditLogInfo log;
    log.SetDocument(&document);
    log.SetSessionIndex(0);
    log.SetRecordIndex(1);
    GPrSessionQueries::GetEditLogInfo(log);
    EXPECT_EQ(log.GetDescription().GetUTF8(), "Certified Preflight Profile Changed");
    EXPECT_EQ(log.GetShortApplicationName(), GString("Checker"));
    EXPECT_EQ(log.GetLongApplicationName(), GString("Checker 2.1"));
    EXPECT_EQ(log.GetPageRange(), GRange(1, 2));

    GPrEditLogDetails details;
    details.SetDocument(&document);
    details.SetSessionIndex(0);
    details.SetRecordIndex(1);
    details.SetPageIndex(1);
    GPrSessionQueries::GetEditLogRectangles(details);
    // Only the rectangles of the requested page are returned: two of the three in the record. The
    // first was built from 0, 0, 10, 20, and its top is the 20.
    ASSERT_EQ(details.GetRectangles().size(), 2u);
    EXPECT_EQ(details.GetRectangles()[0].top, 20);

    // Two records make 1 the last valid index, so 2 fails, as does the negative index below.
    log.SetRecordIndex(2);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetEditLogInfo(log); }), 5004);
    details.SetRecordIndex(-1);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetEditLogRectangles(details); }), 5004);
    // The record index is still -1 here, yet the error is the one for a bad session, so the
    // session index is checked first.
    details.SetSessionIndex(4);
    EXPECT_EQ(EngineErrorOf([&] { GPrSessionQueries::GetEditLogRectangles(details); }), 5003);
}

}  // namespace
