/*
 * Adds findings to a PDF document, lets the interpreter turn them into tab-separated chapter
 * files, and compares those files with expected rows, links and lines. The fixture registers three
 * actions and installs the interpreter as the global instance, through which a scripted check can
 * call single write operations. Table-driven suites cover findings, write operations and the
 * chapters a mask leaves; the other tests cover document information, certification, failed runs
 * and text decoding. The instance, the script, the string pool and the action registry are shared
 * by the whole process, so set-up and tear-down have to match.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestVisitors.h"
#include "GADocSaveParams.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GOInterpreteDBtoPDFReport.h"
#include "GOVFamilies.h"
#include "GStringPool.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GrTableReportStrings.h"
#include "GrTableTextFormat.h"
#include "GrTableTextSealmark.h"
#include "ParamCaseName.h"
#include "PdfBuilderTestDir.h"
#include "V1FindingsBuilder.h"

namespace {

using Name = XAReportName;
using namespace GrTableText;

const int32_t kTextFont = 309700;   // "Font \"Arial\" not embedded"
const int32_t kTextImage = 309701;  // "Image resolution too low"
const int32_t kTitledID = 6001;     // a registered check with the default rows
const int32_t kScriptedID = 6002;   // a registered check whose rows the test writes
const int32_t kFixID = 6003;        // a registered fix with the default rows

// What the scripted check writes when it is asked for its rows.
std::function<bool(GODBInterpreter&)> gScript;

// Its rows come from gScript, and the record argument is ignored. The script is looked up at the
// time of the call, so a test may set it after SetUp has registered the check. With no script the
// check writes nothing and still returns true, which the mask tests use to get empty chapters.
class ScriptedCheck : public TitledCheck {
public:
    using TitledCheck::TitledCheck;
    GOV_DECLARE_CLONE(ScriptedCheck)
    bool WriteReport(XAReportRecord&) override { return gScript ? gScript(*GODBInterpreter::GetInstance()) : true; }
};

// Lets a test compare by string id without repeating the wording held in the pool.
std::string PoolUTF8(int32_t id) {
    return GStringPool::GetInstance().GetString(id).GetUTF8();
}

// Gives each test an open document, an interpreter installed as the global instance and one path
// per chapter. A test adds findings to doc, then calls Interpret, and reads the chapter files
// after that.
class TableTextInterpreterTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        InitializeTableReportStrings();
        // Quotes and tabs also delimit the cells of a chapter file, so this text can be read back
        // as one cell only if both are escaped.
        GStringPool::GetInstance().AddString("enUS", kTextFont, GString("Font \"Arial\"\tnot embedded"));
        GStringPool::GetInstance().AddString("enUS", kTextImage, GString("Image résolution too low"));
        GOActionRegistry::AddVisitor(new TitledCheck(kTitledID));
        GOActionRegistry::AddVisitor(new ScriptedCheck(kScriptedID));
        GOActionRegistry::AddVisitor(new TitledFix(kFixID));
        gScript = nullptr;
        doc.Open();
        interpreter = std::make_unique<GOInterpreteDBtoPDFReport>();
        // The global instance is a bare pointer to the object owned by this fixture, so it has to
        // be cleared before that object is destroyed.
        GODBInterpreter::SetInstance(interpreter.get());
        // The position in paths equals the Chapter value; Read and BodyLines index by it.
        for (int32_t k = 0; k < kChapterCount; ++k) paths.Add(GPathName(Path("chapter" + std::to_string(k))));
    }
    // Clears the global pointer before the interpreter dies and removes the actions by id, so that
    // the next SetUp starts from the same registry. It also works after a test has destroyed the
    // interpreter itself, because resetting an empty unique_ptr does nothing.
    void TearDown() override {
        GODBInterpreter::SetInstance(nullptr);
        interpreter.reset();
        for (int32_t id : {kTitledID, kScriptedID, kFixID}) GOActionRegistry::RemoveVisitor(id);
        gScript = nullptr;
        doc.Close();
        FinalizeTableReportStrings();
        PdfBuilderTestDir::TearDown();
    }

    // Opens the chapters, interprets the document's findings and closes the chapters.
    bool Interpret(int32_t mask = 0, GrSealmarkWorkflowInfo* record = nullptr) {
        // The chapter files must be open before the findings are interpreted, and the workflow
        // chapter must be written before they are closed. The result is kept in ok because the
        // files still have to be closed before a test reads them.
        XAReportDatabase database(doc, false, false);
        interpreter->SetSealmarkWorkflowInfo(record);
        interpreter->OpenChapterFiles(GPathName(Path("report.pdf")), paths);
        interpreter->SetChapterMask(mask);
        const bool ok = interpreter->InterpretReportDatabase(database);
        // Passing a record is not enough, one of its halves has to be certified. The mask tests
        // pass an uncertified record and expect no workflow chapter.
        if (record && (record->incomingCertified || record->outgoingCertified)) interpreter->WriteSealmarkChapter();
        interpreter->CloseChapterFiles();
        return ok;
    }
    ChapterData Read(Chapter chapter) const { return ReadChapterFile(paths[size_t(chapter)]); }
    // The body rows of the findings chapter as "severity|text".
    std::vector<std::string> Findings() const {
        // Blank rows are skipped and links are left out, so these comparisons cover severity and
        // text alone.
        std::vector<std::string> rows;
        for (const Row& row : Read(kFindings).rows)
            if (!row.blank) rows.push_back(row.cells[0].GetUTF8() + "|" + row.cells[1].GetUTF8());
        return rows;
    }
    // The lines of a chapter file after its four leading lines.
    std::vector<std::string> BodyLines(Chapter chapter) const {
        // Binary mode keeps the line ends as they were written, so an unexpected carriage return
        // would show up as a difference.
        std::ifstream in(paths[size_t(chapter)].GetNativePath(), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i >= 4) lines.push_back(line);
        return lines;
    }

    GADoc doc;
    std::unique_ptr<GOInterpreteDBtoPDFReport> interpreter;
    GTable<GPathName> paths;
};

// Databases and the finding rows they give.
struct FindingsCase {
    std::string name;
    std::function<void(V1FindingsBuilder&)> build;
    // Expected result of Interpret. An error finding makes it false and warnings alone leave it
    // true. A single error string also leaves it true, although its row says Error.
    bool ok;
    std::vector<std::string> rows;
};

// gtest prints a parameter with this operator in its messages; without it a failing case would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const FindingsCase& c) {
    return os << c.name;
}

class TableTextFindingsTest : public TableTextInterpreterTest, public ::testing::WithParamInterface<FindingsCase> {};

TEST_P(TableTextFindingsTest, RowsOfTheFindingsChapter) {
    V1FindingsBuilder builder(doc);
    GetParam().build(builder);
    // Older findings as a PDF keeps them: saved and opened again.
    const std::string saved = Path("findings.pdf");
    doc.Save(GADocSaveParams(0, GPathName(saved), 0, 0));
    doc.Close();
    doc.Open(GPathName(saved));
    // Interpret has to run before Findings, because it writes the file that Findings reads.
    EXPECT_EQ(Interpret(), GetParam().ok);
    EXPECT_EQ(Findings(), GetParam().rows);
}

// The severity cell of this row is empty, hence the leading bar. This string and kApp must stay
// above the table: it copies them during initialisation, which follows the order of definition
// within a source file.
const std::string kNone = "|No problems found";
const std::string kApp = "UnknownApp";

// A count of 1 gets no suffix and 2 gives (2x); incomplete processing adds one, so 4 becomes (5x).
// Pages are zero-based in the builder and one-based in the text: page 1 shows as page 2, and the
// range 0, 3 as page 1-3. The generic rows appear for an id without a registered action (5999) and
// also for a registered check whose finding is built with a trailing 2. In both cases kNone still
// follows them.
const FindingsCase kFindingsCases[] = {
    {"no actions", [](V1FindingsBuilder&) {}, true, {kNone}},
    {"read problem with errors",
     [](V1FindingsBuilder& b) { b.SystemRecord(8, 2); },
     false,
     {"Error|The document structure could not be read completely (2x)"}},
    {"read problem with warnings",
     [](V1FindingsBuilder& b) { b.SystemRecord(7, 1); },
     true,
     {"Warning|The document structure could not be read completely"}},
    {"incomplete processing counts one more",
     [](V1FindingsBuilder& b) { b.SystemRecord(0, -1, 4); },
     false,
     {"Error|The document could not be processed completely (5x)"}},
    {"cancelled",
     [](V1FindingsBuilder& b) { b.SystemRecord(1); },
     false,
     {"Error|The preflight was cancelled before it ended"}},
    {"registered check on a page",
     [](V1FindingsBuilder& b) { b.Finding(kTitledID, Name::kError, kTextFont, -1, 1); },
     false,
     {"Error|Font \"Arial\"\tnot embedded"}},
    {"errors then warnings then fixes",
     [](V1FindingsBuilder& b) {
         // Added as fix, warning, error but expected as error, warning, fix: the rows are grouped
         // by severity, not by their order in the document. The counts 3 and 4 stay with their
         // rows.
         b.Finding(kFixID, Name::kChange, kTextImage, 3)
             .SystemRecord(9, 4)
             .Finding(kTitledID, Name::kError, kTextImage);
     },
     false,
     {"Error|Image résolution too low", "Warning|Fonts could not be read completely (4x)",
      "Fix|Image résolution too low (3x)"}},
    {"unregistered action gives the generic rows",
     [](V1FindingsBuilder& b) { b.Finding(5999, Name::kError, kTextFont); },
     false,
     {"Error|" + kApp + " cannot show these findings", "|A newer version of " + kApp + " shows them", kNone}},
    {"findings newer than their action",
     [](V1FindingsBuilder& b) { b.Finding(kTitledID, Name::kWarning, kTextFont, -1, -1, 0, 2); },
     true,
     {"Warning|" + kApp + " cannot show these findings", "|A newer version of " + kApp + " shows them", kNone}},
    {"problem list entry on a page with an action title",
     [](V1FindingsBuilder& b) { b.Problem(Name::kError, kTextFont, kTitledID, 3, 1); },
     false,
     {"Error|Font \"Arial\"\tnot embedded (Check 6001) on page 2 (3x)"}},
    {"problem list warning over pages",
     [](V1FindingsBuilder& b) { b.Problem(Name::kWarning, 0, 0, -1, -1, GRange(int64_t(0), int64_t(3))); },
     true,
     {"Warning|Unknown problem on page 1-3"}},
    {"single error string after everything",
     [](V1FindingsBuilder& b) { b.SystemRecord(7).SingleError(kTextImage); },
     true,
     {"Error|Image résolution too low", "Warning|The document structure could not be read completely"}},
};

// The case names contain spaces, which gtest does not accept in test names, so the suite needs a
// name generator.
INSTANTIATE_TEST_SUITE_P(Cases, TableTextFindingsTest, ::testing::ValuesIn(kFindingsCases), ParamCaseName());

TEST_F(TableTextInterpreterTest, FindingRowsCarryPageAndActionLinks) {
    V1FindingsBuilder(doc).Finding(kTitledID, Name::kError, kTextFont, 4, 1);
    Interpret();
    const ChapterData findings = Read(kFindings);
    // A failed ASSERT ends the test here, before the lines below index into the rows and links.
    ASSERT_EQ(findings.rows.size(), 1u);
    const Row& row = findings.rows[0];
    ASSERT_EQ(row.links.size(), 2u);
    EXPECT_EQ(row.links[0].code, uint32_t(kLinkPage));
    // The zero-based page 1 given to the builder has become page 2 in the second number. The last
    // four numbers are the box.
    EXPECT_EQ(row.links[0].numbers, (std::vector<long>{1, 2, 10, 10, 50, 30}));
    EXPECT_EQ(row.links[1].code, uint32_t(kLinkPrivateAction));
    // The second number is the action id and the last one the sub id, which is -1 while none is
    // set. The operation case that calls SetActionSub(7) shows 7 in that place.
    EXPECT_EQ(row.links[1].numbers, (std::vector<long>{2, kTitledID, -1}));
    ASSERT_EQ(row.links[1].parameters.size(), 1u);
    EXPECT_EQ(row.links[1].parameters[0], GString("Tarvex"));
}

// Rows the operations write, as the lines of their chapter.
struct OperationCase {
    std::string name;
    // The one file whose lines are compared; rows that end up in another chapter would not be
    // noticed.
    Chapter chapter;
    std::function<void(GODBInterpreter&)> write;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& os, const OperationCase& c) {
    return os << c.name;
}

class TableTextOperationTest : public TableTextInterpreterTest, public ::testing::WithParamInterface<OperationCase> {};

// Runs one write operation from inside an action's report call: the finding makes the interpreter
// call ScriptedCheck::WriteReport, which runs the script. Since the script replaces the default
// rows, the chapter holds just what the case wrote.
TEST_P(TableTextOperationTest, WritesItsRows) {
    // GetParam is a static member in gtest, so the lambda can call it without a capture.
    gScript = [](GODBInterpreter& i) {
        GetParam().write(i);
        return true;
    };
    V1FindingsBuilder(doc).Finding(kScriptedID, Name::kWarning);
    Interpret();
    std::vector<std::string> lines = BodyLines(GetParam().chapter);
    EXPECT_EQ(lines, GetParam().lines);
}

// The link cells show this box as 1 2 30 40. The values are cut, not rounded: 1.9 and 40.7 would
// otherwise give 2 and 41.
const GRect kBox(1.9, 2.5, 30.2, 40.7);
// The end of a row with an action link: one quoted cell with the link code and its numbers, then a
// cell with the text parameter. The 6002 is kScriptedID, the action being reported. The table
// below copies this string, so it must be defined first.
const std::string kAction = "\"2147483601 2 6002 -1\"\t\"Tarvex\"\t";

// Expected lines are the raw file text. Each cell is quoted and followed by a tab, the last one
// included, and link cells come after the text cells.
const OperationCase kOperationCases[] = {
    {"count of one is not shown",
     kFindings,
     [](GODBInterpreter& i) {
         i.WriteErrorRowCount(GODBInterpreter::kError, GString("Text"), 1, GODBInterpreter::kCountIsObjects);
     },
     {"\"Error\"\t\"Text\"\t" + kAction}},
    {"count of two is shown",
     kFindings,
     [](GODBInterpreter& i) {
         i.WriteErrorRowCount(GODBInterpreter::kWarning, GString("Text"), 2, GODBInterpreter::kCountIsObjects);
     },
     {"\"Warning\"\t\"Text (2x)\"\t" + kAction}},
    {"pair counted also for zero",
     kFindings,
     [](GODBInterpreter& i) {
         // The two texts are joined by a space and the count is shown even when it is 0, whereas
         // the single-text operation above leaves out a count of 1.
         i.WriteErrorRowPairCount(GODBInterpreter::kFix, GString("A"), GString("B"), 0, GODBInterpreter::kNoObjects);
     },
     {"\"Fix\"\t\"A B (0x)\"\t" + kAction}},
    {"sub id travels with the action link",
     kFindings,
     [](GODBInterpreter& i) {
         // The sub id is set before the row is written, and 7 then replaces the -1 seen in
         // kAction. The page link comes before the action link.
         i.SetActionSub(7);
         i.WriteErrorRowAt(GODBInterpreter::kError, GString("T"), 1, 3, kBox, GODBInterpreter::kOneObject);
     },
     {"\"Error\"\t\"T\"\t\"2147483600 1 3 1 2 30 40\"\t\"2147483601 2 6002 7\"\t\"Tarvex\"\t"}},
    {"plain rows carry no action link",
     kFindings,
     [](GODBInterpreter& i) {
         // The row keeps its page link and loses only the action link. The second row was given no
         // place, so it has no link at all.
         i.WriteErrorRowCountAtPlain(GODBInterpreter::kError, GString("P"), 3, 1, 2, kBox,
                                     GODBInterpreter::kCountIsObjects);
         i.WriteErrorRowCountPlain(GODBInterpreter::kError, GString("Q"), 1, GODBInterpreter::kCountIsObjects);
     },
     {"\"Error\"\t\"P (3x)\"\t\"2147483600 1 2 1 2 30 40\"\t", "\"Error\"\t\"Q\"\t"}},
    {"a row of another severity is dropped and the chapter is no longer empty",
     kFindings,
     [](GODBInterpreter& i) {
         // 42 is cast to get a severity outside the ones the other cases use. The row is dropped,
         // yet the call counts as a write: the "No problems found" row of an untouched findings
         // chapter is absent too.
         i.WriteErrorRowText(static_cast<GODBInterpreter::ReportSeverity>(42), GString("X"),
                             GODBInterpreter::kNoObjects);
     },
     {}},
    {"font row keeps a hostile name in one cell",
     kFonts,
     [](GODBInterpreter& i) {
         // Unescaped, the quotes and tabs in this name would close its cell and start a forged
         // link cell. Written as \" and \t they stay inside the first cell. The 0 and 1 after
         // 303002 select the last two texts: "Font name" (303002) and "Type" (303003).
         i.WriteFontRow(GString("Evil\"\t\"2147483605 1\t\"http://x/"), 303003, 303004, 303002, 0, 1, 1, 2, kBox);
     },
     {"\"Evil\\\"\\t\\\"2147483605 1\\t\\\"http://x/\"\t\"Type\"\t\"Encoding\"\t\"Font name\"\t\"Type\"\t"
      "\"2147483600 1 2 1 2 30 40\"\t"}},
    {"font row text from bytes stops at the buffer's zero byte",
     kFonts,
     [](GODBInterpreter& i) {
         // Six bytes are passed: a, b, 0xFF, 0, c, d. The byte 0xFF becomes a question mark and
         // reading ends at the zero, which leaves "ab?".
         i.WriteFontRowBytes(GString("F"), 303003, GBuffer("ab\xff\0cd", 6), 303002, 0, 0, 1, 1, GRect());
     },
     {"\"F\"\t\"Type\"\t\"ab?\"\t\"Font name\"\t\"Font name\"\t\"2147483600 1 1 0 0 0 0\"\t"}},
    {"colour values",
     kColors,
     [](GODBInterpreter& i) {
         // The last argument is the number of decimals: 0.5 with 2 gives 0.50. With 1 decimal,
         // 0.25 lies exactly between two results and comes out as 0.2. The break writes an empty
         // line.
         i.WriteColorValues(304002, GTable<double>{0.5}, 2);
         i.WriteColorBreak();
         i.WriteColorValues(304002, GTable<double>{1, 0.25, 0}, 1);
         i.WriteColorNumber(304003, 12.345, 2);
     },
     {"\"Property\"\t\"[0.50]\"\t", "", "\"Property\"\t\"[1.0, 0.2, 0.0]\"\t", "\"Value\"\t\"12.35\"\t"}},
    {"image row with its continuation",
     kImages,
     [](GODBInterpreter& i) {
         // The size 640.7 by 480.2 is cut to 640x480, while 299.96 is rounded to 300.0 and 2.25
         // gives 2.2. Of the six flags, the first two (true, false) show as - and +, but in the
         // other four true is + and false is -. A second row with "... Page" and otherwise empty
         // cells follows.
         i.WriteImageRow(305002, 305002, 1, 4, GSizeBase<double>(640.7, 480.2), 299.96, 150, 2.25, true, false, true,
                         false, true, false, 1, 4, kBox);
     },
     {"\"Image\"\t\"Colour space\"\t\"640x480\"\t\"300.0x150.0\"\t\"4\"\t\"2.2\"\t\"-\"\t\"+\"\t\"+\"\t\"-\"\t\"+\"\t"
      "\"-\"\t\"2147483600 1 4 1 2 30 40\"\t",
      "\"\"\t\"... Page\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t"}},
    {"OPI 2.0 record",
     kOPI,
     [](GODBInterpreter& i) {
         // Only three fields are filled in. The sizes left at their defaults are still written, as
         // zeros, and the quote in the file name is escaped like cell text elsewhere.
         GOOPIRecord r;
         r.versionKind = 2;
         r.fileSpec20 = GBuffer("pic\"ture.tif");
         r.quality = 0;
         i.WriteOPIInfo(r, 1, 1, GRect());
     },
     {"\"Page\"\t\"1\"\t\"2147483600 1 1 0 0 0 0\"\t", "\"OPI version\"\t\"2.0\"\t", "\"File \"\t\"pic\\\"ture.tif\"\t",
      "\"Resolution \"\t\"[0.00 0.00]\"\t", "\"Crop rectangle \"\t\"[0.00 0.00 0.00 0.00]\"\t",
      "\"Image resolution \"\t\"[0 0]\"\t", "\"Overprint \"\t\"no\"\t"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableTextOperationTest, ::testing::ValuesIn(kOperationCases), ParamCaseName());

// Which chapters stay in the list.
struct MaskCase {
    std::string name;
    int32_t mask;
    bool certified;
    bool fontRow;
    // Expected chapters in list order; the files of all the others must have been deleted.
    std::vector<Chapter> kept;
};

std::ostream& operator<<(std::ostream& os, const MaskCase& c) {
    return os << c.name;
}

class TableTextMaskTest : public TableTextInterpreterTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(TableTextMaskTest, DropsOptionalChaptersThatStayEmpty) {
    const MaskCase& c = GetParam();
    // Without a font row the script stays empty from SetUp, so the check writes nothing and the
    // optional chapters remain empty.
    if (c.fontRow)
        gScript = [](GODBInterpreter& i) {
            i.WriteFontRow(GString("Arial"), 303003, 303004, 303002, 0, 0, 1, 1, GRect());
            return true;
        };
    V1FindingsBuilder(doc).Finding(kScriptedID, Name::kWarning);
    // Each case passes a record, and only the certified flag decides about the workflow chapter.
    // This is why the case with mask 0 does not list kCertification.
    GrSealmarkWorkflowInfo record;
    record.incomingCertified = c.certified;
    Interpret(c.mask, &record);
    GTable<GPathName> expected;
    for (Chapter chapter : c.kept) expected.Add(paths[size_t(chapter)]);
    // The counts must agree before the loop indexes both tables. The loop then checks the order as
    // well as the selection.
    ASSERT_EQ(interpreter->GetChapterPaths().GetCount(), expected.GetCount());
    for (size_t i = 0; i < expected.GetCount(); ++i) EXPECT_EQ(interpreter->GetChapterPaths()[i], expected[i]);
    // Dropped chapter files are gone.
    for (size_t k = 0; k < paths.GetCount(); ++k)
        EXPECT_EQ(std::filesystem::exists(paths[k].Path()), expected.Find(paths[k]) >= 0) << k;
}

// Findings and document information stay under every mask used here. 15 drops the four empty
// optional chapters, while 5, with bits 1 and 4, drops images and OPI and leaves fonts and
// colours. A row in a chapter outweighs its bit, as the font row shows.
const MaskCase kMaskCases[] = {
    {"mask 0 keeps every empty chapter", 0, false, false, {kFindings, kDocumentInfo, kFonts, kColors, kImages, kOPI}},
    {"mask 15 drops every empty one", 15, false, false, {kFindings, kDocumentInfo}},
    {"mask 15 keeps a chapter with rows", 15, false, true, {kFindings, kDocumentInfo, kFonts}},
    {"mask 5 drops images and OPI", 5, false, false, {kFindings, kDocumentInfo, kFonts, kColors}},
    {"certified record keeps the workflow chapter", -1, true, false, {kFindings, kDocumentInfo, kCertification}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableTextMaskTest, ::testing::ValuesIn(kMaskCases), ParamCaseName());

TEST_F(TableTextInterpreterTest, DocumentInformationShowsPermissionsAndDates) {
    XAReportFileInfo info;
    info.SetDIPath(GString("/data/in/Brochure.pdf"));
    // The value 8 alone makes both changing the document and adding annotations show as allowed,
    // while printing stays not allowed.
    info.SetNumber("Permissions", 0x08);
    info.SetNumber("Major", 1);
    info.SetNumber("Minor", 6);
    info.SetText("Title", GString("Spring \"sale\""));
    info.SetCreationDate(GBuffer("D:20240102030405Z"));
    interpreter->SetFileInfo(info);
    V1FindingsBuilder noFindings(doc);
    Interpret();
    // Values are collected in a list per label, so comparing with a one-element vector also proves
    // that the label occurs just once.
    std::map<std::string, std::vector<std::string>> values;
    for (const Row& row : Read(kDocumentInfo).rows)
        if (!row.blank) values[row.cells[0].GetUTF8()].push_back(row.cells[1].GetUTF8());
    EXPECT_EQ(values["File name"], std::vector<std::string>{"Brochure.pdf"});
    EXPECT_EQ(values["PDF version"], std::vector<std::string>{"1.6"});
    EXPECT_EQ(values["Title"], std::vector<std::string>{"Spring \"sale\""});
    EXPECT_EQ(values["Subject"], std::vector<std::string>{"(not set)"});
    ASSERT_EQ(values["Creation date"].size(), 1u);
    // rfind with position 0 tests for a prefix. Only the date is compared; the text after it is
    // left open.
    EXPECT_EQ(values["Creation date"][0].rfind("UTC: 2024-01-02", 0), 0u) << values["Creation date"][0];
    EXPECT_EQ(values["Changing the document"], std::vector<std::string>{"allowed"});
    EXPECT_EQ(values["Adding annotations"], std::vector<std::string>{"allowed"});
    EXPECT_EQ(values["Printing"], std::vector<std::string>{"not allowed"});
    EXPECT_EQ(values["Password"], std::vector<std::string>{"not allowed"});
}

TEST_F(TableTextInterpreterTest, CertificationChapterShowsBothHalves) {
    GrSealmarkWorkflowInfo record;
    InitSealmarkWorkflowInfoForTableReport(record);
    // Interpret writes the workflow chapter only when a half is certified, so without this flag
    // there would be no rows to read.
    record.incomingCertified = true;
    record.incomingProfileName = GString("Sheetfed \"offset\"");
    record.actions.Add(GString("Converted colours"));
    V1FindingsBuilder noFindings(doc);
    Interpret(0, &record);
    std::vector<std::string> labels;
    for (const Row& row : Read(kCertification).rows)
        if (!row.blank)
            labels.push_back(row.cells[0].GetUTF8() + row.cells[1].GetUTF8() + "=" + row.cells[2].GetUTF8());
    // The first two cells are joined, so a label is found whichever of the two columns holds it.
    // The outgoing half was never filled, and a single sentence stands where its profile rows
    // would be.
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Incoming document=", "Profile name=Sheetfed \"offset\"",
                          "Profile author=", "Profile company=", "Document status=", "Profile status=", "Actions=",
                          "Converted colours=", "Outgoing document=", "No outgoing document was generated="}));
}

TEST_F(TableTextInterpreterTest, RunWithoutRendererFailsAndLeavesNoFiles) {
    V1FindingsBuilder(doc).SystemRecord(8, 1);
    XAReportDatabase database(doc, false, false);
    XAReportFileInfo info;
    info.SetDIPath(GString(Path("in/doc.pdf")));
    const std::string report = Path("report.pdf");
    EXPECT_EQ(interpreter->WritePDFReport(database, GPathName(report), info, paths, 0, nullptr),
              GOInterpreteDBtoPDFReport::kRenderingFailed);
    // Document and report both lie under the test directory, so the path relative to the report is
    // in/doc.pdf. The call stores it in the info object it was given.
    EXPECT_EQ(info.GetRelativeDIPath(), GString("in/doc.pdf"));
    EXPECT_FALSE(std::filesystem::exists(report));
    for (size_t k = 0; k < paths.GetCount(); ++k) EXPECT_FALSE(std::filesystem::exists(paths[k].Path())) << k;
}

TEST_F(TableTextInterpreterTest, ChapterFilesOfAFailedRunGoWithTheInterpreter) {
    // The return type has to be written out: the body only throws, so it would be deduced as void,
    // which does not fit a script returning bool.
    gScript = [](GODBInterpreter& i) -> bool {
        // One row is written before the throw, so the run fails with its chapter files already in
        // use.
        i.WriteErrorRow(GODBInterpreter::kWarning, GString("half a report"), GODBInterpreter::kNoObjects);
        throw GException(kGErrBadFormat, GString("unreadable"));
    };
    V1FindingsBuilder(doc).Finding(kScriptedID, Name::kWarning);
    XAReportDatabase database(doc, false, false);
    XAReportFileInfo info;
    EXPECT_THROW(interpreter->WritePDFReport(database, GPathName(Path("report.pdf")), info, paths, 0, nullptr),
                 GException);
    // The chapter files stay listed (and on disk) until the interpreter ends.
    ASSERT_FALSE(interpreter->GetChapterPaths().IsEmpty());
    for (size_t k = 0; k < interpreter->GetChapterPaths().GetCount(); ++k)
        EXPECT_TRUE(std::filesystem::exists(interpreter->GetChapterPaths()[k].Path())) << k;
    // The interpreter is destroyed here instead of in TearDown, because its destruction is what
    // must delete the files. The global pointer is cleared first.
    GODBInterpreter::SetInstance(nullptr);
    interpreter.reset();
    for (size_t k = 0; k < paths.GetCount(); ++k) EXPECT_FALSE(std::filesystem::exists(paths[k].Path())) << k;
}

TEST_F(TableTextInterpreterTest, DocumentBytesAreReadWithinTheirBuffer) {
    // The bytes FE FF mark big-endian UTF-16, so 00 41 and 00 E9 give A and é. The length is
    // passed because the data contains zero bytes.
    EXPECT_EQ(GOInterpreteDBtoPDFReport::TextFromDocumentBytes(GBuffer("\xFE\xFF\x00\x41\x00\xE9", 6)),
              GString(u"A\u00e9"));
    // The literal is split before the e, since a hex escape would otherwise take it in as a
    // further digit. The seven bytes are valid UTF-8.
    EXPECT_EQ(GOInterpreteDBtoPDFReport::TextFromDocumentBytes(GBuffer("Gr\xC3\xBC\xC3\x9F"
                                                                       "e",
                                                                       7)),
              GString(u"Gr\u00fc\u00dfe"));
    // E9 at the end is not valid UTF-8, so the bytes are read as one character each and E9 becomes
    // é.
    EXPECT_EQ(GOInterpreteDBtoPDFReport::TextFromDocumentBytes(GBuffer("caf\xE9", 4)), GString(u"caf\u00e9"));
    EXPECT_EQ(GOInterpreteDBtoPDFReport::TextFromDocumentBytes(GBuffer("ab\0cd", 5)), GString("ab"));
    // The control byte 0x01 and the non-ASCII byte 0x80 each turn into one question mark, so the
    // length is kept.
    EXPECT_EQ(GOInterpreteDBtoPDFReport::ASCIIFromBytes(GBuffer("x\x01\x80y", 4)), GString("x??y"));
    EXPECT_EQ(GOInterpreteDBtoPDFReport::TextFromDocumentBytes(GBuffer()), GString());
}

TEST_F(TableTextInterpreterTest, SealmarkTextsOfTheTableReport) {
    GrSealmarkWorkflowInfo record;
    InitSealmarkWorkflowInfoForTableReport(record);
    // The second call does not undo the first: the document still counts as generated.
    SetOutgoingDocumentGeneratedForTableReport(record, 2);
    SetOutgoingDocumentGeneratedForTableReport(record, 1);
    EXPECT_TRUE(IsOutgoingDocumentGeneratedForTableReport(record));
    EXPECT_EQ(GetTableReportDocumentStatusText(8), GString());
    // Code -1 has a text of its own here, while 8 lies past the known codes and gives an empty
    // string.
    EXPECT_EQ(GetTableReportDocumentStatusText(-1).GetUTF8(), PoolUTF8(307131));
    EXPECT_EQ(GetTableReportDocumentStatusText(5).GetUTF8(), PoolUTF8(307134));
    SetOutgoingPreflightStatusForTableReport(record, true);  // locked: nothing
    EXPECT_TRUE(record.outgoingDocumentStatus.IsEmpty());
    record.outgoingStatusLocked = false;
    // The first call after unlocking fixes the text. The second, with the opposite result, leaves
    // it as it was.
    SetOutgoingPreflightStatusForTableReport(record, false);
    SetOutgoingPreflightStatusForTableReport(record, true);  // only once
    EXPECT_EQ(record.outgoingDocumentStatus.GetUTF8(), PoolUTF8(307133));
    // Two null profiles are accepted: the half gets state 0 and a fixed status text.
    SetOutgoingSealmarkInfoForTableReport(record, nullptr, nullptr);
    EXPECT_EQ(record.outgoingState, 0);
    EXPECT_EQ(record.outgoingProfileStatus, GString("no profile"));
}

}  // namespace
