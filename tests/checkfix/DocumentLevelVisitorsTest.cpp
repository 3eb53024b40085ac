/*
 * Tests document-level checks, selections and fixes on PDFs that ghostscript writes during the
 * test. Each test opens a document, fills a table with a selection followed by a check or change,
 * runs it and examines the log entries. Changed documents are saved under another name and read
 * back with pdfinfo and qpdf, so the result is judged by tools outside the tested code. The
 * fixture holds the open document and the database of the latest run, so a document must be opened
 * before a table is run or saved.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "GComparatorBase.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocInfoVisitors.h"
#include "GOVDocModelAccess.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "ProcessSupport.h"
#include "SamplePdf.h"
#include "OutsideJudges.h"

namespace {

// A one-page PDF written by ghostscript from PostScript, with document information set by
// a DOCINFO mark and the given compatibility level.
std::string MakeGhostscriptPdf(const std::string& name, const std::string& level) {
    const std::string dir = ::testing::TempDir();
    const std::string ps = dir + name + ".ps";
    const std::string pdf = dir + name + ".pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ghostscript reads it.
    std::ofstream(ps) << "%!PS\n"
                         "[ /Title (Quarterly Report 2026) /Author (Ann Example) /Subject (Figures)\n"
                         "  /Keywords (sales, north) /Creator (Report Writer) /DOCINFO pdfmark\n"
                         "/Helvetica findfont 20 scalefont setfont 72 700 moveto (Hello) show\n"
                         "0 0 1 setrgbcolor 72 500 200 100 rectfill showpage\n";
    RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=" + level +
                   " -sOutputFile=" + ShellQuote(pdf) + " " + ShellQuote(ps) + " 2>&1");
    return pdf;
}

// Takes the value from the pdfinfo line that starts with the field name: "Title:   Final" gives
// "Final", with the padding dropped by " +". The (^|\n) keeps a name from matching in the middle
// of a line. The field goes into the pattern unescaped. A missing field gives an empty string.
std::string PdfInfoField(const std::string& path, const std::string& field) {
    const std::string out = RunTestCommand("pdfinfo " + ShellQuote(path) + " 2>/dev/null").output;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("(^|\n)" + field + ": +([^\n]*)"))) return m[2];
    return std::string();
}

// One log entry of a run. The values pointer owns nothing and refers into the fixture's database,
// so read it before the next Run replaces that database.
struct Logged {
    int32_t stringID;
    std::string category;
    const GrLoggedValues* values;
};

class DocumentLevelVisitors : public CheckfixFileTest {
protected:
    void SetUp() override {
        CheckfixFileTest::SetUp();
        RequireTools("gs", "pdfinfo", "qpdf");
    }

    // Opens the saved file and runs the check over all of it: it must find nothing.
    void ExpectNothingFound(const std::string& path, GOVisitorBase* check) {
        // Reopening makes the check see what was written to disk, not the changed document in
        // memory. Afterwards the fixture stays on the saved file.
        Open(path);
        GOVTable again;
        again.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        again.Append(check);
        EXPECT_TRUE(Run(again).empty());
    }

    void Open(const std::string& path) {
        fPath = path;
        fDoc = std::make_unique<GODocument>(GPathName(path));
    }

    // Runs the table on the open document and returns its log entries. A fresh database for each
    // call means the count covers this run alone. Changes stay in fDoc, so a later Save or Run
    // sees them.
    std::vector<Logged> Run(GOVTable& table) {
        fDatabase = std::make_unique<GrReportDatabase>();
        GOVDocModelAccess access(*fDoc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
        std::vector<Logged> out;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
            const auto& e = fDatabase->GetLog(i);
            out.push_back({e.configuration->GetContext().GetStringID(), "", e.values.get()});
        }
        return out;
    }

    // Writes the document to the temporary directory and returns the path. The fixture stays on
    // the document it had open, and a repeated name replaces the earlier output.
    std::string Save(const std::string& name) {
        const std::string out = ::testing::TempDir() + name;
        fDoc->Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        return out;
    }

    std::string fPath;
    std::unique_ptr<GODocument> fDoc;
    std::unique_ptr<GrReportDatabase> fDatabase;
};

TEST_F(DocumentLevelVisitors, InfoChecksAgreeWithPdfinfo) {
    Open(MakeGhostscriptPdf("docinfo", "1.4"));
    // Confirms the input really carries the expected title before the cases rely on it.
    ASSERT_EQ(PdfInfoField(fPath, "Title"), "Quarterly Report 2026");
    // Operation 3 reports when the field contains a list entry, operation 4 when it contains none.
    // For example, the title "Quarterly Report 2026" contains "Report", so operation 3 with
    // "Draft, Report" reports.
    struct Case {
        long infoType;
        long operation;
        const char* list;
        bool reported;
    } cases[] = {
        {1, 3, "Draft, Report", true},  // contains one of the entries
        {1, 3, "Draft, Memo", false},
        {1, 4, "Draft, Memo", true},     // contains none of them
        {1, 4, " Quarterly ,x", false},  // entries are trimmed
        {3, 3, "ann", false},            // case matters
        {4, 3, "north", true},
        {6, 4, "Report Writer", false},
        {2, 3, "", false},  // no entries: contains none of them
        {2, 4, "", true},
        {2, 3, "x,", true},           // an empty entry matches every text
        {5, 3, "Ghostscript", true},  // the producer ghostscript wrote
        {9, 3, "a", false},           // no such info type
    };
    for (const Case& c : cases) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckInfoString(c.infoType, c.operation, false, GString(c.list), 0, false));
        const auto found = Run(table);
        EXPECT_EQ(found.size(), c.reported ? 1u : 0u) << c.infoType << " " << c.operation << " '" << c.list << "'";
        // Each selection picks exactly what its check reports, except that "contains one of"
        // no text at all selects every document: a fix with that condition is always done.
        const bool selected = c.reported || (c.operation == 3 && std::string(c.list).empty());
        GOVTable select;
        // Selection operations are numbered one above the check's: check 3 pairs with selection 4,
        // and check 4 with selection 5.
        select.Append(new GOVSelectByDocInfo(c.infoType, c.operation + 1, GString(c.list), false, 0, false));
        // Serves as a probe: "," yields empty entries, which match every text, so one log entry
        // means the document was selected.
        select.Append(new GOVCheckInfoString(c.infoType, 3, false, GString(","), 0, false));
        EXPECT_EQ(Run(select).size(), selected ? 1u : 0u) << "selection " << c.infoType << " " << c.list;
    }
}

TEST_F(DocumentLevelVisitors, InfoFixWritesWhatPdfinfoShowsAndPassesTheCheckAgain) {
    Open(MakeGhostscriptPdf("docinfofix", "1.4"));
    GOVTable fix;
    // Operation 5 selects when no entry is contained. The title has no "Final" yet, so the
    // document is picked; after the fix the same condition no longer holds.
    fix.Append(new GOVSelectByDocInfo(1, 5, GString("Final"), false, 0, false));
    // The accented letters are UTF-8 bytes, so the title must survive being encoded into the PDF
    // and read back.
    auto* change = new GOVChangeDocumentInfo(1, false, GString("Final Report \xC3\xA9t\xC3\xA9"));
    change->SetLogging(true);
    fix.Append(change);
    fix.Append(new GOVSelectByDocInfo(5, 3, GString(), false, 0, false));
    // Changes number the fields differently from selections: 0 here writes the Producer, which the
    // selection above addresses as 5.
    fix.Append(Logging(new GOVChangeDocumentInfo(0, false, GString("Unknown"))));
    const auto changes = Run(fix);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].values->GetValue("OldValue")->GetString(), GString("Quarterly Report 2026"));
    const std::string out = Save("docinfofix-out.pdf");
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(PdfInfoField(out, "Title"), "Final Report \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(PdfInfoField(out, "Producer"), "Unknown");
    // A field that no change names must keep its value.
    EXPECT_EQ(PdfInfoField(out, "Author"), "Ann Example");

    ExpectNothingFound(out, new GOVCheckInfoString(1, 4, false, GString("Final"), 0, false));
}

TEST_F(DocumentLevelVisitors, UnknownChangeCodeIsLoggedAsFailureAndChangesNothing) {
    Open(MakeGhostscriptPdf("docinfobad", "1.4"));
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto* bad = new GOVChangeDocumentInfo(9, false, GString("x"));
    bad->SetLogging(false);  // failures show whatever the change logging says
    fix.Append(bad);
    auto* author = new GOVChangeDocumentInfo(3, false, GString("Bob"));
    author->SetLogging(false);
    fix.Append(author);
    const auto found = Run(fix);
    // The single entry is the failure, since the author change has logging off. That the author
    // still changes shows that a failed change does not stop the rest of the table.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stringID, 1403002);
    EXPECT_EQ(fDoc->GetInfo(GName("Author")), GString("Bob"));
}

TEST_F(DocumentLevelVisitors, VersionCheckSelectionAndFixAgreeWithPdfinfo) {
    Open(MakeGhostscriptPdf("version13", "1.3"));
    ASSERT_EQ(PdfInfoField(fPath, "PDF version"), "1.3");
    using V = GOVPDFVersionSupport;
    // A case is reported when the relation does not hold for the document's version. With 1.3, "at
    // least 1.4" fails and is reported, while "less than 1.7" holds and is not. The Alt codes must
    // behave like their plain counterparts.
    struct Case {
        long version;
        long op;  // the relation that must hold
        bool reported;
    } cases[] = {
        {V::kPDF14, GComparatorBase::kGreaterOrEqual, true},
        {V::kPDF14Alt, GComparatorBase::kGreaterOrEqual, true},
        {V::kPDF13, GComparatorBase::kGreaterOrEqual, false},
        {V::kPDF13Alt, GComparatorBase::kEqual, false},
        {V::kPDF12, GComparatorBase::kLessOrEqual, true},
        {V::kPDF17, GComparatorBase::kLess, false},
        {V::kPDF15, GComparatorBase::kNotEqual, false},
        {99, GComparatorBase::kEqual, false},  // no such version value
        {V::kPDF14, 0, false},                 // no such operator
    };
    for (const Case& c : cases) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckPDFVersion(c.version, c.op));
        EXPECT_EQ(Run(table).size(), c.reported ? 1u : 0u) << c.version << " " << c.op;
        GOVTable select;
        // The check states what must hold, so the selection needs the opposite operator to pick
        // the same documents: "at least 1.4" becomes "less than 1.4", which picks 1.3.
        select.Append(new GOVSelectByPDFVersion(c.version, GComparatorBase::InvertOperator(c.op)));
        select.Append(new GOVCheckInfoString(1, 3, false, GString(","), 0, false));
        // Inverting has a meaning only for a known operator and version, so the other cases test
        // the check alone.
        if (GComparatorBase::IsValidOperator(c.op) && V::MinorOf(c.version) >= 0) {
            EXPECT_EQ(Run(select).size(), c.reported ? 1u : 0u) << "selection " << c.version << " " << c.op;
        }
    }

    // Fix: documents below 1.5 become 1.5.
    GOVTable fix;
    fix.Append(new GOVSelectByPDFVersion(V::kPDF15, GComparatorBase::InvertOperator(GComparatorBase::kGreaterOrEqual)));
    fix.Append(Logging(new GOVChangePDFVersion(1, 5)));
    ASSERT_EQ(Run(fix).size(), 1u);
    const std::string out = Save("version15.pdf");
    EXPECT_EQ(PdfInfoField(out, "PDF version"), "1.5");
    EXPECT_TRUE(QpdfCheck(out));
    ExpectNothingFound(out, new GOVCheckPDFVersion(V::kPDF15, GComparatorBase::kGreaterOrEqual));
}

TEST_F(DocumentLevelVisitors, VersionFixLowersTheHeaderToExactlyTheTarget) {
    const std::string gs17 = MakeGhostscriptPdf("version17", "1.7");
    const std::string packed = ::testing::TempDir() + "version17-objstm.pdf";
    // The redirection covers qpdf alone, so the output is just its exit status, and "0\n" means
    // the packed file was written without errors or warnings.
    ASSERT_EQ(RunTestCommand("qpdf --object-streams=generate --force-version=1.7 " + ShellQuote(gs17) + " " +
                             ShellQuote(packed) + " >/dev/null 2>&1; echo $?")
                  .output,
              "0\n");
    struct Case {
        std::string input;
        long major, minor;
    } cases[] = {
        {gs17, 1, 4},
        {gs17, 1, 6},
        {packed, 1, 4},  // object streams cannot stay below 1.5
        {packed, 1, 3},
    };
    for (const Case& c : cases) {
        const std::string target = std::to_string(c.major) + "." + std::to_string(c.minor);
        SCOPED_TRACE(c.input + " -> " + target);
        // Every round must start from the 1.7 input, because the previous one left the fixture on
        // its lowered output, which Save is about to overwrite.
        Open(c.input);
        ASSERT_EQ(PdfInfoField(c.input, "PDF version"), "1.7");
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        fix.Append(Logging(new GOVChangePDFVersion(c.major, c.minor)));
        const auto found = Run(fix);
        ASSERT_EQ(found.size(), 1u);
        // This is the entry for a change that was made; a refused one logs 1413002.
        EXPECT_EQ(found[0].stringID, 1413001);
        const std::string out = Save("version-lowered.pdf");
        EXPECT_EQ(PdfInfoField(out, "PDF version"), target);
        EXPECT_TRUE(QpdfCheck(out));
        // Object streams arrived with PDF 1.5, so for lower targets no object may remain inside
        // one. grep -c prints 0 when nothing matches.
        if (c.minor < 5) {
            EXPECT_EQ(RunTestCommand("qpdf --show-xref " + ShellQuote(out) + " | grep -c ': compressed'").output,
                      "0\n");
        }
        ExpectNothingFound(out, new GOVCheckPDFVersion(GOVPDFVersionSupport::kPDF17, GComparatorBase::kLess));
    }
}

TEST_F(DocumentLevelVisitors, VersionFixDoesNotLowerAnEncryptedDocument) {
    const std::string plain = MakeGhostscriptPdf("version17enc-in", "1.7");
    const std::string encrypted = ::testing::TempDir() + "version17enc.pdf";
    // 256-bit encryption is newer than PDF 1.4, so lowering the version would leave a file whose
    // header contradicts its content.
    ASSERT_EQ(RunTestCommand("qpdf --encrypt '' owner 256 -- " + ShellQuote(plain) + " " + ShellQuote(encrypted) +
                             " >/dev/null 2>&1; echo $?")
                  .output,
              "0\n");
    Open(encrypted);
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto* change = new GOVChangePDFVersion(1, 4);
    change->SetLogging(false);
    fix.Append(change);
    const auto found = Run(fix);
    ASSERT_EQ(found.size(), 1u);
    // Change logging is off, so the one entry is the refusal itself.
    EXPECT_EQ(found[0].stringID, 1413002);
    const std::string out = Save("version17enc-out.pdf");
    EXPECT_EQ(PdfInfoField(out, "PDF version"), "1.7");
    // Tests for a leading "yes", because pdfinfo lists the permissions after it on the same line.
    EXPECT_EQ(PdfInfoField(out, "Encrypted").rfind("yes", 0), 0u);
}

TEST_F(DocumentLevelVisitors, VersionsOutsideTheKnownRangeAreRefused) {
    Open(MakeGhostscriptPdf("versionbad", "1.4"));
    // The pairs lie just outside or far from the known versions, such as 1.8 after 1.7 and 2.1
    // after 2.0, and include a negative minor number.
    for (auto v : std::vector<std::pair<long, long>>{{1, 42}, {1, 8}, {0, 9}, {2, 1}, {1, -1}, {3, 0}}) {
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        auto* change = new GOVChangePDFVersion(v.first, v.second);
        change->SetLogging(false);
        fix.Append(change);
        const auto found = Run(fix);
        ASSERT_EQ(found.size(), 1u) << v.first << "." << v.second;
        EXPECT_EQ(found[0].stringID, 1413002);
    }
    // All the refused changes ran on this same document, so one save shows that none of them
    // altered the version.
    const std::string out = Save("versionbad-out.pdf");
    EXPECT_EQ(PdfInfoField(out, "PDF version"), "1.4");
}

}  // namespace
