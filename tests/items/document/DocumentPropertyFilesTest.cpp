// The document items compiled into profiles and run over real files: what they report and
// what their fixes write, judged by qpdf and poppler.
#include <gtest/gtest.h>

#include <regex>

#include "DocumentItemRun.h"
#include "DocumentPropertyItemClasses.h"
#include "GOVActionsLayer.h"
#include "GOVCheckfixStrings.h"
#include "GpetCompression.h"
#include "GpetDocumentDates.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentFlags.h"
#include "GpetLayers.h"
#include "GpetProfileItemManager.h"
#include "GpetSecurity.h"
#include "GException.h"
#include "HostilePdfs.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"
#include "FilterData.h"

namespace {
namespace TARVEX_UNITY_ID {

// Builds small PDF files, runs compiled item profiles over them and lets programs outside the
// tested code judge the results. MakeFile writes a one-page file with a chosen filter, and
// QpdfCopy derives compressed, encrypted or linearized variants from it. A test then counts the
// findings RunItemProfile returns and, where a fix wrote an output, reads it back through qpdf,
// pdfinfo, pdftotext or a byte count. Several tests also run the check over the fixed file, so a
// fix must satisfy its own check as well. The files share one temporary directory, so each test
// uses its own names.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "docprops_" + name;
}

// Passes on standard output only: error text is thrown away and the exit code is dropped. A
// program that fails before printing looks like empty output, so callers compare with an expected
// value.
std::string Tool(const std::string& command) {
    return RunTestCommand(command + " 2>/dev/null").output;
}

// Takes the rest of the line after the label and its padding, so "Pages:   1" gives "1". The label
// must start a line, which keeps a field from matching inside another one's value. The field goes
// into the regular expression as it is, so it must not hold characters with a special meaning
// there. A missing field gives an empty string.
std::string PdfInfoField(const std::string& path, const std::string& field) {
    const std::string out = Tool("pdfinfo " + ShellQuote(path));
    std::smatch m;
    if (std::regex_search(out, m, std::regex("(^|\n)" + field + ": +([^\n]*)"))) return m[2];
    return std::string();
}

// The closing dash sends the text to standard output instead of a file. Two files without text
// compare equal, so a comparison proves something only when one side is known to hold text.
std::string Text(const std::string& path) {
    return Tool("pdftotext " + ShellQuote(path) + " -");
}

// Bytes of the file past its header lines that are not 7-bit text.
size_t BinaryBytesAfterHeader(const std::string& path) {
    const std::string bytes = PdfBuilder::ReadFile(path);
    // npos plus one wraps round to 0, so a file with fewer than two line breaks is counted from
    // its first byte.
    size_t start = bytes.find('\n');
    start = bytes.find('\n', start + 1);  // the header and the binary comment line
    size_t count = 0;
    // The cast matters where char is signed: there a byte such as 0xE2 is negative and would never
    // reach 0x80.
    for (size_t i = start + 1; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) ++count;
    return count;
}

// Runs qpdf with the options over the input, writing the output; true when it succeeded.
bool QpdfCopy(const std::string& options, const std::string& in, const std::string& out) {
    // The options stay unquoted because one string can hold several arguments; only the paths are
    // quoted. Success means exit code 0, so a run that qpdf ends with code 3 for warnings counts
    // as failed too.
    return RunTestCommand("qpdf " + options + " " + ShellQuote(in) + " " + ShellQuote(out) + " >/dev/null 2>&1")
               .exitCode == 0;
}

// Plain 7-bit text, so it can stand unfiltered in a file that has to be ASCII. /F1 must match the
// font name in the resources MakeFile gives the form.
const char* kContent = "BT /F1 24 Tf 72 700 Td (Hello layers and streams) Tj ET";

// A one-page file that draws its text through a form whose stream is stored with the given
// filter entries and data (the page's own content stream is plain "/X1 Do").
std::string MakeFile(const std::string& name, const std::string& filterEntries, const std::string& data,
                     const std::string& catalog = std::string(), const std::string& info = std::string()) {
    PdfBuilder b;
    // Objects are added bottom up, because a reference needs the number the builder returned: the
    // font's for the form, the form's for the page. The data must already be encoded as the filter
    // entries say.
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 " +
                                     std::to_string(font) + " 0 R >> >> " + filterEntries,
                                 data);
    // The page only invokes the form, so the file has two content streams: the page's, always
    // plain, and the form's with the chosen filter. The stream counts of one and two in the tests
    // rest on this.
    b.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /X1 " + std::to_string(form) + " 0 R >> >>", "/X1 Do");
    if (!catalog.empty()) b.SetCatalogEntries(catalog);
    if (!info.empty()) b.SetInfoEntries(info);
    const std::string path = Temp(name + ".pdf");
    b.WriteTo(path);
    return path;
}

class DocumentPropertyFiles : public ItemClassesTest {
protected:
    DocumentPropertyFiles() : ItemClassesTest(DocumentPropertyItemClasses()) {}
    void SetUp() override {
        RequireTools("qpdf", "pdfinfo", "pdftotext");
        ItemClassesTest::SetUp();
    }
    // A profile of the encoding item (type 12) asking for ASCII or binary data, its fix on or
    // off (a fixing profile when on).
    static std::unique_ptr<ItemTestProfile> EncodingProfile(bool ascii, bool fix) {
        // Without the data format parameter the item keeps its default, which is binary; 1 asks
        // for ASCII. The fix flag is used twice, as the item's own switch and to make the whole
        // profile a fixing one.
        Parameters parameters;
        if (ascii) parameters.push_back({GpetDocumentEncoding::kDataFormat, GValue(1L)});
        if (fix) parameters.push_back({GpetDocumentEncoding::kFixOn, GValue(true)});
        return Profile(12, parameters, fix);
    }
    // The compression fix over the file with one stream of the filter: that stream
    // recompressed, the saved file sound with the same text and without the filter; its path.
    std::string ExpectFilterReplaced(const std::string& in, const std::string& outName, const std::string& filter) {
        // The check option stays unset, so the plain page stream is left alone and exactly one
        // stream, the form's, is counted.
        auto fix = Profile(10, {{GpetCompressionOptimal::kFixOn, GValue(true)}}, true);
        const std::string out = Temp(outName);
        EXPECT_EQ(CountFindings(RunItemProfile(*fix, in, out), kStrStreamRecompressed), 1u);
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(Text(out), Text(in));
        // grep -c prints 0 when nothing matches, so its output can be compared directly. A
        // stream's dictionary cannot be inside an object stream, so a filter name left there would
        // be visible to grep.
        EXPECT_EQ(Tool("grep -c " + filter + " " + ShellQuote(out)), "0\n");
        return out;
    }
    // The findings of an encoding fix over a one-document file: changed, or not changed, once.
    static void ExpectEncodingChanged(const std::vector<int32_t>& found, bool changed) {
        // Both findings are counted, so a run that reports both of them, or neither, fails.
        EXPECT_EQ(CountFindings(found, kStrDocumentEncodingChanged), changed ? 1u : 0u);
        EXPECT_EQ(CountFindings(found, kStrDocumentEncodingNotChanged), changed ? 0u : 1u);
    }
};

TEST_F(DocumentPropertyFiles, DatesAreReportedAndSetAsPdfinfoShows) {
    // "yesterday" does not have the form of a PDF date, and no /ModDate is given at all; these are
    // the two problems counted below.
    const std::string in = MakeFile("dates", "", kContent, "", "/CreationDate (yesterday) /Title (Dates)");
    auto check = Profile(33, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*check, in), kStrDocumentDateProblem), 2u);  // invalid and missing

    auto fix = Profile(33, {{GpetDocumentInfoDate::kFixOn, GValue(true)}}, true);
    const std::string out = Temp("dates_fixed.pdf");
    const auto fixed = RunItemProfile(*fix, in, out);
    // The problem count is 0 in the very run that changes the dates, because the dates item leaves
    // out its check when its fix is on in a fixing profile.
    ExpectFindingCounts(fixed, {{kStrDocumentDateChanged, 2}, {kStrDocumentDateProblem, 0}});
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_FALSE(PdfInfoField(out, "CreationDate").empty());
    EXPECT_FALSE(PdfInfoField(out, "ModDate").empty());
    // The title shows that setting the dates leaves the other information entries in place.
    EXPECT_EQ(PdfInfoField(out, "Title"), "Dates");
    EXPECT_EQ(CountFindings(RunItemProfile(*check, out), kStrDocumentDateProblem), 0u);

    // A modification before the creation is reported; the fix moves the modification date.
    const std::string backwards =
        MakeFile("dates_backwards", "", kContent, "", "/CreationDate (D:20240102030405Z) /ModDate (D:20230102030405Z)");
    // Both dates are well formed and exactly one year apart, so their order is the single problem.
    EXPECT_EQ(CountFindings(RunItemProfile(*check, backwards), kStrDocumentDateProblem), 1u);
    const std::string forwards = Temp("dates_backwards_fixed.pdf");
    EXPECT_EQ(CountFindings(RunItemProfile(*fix, backwards, forwards), kStrDocumentDateChanged), 1u);
    // pdfinfo prints times in the local zone. The second of January is far enough from the turn of
    // the year for the year to read 2024 in every zone.
    EXPECT_NE(PdfInfoField(forwards, "CreationDate").find("2024"), std::string::npos);
    EXPECT_EQ(CountFindings(RunItemProfile(*check, forwards), kStrDocumentDateProblem), 0u);
}

TEST_F(DocumentPropertyFiles, EncodingIsReportedAndASCIIDocumentsAreMadeBinary) {
    // A binary file (Flate data) and an ASCII one (its form stored as ASCIIHex).
    const std::string binaryIn = Temp("encoding_in.pdf");
    const std::string plain = MakeFile("encoding_plain", "", kContent);
    // qpdf compresses the plain streams and packs other objects into an object stream, which puts
    // high bytes behind the header.
    ASSERT_TRUE(QpdfCopy("--object-streams=generate", plain, binaryIn));
    std::string hex;
    // Each byte becomes two hex digits, high half first: B is 0x42 and gives "42". The unsigned
    // type keeps c >> 4 between 0 and 15, inside the digit table.
    for (unsigned char c : std::string(kContent)) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // The added > is the end-of-data mark of ASCIIHex.
    const std::string asciiIn = MakeFile("encoding_ascii_in", "/Filter /ASCIIHexDecode", hex + ">");
    // The builder's second line does hold high bytes, which this count skips; the item below still
    // takes the file as ASCII.
    ASSERT_EQ(BinaryBytesAfterHeader(asciiIn), 0u);
    auto wantASCII = EncodingProfile(true, false);
    auto wantBinary = EncodingProfile(false, false);
    // Each format is asked of each file, and a finding is due exactly where the wanted format and
    // the stored one differ.
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, binaryIn), kStrDocDataFormat), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantBinary, binaryIn), kStrDocDataFormat), 0u);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, asciiIn), kStrDocDataFormat), 0u);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantBinary, asciiIn), kStrDocDataFormat), 1u);

    auto toBinary = EncodingProfile(false, true);
    const std::string binary = Temp("encoding_binary.pdf");
    const auto found = RunItemProfile(*toBinary, asciiIn, binary);
    ExpectEncodingChanged(found, true);
    EXPECT_TRUE(QpdfCheck(binary));
    // Losing the filter name is not enough: the new data must really contain high bytes.
    EXPECT_GT(BinaryBytesAfterHeader(binary), 0u);
    EXPECT_EQ(Text(binary), Text(asciiIn));
    EXPECT_EQ(Tool("grep -c ASCIIHexDecode " + ShellQuote(binary)), "0\n");
    EXPECT_EQ(CountFindings(RunItemProfile(*wantBinary, binary), kStrDocDataFormat), 0u);
    // A binary document is not selected by the fix that makes ASCII documents binary.
    EXPECT_EQ(CountFindings(RunItemProfile(*toBinary, binaryIn), kStrDocumentEncodingChanged), 0u);
}

TEST_F(DocumentPropertyFiles, BinaryDocumentsAreMadeASCIIAndBack) {
    // Flate streams and objects in a compressed object stream: binary.
    const std::string plain = MakeFile("toascii_plain", "", kContent);
    const std::string in = Temp("toascii_in.pdf");
    ASSERT_TRUE(QpdfCopy("--object-streams=generate", plain, in));
    // Without this, the ASCII result below could come from an input that was ASCII from the start.
    ASSERT_GT(BinaryBytesAfterHeader(in), 0u);
    auto toASCII = EncodingProfile(true, true);
    const std::string ascii = Temp("toascii_out.pdf");
    const auto found = RunItemProfile(*toASCII, in, ascii);
    ExpectEncodingChanged(found, true);
    EXPECT_TRUE(QpdfCheck(ascii));
    EXPECT_EQ(BinaryBytesAfterHeader(ascii), 0u);  // every stream ASCII85, no object streams
    EXPECT_EQ(Text(ascii), Text(in));
    auto wantASCII = EncodingProfile(true, false);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, ascii), kStrDocDataFormat), 0u);

    auto toBinary = EncodingProfile(false, true);
    const std::string back = Temp("toascii_back.pdf");
    EXPECT_EQ(CountFindings(RunItemProfile(*toBinary, ascii, back), kStrDocumentEncodingChanged), 1u);
    EXPECT_TRUE(QpdfCheck(back));
    EXPECT_EQ(Text(back), Text(in));
    // ASCII85 writes five characters for four bytes, so the file without it has to be smaller,
    // while the equal text shows that nothing was lost on the way there and back.
    EXPECT_LT(PdfBuilder::ReadFile(back).size(), PdfBuilder::ReadFile(ascii).size());
}

// Bytes of the whole file that are not 7-bit text.
static size_t HighBytes(const std::string& path) {
    // Unlike BinaryBytesAfterHeader this includes the first two lines, and so catches a binary
    // comment on the second one.
    const std::string bytes = PdfBuilder::ReadFile(path);
    return size_t(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

TEST_F(DocumentPropertyFiles, AnASCIIFileStaysASCIIThroughTheSave) {
    // Only 7-bit bytes: no binary comment after the header, the form's data unfiltered.
    const std::string in = MakeFile("ascii_kept", "", kContent);
    std::string bytes = PdfBuilder::ReadFile(in);
    const size_t comment = bytes.find('\n') + 1;
    // The replacement below overwrites whatever stands at this position, so the test stops if the
    // builder's second line is not the expected one.
    ASSERT_EQ(bytes.compare(comment, 6, "%\xE2\xE3\xCF\xD3\n"), 0);
    // Old and new line are both 6 bytes long, a percent sign, four characters and a line break.
    // Nothing behind them moves, so the offsets in the cross-reference table stay right.
    bytes.replace(comment, 6, "%text\n");
    ASSERT_TRUE(PdfBuilder::WriteFile(in, bytes));
    ASSERT_EQ(HighBytes(in), 0u);
    auto wantASCII = EncodingProfile(true, false);
    const std::string out = Temp("ascii_kept_out.pdf");
    // The profile has no fix, so whatever the output shows is the work of the save alone.
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, in, out), kStrDocDataFormat), 0u);
    // The save neither compressed the streams nor marked the file binary.
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(HighBytes(out), 0u);
    EXPECT_EQ(Tool("grep -c FlateDecode " + ShellQuote(out)), "0\n");
    EXPECT_EQ(Text(out), Text(in));
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, out), kStrDocDataFormat), 0u);
}

TEST_F(DocumentPropertyFiles, TheASCIIFixWritesStringsAndTheHeaderAs7BitText) {
    // Flate data in an object stream, and an information title with a byte above 127.
    const std::string plain =
        MakeFile("ascii_strings_plain", "", kContent, "", "/Title (Is\355s) /Subject (\351t\351)");
    const std::string in = Temp("ascii_strings_in.pdf");
    ASSERT_TRUE(QpdfCopy("--object-streams=generate", plain, in));
    auto toASCII = EncodingProfile(true, true);
    const std::string out = Temp("ascii_strings_out.pdf");
    EXPECT_EQ(CountFindings(RunItemProfile(*toASCII, in, out), kStrDocumentEncodingChanged), 1u);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(HighBytes(out), 0u);  // also no binary comment on the second line
    // Octal 355 is byte 0xED, an i with acute accent in the PDF's text encoding. pdfinfo prints
    // UTF-8, where that letter is C3 AD; octal 351, an e with acute accent, becomes C3 A9.
    EXPECT_EQ(PdfInfoField(out, "Title"), "Is\xc3\xads");
    EXPECT_EQ(PdfInfoField(out, "Subject"), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Text(out), Text(in));
    auto wantASCII = EncodingProfile(true, false);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, out), kStrDocDataFormat), 0u);
}

TEST_F(DocumentPropertyFiles, RecompressionKeepsTheASCIIFormTheEncodingItemAsksFor) {
    const std::string in = MakeFile("runlength_ascii_in", "/Filter /RunLengthDecode", RunLength(kContent));
    ItemTestProfile profile(true);
    // Format 1 with the fix on asks for ASCII. The compression fix finds this item in the profile
    // and encodes its Flate output as text, where raw Flate data would fail the byte count below.
    profile.Add(ItemWithValues<GpetDocumentEncoding>(
        {{GpetDocumentEncoding::kDataFormat, GValue(1L)}, {GpetDocumentEncoding::kFixOn, GValue(true)}}));
    // The check option makes the fix take unfiltered streams as well as outdated ones, hence two
    // recompressed streams instead of one.
    profile.Add(ItemWithValues<GpetCompressionOptimal>(
        {{GpetCompressionOptimal::kFixOn, GValue(true)}, {GpetCompressionOptimal::kCheckOption, GValue(true)}}));
    const std::string out = Temp("runlength_ascii_out.pdf");
    const auto found = RunItemProfile(profile, in, out);
    EXPECT_EQ(CountFindings(found, kStrStreamRecompressed), 2u);  // the form (RunLength) and the page (plain)
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Text(out), Text(in));
    EXPECT_EQ(BinaryBytesAfterHeader(out), 0u);
    EXPECT_EQ(Tool("grep -c RunLengthDecode " + ShellQuote(out)), "0\n");
}

TEST_F(DocumentPropertyFiles, EncryptedDocumentsAreBinaryAndCannotBeMadeASCII) {
    const std::string plain = MakeFile("encrypted_plain", "", kContent);
    const std::string locked = Temp("encrypted.pdf");
    ASSERT_TRUE(QpdfCopy("--encrypt '' owner 256 --", plain, locked));
    auto wantASCII = EncodingProfile(true, false);
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, plain), kStrDocDataFormat), 0u);  // plain text streams
    // The two files differ by the encryption alone, so it alone explains the finding on this one.
    EXPECT_EQ(CountFindings(RunItemProfile(*wantASCII, locked), kStrDocDataFormat), 1u);
    const std::string out = Temp("encrypted_out.pdf");
    // The temporary profile lives until the end of this statement, which is enough because the
    // findings are kept by value.
    const auto found = RunItemProfile(*EncodingProfile(true, true), locked, out);
    ExpectEncodingChanged(found, false);
    EXPECT_TRUE(QpdfCheck(out));
    // The refused change must not cost the document its encryption either.
    EXPECT_NE(PdfInfoField(out, "Encrypted").find("yes"), std::string::npos);
}

TEST_F(DocumentPropertyFiles, DamagedASCIIDataIsAFailureOfThatStreamOnly) {
    // 4254 and 4554 are BT and ET in hex; the two letters between them are not hex digits, so
    // decoding goes wrong in the middle of the data.
    const std::string in = MakeFile("encoding_damaged", "/Filter /ASCIIHexDecode", "4254 zz 4554>");
    const std::string out = Temp("encoding_damaged_out.pdf");
    const auto found = RunItemProfile(*EncodingProfile(false, true), in, out);
    EXPECT_EQ(CountFindings(found, kStrDocumentEncodingNotChanged), 1u);
    EXPECT_EQ(PdfInfoField(out, "Pages"), "1");  // saved; the damaged stream stays as it was
}

TEST_F(DocumentPropertyFiles, OutdatedCompressionIsReportedAndReplacedByFlate) {
    const std::string in = MakeFile("runlength", "/Filter /RunLengthDecode", RunLength(kContent));
    // ExpectFilterReplaced compares the text before and after, which would also hold for two empty
    // texts; this makes sure that there is text to lose.
    ASSERT_NE(Text(in).find("Hello layers"), std::string::npos);
    auto check = Profile(10, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*check, in), kStrStreamCompression), 1u);

    const std::string out = ExpectFilterReplaced(in, "runlength_fixed.pdf", "RunLengthDecode");
    EXPECT_EQ(CountFindings(RunItemProfile(*check, out), kStrStreamCompression), 0u);
}

TEST_F(DocumentPropertyFiles, LZWIsReplacedAndDamagedFlateDataIsAFailureOfThatStream) {
    const std::string lzw = MakeFile("lzw", "/Filter /LZWDecode", Lzw(kContent));
    ASSERT_EQ(Text(lzw), Text(MakeFile("lzw_plain", "", kContent)));  // the test's LZW data are sound
    ExpectFilterReplaced(lzw, "lzw_fixed.pdf", "LZWDecode");

    // With the binary format asked for, Flate streams are compressed anew too: damaged
    // data are logged for that stream, and the file is still saved.
    const std::string damaged = MakeFile("flate_damaged", "/Filter /FlateDecode", "not flate data at all");
    ItemTestProfile profile(true);
    // No data format is given, so binary is wanted. This stops the compression fix from keeping
    // Flate data as they are, so it has to decode them and meets the damage.
    profile.Add(ItemWithValues<GpetDocumentEncoding>({{GpetDocumentEncoding::kFixOn, GValue(true)}}));
    profile.Add(ItemWithValues<GpetCompressionOptimal>({{GpetCompressionOptimal::kFixOn, GValue(true)}}));
    const std::string damagedOut = Temp("flate_damaged_out.pdf");
    const auto found = RunItemProfile(profile, damaged, damagedOut);
    EXPECT_EQ(CountFindings(found, kStrStreamNotRecompressed), 1u);
    EXPECT_EQ(PdfInfoField(damagedOut, "Pages"), "1");
}

TEST_F(DocumentPropertyFiles, UncompressedStreamsCountOnlyWithTheCheckOption) {
    const std::string in = MakeFile("uncompressed", "", kContent);
    auto lenient = Profile(10, {});
    // The option is the only difference between the two profiles, and it takes the same file from
    // 0 findings to 2.
    auto strict = Profile(10, {{GpetCompressionOptimal::kCheckOption, GValue(true)}});
    EXPECT_EQ(CountFindings(RunItemProfile(*lenient, in), kStrStreamCompression), 0u);
    EXPECT_EQ(CountFindings(RunItemProfile(*strict, in), kStrStreamCompression), 2u);  // the page's and the form's
}

TEST_F(DocumentPropertyFiles, ObjectStreamsAreReportedAndRemoved) {
    const std::string plain = MakeFile("objstm_plain", "", kContent);
    const std::string in = Temp("objstm.pdf");
    ASSERT_TRUE(QpdfCopy("--object-streams=generate", plain, in));
    // qpdf's listing marks an object that lives in an object stream as compressed. This confirms
    // the input here, and the same search must find nothing after the fix.
    ASSERT_NE(Tool("qpdf --show-xref " + ShellQuote(in)).find(": compressed"), std::string::npos);
    auto check = Profile(11, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*check, in), kStrComprObjStreams), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(*check, plain), kStrComprObjStreams), 0u);

    auto fix = Profile(11, {{GpetCompressedObjects::kFixOn, GValue(true)}}, true);
    const std::string out = Temp("objstm_removed.pdf");
    EXPECT_EQ(CountFindings(RunItemProfile(*fix, in, out), kStrComprObjStreamsRemoved), 1u);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Tool("qpdf --show-xref " + ShellQuote(out)).find(": compressed"), std::string::npos);
    EXPECT_EQ(CountFindings(RunItemProfile(*check, out), kStrComprObjStreams), 0u);
}

TEST_F(DocumentPropertyFiles, PermissionsAreReportedAsPdfinfoShowsThem) {
    const std::string plain = MakeFile("perm_plain", "", kContent);
    const std::string locked = Temp("perm_locked.pdf");
    ASSERT_TRUE(QpdfCopy("--encrypt '' owner 256 --print=none --extract=n --annotate=n --", plain, locked));
    // The restrictions are confirmed in the input before the items are judged on it. The whole
    // field is attached to each assertion, so a different wording can be read from the failure
    // message.
    const std::string encrypted = PdfInfoField(locked, "Encrypted");
    ASSERT_NE(encrypted.find("print:no"), std::string::npos) << encrypted;
    ASSERT_NE(encrypted.find("copy:no"), std::string::npos) << encrypted;
    ASSERT_NE(encrypted.find("addNotes:no"), std::string::npos) << encrypted;

    // A row sets one permission item to one mode and gives the findings due on the unrestricted
    // and the restricted file. Mode 1 reports a denied permission and mode 0 a granted one, so
    // type 20 gives 0 and 1 in mode 1 but 1 and 0 in mode 0. Type 22 gives 1 and 1, because its
    // permission is granted in both files.
    struct Case {
        long type;
        long modeKey;
        long mode;
        size_t onPlain, onLocked;
    } cases[] = {
        {20, 3049, 1, 0, 1},  // report denied high-resolution printing
        {20, 3049, 0, 1, 0},  // report granted high-resolution printing
        {21, 3050, 1, 0, 1}, {21, 3050, 0, 1, 0},
        {24, 3053, 1, 0, 1}, {22, 3051, 0, 1, 1},  // accessibility stays granted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " mode " + std::to_string(c.mode));
        auto profile = Profile(c.type, {{c.modeKey, GValue(c.mode)}});
        EXPECT_EQ(CountFindings(RunItemProfile(*profile, plain), kStrDocPermission), c.onPlain);
        EXPECT_EQ(CountFindings(RunItemProfile(*profile, locked), kStrDocPermission), c.onLocked);
    }
}

TEST_F(DocumentPropertyFiles, FastWebViewAndDamageAreReported) {
    const std::string plain = MakeFile("flags_plain", "", kContent);
    const std::string linear = Temp("flags_linear.pdf");
    ASSERT_TRUE(QpdfCopy("--linearize", plain, linear));
    // pdfinfo calls a linearized file optimized.
    ASSERT_EQ(PdfInfoField(linear, "Optimized"), "yes");
    auto web = Profile(16, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*web, linear), kStrDocumentFlag), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(*web, plain), kStrDocumentFlag), 0u);

    // The cross-reference offset points nowhere: the file is read by repair.
    std::string bytes = PdfBuilder::ReadFile(plain);
    // The last occurrence is the one a reader starts from.
    const size_t at = bytes.rfind("startxref\n");
    ASSERT_NE(at, std::string::npos);
    // Offset 999999 lies far beyond the end of this small file. The objects in front are
    // untouched, so a scan can still find them.
    bytes = bytes.substr(0, at) + "startxref\n999999\n%%EOF\n";
    const std::string damaged = Temp("flags_damaged.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(damaged, bytes));
    auto broken = Profile(13, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*broken, damaged), kStrDocumentFlag), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(*broken, plain), kStrDocumentFlag), 0u);
}

TEST_F(DocumentPropertyFiles, LayersAreReportedOnePerGroup) {
    PdfBuilder b;
    const int shown = b.AddObject("<< /Type /OCG /Name (Shown) >>");
    const int hidden = b.AddObject("<< /Type /OCG /Name (Hidden) >>");
    const std::string s = std::to_string(shown) + " 0 R", h = std::to_string(hidden) + " 0 R";
    b.SetCatalogEntries("/OCProperties << /OCGs [" + s + " " + h + "] /D << /Order [" + s + " " + h + "] /OFF [" + h +
                        "] >> >>");
    // The square belongs to neither group, so the layers can only be found through the catalog.
    b.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    const std::string layered = Temp("layers.pdf");
    ASSERT_TRUE(b.WriteTo(layered));
    ASSERT_TRUE(QpdfCheck(layered));
    auto layers = Profile(119, {});
    // A group that is switched off by /OFF counts like the one shown.
    EXPECT_EQ(CountFindings(RunItemProfile(*layers, layered), kStrOptionalContent), 2u);
    EXPECT_EQ(CountFindings(RunItemProfile(*layers, MakeFile("layers_none", "", kContent)), kStrOptionalContent), 0u);
}

TEST_F(DocumentPropertyFiles, HostileFilesGiveFindingsNotCrashes) {
    // Every item with its fix on, in one profile; the ASCII fixes read and write every stream.
    ItemTestProfile profile(true);
    // The numbers are item types and parameter keys: 3043, 3014, 3011 and 3019 switch on the fixes
    // of dates, encoding, compression and object streams, 3006 with 1 asks for ASCII, and 3018
    // includes unfiltered streams. Types with an empty list run on their defaults.
    const std::vector<std::pair<long, std::vector<std::pair<long, GValue>>>> items = {
        {33, {{3043, GValue(true)}}},
        {12, {{3006, GValue(1L)}, {3014, GValue(true)}}},
        {10, {{3018, GValue(true)}, {3011, GValue(true)}}},
        {11, {{3019, GValue(true)}}},
        {20, {}},
        {21, {}},
        {22, {}},
        {24, {}},
        {13, {}},
        {16, {}},
        {119, {}},
    };
    profile.AddOfTypes(items);
    // The returned path can be empty, so an output is judged only when there is one.
    const std::string good = RunItemProfileOverHostileFiles(profile, "docprops_hostile_");
    if (!good.empty()) {
        EXPECT_TRUE(QpdfCheck(good));
        EXPECT_EQ(BinaryBytesAfterHeader(good), 0u);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
