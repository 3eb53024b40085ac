/*
 * Checks the queries that read a run's findings back from a report database chain by kind and
 * index, and the helpers that count findings, build a message report and rewrite a report's links.
 * A query works in two steps: asking for the nth finding of a kind fills a summary and makes that
 * finding current, and the object calls then refer to the current finding. The first fixture logs
 * invented findings beside a plain three-page document. The second runs a real check and fix, so
 * that object positions can be compared with the saved file by outside tools.
 */
#include <gtest/gtest.h>
#include <regex>

#include "GADocSaveParams.h"
#include "GDCException.h"
#include "EngineTestSupport.h"
#include "GODocument.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "FindingsBuilder.h"
#include "GrRDBChain.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrReportItem.h"
#include "GrReportPDFData.h"
#include "GrValueFileInfo.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "FlaggedAfterFixRun.h"
#include "GFResourceFolders.h"
#include "GOVFontVisitors.h"
#include "OutsideJudges.h"

namespace {

class ReportQueryTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        // The findings fall into six kinds with known counts: three errors and one each of
        // warning, fix, sign-off, critical and non-critical failure. The tests below rely on these
        // counts and on the logging order, so a finding added here shifts their expected indexes
        // and statistics.
        FindingsBuilder b(*chain.GetPreflightRDB(true));
        for (int i = 0; i < 3; ++i) {
            GRect box(10.0 * i, 20, 10.0 * i + 5, 30);
            b.Content(b.Config(Cat::eCheck, Lvl::eError, ("error " + std::to_string(i)).c_str(), 2000 + i, true), i,
                      7 + i, &box);
        }
        b.Content(b.Config(Cat::eCheck, Lvl::eWarning, "warning", 3000), 0, 1);
        auto* fix = b.Config(Cat::eFix, Lvl::eInfo, "fix", 4000);
        // Both entries share one configuration, so they form a single fix with two objects, one on
        // page 0 and one on page 1.
        b.Content(fix, 0, 2);
        b.Content(fix, 1, 2);
        // The sign-off is logged at error level but is not counted as an error: the errors stay at
        // three and index 3 is out of range. Its two texts come from the values set here, not from
        // the configuration's "signed".
        GrLoggedValues& signedOff = b.Content(b.Config(Cat::eSignOff, Lvl::eError, "signed", 5000), 1, 0);
        signedOff.SetValue(GName("SignOffErrorString"), GrValue("The signed-off error"));
        signedOff.SetValue(GName("SignOffReason"), GrValue("Accepted by the customer"));
        b.Content(b.Config(Cat::eFailure, Lvl::eWarning, "non-critical", 6000), 0, 0);
        b.DocObject(b.Config(Cat::eAnticipatedFailure, Lvl::eError, "critical", 7000), 4);
        // Logging is finished only after the last finding has been added, and before a query reads
        // the chain.
        chain.GetPreflightRDB(false)->FinishLogging(GRange());

        PdfBuilder pdf;
        for (int p = 0; p < 3; ++p) pdf.AddPage("/MediaBox [0 0 200 200]");
        ASSERT_TRUE(pdf.WriteTo(Path("doc.pdf")));
        document = std::make_unique<GODocument>(GPathName(Path("doc.pdf")));
    }
    GrRDBChain chain;
    std::unique_ptr<GODocument> document;
};

TEST_F(ReportQueryTest, NthFindingOfEachKind) {
    GPrReportV2Query query(&chain, document.get());
    GPrErrorWarningFixInfoSummary s;
    // The summary is reused for all the questions, so each call has to overwrite what the one
    // before it left. The index follows the logging order: index 2 gives "error 2" with action
    // 2002.
    for (int i = 0; i < 3; ++i) {
        query.GetError(i, s);
        EXPECT_EQ(s.GetText().GetUTF8(), "error " + std::to_string(i));
        EXPECT_EQ(s.GetKind(), 0);
        EXPECT_EQ(s.GetActionID(), 2000 + i);
        EXPECT_EQ(s.GetAllowSignOff(), 1);
        EXPECT_EQ(s.GetNumObjects(), 1);
    }
    query.GetWarning(0, s);
    EXPECT_EQ(s.GetText().GetUTF8(), "warning");
    EXPECT_EQ(s.GetKind(), 1);
    query.GetFix(0, s);
    EXPECT_EQ(s.GetKind(), 2);
    EXPECT_EQ(s.GetNumObjects(), 2);
    EXPECT_EQ(s.GetNumInstances(), 2);
    EXPECT_TRUE(query.GetSignOff(0, s));
    EXPECT_EQ(s.GetText().GetUTF8(), "The signed-off error");
    EXPECT_EQ(s.GetSecondText().GetUTF8(), "Accepted by the customer");
    EXPECT_TRUE(query.GetFailure(0, s));
    EXPECT_EQ(s.GetText().GetUTF8(), "critical");
    EXPECT_TRUE(query.GetNonCriticalFailure(0, s));
    EXPECT_EQ(s.GetText().GetUTF8(), "non-critical");
    EXPECT_EQ(query.GetNumSignOffs(), 1);
    EXPECT_EQ(query.GetNumNonCriticalFailures(), 1);
}

TEST_F(ReportQueryTest, BadIndexesGiveTheirErrors) {
    GPrReportV2Query query(&chain, document.get());
    GPrErrorWarningFixInfoSummary s;
    GTable<GPrErrorWarningFixInfo> objects;
    // No finding has been asked for yet, so there is no current one whose objects could be listed.
    EXPECT_EQ(EngineErrorOf([&] { query.GetObjects(objects); }), 3410);
    // Three errors make 0 to 2 the valid indexes, so 3 is the first one past the end. Each kind
    // raises an error number of its own.
    EXPECT_EQ(EngineErrorOf([&] { query.GetError(3, s); }), 3404);
    EXPECT_EQ(EngineErrorOf([&] { query.GetWarning(1, s); }), 3405);
    EXPECT_EQ(EngineErrorOf([&] { query.GetObjects(objects); }), 3410);  // no current finding left
    EXPECT_EQ(EngineErrorOf([&] { query.GetFix(-1, s); }), 3406);
    EXPECT_EQ(EngineErrorOf([&] { query.GetSignOff(1, s); }), 3412);
    EXPECT_EQ(EngineErrorOf([&] { query.GetFailure(1, s); }), 3407);
    EXPECT_EQ(EngineErrorOf([&] { query.GetNonCriticalFailure(1, s); }), 3413);
    query.GetError(0, s);
    GPrErrorWarningFixInfo info;
    // The finding is valid and current but has one object, so object index 1 fails with the
    // general 2201 and not with a number for findings.
    EXPECT_EQ(EngineErrorOf([&] { query.GetObject(1, info); }), 2201);
}

TEST_F(ReportQueryTest, ObjectsAreLocatedOnTheirPages) {
    GPrReportV2Query query(&chain, document.get());
    GPrErrorWarningFixInfoSummary s;
    // This error was logged on page 2 with a box from x 20 to 25. The page index is still
    // reported, but the logged box is not handed out once the object cannot be placed.
    query.GetError(2, s);
    GPrErrorWarningFixInfo info;
    query.GetObject(0, info);
    EXPECT_EQ(info.GetPageIndex(), 2);
    // The findings kept no signature of the page: the logged position cannot be found
    // again on the page, so the object is not placed (not on whatever stands there now).
    EXPECT_EQ(info.GetObjectIndex(), -1);
    EXPECT_TRUE(info.GetRect().IsEmpty());
    EXPECT_EQ(info.GetText().GetUTF8(), "error 2");

    // Without a box the object keeps index -1 and an empty rectangle; so without a document.
    query.GetFix(0, s);
    GTable<GPrErrorWarningFixInfo> objects;
    query.GetObjects(objects);
    ASSERT_EQ(objects.GetSize(), 2u);
    EXPECT_EQ(objects[1].GetPageIndex(), 1);
    EXPECT_EQ(objects[1].GetObjectIndex(), -1);
    EXPECT_TRUE(objects[1].GetRect().IsEmpty());
    GPrReportV2Query noDocument(&chain, nullptr);
    noDocument.GetError(0, s);
    noDocument.GetObject(0, info);
    EXPECT_EQ(info.GetObjectIndex(), -1);
}

TEST_F(ReportQueryTest, StatsAndMessageReports) {
    GPrReportStats stats;
    // The six expected counts match what SetUp logs, starting with errors, warnings and fixes.
    GPrReportDatabaseAccess::GetReportStats(&chain, stats);
    ExpectReportStats(stats, 3, 1, 1, 1, 1, 1);

    std::unique_ptr<GrRDBChain> message;
    GPrReportDatabaseAccess::CreateMessageReport(message, GPathName(Path("doc.pdf")), 3602, Cat::eAnticipatedFailure,
                                                 3);
    ASSERT_TRUE(message);
    GPrReportDatabaseAccess::GetReportStats(message.get(), stats);
    EXPECT_EQ(stats.GetCriticalFailures(), 1);
    // A message report has no processed document, so the query gets null for it. Its single
    // finding belongs to no registered action, which shows as action ID -1.
    GPrReportV2Query query(message.get(), nullptr);
    GPrErrorWarningFixInfoSummary s;
    query.GetFailure(0, s);
    EXPECT_EQ(s.GetActionID(), -1);
}

TEST_F(ReportQueryTest, ReportLinksPointAtTheDocument) {
    // A report with a private dictionary and a link into the processed document.
    std::filesystem::create_directories(fDir / "docs");
    PdfBuilder processed;
    processed.AddPage("/MediaBox [0 0 100 100]");
    ASSERT_TRUE(processed.WriteTo(Path("docs/processed.pdf")));
    GODocument doc{GPathName(Path("docs/processed.pdf"))};
    PdfBuilder report;
    // The link starts with a stale target, old.pdf, so finding the new path afterwards proves that
    // it was rewritten.
    const int link = report.AddObject(
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoToR /F (old.pdf) "
        "/D [0 /Fit] >> >>");
    report.SetCatalogEntries("/QVZL:Brenmoor << /PreflightEngine (x) >>");
    report.AddPage("/MediaBox [0 0 100 100] /Annots [" + std::to_string(link) + " 0 R]");
    ASSERT_TRUE(report.WriteTo(Path("report.pdf")));

    GPrReportLinkInfo info;
    info.SetReportFile(GPathName(Path("report.pdf")));
    info.SetDocument(&doc);
    // The stored path is relative to this location. With the report in the test folder and the
    // document in its docs subfolder, the result is docs/processed.pdf.
    info.SetReportLocation(GPathName(Path("report.pdf")));
    GPrReportDatabaseAccess::UpdateReportDocumentLinks(info);
    std::string check;
    EXPECT_TRUE(QpdfCheck(Path("report.pdf"), &check)) << check;
    GADoc updated{GPathName(Path("report.pdf"))};
    const GrValueFileInfo fileInfo = GrValueFileInfo::FromGAObject(GetPrivateCatalogDict(updated).Get("FileInfo"));
    EXPECT_EQ(fileInfo.GetRelativeDIPath().GetUTF8(), "docs/processed.pdf");
    // Objects in a PDF may sit in compressed streams, where a text search finds nothing. The qdf
    // form writes them out plainly, so the link's file entry can be searched for.
    const std::string qdf =
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(Path("report.pdf")) + " -").output;
    EXPECT_NE(qdf.find("/F (docs/processed.pdf)"), std::string::npos);

    // Without a private dictionary: 3401; without a report file: 2201.
    PdfBuilder bare;
    bare.AddPage("/MediaBox [0 0 100 100]");
    ASSERT_TRUE(bare.WriteTo(Path("bare.pdf")));
    info.SetReportFile(GPathName(Path("bare.pdf")));
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::UpdateReportDocumentLinks(info); }), 3401);
    info.SetReportFile(GPathName());
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::UpdateReportDocumentLinks(info); }), 2201);
}

// A run whose fix moved the flagged objects in the content: the query names them by their
// position and box in the saved file.
class ReportQueryAfterFix : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
        ASSERT_TRUE(FlaggedAfterFixRun::WriteInput(Path("input.pdf")));
        document = std::make_unique<GODocument>(GPathName(Path("input.pdf")));
        // The check logs its findings before the fix changes the content, so the logged positions
        // are older than the document the query later works on.
        FlaggedAfterFixRun::CheckThenFix(*document, *chain.GetPreflightRDB(true));
    }
    // The objects of the font check's finding (an error or a warning, as the check's
    // level makes it), which becomes the current finding.
    GTable<GPrErrorWarningFixInfo> FontObjects(GPrReportV2Query& query) {
        const long fontCheck = GOVCheckFontEmbedded().GetID();
        GPrErrorWarningFixInfoSummary s;
        GTable<GPrErrorWarningFixInfo> objects;
        // Errors are searched first, then warnings. The inner loop has no bound of its own: it
        // ends when the query throws for the first index past the end. If neither kind holds the
        // check, the table comes back empty, which the callers catch by asserting its size.
        for (int kind = 0; kind < 2; ++kind)
            for (int i = 0;; ++i) {
                try {
                    if (kind == 0)
                        query.GetError(i, s);
                    else
                        query.GetWarning(i, s);
                } catch (const GDCException&) {
                    break;
                }
                if (s.GetActionID() == fontCheck) {
                    // The finding stays the query's current one.
                    query.GetObjects(objects);
                    return objects;
                }
            }
        return objects;
    }
    void Save(const std::string& file) {
        document->Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(file)));
        std::string qpdf;
        EXPECT_TRUE(QpdfCheck(file, &qpdf)) << qpdf;
    }
    GrRDBChain chain;
    std::unique_ptr<GODocument> document;
};

TEST_F(ReportQueryAfterFix, FlaggedObjectsAreNamedByTheirPlaceInTheSavedFile) {
    const std::string saved = Path("fixed.pdf");
    Save(saved);
    // The query works on the open document, while the expectations come from the file just saved.
    // Changing the document between the save and this point would make the two disagree.
    GPrReportV2Query query(&chain, document.get());
    GTable<GPrErrorWarningFixInfo> objects = FontObjects(query);
    ASSERT_EQ(objects.GetSize(), 1u);
    EXPECT_EQ(objects[0].GetPageIndex(), 0);
    // The position is that of the text in the saved page (the removed paths stood before it).
    EXPECT_EQ(FlaggedAfterFixRun::KindAt(saved, 0, objects[0].GetObjectIndex()), "text");
    RequireTools("pdftotext");
    {
        // The match results point into this string, so it has to stay alive as long as they are
        // used.
        const std::string html = RunTestCommand("pdftotext -bbox " + ShellQuote(saved) + " -").output;
        std::smatch m;
        // The groups are xMin, yMin and yMax; xMax is matched but not captured. The raw string
        // needs its own delimiter because the pattern itself contains a parenthesis followed by a
        // quote.
        ASSERT_TRUE(std::regex_search(
            html, m, std::regex(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Hello)re")));
        EXPECT_NEAR(objects[0].GetRect().left, std::stod(m[1]), 1.0);
        // pdftotext measures y downwards from the top of the page and the rectangle upwards from
        // the bottom, so the value is subtracted from the height 792. A yMin of 100 would mean a
        // top of 692.
        EXPECT_NEAR(objects[0].GetRect().top, 792 - std::stod(m[2]), 2.5);
        EXPECT_NEAR(objects[0].GetRect().bottom, 792 - std::stod(m[3]), 2.5);
    }
    // One object alone is located the same way.
    GPrErrorWarningFixInfo one;
    query.GetObject(0, one);
    EXPECT_EQ(one.GetObjectIndex(), objects[0].GetObjectIndex());
    EXPECT_EQ(one.GetRect(), objects[0].GetRect());
}

TEST_F(ReportQueryAfterFix, AnObjectThatNoLongerMatchesKeepsNoIndexAndNoRectangle) {
    // The text is moved after the run, so the chain's record of it no longer fits the page. The
    // finding and its page index survive, but the position and box must not be taken from another
    // object.
    FlaggedAfterFixRun::MoveTheText(*document);
    Save(Path("moved.pdf"));
    GPrReportV2Query query(&chain, document.get());
    GTable<GPrErrorWarningFixInfo> objects = FontObjects(query);
    ASSERT_EQ(objects.GetSize(), 1u);
    EXPECT_EQ(objects[0].GetPageIndex(), 0);
    EXPECT_EQ(objects[0].GetObjectIndex(), -1);
    EXPECT_TRUE(objects[0].GetRect().IsEmpty());
}

}  // namespace
