/*
 * Checks the record that marks a PDF as an annotated report, above all its stamp: 24 numbers in a
 * fixed-width text field, 16 for an MD5 digest and 8 for the file length. The fixture writes a
 * small edit document, adds the record and saves it with its stamp, and the tests then recompute
 * the stamp with md5sum, change the bytes and ask for the status again. Hand-written records cover
 * documents that never became finished reports. The last tests check the number format and the
 * tokenizer's read positions on their own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GInStreamTokenizer.h"
#include "GStream.h"
#include "GrAnnotatedReportRecord.h"
#include "GrAnnotatedReportRemoval.h"
#include "GrReportPDFData.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"

namespace {
using namespace GrAnnotatedReportSupport;

std::string OnePagePdf() {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 200 200]", "% marker A\n0 0 1 rg 10 10 50 50 re f\n");
    return pdf.Build();
}

class AnnotatedRecordTest : public PdfBuilderTestDir {
protected:
    // A report file: the edit document, marked and saved with its stamp. Returns the
    // length of the edit document.
    int64_t MakeStampedReport(const std::string& path) {
        // EXPECT is used because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(PdfBuilder::WriteFile(path, OnePagePdf()));
        // The length has to be taken before the record is added, as the saved report is longer
        // than the edit document it starts with.
        const int64_t length = int64_t(std::filesystem::file_size(path));
        GADoc doc{GPathName(path)};
        SetAnnotatedReportVersion(doc);
        // Must come before PageMode is set below. The stored keys describe the edit document,
        // which has no page mode, and storing them later would record the report's own value.
        StoreRestoreKeys(doc);
        doc.GetCatalog().PutName("PageMode", GName("UseOutlines"));
        SaveWithStamp(doc, length);
        doc.Close();
        return length;
    }

    // The offset of the stamp field in a saved report, found through a fresh reading.
    static int64_t FieldOffset(const std::string& path) {
        GADoc doc{GPathName(path)};
        GADict record = GetAnnotatedReportDict(doc);
        return FindStampField(doc, record.Get("AnnotatedReportStamp"));
    }

    static int32_t Status(const std::string& path) {
        GADoc doc{GPathName(path)};
        return GetAnnotatedReportStatus(doc);
    }
};

TEST_F(AnnotatedRecordTest, StampIsTheDigestOfTheFileWithoutItsFieldAndTheLength) {
    const std::string path = Path("report.pdf");
    const int64_t editLength = MakeStampedReport(path);
    std::string qpdf;
    EXPECT_TRUE(QpdfCheck(path, &qpdf)) << qpdf;

    const std::string bytes = PdfBuilder::ReadFile(path);
    const int64_t offset = FieldOffset(path);
    ASSERT_GT(offset, 0);
    // Brackets right before and after the field show that both its offset and its length are
    // correct, which the cutting below depends on.
    ASSERT_EQ(bytes[size_t(offset - 1)], '[');
    ASSERT_EQ(bytes[size_t(offset + kStampFieldLength)], ']');
    // The edit document is the start of the report, byte for byte.
    EXPECT_EQ(bytes.substr(0, size_t(editLength)), OnePagePdf());

    // md5sum judges the digest over the file with the 95-character field left out.
    const std::string cut = Path("cut.bin");
    // The brackets stay in the digested bytes; only the 95 characters between them are left out,
    // which are 24 numbers of 3 characters and 23 spaces.
    ASSERT_TRUE(PdfBuilder::WriteFile(cut, bytes.substr(0, size_t(offset)) + bytes.substr(size_t(offset) + 95)));
    const auto md5 = RunTestCommand("md5sum " + ShellQuote(cut));
    ASSERT_EQ(md5.exitCode, 0);
    // Turns the 32 hex digits that md5sum prints first into 16 decimal numbers, so "1f" becomes
    // 31.
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += std::to_string(std::stoi(md5.output.substr(size_t(2 * i), 2), nullptr, 16)) + " ";
    // The length counts the whole file, field included, and is written with its lowest byte first:
    // 1000 would give 232 3 0 0 0 0 0 0.
    uint64_t size = bytes.size();
    for (int i = 0; i < 8; ++i, size >>= 8) expected += std::to_string(size & 0xff) + " ";

    std::string written;
    std::istringstream field(bytes.substr(size_t(offset), 95));
    // Reading through the stream drops the padding, so both strings hold the same numbers with
    // single spaces.
    for (int value; field >> value;) written += std::to_string(value) + " ";
    EXPECT_EQ(written, expected);

    EXPECT_EQ(Status(path), kStampVerified);
    GADoc doc{GPathName(path)};
    int64_t recorded = 0;
    ASSERT_TRUE(GetEditDocumentLength(doc, recorded));
    EXPECT_EQ(recorded, editLength);
    // The restore keys hold what the edit document had: no page mode.
    GADict restore = GetAnnotatedReportDict(doc).GetDictValue("RestoreEditDocumentKeys");
    ASSERT_TRUE(restore.IsValid());
    EXPECT_FALSE(restore.Has("PageMode"));
}

TEST_F(AnnotatedRecordTest, ChangesAfterStampingAreFound) {
    struct Case {
        const char* name;
        int32_t status;
        // Edits the bytes in place; offset is where the stamp field starts. The rows that rewrite
        // the field must keep its 95 characters, or the file length would change as well.
        void (*change)(std::string& bytes, int64_t offset);
    };
    const Case cases[] = {
        {"one byte appended", kStampDiffers, [](std::string& b, int64_t) { b += "\n"; }},
        {"a byte outside the field", kStampDiffers, [](std::string& b, int64_t) { b[b.find("% marker A") + 9] = 'B'; }},
        {"only the spacing of the field", kStampVerified,
         [](std::string& b, int64_t offset) {
             // The same numbers, left-aligned in their three characters.
             std::istringstream in(b.substr(size_t(offset), 95));
             std::string text;
             for (int value; in >> value;) {
                 char field[8];
                 // Pads on the right, so 5 becomes "5" and two spaces instead of two spaces and
                 // "5". The numbers stay equal and the digest leaves the field out, hence the
                 // stamp still verifies.
                 std::snprintf(field, sizeof field, "%-3d", value);
                 text += (text.empty() ? "" : " ") + std::string(field);
             }
             // A failure here leaves only the lambda, before the replacement is made, and the test
             // is already marked as failed.
             ASSERT_EQ(text.size(), 95u);
             b.replace(size_t(offset), 95, text);
         }},
        {"the placeholder put back", kStampDiffers,
         [](std::string& b, int64_t offset) {
             std::string text = "999";
             // 3 + 23 * 4 = 95 characters, so the file keeps its length. The low byte of 999 is
             // 231, which cannot match the length's highest byte, 0 for so small a file.
             for (int i = 1; i < 24; ++i) text += " 999";
             b.replace(size_t(offset), 95, text);
         }},
        {"a number above 255 counts by its low byte", kStampVerified,
         [](std::string& b, int64_t offset) {
             const int first = std::stoi(b.substr(size_t(offset), 3));
             // The sum lies between 256 and 511 and so always takes three characters. For example
             // 7 becomes 263, whose low byte is 7 again.
             b.replace(size_t(offset), 3, std::to_string(first + 256));
         }},
    };
    const std::string path = Path("report.pdf");
    MakeStampedReport(path);
    const std::string original = PdfBuilder::ReadFile(path);
    const int64_t offset = FieldOffset(path);
    ASSERT_GT(offset, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the untouched report, so the changes do not add up.
        std::string bytes = original;
        c.change(bytes, offset);
        const std::string changed = Path("changed.pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(changed, bytes));
        EXPECT_EQ(Status(changed), c.status);
    }
}

TEST_F(AnnotatedRecordTest, StatusOfDocumentsThatAreNoFinishedReports) {
    struct Case {
        const char* name;
        const char* privateDict;  // the private catalog dictionary, "" for none
        int32_t status;
    };
    // The rows also fix which test comes first: version 2 gives the unknown version even though
    // the stamp is missing too, while a record without a version is judged by its missing stamp.
    const Case cases[] = {
        {"no private dictionary", "", kNotAnnotatedReport},
        {"no record", "<< /PreflightEngine (x) >>", kNotAnnotatedReport},
        {"record that is no dictionary", "<< /AnnotatedReport 5 >>", kNotAnnotatedReport},
        {"newer record version", "<< /AnnotatedReport << /AnnotatedReportVersion 2 >> >>", kUnknownReportVersion},
        {"no version, no stamp", "<< /AnnotatedReport << /EditDocumentLength 10 >> >>", kNoStamp},
        {"stamp that is no array",
         "<< /AnnotatedReport << /AnnotatedReportVersion 1 /EditDocumentLength 10 /AnnotatedReportStamp (x) >> >>",
         kNoStamp},
        {"stamp without length", "<< /AnnotatedReport << /AnnotatedReportVersion 1 /AnnotatedReportStamp [1 2] >> >>",
         kNoStamp},
        {"damaged stamp",
         "<< /AnnotatedReport << /AnnotatedReportVersion 1 /EditDocumentLength 10 /AnnotatedReportStamp [1 2] >> >>",
         kStampDiffers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.AddPage("/MediaBox [0 0 100 100]");
        if (*c.privateDict) pdf.SetCatalogEntries(std::string("/QVZL:Brenmoor ") + c.privateDict);
        const std::string path = Path("status.pdf");
        ASSERT_TRUE(pdf.WriteTo(path));
        GADoc doc{GPathName(path)};
        // Counted before the first query, so an object added by any lookup would show in the
        // comparison below.
        const size_t objects = doc.GetObjectCount();
        EXPECT_EQ(GetAnnotatedReportStatus(doc), c.status);
        int64_t length = 0;
        // A length in the record is not enough: two rows with /EditDocumentLength 10 but no stamp
        // array give kNoStamp, and reading the length must fail for them.
        EXPECT_EQ(GetEditDocumentLength(doc, length), c.status >= kStampVerified || c.status == kStampDiffers);
        if (!*c.privateDict) {
            // Asking adds nothing.
            EXPECT_FALSE(doc.GetCatalog().Has(kGrPrivateCatalogKey));
            EXPECT_EQ(doc.GetObjectCount(), objects);
        }
        EXPECT_FALSE(VerifyAnnotatedReportStamp(doc));
        // Extracting needs both the length and the stamp array.
        EXPECT_EQ(ExtractEditDocument(doc, GPathName(Path("extracted.pdf"))), c.status == kStampDiffers);
    }
}

TEST(AnnotatedStampText, BytesAreRightAlignedInThreeCharacters) {
    const std::pair<uint8_t, const char*> cases[] = {{0, "  0"}, {5, "  5"}, {48, " 48"}, {200, "200"}, {255, "255"}};
    for (const auto& [byte, text] : cases) {
        // The buffer starts with "x" to show that the text is appended and does not replace what
        // is there.
        GBuffer out("x");
        FormatStampByte(byte, out);
        EXPECT_EQ(out.Str(), std::string("x") + text);
    }
}

TEST(AnnotatedStampText, TokenizerReportsReadPositionsAfterEachToken) {
    GMemoryInStream in(GBuffer("12 0 obj\n[999 -3 x]"));
    // Only "[" is given as an extra separator, so "]" does not end a word and the last token is
    // "x]". "obj" is reported as a keyword because it is in the list.
    GInStreamTokenizer tokens(in, "[", {"obj"});
    struct Expected {
        GInStreamTokenizer::TokenType type;
        const char* text;
        int64_t position;
    };
    const Expected expected[] = {
        {GInStreamTokenizer::kInteger, "12", 2},   {GInStreamTokenizer::kSeparator, " ", 3},
        {GInStreamTokenizer::kInteger, "0", 4},    {GInStreamTokenizer::kSeparator, " ", 5},
        {GInStreamTokenizer::kKeyword, "obj", 8},  {GInStreamTokenizer::kSeparator, "\n", 9},
        {GInStreamTokenizer::kSeparator, "[", 10}, {GInStreamTokenizer::kInteger, "999", 13},
        {GInStreamTokenizer::kSeparator, " ", 14}, {GInStreamTokenizer::kInteger, "-3", 16},
        {GInStreamTokenizer::kSeparator, " ", 17}, {GInStreamTokenizer::kWord, "x]", 19},
        {GInStreamTokenizer::kEnd, "", 19},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(tokens.Next(), e.type) << e.text;
        EXPECT_EQ(tokens.GetText(), e.text);
        // The position is the end of the token just returned, without any character read ahead:
        // after "12" it is 2, although the space must be seen to end the number. At the end it
        // stays at 19, the length of the input.
        EXPECT_EQ(tokens.GetReadPosition(), e.position) << e.text;
    }
}

}  // namespace
