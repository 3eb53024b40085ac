/*
 * Tests how findings stored in a document in the older format become error, warning and fix
 * messages. V1FindingsBuilder writes records into a document, Attach gives the interpreter a
 * database over it, and questions such as HasError or GetWarning then interpret the actions in
 * turn, only as far as the answer needs. An action can report by calling back the instance set
 * with SetInstance, so that has to be set before the first question. A message that was read
 * becomes the current one, whose occurrences can be asked for. The tests at the end cover
 * registering the report string tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestVisitors.h"
#include "GADocSaveParams.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GOInterpreteDBtoLibMessages.h"
#include "GOVFamilies.h"
#include "GStringPool.h"
#include "ParamCaseName.h"
#include "GrReportLayer.h"
#include "GrReportPDFData.h"
#include "GrTableReportStrings.h"
#include "PdfBuilderTestDir.h"
#include "SavedPdfCheck.h"
#include "V1FindingsBuilder.h"
#include "OutsideJudges.h"

namespace {

using Name = XAReportName;

const int32_t kFontText = 309500;   // "Font not embedded"
const int32_t kImageText = 309501;  // "Image resolution too low"
const int32_t kCheckID = 5001;      // a registered check that reports with the default rows
const int32_t kCountingID = 5002;   // a registered check that counts its reports
const int32_t kThrowingID = 5003;   // a registered check whose report fails
const int32_t kInformID = 5004;     // a registered inform action
const int32_t kNewerID = 5005;      // a registered check of report version 1 only

// Global because the tests keep no pointer to the registered check; SetUp puts it back to zero
// before each test.
int gCountingReports = 0;

class CountingCheck : public TitledCheck {
public:
    using TitledCheck::TitledCheck;
    GOV_DECLARE_CLONE(CountingCheck)
    bool WriteReport(XAReportRecord& record) override {
        ++gCountingReports;
        return TitledCheck::WriteReport(record);
    }
};

// Its report gets one row out before it fails, which lets a test see that the row stays and that
// the actions behind it are still interpreted. The helper must not return, since no value is
// returned after it.
class ThrowingCheck : public TitledCheck {
public:
    using TitledCheck::TitledCheck;
    GOV_DECLARE_CLONE(ThrowingCheck)
    bool WriteReport(XAReportRecord&) override { WriteHalfAReportAndFail("unreadable"); }
};

class InformAction : public GOVInform {
public:
    explicit InformAction(long id) : GOVInform(id) {}
    GOV_DECLARE_CLONE(InformAction)
};

// A document-information action: reports the checked pages and filters.
class DocInfoAction : public TitledCheck {
public:
    using TitledCheck::TitledCheck;
    GOV_DECLARE_CLONE(DocInfoAction)
    bool WriteReport(XAReportRecord&) override {
        // These rows go through the static instance and not through the record passed in, so the
        // action works only while SetInstance has an interpreter in place.
        GODBInterpreter* i = GODBInterpreter::GetInstance();
        i->WriteDocInfoPageRange(GString("Pages"), GRange(2, 3));
        i->WriteDocInfoNumber(GString("Count"), 12);
        i->WriteDocInfoText(GOInterpreteDBtoLibMessages::kLabelFilterA, 300100);
        // The no-filter value must not end up in the filter list: with 300100 before and 300101
        // after it, the test expects exactly these two.
        i->WriteDocInfoText(GOInterpreteDBtoLibMessages::kLabelFilterB, GOInterpreteDBtoLibMessages::kValueNoFilter);
        i->WriteDocInfoText(GOInterpreteDBtoLibMessages::kLabelFilterB, 300101);
        i->WriteDocInfoText(GOInterpreteDBtoLibMessages::kLabelFirstFlag,
                            GOInterpreteDBtoLibMessages::kValueFirstFlagOn);
        i->WriteDocInfoText(GOInterpreteDBtoLibMessages::kLabelSecondFlag, 4503);
        return true;
    }
};

class LibMessagesInterpreterTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GStringPool::GetInstance().AddString("enUS", kFontText, GString("Font not embedded"));
        GStringPool::GetInstance().AddString("enUS", kImageText, GString("Image resolution too low"));
        GOActionRegistry::AddVisitor(new TitledCheck(kCheckID));
        GOActionRegistry::AddVisitor(new CountingCheck(kCountingID));
        GOActionRegistry::AddVisitor(new ThrowingCheck(kThrowingID));
        GOActionRegistry::AddVisitor(new InformAction(kInformID));
        GOActionRegistry::AddVisitor(new TitledCheck(kNewerID));
        gCountingReports = 0;
        doc.Open();
        interpreter = std::make_unique<GOInterpreteDBtoLibMessages>();
        GODBInterpreter::SetInstance(interpreter.get());
    }
    void TearDown() override {
        // The static pointer is cleared before its object goes, and the interpreter goes before
        // the document, because a database it still holds may have been made over that document.
        GODBInterpreter::SetInstance(nullptr);
        interpreter.reset();
        // Some of these ids are registered by a single test or not at all, so RemoveVisitor is
        // also called for ids that are not registered. Listing 1208 here cleans up if its test is
        // left early.
        for (int32_t id : {kCheckID, kCountingID, kThrowingID, kInformID, kNewerID, 1208, 1213})
            GOActionRegistry::RemoveVisitor(id);
        doc.Close();
        PdfBuilderTestDir::TearDown();
    }
    // Attaches the document's older findings.
    void Attach() { ASSERT_TRUE(interpreter->AttachDatabase(new XAReportDatabase(doc, false, false))); }
    // Asks with rising indexes until the first no. As messages of one severity are numbered from 0
    // without gaps, n ends as their count, and the last question makes the interpreter go through
    // all remaining actions.
    int32_t Count(bool (GOInterpreteDBtoLibMessages::*has)(int32_t)) {
        int32_t n = 0;
        while ((interpreter.get()->*has)(n)) ++n;
        return n;
    }
    std::vector<std::string> Plain(const GTable<XAReportData>& rows) {
        std::vector<std::string> texts;
        for (const XAReportData& row : rows) texts.push_back(row.GetText().GetUTF8());
        return texts;
    }

    GADoc doc;
    std::unique_ptr<GOInterpreteDBtoLibMessages> interpreter;
};

TEST_F(LibMessagesInterpreterTest, OlderFindingsSavedInAPDFAreReadBack) {
    // After the text, Finding takes the object count, a zero-based page index and the number of
    // occurrences, so this one stands for 4 objects, starts on the first page and has 2
    // occurrences. SingleError leaves a message without an action, which shows as action id -1.
    V1FindingsBuilder(doc)
        .Finding(kCheckID, Name::kError, kFontText, 4, 0, 2)
        .SystemRecord(9, 1)
        .SingleError(kImageText);
    const std::string path = Path("older-findings.pdf");
    doc.Save(GADocSaveParams(0, GPathName(path), 0, 0));
    EXPECT_TRUE(QpdfCheck(path));
    // The current findings' reader does not take older findings for its own.
    EXPECT_FALSE(ExtractReportDatabaseFromPDF(GPathName(path), GPathName(Path("out.rdb")), GName("ReportDatabase")));

    // Opened anew from the file, so the findings read below come from what was saved and not from
    // doc in memory.
    GADoc saved{GPathName(path)};
    ASSERT_TRUE(interpreter->AttachDatabase(new XAReportDatabase(saved, false, false)));
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetSeverity(), GODBInterpreter::kError);
    EXPECT_EQ(summary.GetActionID(), kCheckID);
    EXPECT_EQ(summary.GetText(), GString("Font not embedded"));
    EXPECT_EQ(summary.GetObjectCount(), 4);
    EXPECT_EQ(summary.GetNumOccurrences(), 2);
    ASSERT_TRUE(interpreter->GetWarning(summary, 0));
    EXPECT_EQ(summary.GetActionID(), 9);
    ASSERT_TRUE(interpreter->GetError(summary, 1));
    EXPECT_EQ(summary.GetText(), GString("Image resolution too low"));
    EXPECT_EQ(summary.GetActionID(), -1);
    EXPECT_FALSE(interpreter->HasError(2));
    // The database was made over saved, so it has to go before saved is closed and leaves scope.
    interpreter->DetachDatabase();
    saved.Close();
}

TEST_F(LibMessagesInterpreterTest, AskingForAWarningInterpretsOnlyAsFarAsNeeded) {
    // Record 8 gives an error and record 7 a warning. The question for warning 0 passes 8, keeps
    // its error and stops at 7, so the counting check has not reported. Error 1 can only come from
    // the third action, which therefore runs once; the later questions find the walk finished.
    V1FindingsBuilder(doc).SystemRecord(8, 2).SystemRecord(7, 1).Finding(kCountingID, Name::kError, kFontText);
    Attach();
    EXPECT_TRUE(interpreter->HasWarning(0));
    EXPECT_EQ(gCountingReports, 0);  // the third action is still pending
    // The error met on the way is kept.
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetActionID(), 8);
    EXPECT_EQ(summary.GetObjectCount(), 2);
    EXPECT_EQ(gCountingReports, 0);
    EXPECT_TRUE(interpreter->HasError(1));
    EXPECT_EQ(gCountingReports, 1);
    // Every action is interpreted at most once.
    EXPECT_FALSE(interpreter->HasError(2));
    EXPECT_FALSE(interpreter->HasFix(0));
    EXPECT_EQ(gCountingReports, 1);
}

TEST_F(LibMessagesInterpreterTest, OnlyASingleErrorStringGivesExactlyOneError) {
    V1FindingsBuilder(doc).SingleError(kImageText);
    Attach();
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetActionID(), -1);
    EXPECT_EQ(summary.GetText(), GString("Image resolution too low"));
    EXPECT_FALSE(interpreter->GetError(summary, 1));
    EXPECT_FALSE(interpreter->HasWarning(0));
    EXPECT_FALSE(interpreter->HasFix(0));
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasError), 1);
}

TEST_F(LibMessagesInterpreterTest, SystemRecordsGiveTheirMessagesAndOtherIdsNone) {
    V1FindingsBuilder(doc)
        .SystemRecord(0, -1, 4)  // processing incomplete, count = value + 1
        .SystemRecord(1)
        .SystemRecord(2, 5)
        .SystemRecord(4, 5)
        .SystemRecord(5, 5)
        .SystemRecord(6, 5)
        .SystemRecord(17, 2)     // read problem 308306 as a warning
        .SystemRecord(18, 1)     // and as an error
        .SystemRecord(4242, 3);  // no registered action, not the system's
    Attach();
    // The errors come from ids 0, 1 and 18 and the warning from 17. Ids 2, 4, 5 and 6 give no
    // message although they carry a value of 5, and 4242 is skipped as unknown. Id 0 shows 4 + 1 =
    // 5 objects.
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasError), 3);
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasWarning), 1);
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasFix), 0);
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetActionID(), 0);
    EXPECT_EQ(summary.GetObjectCount(), 5);
    EXPECT_EQ(summary.GetText(), GStringPool::GetInstance().GetString(301007));
    ASSERT_TRUE(interpreter->GetError(summary, 1));
    EXPECT_EQ(summary.GetActionID(), 1);
    ASSERT_TRUE(interpreter->GetError(summary, 2));
    EXPECT_EQ(summary.GetActionID(), 18);
    EXPECT_EQ(summary.GetText(), GStringPool::GetInstance().GetString(308306));
    ASSERT_TRUE(interpreter->GetWarning(summary, 0));
    EXPECT_EQ(summary.GetActionID(), 17);
    EXPECT_EQ(summary.GetObjectCount(), 2);
}

TEST_F(LibMessagesInterpreterTest, StoredNumbersAtTheLimitDoNotOverflow) {
    V1FindingsBuilder b(doc);
    // Id 0 shows its value plus one, and pages are shown as index plus one. With INT32_MAX both
    // sums would overflow a signed 32-bit number, so the result has to stop at INT32_MAX instead
    // of wrapping.
    b.SystemRecord(0, -1, INT32_MAX).Finding(kCheckID, Name::kError, kFontText, 1, -1, 2);
    // The second occurrence's page index is the largest number.
    GOReportRecordBase occurrence;
    ASSERT_TRUE(XAReportRecord(b.Database(), kCheckID).GetSubRecord(1, occurrence));
    // Field 25 of an occurrence holds its zero-based page index; subrecord 1 is the second
    // occurrence, which GetMessageOccurrence reads below as number 1.
    occurrence.Put(25, INT32_MAX);
    Attach();
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetObjectCount(), INT32_MAX);
    ASSERT_TRUE(interpreter->GetError(summary, 1));
    GOErrorWarningInfo info;
    ASSERT_TRUE(interpreter->GetMessageOccurrence(info, 1));
    EXPECT_EQ(info.GetPage(), INT32_MAX);
}

TEST_F(LibMessagesInterpreterTest, PlainModeWritesSeverityTextAndACountAboveOne) {
    V1FindingsBuilder b(doc);
    // Ids 7 and 8 share one text and differ in severity. Three objects add "(3x)", one adds
    // nothing, and a finding of kind kChange ends up among the fixes. The single error string
    // comes after the errors of the actions.
    b.SystemRecord(7, 1).SystemRecord(8, 3).Finding(kCheckID, Name::kChange, kFontText, 2).SingleError(kImageText);
    GTable<XAReportData> errors, warnings, fixes;
    // A leftover row, which must be gone afterwards: CollectMessages replaces the contents of the
    // tables and does not add to them.
    errors.Add(XAReportData(GString("stale"), 1));
    EXPECT_TRUE(interpreter->CollectMessages(&b.Database(), errors, warnings, fixes));
    const GString readProblem = GStringPool::GetInstance().GetString(308301);
    EXPECT_EQ(Plain(warnings), std::vector<std::string>{"Warning: " + readProblem.GetUTF8()});
    EXPECT_EQ(Plain(errors), (std::vector<std::string>{"Error: " + readProblem.GetUTF8() + " (3x)",
                                                       "Error: Image resolution too low"}));
    EXPECT_EQ(Plain(fixes), std::vector<std::string>{"Fix: Font not embedded (2x)"});
    EXPECT_EQ(fixes[0].GetActionID(), kCheckID);
    EXPECT_EQ(errors[1].GetActionID(), -1);
    // The plain tables were handed over: a second walk does not repeat the first.
    EXPECT_TRUE(interpreter->CollectMessages(&b.Database(), errors, warnings, fixes));
    EXPECT_EQ(errors.GetSize(), 2u);
}

TEST_F(LibMessagesInterpreterTest, PairRowsJoinTheirTexts) {
    GTable<XAReportData> errors, warnings, fixes;
    V1FindingsBuilder b(doc);
    interpreter->WriteErrorRowPair(GODBInterpreter::kWarning, GString("Left"), GString("right"),
                                   GODBInterpreter::kNoObjects);
    interpreter->WriteErrorRowPairCount(static_cast<GODBInterpreter::ReportSeverity>(42), GString("A"), GString("B"), 2,
                                        GODBInterpreter::kCountIsObjects);
    interpreter->CollectMessages(&b.Database(), errors, warnings, fixes);
    EXPECT_EQ(Plain(warnings), std::vector<std::string>{"Warning: Left right"});
    // Any other severity is an error.
    ASSERT_EQ(errors.GetSize(), 1u);
    // Only the joined texts with their count are looked for, so the test leaves open what word
    // stands in front for severity 42.
    EXPECT_NE(errors[0].GetText().GetUTF8().find("A B (2x)"), std::string::npos);
}

// Entries of the system's problem list (record 3).
struct ProblemCase {
    std::string name;
    int32_t kind;
    int32_t nameID;
    // An id with a registered action adds its title, as in "(Check 5001)"; 0 or an unregistered id
    // adds nothing.
    int32_t actionID;
    // -1 stands for no count, as it does for no page in pageIndex.
    int32_t count;
    int32_t pageIndex;
    GRange pages;
    bool error;
    std::string text;
    // Equals the count when that is above one; for a count of 1 or -1 the message shows 0 objects.
    int32_t objectCount;
};

std::ostream& operator<<(std::ostream& os, const ProblemCase& c) {
    return os << c.name;
}

class ProblemListTest : public LibMessagesInterpreterTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(ProblemListTest, EachEntryIsOneMessage) {
    const ProblemCase& c = GetParam();
    V1FindingsBuilder(doc).Problem(c.kind, c.nameID, c.actionID, c.count, c.pageIndex, c.pages);
    Attach();
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(c.error ? interpreter->GetError(summary, 0) : interpreter->GetWarning(summary, 0));
    EXPECT_FALSE(c.error ? interpreter->HasWarning(0) : interpreter->HasError(0));
    // The message carries the id of the problem list record, 3, and not the action id stored in
    // the entry.
    EXPECT_EQ(summary.GetActionID(), 3);
    EXPECT_EQ(summary.GetText().GetUTF8(), c.text);
    EXPECT_EQ(summary.GetObjectCount(), c.objectCount);
}

// Page indexes are zero-based and the texts are not, so index 4 reads as page 5. The ranges act as
// start and length: GRange(1, 3) covers indexes 1 to 3 and reads 2-4, while GRange(4, 1) is one
// page and reads 5. A name id of 0 and one with no registered string both give "Unknown problem".
const ProblemCase kProblemCases[] = {
    {"error with page and count", Name::kError, kFontText, 0, 2, 4, GRange(), true, "Font not embedded on page 5", 2},
    {"warning with page", Name::kWarning, kFontText, 0, 1, 0, GRange(), false, "Font not embedded on page 1", 0},
    {"inform counts as warning", Name::kInform, kFontText, 0, -1, -1, GRange(), false, "Font not embedded", 0},
    {"titled with page", Name::kError, kFontText, kCheckID, -1, 1, GRange(), true,
     "Font not embedded (Check 5001) on page 2", 0},
    {"page range", Name::kWarning, kImageText, 0, 3, -1, GRange(1, 3), false, "Image resolution too low on page 2-4",
     3},
    {"titled page range", Name::kError, kImageText, kCheckID, -1, -1, GRange(4, 1), true,
     "Image resolution too low (Check 5001) on page 5", 0},
    {"titled without place", Name::kError, kFontText, kCheckID, -1, -1, GRange(), true,
     "Font not embedded (Check 5001)", 0},
    {"no name", Name::kWarning, 0, 0, -1, -1, GRange(), false, "Unknown problem", 0},
    {"name without text", Name::kWarning, 999999, 0, -1, -1, GRange(), false, "Unknown problem", 0},
    {"unknown action has no title", Name::kError, kFontText, 777777, -1, -1, GRange(), true, "Font not embedded", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProblemListTest, ::testing::ValuesIn(kProblemCases), ParamCaseName());

TEST_F(LibMessagesInterpreterTest, ProblemListWithSeveralEntriesKeepsTheirOrder) {
    V1FindingsBuilder(doc)
        .Problem(Name::kError, kFontText, 0, 2, 0)
        .Problem(Name::kWarning, kImageText)
        .Problem(Name::kError, kImageText, 0, -1, 3);
    Attach();
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasError), 2);
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasWarning), 1);
    GOErrorWarningInfoSummary summary;
    // Errors are numbered apart from warnings: error 1 is the third entry, since the warning in
    // between does not count. Its page index 3 reads as page 4.
    ASSERT_TRUE(interpreter->GetError(summary, 1));
    EXPECT_EQ(summary.GetText(), GString("Image resolution too low on page 4"));
}

TEST_F(LibMessagesInterpreterTest, MessageSummariesCarryOccurrenceCountsAndOccurrencesTheirPlaces) {
    V1FindingsBuilder(doc)
        .Finding(kCheckID, Name::kError, kFontText, 3, 1, 3)
        .Finding(kCheckID, Name::kWarning, kImageText, -1, -1, 0);
    Attach();
    GOErrorWarningInfo occurrence;
    EXPECT_FALSE(interpreter->GetMessageOccurrence(occurrence, 0));  // no message read yet
    GOErrorWarningInfoSummary summary;
    // A successful question makes its message the current one, and GetMessageOccurrence takes its
    // number relative to that message. Three occurrences mean that 0, 1 and 2 succeed and 3 fails.
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetNumOccurrences(), 3);
    EXPECT_EQ(summary.GetObjectCount(), 3);
    // Occurrence 0 is the entry's own place.
    ASSERT_TRUE(interpreter->GetMessageOccurrence(occurrence, 0));
    EXPECT_EQ(occurrence.GetPage(), 2);
    EXPECT_DOUBLE_EQ(occurrence.GetRect().right, 50);
    // Occurrence 1 has a page index (value 25), occurrence 2 a reference.
    ASSERT_TRUE(interpreter->GetMessageOccurrence(occurrence, 1));
    EXPECT_EQ(occurrence.GetPage(), 2);
    EXPECT_EQ(occurrence.GetObjectCount(), 2);
    EXPECT_EQ(occurrence.GetActionID(), kCheckID);
    EXPECT_EQ(occurrence.GetText(), GString("Font not embedded"));
    EXPECT_TRUE(occurrence.GetRect().IsEmpty());
    ASSERT_TRUE(interpreter->GetMessageOccurrence(occurrence, 2));
    EXPECT_EQ(occurrence.GetPage(), 3);
    EXPECT_EQ(occurrence.GetObjectCount(), 3);
    EXPECT_FALSE(interpreter->GetMessageOccurrence(occurrence, 3));
    // The second entry of the action: its row index finds its own record.
    ASSERT_TRUE(interpreter->GetWarning(summary, 0));
    EXPECT_EQ(summary.GetNumOccurrences(), 0);
    EXPECT_FALSE(interpreter->GetMessageOccurrence(occurrence, 0));  // no place of its own
    // A failed question drops the current message.
    EXPECT_FALSE(interpreter->GetFix(summary, 0));
    EXPECT_FALSE(interpreter->GetMessageOccurrence(occurrence, 0));
}

TEST_F(LibMessagesInterpreterTest, SystemMessagesHaveNoOccurrences) {
    V1FindingsBuilder(doc).SystemRecord(8, 1);
    Attach();
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    GOErrorWarningInfo occurrence;
    EXPECT_FALSE(interpreter->GetMessageOccurrence(occurrence, 0));  // action ids up to 1000 have none
}

TEST_F(LibMessagesInterpreterTest, UnreadableInformAndFailingActionsWriteNothingAndTheRestGoesOn) {
    // The last argument of the second finding is report version 2. It makes the whole record of
    // kNewerID unreadable, as neither of its two findings shows up. kCheckID comes last, so its
    // error proves that the walk goes on past the inform action and the failing one.
    V1FindingsBuilder(doc)
        .Finding(kNewerID, Name::kError, kFontText)
        .Finding(kNewerID, Name::kError, kFontText, -1, -1, 0, 2)  // written by a newer program
        .Finding(kInformID, Name::kError, kFontText)
        .Finding(kThrowingID, Name::kError, kFontText)
        .Finding(kCheckID, Name::kError, kImageText);
    Attach();
    GOErrorWarningInfoSummary summary;
    ASSERT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_EQ(summary.GetActionID(), kCheckID);
    EXPECT_FALSE(interpreter->HasError(1));
    // The failing action's row written before it failed stays.
    EXPECT_EQ(Count(&GOInterpreteDBtoLibMessages::HasWarning), 1);
}

TEST_F(LibMessagesInterpreterTest, DetachKeepsTheMessagesAndDropsTheDatabase) {
    V1FindingsBuilder(doc).SystemRecord(8, 1).SystemRecord(10, 1);
    Attach();
    // This question interprets record 8 only. Record 10 is still pending when the database goes,
    // so nothing comes of it, while the error already made can still be read.
    EXPECT_TRUE(interpreter->HasError(0));
    interpreter->DetachDatabase();
    EXPECT_FALSE(interpreter->IsAttached());
    GOErrorWarningInfoSummary summary;
    EXPECT_TRUE(interpreter->GetError(summary, 0));
    EXPECT_FALSE(interpreter->HasError(1));  // nothing more is interpreted
}

TEST_F(LibMessagesInterpreterTest, FileInfoFiltersComeFromTheDocumentInformationActions) {
    GOActionRegistry::AddVisitor(new DocInfoAction(1208));
    V1FindingsBuilder b(doc);
    b.Finding(1208, Name::kInform);
    // Rows of document information outside the filter run change nothing.
    interpreter->WriteDocInfoNumber(GString("Count"), 3);
    GOFileInfoFiltersPages filter;
    interpreter->GetFileInfoFilters(new XAReportDatabase(doc, false, false), filter);
    EXPECT_TRUE(filter.IsPageInfoKnown());
    EXPECT_EQ(filter.GetPageRange(), GRange(2, 3));
    EXPECT_EQ(filter.GetPageCount(), 12);
    EXPECT_EQ(filter.GetFilters(), (GTable<int32_t>{300100, 300101}));
    EXPECT_TRUE(filter.GetFirstFlag());
    EXPECT_FALSE(filter.GetSecondFlag());
    EXPECT_FALSE(filter.GetLeadingFlag());
    // Without the actions the filter stays as made.
    GOActionRegistry::RemoveVisitor(1208);
    // An untouched filter differs in more than its page info: its leading flag is true, while the
    // filter filled above has it false.
    GOFileInfoFiltersPages empty;
    interpreter->GetFileInfoFilters(new XAReportDatabase(doc, false, false), empty);
    EXPECT_FALSE(empty.IsPageInfoKnown());
    EXPECT_TRUE(empty.GetLeadingFlag());
}

TEST(TableReportStringsTest, TheReportLayerRegistersTheTablesAndOwnsTheLinkTexts) {
    GStringPool& pool = GStringPool::GetInstance();
    // The layer counts its starts: the link texts exist from the first start until the end that
    // matches it, and only a first start registers the tables. The two starts here need two ends,
    // so the pointers are still set after the first FinalizeReportLayer and null after the second.
    ASSERT_TRUE(InitializeReportLayer());
    ASSERT_NE(GetTableReportPageLinkCode(), nullptr);
    EXPECT_EQ(*GetTableReportPageLinkCode(), GString("2147483600"));
    EXPECT_EQ(*GetTableReportActionLinkCode(), GString("2147483601"));
    EXPECT_EQ(*GetTableReportPrivateActionType(), GString("Tarvex"));
    const struct {
        int32_t id;
        const char* text;
    } samples[] = {{1000, "Times-Roman"},         {1015, "HiraMinPro-W3"}, {4501, "-"},
                   {4518, "Created on %s by %s"}, {4523, "Alpha Version"}, {10001, "ReportDatabase"},
                   {10008, "Occurences"},         {10022, "Creator"},      {10081, "Brenmoor Software"},
                   {10104, "Modification Date2"}};
    for (const auto& s : samples) EXPECT_EQ(pool.GetString(s.id), GString(s.text)) << s.id;
    // Neutral texts are the same in every language.
    {
        GStringPool::TempLanguageForcer german("deDE");
        EXPECT_EQ(pool.GetString(1007), GString("WinAnsiEncoding"));
    }
    // A nested start registers nothing again.
    pool.RemoveStrings("enUS", 4501, 4523);
    // The strings 4501 to 4523 were just removed, so 4502 staying empty shows that this second
    // start left the tables alone.
    ASSERT_TRUE(InitializeReportLayer());
    EXPECT_TRUE(pool.GetString(4502).IsEmpty());
    FinalizeReportLayer();
    EXPECT_NE(GetTableReportPageLinkCode(), nullptr);
    FinalizeReportLayer();
    EXPECT_EQ(GetTableReportPageLinkCode(), nullptr);
    EXPECT_EQ(GetTableReportActionLinkCode(), nullptr);
    EXPECT_EQ(GetTableReportPrivateActionType(), nullptr);
    // The tables stay; the next first start registers them again.
    EXPECT_EQ(pool.GetString(10008), GString("Occurences"));
    // With the count back at zero this is a first start again, and 4502, removed above, returns as
    // "yes". The last call balances it, so that the following tests find the layer ended.
    ASSERT_TRUE(InitializeReportLayer());
    EXPECT_EQ(pool.GetString(4502), GString("yes"));
    FinalizeReportLayer();
}

TEST(TableReportStringsTest, LibMessagePoolsRegisterTheSameTables) {
    GStringPool& pool = GStringPool::GetInstance();
    // Removed first, so that 4516 can only be found again if registering puts the table back. The
    // pool is shared, and an earlier test may have filled it.
    pool.RemoveStrings("enUS", 4501, 4523);
    GOInterpreteDBtoLibMessages::RegisterLibMessageStringPools();
    EXPECT_TRUE(GOInterpreteDBtoLibMessages::AreLibMessageStringPoolsRegistered());
    EXPECT_EQ(pool.GetString(4516), GString("All Pages"));
    GOInterpreteDBtoLibMessages::UnregisterLibMessageStringPools();
    EXPECT_FALSE(GOInterpreteDBtoLibMessages::AreLibMessageStringPoolsRegistered());
}

}  // namespace
