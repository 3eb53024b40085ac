/*
 * Checks the description of a document that goes into a report: read from a PDF, copied, stored in
 * a report's private dictionary and read back. Described() writes the one input the tests share,
 * with its title, dates, marking and output intent known in advance. The values are compared with
 * pdfinfo where it reports them, and with qpdf-made variants of the same file for encryption and
 * linearization. The last tests cover the round trip through a saved report and the values of an
 * empty description.
 */
#include <gtest/gtest.h>

#include <string>

#include "GADocSaveParams.h"
#include "GODocument.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "XAReportFileInfo.h"
#include "OutsideJudges.h"

namespace {

class ReportFileInfoTest : public PdfBuilderTestDir {
protected:
    // A described document with an information dictionary, marked content and an output intent.
    std::string Described() {
        PdfBuilder b;
        // Version 1.6 comes back as major 1 and minor 6, both from the document and from the
        // stored report.
        b.SetVersion("1.6");
        // The entries include one date with a time zone and one that is no date, so that both ways
        // of reading a date are covered. No subject is given, and it is expected to be empty.
        b.SetInfoEntries(
            "/Title (Brochure) /Producer (Press 3) /Author (A. Writer) /Keywords (print, cmyk) "
            "/CreationDate (D:20240301120000+02'00') /ModDate (not a date) /Trapped /True");
        const int intent = b.AddObject("<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>");
        b.SetCatalogEntries("/MarkInfo << /Marked true >> /OutputIntents [" + std::to_string(intent) + " 0 R]");
        b.AddPage("/MediaBox [0 0 200 200]");
        const std::string path = Path("described.pdf");
        EXPECT_TRUE(b.WriteTo(path));
        return path;
    }
};

TEST_F(ReportFileInfoTest, DescribesTheDocumentAsPdfinfoSeesIt) {
    const std::string path = Described();
    GODocument document{GPathName(path)};
    const XAReportFileInfo info(document);
    EXPECT_EQ(info.GetDIPath(), GString(path));
    RequireTools("pdfinfo");
    {
        EXPECT_EQ(info.GetTitle().GetUTF8(), PdfInfoValue(path, "Title"));
        EXPECT_EQ(info.GetProducer().GetUTF8(), PdfInfoValue(path, "Producer"));
        EXPECT_EQ(info.GetAuthor().GetUTF8(), PdfInfoValue(path, "Author"));
        // pdfinfo prints the version as one text, so the two numbers are joined to "1.6" before
        // the comparison.
        EXPECT_EQ(std::to_string(info.GetMajorVersion()) + "." + std::to_string(info.GetMinorVersion()),
                  PdfInfoValue(path, "PDF version"));
    }
    EXPECT_EQ(info.GetKeywords(), GString("print, cmyk"));
    EXPECT_TRUE(info.GetSubject().IsEmpty());
    EXPECT_EQ(info.GetTrapped(), XAReportFileInfo::kTrappedTrue);
    EXPECT_EQ(info.GetMarkedState(), XAReportFileInfo::kStateYes);
    EXPECT_EQ(info.GetOutputIntentState(), XAReportFileInfo::kStateYes);
    EXPECT_FALSE(info.IsEncrypted());
    EXPECT_FALSE(info.IsLinearized());
    EXPECT_FALSE(info.HasForms());
    EXPECT_EQ(info.GetEncryptionMethod(), XAReportFileInfo::kNotEncrypted);
    // Dates in UTC and as written; an unreadable date is no date.
    EXPECT_EQ(info.GetCreationDate(true, true), GString("2024-03-01 10:00:00"));
    // The first argument asks for the time of day and the second for UTC. The file says 12:00 at
    // +02:00, which is 10:00 in UTC; with the second argument false the time and its offset stay
    // as written.
    EXPECT_EQ(info.GetCreationDate(true, false), GString("2024-03-01 12:00:00 +02:00"));
    EXPECT_EQ(info.GetCreationDate(false, true), GString("2024-03-01"));
    EXPECT_TRUE(info.GetModDate(true, true).IsEmpty());
}

TEST_F(ReportFileInfoTest, EncryptionAndLinearizationAreRecognised) {
    RequireTools("qpdf");
    const std::string path = Described();
    // Each case is a set of qpdf options with the encryption method and linearization expected
    // from the result. The user password is empty, so the files open without one; the RC4 case
    // needs --allow-weak-crypto because newer qpdf refuses to write that cipher otherwise.
    const struct {
        const char* name;
        std::string options;
        int32_t method;
        bool linearized;
    } cases[] = {
        {"aes256", "--encrypt '' owner 256 --", XAReportFileInfo::kAES256, false},
        {"aes128", "--encrypt '' owner 128 --use-aes=y --", XAReportFileInfo::kAES128, false},
        {"rc4", "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --", XAReportFileInfo::kRC4, false},
        {"linearized", "--linearize", XAReportFileInfo::kNotEncrypted, true},
    };
    for (const auto& c : cases) {
        const std::string out = Path(std::string(c.name) + ".pdf");
        // Without the converted file there is nothing to open, so a failing qpdf ends the test
        // here.
        ASSERT_EQ(RunTestCommand("qpdf " + c.options + " " + ShellQuote(path) + " " + ShellQuote(out)).exitCode, 0)
            << c.name;
        GODocument document{GPathName(out)};
        const XAReportFileInfo info(document);
        EXPECT_EQ(info.GetEncryptionMethod(), c.method) << c.name;
        EXPECT_EQ(info.IsEncrypted(), c.method != XAReportFileInfo::kNotEncrypted) << c.name;
        EXPECT_EQ(info.IsLinearized(), c.linearized) << c.name;
        // Strings are encrypted along with the rest of the file, so a correct title shows that the
        // document was really decrypted and not just recognised.
        EXPECT_EQ(info.GetTitle(), GString("Brochure")) << c.name;
    }
}

TEST_F(ReportFileInfoTest, KeptInAReportPdfAndReadBack) {
    GODocument document{GPathName(Described())};
    XAReportFileInfo info(document);
    info.SetProfile(GString("Sheetfed offset"), GString("Prepress"), GString(""));
    info.SetRelativeDIPath(GString("docs/described.pdf"));
    XAReportFileInfo copy;
    // The copy is what gets written, so a field that Set forgets would be missing from everything
    // read back below.
    copy.Set(info);

    GADoc report;
    report.Open();
    // An indirect object, so the catalog holds a reference and entries added by CopyTo afterwards
    // still belong to the same dictionary.
    GADict privateDict(report, GAPersistentObject::kIndirect);
    report.GetCatalog().Put("QVZL:Brenmoor", privateDict);
    copy.CopyTo(report, privateDict);
    const std::string path = Path("report.pdf");
    report.Save(GADocSaveParams(0, GPathName(path), 0, 0));
    report.Close();
    EXPECT_TRUE(QpdfCheck(path));

    GADoc saved{GPathName(path)};
    GADict savedPrivate;
    ASSERT_TRUE(saved.GetCatalog().GetDict("QVZL:Brenmoor", savedPrivate));
    GADict stored;
    ASSERT_TRUE(savedPrivate.GetDict("FileInfo", stored));
    // Stored in UTC with the offset spelled out: 12:00 at +02:00 becomes 10:00 at +00:00.
    EXPECT_EQ(stored.GetTextValue("Creation Date2"), GString("2024-03-01T10:00:00+00:00"));
    XAReportFileInfo read;
    ASSERT_TRUE(read.ReadFrom(savedPrivate));
    EXPECT_EQ(read.GetProfileName(), GString("Sheetfed offset"));
    EXPECT_EQ(read.GetProfileAuthor(), GString("Prepress"));
    EXPECT_TRUE(read.GetProfileCompany().IsEmpty());
    EXPECT_EQ(read.GetRelativeDIPath(), GString("docs/described.pdf"));
    EXPECT_EQ(read.GetDIPath(), info.GetDIPath());
    EXPECT_EQ(read.GetTitle(), GString("Brochure"));
    EXPECT_EQ(read.GetMajorVersion(), 1);
    EXPECT_EQ(read.GetMinorVersion(), 6);
    EXPECT_EQ(read.GetTrapped(), XAReportFileInfo::kTrappedTrue);
    // Compares the form that is not turned into UTC, so the original +02:00 offset has to survive
    // the storage as well.
    EXPECT_EQ(read.GetCreationDate(true, false), info.GetCreationDate(true, false));
    EXPECT_EQ(read.GetUniqueID(), info.GetUniqueID());
    // A private dictionary without file information reads nothing.
    GADict empty(saved);
    // The false return leaves the object alone: the title from the earlier successful read is
    // still there.
    EXPECT_FALSE(read.ReadFrom(empty));
    EXPECT_EQ(read.GetTitle(), GString("Brochure"));
    saved.Close();
}

// A description that was never filled is told apart by its values: -1 for both version numbers, no
// date, and an unknown state instead of a plain no.
TEST_F(ReportFileInfoTest, EmptyInformationHasNoVersion) {
    const XAReportFileInfo info;
    EXPECT_EQ(info.GetMajorVersion(), -1);
    EXPECT_EQ(info.GetMinorVersion(), -1);
    EXPECT_TRUE(info.GetCreationDate(true, true).IsEmpty());
    EXPECT_EQ(info.GetOutputIntentState(), XAReportFileInfo::kStateUnknown);
}

}  // namespace
