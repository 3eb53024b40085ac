/*
 * Checks that findings databases, file information and customiser texts survive being turned into
 * PDF objects and back. Each test builds its data, writes it into a document through the class's
 * own object form, reads it again and compares the two sides. For databases the comparison is on
 * the bytes of Save. Where it can, a test also asks qpdf or pdfinfo, so that the library does not
 * only agree with itself. Objects of the wrong form have to raise GException and leave the
 * receiving chain as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FindingsBuilder.h"
#include "GADict.h"
#include "GADocSaveParams.h"
#include "GAStream.h"
#include "GException.h"
#include "GODocument.h"
#include "GrRDBChain.h"
#include "GrReportCategory.h"
#include "GrReportCustomiser.h"
#include "GrReportDatabase.h"
#include "GrValueFileInfo.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {

// The folder is named after the running test, so this can only be called from inside one;
// elsewhere current_test_info returns null. Leftovers of an earlier run are removed first.
std::filesystem::path TestFolder() {
    auto folder = std::filesystem::temp_directory_path() /
                  ("findingsdb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string TwoPagePdf(const std::filesystem::path& folder) {
    PdfBuilder b;
    b.SetInfoEntries("/Title (Findings test) /Author (Tester) /Trapped /True /CreationDate (D:20240102103000Z)");
    // Only this page has a thumbnail, through object 10 set below. FileInformationOfADocument
    // depends on the second page having none.
    b.AddPage("/MediaBox [0 0 200 200] /Thumb 10 0 R", "0 0 m 10 10 l S");
    b.AddPage("/MediaBox [0 0 300 300]", "1 0 0 rg 0 0 10 10 re f");
    b.SetObject(10, "<< /Length 0 >>\nstream\n\nendstream");
    std::string path = (folder / "input.pdf").string();
    // ASSERT cannot be used here, since it returns without a value and this function returns a
    // string.
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

void ExpectQpdfCheck(const std::string& path) {
    RequireTools("qpdf");
    // qpdf's messages are joined to its normal output so that a failure shows them. It exits with
    // 0 only if it found neither errors nor warnings.
    GTestCommandResult r = RunTestCommand("qpdf --check " + ShellQuote(path) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace

TEST(FindingsPdf, DatabasesSavedIntoAPdfReadBackTheSame) {
    auto folder = TestFolder();
    std::string input = TwoPagePdf(folder);
    std::string output = (folder / "with_findings.pdf").string();

    GrRDBChain chain;
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    FindingsBuilder signOffs(*chain.GetSignOffRDB(true));
    signOffs.Content(signOffs.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Font not embedded", 2001, true),
                     2, 7);
    {
        GADoc doc{GPathName(input)};
        GAObject reportDb, signOffDb;
        // SaveAll creates the objects inside doc, so they have to be linked from the catalog and
        // saved before doc goes out of scope. The report database becomes one stream and the
        // sign-offs an array.
        chain.SaveAll(doc, reportDb, signOffDb);
        ASSERT_TRUE(reportDb.IsStream());
        ASSERT_TRUE(signOffDb.IsArray());
        long version = 0;
        EXPECT_TRUE(GAStream(reportDb).GetDict().GetInteger("Version", version));
        EXPECT_EQ(version, 2);
        // Where the report layer keeps them: the private catalog dictionary.
        GADict priv(doc);
        priv.Put("ReportDatabase", reportDb);
        priv.Put("SignOffDatabase", signOffDb);
        doc.GetCatalog().Put("QVZL:Brenmoor", priv);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    }
    ExpectQpdfCheck(output);

    GADoc back{GPathName(output)};
    GADict priv;
    ASSERT_TRUE(back.GetCatalog().GetDict("QVZL:Brenmoor", priv));
    GrRDBChain loaded;
    // LoadAll takes the two objects in the order in which SaveAll gave them out.
    loaded.LoadAll(priv.Get("ReportDatabase"), priv.Get("SignOffDatabase"));
    ASSERT_NE(loaded.GetPreflightRDB(false), nullptr);
    ASSERT_NE(loaded.GetSignOffRDB(false), nullptr);
    EXPECT_EQ(loaded.GetPreflightRDB(false)->Save(), chain.GetPreflightRDB(false)->Save());
    EXPECT_EQ(loaded.GetSignOffRDB(false)->Save(), chain.GetSignOffRDB(false)->Save());
    // The decoded stream is the database file itself, also as an outside tool decodes it.
    GAStream stream(priv.Get("ReportDatabase"));
    EXPECT_EQ(stream.GetDecodedData(GAStream::kDecodeGeneralized), chain.GetPreflightRDB(false)->Save());
    RequireTools("qpdf");
    {
        std::string extracted = (folder / "extracted.rdb").string();
        GTestCommandResult r =
            RunTestCommand("qpdf --show-object=" + std::to_string(stream.GetObjNum()) + " --filtered-stream-data " +
                           ShellQuote(output) + " > " + ShellQuote(extracted));
        ASSERT_EQ(r.exitCode, 0);
        GrReportDatabase fromTool;
        fromTool.LoadFromFile(GPathName(extracted));
        EXPECT_EQ(fromTool.Save(), chain.GetPreflightRDB(false)->Save());
    }
    std::filesystem::remove_all(folder);
}

TEST(FindingsPdf, ObjectsOfAnotherFormAreRefused) {
    GADoc doc;
    doc.Open();
    GrRDBChain chain;
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    GAObject reportDb, signOffDb;
    chain.SaveAll(doc, reportDb, signOffDb);
    EXPECT_FALSE(signOffDb.IsValid());  // no sign-off database: nothing

    GrRDBChain other;
    FindingsBuilder::FillSample(*other.GetPreflightRDB(true));
    GAStream wrongVersion(doc, GBuffer("x"));
    wrongVersion.GetDict().PutInteger("Version", 3);
    // The right version and the right opening bytes get this stream past the first checks, so the
    // refusal has to come from reading the body.
    GAStream garbage(doc, GBuffer("TVXFDB\r\n garbage"));
    garbage.GetDict().PutInteger("Version", 2);
    const GAObject bad[] = {GANumber(5L), wrongVersion, garbage};
    for (const GAObject& o : bad) {
        // One chain is used for the whole list, so each refusal also shows that the one before did
        // no harm.
        EXPECT_THROW(other.LoadAll(o, GAObject()), GException);
        EXPECT_EQ(other.GetPreflightRDB(false)->GetNumLogs(), 7u);  // unchanged
    }
    // A good report database does not make up for a sign-off object of the wrong form. An object
    // that is not valid, by contrast, means there are no sign-offs and is accepted.
    EXPECT_THROW(other.LoadAll(reportDb, GANumber(1L)), GException);
    EXPECT_NO_THROW(other.LoadAll(reportDb, GAObject()));
    EXPECT_EQ(other.GetSignOffRDB(false), nullptr);
}

TEST(FindingsPdf, FileInformationOfADocument) {
    auto folder = TestFolder();
    std::string input = TwoPagePdf(folder);
    GADoc doc{GPathName(input)};
    // An empty range stands for the whole document, so both pages count here.
    GrValueFileInfo all(doc, GRange());
    EXPECT_EQ(all.fTitle, GString("Findings test"));
    EXPECT_EQ(all.fAuthor, GString("Tester"));
    EXPECT_EQ(all.fTrapped, 2);
    EXPECT_EQ(all.fNumPages, 2);
    EXPECT_EQ(all.fContainsThumbnails, 2);  // some pages
    EXPECT_EQ(all.fEncryptionType, 0);
    EXPECT_FALSE(all.fWasRepairedOnOpen);
    EXPECT_EQ(all.GetDIPath(), GPathName(input).GetDIPathString());
    // This range covers the first page alone. Had it included the second, the result would be 2
    // again, as for the whole document.
    GrValueFileInfo first(doc, GRange(int64_t(0), int64_t(1)));
    EXPECT_EQ(first.fContainsThumbnails, 1);  // all pages of the range
    GODocument model(doc, false);
    // Reading through the document model has to give the same information as reading the document
    // directly.
    EXPECT_TRUE(GrValueFileInfo(model, GRange()) == all);

    RequireTools("pdfinfo");
    EXPECT_EQ(PdfInfoValue(input, "Pages"), "2");
    EXPECT_EQ(PdfInfoValue(input, "PDF version"), "1." + std::to_string(all.fMinor));

    // The object form keeps every field.
    all.SetRelativeDIPath(GString("in/input.pdf"));
    GADoc target;
    target.Open();
    GrValueFileInfo back = GrValueFileInfo::FromGAObject(all.ToGAObject(target));
    EXPECT_TRUE(back == all);
    EXPECT_THROW(GrValueFileInfo::FromGAObject(GANumber(1L)), GException);
    std::filesystem::remove_all(folder);
}

TEST(FindingsPdf, CustomiserObjectForm) {
    GrReportCustomiser c;
    c.UpdateOverrideStrings({{4309473, GString(u"Schrift %FontName% fehlt")}, {12, GString("x")}}, true);
    GADoc doc;
    doc.Open();
    GrReportCustomiser back;
    back.FromGAObject(c.ToGAObject(doc));
    EXPECT_TRUE(back == c);
    // A null object clears the customiser; the two texts loaded just before must not remain.
    back.FromGAObject(GAObject::Null());
    EXPECT_FALSE(back.HasOverrideStrings());
}
