/*
 * Checks the workflow record, the one-line result summary, the sorting of messages into lists, and
 * the table of report strings. The workflow tests start from a freshly initialised record and
 * change it through its setter functions, where the order of calls matters because some values can
 * be set only once or only after unlocking. The summary and list tests fill a database, run a
 * generator over it and then query the generator. Expected texts come from the global string pool,
 * so AddReportStrings has to run before they are compared.
 */
#include <set>

#include <gtest/gtest.h>

#include "GStringPool.h"
#include "GmProfile.h"
#include "GrReportResultSummary.h"
#include "GrSealmarkWorkflowInfo.h"
#include "ReportTestSupport.h"

namespace {

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddReportStrings();
        InitSealmarkWorkflowInfo(info);
    }
    // The comparison function is global, so one installed by a test would otherwise still be
    // active in the next.
    void TearDown() override { SetProfileComparison(nullptr); }
    GrSealmarkWorkflowInfo info;
};

TEST_F(WorkflowTest, InitialValues) {
    EXPECT_EQ(info.incomingState, 1);
    EXPECT_EQ(info.outgoingState, 1);
    EXPECT_EQ(info.outgoingDocument, 1);
    EXPECT_TRUE(info.outgoingStatusLocked);
    EXPECT_FALSE(info.incomingCertified);
    EXPECT_TRUE(info.actions.IsEmpty());
}

TEST_F(WorkflowTest, DocumentStatusNeedsAFilledHalf) {
    // Code 4 normally reads "Preflighted successfully", as the status table below shows. While the
    // half holds no profile, in the initial state 1 as well as in state 0, it reads "Not
    // preflightable" instead.
    SetIncomingDocumentStatus(info, 4);
    EXPECT_EQ(info.incomingDocumentStatus.GetUTF8(), "Not preflightable");
    SetIncomingSealmarkInfo(info, nullptr, nullptr);
    EXPECT_EQ(info.incomingState, 0);
    EXPECT_EQ(info.incomingProfileName.GetUTF8(), "-");
    EXPECT_EQ(info.incomingProfileStatus.GetUTF8(), "no profile");
    SetIncomingDocumentStatus(info, 4);
    EXPECT_EQ(info.incomingDocumentStatus.GetUTF8(), "Not preflightable");
}

TEST_F(WorkflowTest, ProfileStatusFollowsTheComparison) {
    GmProfile certificate;
    certificate.SetName(GString("Print"));
    certificate.SetAuthor(GString("Ann"));
    certificate.SetCompany(GString("Press"));
    GmProfile job;
    // The certificate alone fills the half and sets state 2. With no job profile to compare it
    // with, the status is "No match".
    SetOutgoingSealmarkInfo(info, &certificate, nullptr);
    EXPECT_EQ(info.outgoingState, 2);
    EXPECT_EQ(info.outgoingProfileName.GetUTF8(), "Print");
    EXPECT_EQ(info.outgoingAuthor.GetUTF8(), "Ann");
    EXPECT_EQ(info.outgoingCompany.GetUTF8(), "Press");
    EXPECT_EQ(info.outgoingProfileStatus.GetUTF8(), "No match");

    // When both answers are true, equal wins and the status is "Match"; stricter counts only for
    // profiles that differ.
    struct Case {
        bool equal, stricter;
        const char* status;
    };
    for (const Case c : {Case{true, true, "Match"}, Case{false, true, "Stricter"}, Case{false, false, "No match"}}) {
        // The case is captured by value, because the function stays installed after the loop
        // variable has gone. Each round replaces the previous function.
        SetProfileComparison([c](const GmProfile&, const GmProfile&, bool& equal, bool& strict) {
            equal = c.equal;
            strict = c.stricter;
        });
        SetIncomingSealmarkInfo(info, &certificate, &job);
        EXPECT_EQ(info.incomingProfileStatus.GetUTF8(), c.status);
    }
    // The loop has left the incoming half filled, so the code now gives its own text, unlike in
    // the test above.
    SetIncomingDocumentStatus(info, 3);
    EXPECT_EQ(info.incomingDocumentStatus.GetUTF8(), "Preflighted with errors");
}

TEST_F(WorkflowTest, CertificationStatusTexts) {
    const char* texts[] = {"Not Certified",
                           "Not preflightable",
                           "Not preflighted",
                           "Preflighted with errors",
                           "Preflighted successfully",
                           "Preflighted successfully",
                           "Edited outside the Sealmark workflow",
                           "Corrupt"};
    // The bound 8 must match the number of texts. Codes 4 and 5 share one text, and codes outside
    // 0 to 7 give the id 0.
    for (int32_t code = 0; code < 8; ++code)
        EXPECT_EQ(GStringPool::GetInstance().GetString(GetCertificationStatusStringID(code)).GetUTF8(), texts[code]);
    EXPECT_EQ(GetCertificationStatusStringID(8), 0);
    EXPECT_EQ(GetCertificationStatusStringID(-1), 0);
}

TEST_F(WorkflowTest, GeneratedStateIsSetOnce) {
    SetOutgoingDocumentGenerated(info, 2);
    // The first value wins, so this 0 is ignored and the state stays 2.
    SetOutgoingDocumentGenerated(info, 0);
    EXPECT_EQ(info.outgoingDocument, 2);
    EXPECT_TRUE(IsOutgoingDocumentGenerated(info));
}

TEST_F(WorkflowTest, PreflightStatusActsOnceAfterUnlock) {
    // The record starts locked, so this call has no effect. After unlocking, only the first call
    // counts and the later success does not replace the errors text.
    SetOutgoingPreflightStatus(info, true);
    EXPECT_TRUE(info.outgoingDocumentStatus.IsEmpty());
    info.outgoingStatusLocked = false;
    SetOutgoingPreflightStatus(info, false);
    EXPECT_EQ(info.outgoingDocumentStatus.GetUTF8(), "Preflighted with errors");
    SetOutgoingPreflightStatus(info, true);
    EXPECT_EQ(info.outgoingDocumentStatus.GetUTF8(), "Preflighted with errors");
}

TEST_F(WorkflowTest, CopyIsIndependent) {
    info.actions.Add(GString("Removed certification"));
    info.incomingProfileName = GString("P");
    GrSealmarkWorkflowInfo* copy = CopySealmarkWorkflowInfo(info);
    // Clearing the original's list after copying shows that the copy has a list of its own.
    info.actions.Clear();
    EXPECT_EQ(copy->actions.GetSize(), 1u);
    EXPECT_EQ(copy->incomingProfileName.GetUTF8(), "P");
    // The cast gives the null pointer its type for the constructor call. Generate is not called,
    // so no findings are needed.
    CountingGenerator g(static_cast<GrReportDatabase*>(nullptr));
    g.SetSealmarkWorkflowInfo(copy);  // owned and destroyed by the generator
    EXPECT_EQ(g.GetSealmarkWorkflowInfo(), copy);
}

// --- Result summaries ---

struct SummaryCase {
    const char* name;
    // How many results of each kind the test creates. A kind with count 0 is left out of the text,
    // and a count of 1 takes the singular form.
    int errors, warnings, critical, nonCritical, fixes, signOffs;
    const char* text;
    int32_t status;
};

// Errors give status 3, warnings without errors 4, and neither of them 5, even with a non-critical
// failure. "No errors or warnings" opens the text for fixes alone or no results, but not when
// there is only a non-critical failure.
const SummaryCase kSummaries[] = {
    {"ErrorsWarningsFixes", 2, 1, 0, 0, 3, 0, "2 errors, 1 warning, 3 fixes", 3},
    {"OnlyFixes", 0, 0, 0, 0, 2, 0, "No errors or warnings, 2 fixes", 5},
    {"Nothing", 0, 0, 0, 0, 0, 0, "No errors or warnings", 5},
    {"OnlyNonCritical", 0, 0, 0, 1, 0, 0, "1 non-critical failure", 5},
    {"Warnings", 0, 2, 0, 0, 0, 1, "2 warnings, 1 signoff", 4},
    {"Critical", 1, 0, 2, 0, 1, 2, "1 error, 2 failures, 1 fix, 2 signoffs", 3},
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, TextAndStatus) {
    AddReportStrings();
    const SummaryCase& c = GetParam();
    GrReportDatabase db;
    FindingsBuilder b(db);
    // Adds n results of one kind, each with its own configuration entry, so a count of 0 adds
    // nothing.
    auto add = [&](int n, int32_t cat, Lvl::Type level) {
        for (int i = 0; i < n; ++i) b.Content(b.Config(cat, level, "m"), 0, i);
    };
    add(c.errors, Cat::eCheck, Lvl::eError);
    add(c.warnings, Cat::eCheck, Lvl::eWarning);
    add(c.critical, Cat::eAnticipatedFailure, Lvl::eError);
    add(c.nonCritical, Cat::eFailure, Lvl::eWarning);
    add(c.fixes, Cat::eFix, Lvl::eInfo);
    add(c.signOffs, Cat::eSignOff, Lvl::eError);
    CountingGenerator g(&db);
    // The summary and the status are taken from the generator's counts, so this has to run before
    // them.
    g.Generate();
    EXPECT_EQ(FormatReportResultSummary(g).GetUTF8(), c.text);
    EXPECT_EQ(GetPreflightDocumentStatus(g), c.status);
}

// These names are plain letters and can serve as gtest names unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, SummaryTest, ::testing::ValuesIn(kSummaries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringReportTest, MessagesGoToTheirLists) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    b.Content(b.Config(Cat::eCheck, Lvl::eError, "error"), 0, 0);
    b.Content(b.Config(Cat::eCheck, Lvl::eNone, "unweighted check"), 0, 0);
    b.Content(b.Config(Cat::eCheck, Lvl::eWarning, "warning"), 0, 0);
    b.Content(b.Config(Cat::eFix, Lvl::eInfo, "fix"), 0, 0);
    b.Content(b.Config(Cat::eFailure, Lvl::eWarning, "non-critical"), 0, 0);
    b.Content(b.Config(Cat::eFailure, Lvl::eInfo, "other failure"), 0, 0);
    b.Content(b.Config(Cat::eAnticipatedFailure, Lvl::eError, "critical"), 0, 0);
    b.Content(b.Config(Cat::eSignOff, Lvl::eError, "signed off"), 0, 0);
    b.Content(b.Config(Cat::eFontInfo, Lvl::eInfo, "font"), 0, 0);
    GTable<GString> errors, warnings, fixes, nonCritical, critical, signOffs;
    GrStringReportGenerator g(&db);
    g.GenerateLists(errors, warnings, fixes, nonCritical, critical, signOffs);
    auto texts = [](const GTable<GString>& t) {
        std::vector<std::string> v;
        for (const GString& s : t) v.push_back(s.GetUTF8());
        return v;
    };
    // A check without a level lands among the errors, and a failure at info level among the
    // critical ones. Font information reaches none of the six lists.
    EXPECT_EQ(texts(errors), (std::vector<std::string>{"error", "unweighted check"}));
    EXPECT_EQ(texts(warnings), std::vector<std::string>{"warning"});
    EXPECT_EQ(texts(fixes), std::vector<std::string>{"fix"});
    EXPECT_EQ(texts(nonCritical), std::vector<std::string>{"non-critical"});
    EXPECT_EQ(texts(critical), (std::vector<std::string>{"other failure", "critical"}));
    EXPECT_EQ(texts(signOffs), std::vector<std::string>{"signed off"});
    // The walk's counts stay in place: no sorting happened.
    EXPECT_TRUE(g.GetSortedItems().empty());
    // The count is 1 although the error list has two entries: the check without a level is listed
    // but not counted.
    EXPECT_EQ(g.GetNumErrors(), 1);
}

TEST(ReportStringTableTest, TableHasItsEntries) {
    AddReportStrings();
    EXPECT_EQ(GetReportStringTableSize(), 309u);
    GStringPool& pool = GStringPool::GetInstance();
    EXPECT_EQ(pool.GetString(43037).GetUTF8(), "%1 at %2");
    EXPECT_TRUE(pool.GetString(45049).IsEmpty());
    // Walks the pairs 46100/46101 to 46110/46111; the text with the odd id must begin with the
    // text of the even id before it.
    for (int32_t id = 46100; id <= 46110; id += 2)
        EXPECT_EQ(pool.GetString(id + 1).GetUTF8().rfind(pool.GetString(id).GetUTF8(), 0), 0u) << id;
    // A set drops duplicates, so a size equal to the table size proves that the ids are unique. As
    // a set is ordered, its ends are the lowest and highest id. Adding an entry means adjusting
    // both counts.
    std::set<int32_t> ids;
    for (size_t i = 0; i < GetReportStringTableSize(); ++i) ids.insert(GetReportStringTable()[i].id);
    EXPECT_EQ(ids.size(), 309u);
    EXPECT_EQ(*ids.begin(), 43037);
    EXPECT_EQ(*ids.rbegin(), 46216);
}

}  // namespace
