// Saved documents read back as well as their inputs: encrypted inputs of every kind keep
// decrypting, and a written file that would not is refused.
#include <algorithm>
#include <functional>
#include <regex>

#include <qpdf/QPDF.hh>

#include "DocioTestSupport.h"
#include "GADocOutputRewriter.h"
#include "GADocKeepFile.h"
#include "GADocSaveCheck.h"
#include "HostilePdfs.h"
#include "ParamCaseName.h"

namespace {

// Writes the source to plain and has qpdf write it again, with the options, to out; false
// when either fails.
bool WriteThroughQpdf(const PdfBuilder& source, const std::string& plain, const std::string& options,
                      const std::string& out) {
    return source.WriteTo(plain) &&
           RunTestCommand("qpdf " + options + " " + ShellQuote(plain) + " " + ShellQuote(out)).exitCode == 0;
}

struct EncryptionCase {
    std::string name;
    std::string qpdfArgs;  // between "--encrypt" and "--"
    std::string password;  // opens the file
    std::string length;    // replaces the encryption dictionary's "/Length N": "" keeps it, "drop" removes it
    std::string revision;  // "R = n" of qpdf --show-encryption
};

void PrintTo(const EncryptionCase& c, std::ostream* os) {
    *os << c.name;
}

std::string ShowEncryption(const std::string& path, const std::string& password) {
    return RunTestCommand("qpdf --show-encryption --password=" + ShellQuote(password) + " " + ShellQuote(path) +
                          " 2>&1")
        .output;
}

// Rewrites the /Length of the encryption dictionary in place (same byte count, so the
// cross-reference table stays right).
bool EditEncryptionLength(const std::string& path, const std::string& length) {
    std::string bytes = PdfBuilder::ReadFile(path);
    const size_t dict = bytes.find("/Filter /Standard");
    if (dict == std::string::npos) return false;
    std::smatch m;
    const std::string tail = bytes.substr(dict);
    if (!std::regex_search(tail, m, std::regex("/Length \\d+"))) return false;
    const size_t at = dict + static_cast<size_t>(m.position(0));
    std::string replacement = length == "drop" ? std::string() : "/Length " + length;
    if (replacement.size() > static_cast<size_t>(m.length(0))) return false;
    replacement.resize(static_cast<size_t>(m.length(0)), ' ');
    bytes.replace(at, replacement.size(), replacement);
    return PdfBuilder::WriteFile(path, bytes);
}

// The decoded data of every stream of the document that decodes.
std::vector<std::string> DecodableStreams(const GADoc& doc) {
    std::vector<std::string> result;
    for (const GAObject& o : doc.GetAllObjects()) {
        if (!o.IsStream()) continue;
        try {
            result.push_back(GAStream(o).GetDecodedData(GAStream::kDecodeGeneralized).Str());
        } catch (const GException&) {
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

class EncryptedSaveTest : public DocioTest, public ::testing::WithParamInterface<EncryptionCase> {};
}  // namespace

TEST_P(EncryptedSaveTest, TheSavedFileKeepsItsEncryptionAndEveryStreamDecodes) {
    const EncryptionCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    const std::string input = Path("in.pdf");
    auto r = RunTestCommand("qpdf --allow-weak-crypto --encrypt " + c.qpdfArgs + " -- " +
                            ShellQuote(Path("plain.pdf")) + " " + ShellQuote(input) + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    if (!c.length.empty()) {
        ASSERT_TRUE(EditEncryptionLength(input, c.length));
    }
    // The input is readable: qpdf finds nothing wrong with it.
    r = RunTestCommand("qpdf --check --password=" + ShellQuote(c.password) + " " + ShellQuote(input) + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(ShowEncryption(input, c.password).find(c.revision), std::string::npos);

    GADoc doc{GPathName(input), GString(c.password)};
    const std::vector<std::string> decodable = DecodableStreams(doc);
    ASSERT_GE(decodable.size(), 4u);
    const std::string output = Path("out.pdf");
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(output)));

    r = RunTestCommand("qpdf --check --password=" + ShellQuote(c.password) + " " + ShellQuote(output) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(ShowEncryption(output, c.password).find(c.revision), std::string::npos)
        << ShowEncryption(output, c.password);
    // Every stream the input could decode decodes to the same data in the saved file.
    GADoc saved{GPathName(output), GString(c.password)};
    EXPECT_EQ(DecodableStreams(saved), decodable);
    GString title;
    EXPECT_TRUE(saved.GetInfo().GetText("Title", title));
    EXPECT_EQ(title.GetUTF8(), "Is\xc3\xads en titel");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EncryptedSaveTest,
    ::testing::Values(
        EncryptionCase{"R2 RC4 40", "u o 40", "u", "", "R = 2"},
        EncryptionCase{"R2 RC4 40 without Length", "u o 40", "u", "drop", "R = 2"},
        EncryptionCase{"R3 RC4 128", "u o 128 --use-aes=n", "u", "", "R = 3"},
        EncryptionCase{"R3 RC4 128 without Length", "u o 128 --use-aes=n", "u", "drop", "R = 3"},
        EncryptionCase{"R3 RC4 128 with Length 127", "u o 128 --use-aes=n", "u", "127", "R = 3"},
        EncryptionCase{"R3 RC4 128 with Length in bytes", "u o 128 --use-aes=n", "u", "16", "R = 3"},
        EncryptionCase{"R3 empty user password without Length", "'' o 128 --use-aes=n", "", "drop", "R = 3"},
        EncryptionCase{"R3 opened with the owner password, no Length", "u o 128 --use-aes=n", "o", "drop", "R = 3"},
        EncryptionCase{"R4 RC4 128 without Length", "u o 128 --use-aes=n --cleartext-metadata", "u", "drop", "R = 4"},
        EncryptionCase{"R4 AES 128", "u o 128 --use-aes=y", "u", "", "R = 4"},
        EncryptionCase{"R4 AES 128 without Length", "u o 128 --use-aes=y", "u", "drop", "R = 4"},
        EncryptionCase{"R4 AES 128 with Length in bytes", "u o 128 --use-aes=y", "u", "16", "R = 4"},
        EncryptionCase{"R5 AES 256 without Length", "u o 256 --force-R5", "u", "drop", "R = 5"},
        EncryptionCase{"R6 AES 256", "u o 256", "u", "", "R = 6"},
        EncryptionCase{"R6 AES 256 without Length", "u o 256", "u", "drop", "R = 6"},
        EncryptionCase{"R6 empty user password with Length 128", "'' o 256", "", "128", "R = 6"}),
    ParamCaseName());

TEST_F(DocioTest, AWrittenFileWhoseStreamsNoLongerDecodeIsRefused) {
    // A stream that decodes in the document but fails in the written file (here: the
    // input's own bytes with the compressed stream damaged) must fail the save.
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("in.pdf")));
    GADoc doc{GPathName(Path("in.pdf"))};
    std::string bytes = PdfBuilder::ReadFile(Path("in.pdf"));
    const size_t at = bytes.find(std::string("\x78\x9c", 2));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = static_cast<char>(0xff);
    bytes[at + 3] = static_cast<char>(0xff);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("damaged.pdf"), bytes));
    ExpectGException([&] { GACheckSavedFile(doc.GetQPDF(), Path("damaged.pdf"), "", {}, Path("target.pdf")); },
                     kGAErrSave);
    ExpectGException([&] { GACheckSavedFile(doc.GetQPDF(), Path("missing.pdf"), "", {}, Path("target.pdf")); },
                     kGAErrSave);
    GACheckSavedFile(doc.GetQPDF(), Path("in.pdf"), "", {}, Path("target.pdf"));
}

namespace {
size_t HighBytes(const std::string& bytes, size_t from = 0) {
    return static_cast<size_t>(std::count_if(bytes.begin() + static_cast<long>(std::min(from, bytes.size())),
                                             bytes.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

std::string PdfInfoTitle(const std::string& path) {
    const std::string out = RunTestCommand("pdfinfo " + ShellQuote(path) + " 2>/dev/null").output;
    std::smatch m;
    return std::regex_search(out, m, std::regex("(^|\n)Title: +([^\n]*)")) ? std::string(m[2]) : std::string();
}

// The builder's file with a 7-bit comment in place of its binary one (same length).
bool WriteWithoutBinaryMark(const PdfBuilder& b, const std::string& path) {
    std::string bytes = b.Build();
    const size_t line = bytes.find('\n') + 1;
    if (bytes.compare(line, 6, "%\xE2\xE3\xCF\xD3\n") != 0) return false;
    bytes.replace(line, 6, "%text\n");
    return PdfBuilder::WriteFile(path, bytes);
}

// A 7-bit file apart from the strings: no binary comment, an unfiltered content stream, an
// information title and an outline title holding a byte above 127, and one binary stream
// whose data hold "(" and high bytes (they must pass untouched).
PdfBuilder TextFormSource() {
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 612 792]");
    const std::string binary = std::string("(\xff\xfe) \\\x80 stream\nendstream ") + std::string(40, '\xe9');
    const int data = b.AddStream("/Type /EmbeddedFile", binary);
    const int page =
        b.AddPage("/Resources << >> /Extra " + std::to_string(data) + " 0 R", "0 0 1 rg 100 100 200 200 re f");
    const int outlines = b.ReserveObject();
    const int item = b.AddObject("<< /Title (Is\355s \\\351 (nested \xe4)) /Parent " + std::to_string(outlines) +
                                 " 0 R /Dest [" + std::to_string(page) + " 0 R /Fit] >>");
    b.SetObject(outlines, "<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " + std::to_string(item) +
                              " 0 R /Count 1 >>");
    b.SetCatalogEntries("/Outlines " + std::to_string(outlines) + " 0 R");
    b.SetInfoEntries("/Title (Is\355s)");
    return b;
}
}  // namespace

TEST_F(DocioTest, ASaveKeepsTheFormOfWhatTheRunDidNotChange) {
    ASSERT_TRUE(WriteWithoutBinaryMark(TextFormSource(), Path("in.pdf")));
    ASSERT_TRUE(QpdfCheck(Path("in.pdf")));
    GADoc doc{GPathName(Path("in.pdf"))};
    const std::vector<std::string> streams = DecodableStreams(doc);
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("out.pdf"))));
    const std::string out = PdfBuilder::ReadFile(Path("out.pdf"));
    EXPECT_TRUE(QpdfCheck(Path("out.pdf")));
    // No binary comment was added and the content stream was not compressed.
    EXPECT_EQ(out.compare(0, 9, "%PDF-1.4\n"), 0);
    EXPECT_EQ(HighBytes(out.substr(0, 20)), 0u) << out.substr(0, 20);
    EXPECT_NE(out.find("0 0 1 rg 100 100 200 200 re f"), std::string::npos);
    EXPECT_EQ(out.find("/FlateDecode"), std::string::npos);
    // Strings keep their values; their high bytes are written as octal escapes. The only
    // high bytes left are the binary stream's data.
    EXPECT_EQ(HighBytes(out), 43u);
    EXPECT_EQ(PdfInfoTitle(Path("out.pdf")), "Is\xc3\xads");
    GADoc saved{GPathName(Path("out.pdf"))};
    EXPECT_EQ(DecodableStreams(saved), streams);
    const std::string outline = RunTestCommand("qpdf --json --json-key=outlines " + ShellQuote(Path("out.pdf"))).output;
    EXPECT_NE(outline.find("Is\xc3\xads \xc3\xa9 (nested \xc3\xa4)"), std::string::npos) << outline;

    // Data a change replaced without a filter are compressed.
    GADoc changed{GPathName(Path("in.pdf"))};
    GAStream content(changed.GetObject(changed.GetCatalog()
                                           .Get("Pages")
                                           .GetHandle()
                                           .getKey("/Kids")
                                           .getArrayItem(0)
                                           .getKey("/Contents")
                                           .getObjectID()));
    content.SetData(GBuffer(std::string("1 0 0 rg 0 0 300 300 re f")));
    changed.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("changed.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("changed.pdf")));
    EXPECT_NE(PdfBuilder::ReadFile(Path("changed.pdf")).find("/FlateDecode"), std::string::npos);
}

TEST_F(DocioTest, AFileMarkedBinaryKeepsItsMarkUnlessASCIIIsAskedFor) {
    ASSERT_TRUE(TextFormSource().WriteTo(Path("plain.pdf")));
    auto r = RunTestCommand("qpdf --compress-streams=n " + ShellQuote(Path("plain.pdf")) + " " +
                            ShellQuote(Path("in.pdf")) + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    GADoc doc{GPathName(Path("in.pdf"))};
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("binary.pdf"))));
    const std::string binary = PdfBuilder::ReadFile(Path("binary.pdf"));
    EXPECT_EQ(binary.compare(0, 10, "%PDF-1.4\n%"), 0);
    EXPECT_GT(HighBytes(binary.substr(0, 20)), 0u);

    doc.SetASCIIOnSave(true);
    EXPECT_TRUE(doc.IsDirty());
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("ascii.pdf"))));
    const std::string ascii = PdfBuilder::ReadFile(Path("ascii.pdf"));
    EXPECT_TRUE(QpdfCheck(Path("ascii.pdf")));
    EXPECT_EQ(HighBytes(ascii.substr(0, 20)), 0u) << ascii.substr(0, 20);
    EXPECT_EQ(HighBytes(ascii), 43u);  // only the binary stream's data
    EXPECT_EQ(PdfInfoTitle(Path("ascii.pdf")), "Is\xc3\xads");
    GADoc saved{GPathName(Path("ascii.pdf"))};
    EXPECT_EQ(DecodableStreams(saved), DecodableStreams(doc));
}

TEST_F(DocioTest, TheTextRewriteLeavesFilesOfOtherShapesAlone) {
    // A cross-reference stream cannot be rewritten: the bytes stay as they are.
    ASSERT_TRUE(WriteThroughQpdf(TextFormSource(), Path("plain.pdf"), "--object-streams=generate", Path("objstm.pdf")));
    std::string bytes = PdfBuilder::ReadFile(Path("objstm.pdf"));
    const std::string before = bytes;
    EXPECT_FALSE(GARewriteAsTextOutput(bytes));
    EXPECT_EQ(bytes, before);
    std::string notPDF = "hello";
    EXPECT_FALSE(GARewriteAsTextOutput(notPDF));
    // A stream whose length is a reference cannot be skipped safely.
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 10 10]", "0 0 m");
    std::string indirect = b.Build();
    const size_t at = indirect.find("/Length ");
    ASSERT_NE(at, std::string::npos);
    indirect.replace(at, 8, "/Length 1 0 R %");
    EXPECT_FALSE(GARewriteAsTextOutput(indirect));
}

TEST_F(DocioTest, StreamsWithFiltersAreWrittenWithTheirBytesAsTheyAre) {
    // Stacked Flate filters (decoding to 80 MiB, past the expansion limit): the writer must
    // neither decode them outside the limits nor write anything that then fails to decode.
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("stacked.pdf"), HostilePdfs::DecompressionBomb()));
    GADoc doc{GPathName(Path("stacked.pdf"))};
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("out.pdf"))));
    const std::string before = PdfBuilder::ReadFile(Path("stacked.pdf"));
    const std::string after = PdfBuilder::ReadFile(Path("out.pdf"));
    EXPECT_NE(after.find("/Filter [ /FlateDecode /FlateDecode ]"), std::string::npos);
    EXPECT_LT(after.size(), before.size() + 1024);
    EXPECT_TRUE(QpdfCheck(Path("out.pdf")));
}

// A document its run did not edit keeps the bytes of its file: saved unchanged, the file
// is the input as it was; with objects changed or added (report data, certification),
// the input's bytes are followed by an update with just those. A document without the
// mark, or whose newest cross-reference data are a stream that an update cannot follow,
// is saved in full. Every file passes qpdf --check.
TEST_F(DocioTest, ADocumentItsRunDidNotEditKeepsItsFileAndAppendsWhatChanged) {
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    ASSERT_EQ(RunTestCommand("qpdf " + ShellQuote(Path("plain.pdf")) + " " + ShellQuote(Path("table.pdf"))).exitCode,
              0);
    ASSERT_EQ(RunTestCommand("qpdf --object-streams=generate " + ShellQuote(Path("plain.pdf")) + " " +
                             ShellQuote(Path("stream.pdf")))
                  .exitCode,
              0);
    // Adds a title and a new object the catalog refers to.
    auto addReportData = [](GADoc& doc) {
        QPDF& q = doc.GetQPDF();
        doc.GetInfo(true).GetHandle().replaceKey("/Title", QPDFObjectHandle::newString("Appended"));
        QPDFObjectHandle data = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Kind /ReportData /Count 3 >>"));
        q.getRoot().replaceKey("/PieceInfo", data);
    };
    struct Case {
        const char* name;
        const char* input;
        bool keep;
        bool change;
        bool appended;  // the output begins with the input's bytes
    } cases[] = {
        {"unchanged", "table.pdf", true, false, true},
        {"report data added", "table.pdf", true, true, true},
        {"not marked by a run", "table.pdf", false, false, false},
        {"edited by a run", "table.pdf", false, true, false},
        {"cross-reference stream, unchanged", "stream.pdf", true, false, true},
        {"cross-reference stream, report data added", "stream.pdf", true, true, false},
    };
    for (const Case& c : cases) {
        const std::string in = Path(c.input), out = Path(std::string("out-") + c.input);
        const std::string before = PdfBuilder::ReadFile(in);
        GADoc doc{GPathName(in)};
        GASetKeepsFileOnSave(doc, c.keep);
        if (c.change) addReportData(doc);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(out)));
        const std::string saved = PdfBuilder::ReadFile(out);
        std::string check;
        EXPECT_TRUE(QpdfCheck(out, &check)) << c.name << "\n" << check;
        EXPECT_EQ(saved.compare(0, before.size(), before) == 0, c.appended) << c.name;
        if (c.appended && !c.change) {
            EXPECT_EQ(saved, before) << c.name;
        }
        EXPECT_EQ(PdfBuilder::ReadFile(in), before) << c.name << ": the input changed";
        EXPECT_EQ(PdfInfoTitle(out), c.change ? "Appended" : "Is\xc3\xads en titel") << c.name;
        GADoc reread{GPathName(out)};
        EXPECT_EQ(reread.GetCatalog().GetHandle().getKey("/PieceInfo").getKey("/Count").isInteger(), c.change)
            << c.name;
        // (A full save writes object streams anew: their data differ once an object in them changed.)
        if (!c.change) {
            EXPECT_EQ(DecodableStreams(reread), DecodableStreams(doc)) << c.name;
        }
    }
}

namespace {
// Gives a stream's data when they are written.
class SaveTestProvider : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit SaveTestProvider(std::string data) : fData(std::move(data)) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* out) override {
        out->writeString(fData);
        out->finish();
    }

private:
    std::string fData;
};
}  // namespace

// A stream of a document its run did not edit goes into the appended update only when its
// data changed: data never touched, or replaced by the same bytes, keep the file as it was;
// other bytes of the same length (the dictionary unchanged) are appended and read back.
TEST_F(DocioTest, AStreamIsAppendedOnlyWhenItsBytesChanged) {
    ASSERT_TRUE(WriteThroughQpdf(EncryptionSource(), Path("plain.pdf"), "--stream-data=preserve", Path("kept.pdf")));
    const std::string in = Path("kept.pdf");
    const std::string before = PdfBuilder::ReadFile(in);
    const std::string first = "0 0 1 rg 100 100 200 200 re f";
    struct Case {
        const char* name;
        const char* data;  // the page's new content, or null: untouched
        bool provided;     // given by a provider instead of a buffer
        bool appended;
    } cases[] = {
        {"untouched", nullptr, false, false},
        {"the same bytes again", "0 0 1 rg 100 100 200 200 re f", false, false},
        {"other bytes of the same length", "1 0 0 rg 100 100 200 200 re f", false, true},
        {"other bytes from a provider", "1 0 0 rg 100 100 200 200 re f", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Path(std::string("out-") + c.name + ".pdf");
        GADoc doc{GPathName(in)};
        GASetKeepsFileOnSave(doc, true);
        QPDFObjectHandle page = doc.GetQPDF().getAllPages().front();
        QPDFObjectHandle contents = page.getKey("/Contents");
        ASSERT_TRUE(contents.isStream());
        ASSERT_EQ(contents.getRawStreamData()->getSize(), first.size());
        if (c.data && c.provided)
            contents.replaceStreamData(std::make_shared<SaveTestProvider>(c.data), QPDFObjectHandle::newNull(),
                                       QPDFObjectHandle::newNull());
        else if (c.data)
            contents.replaceStreamData(c.data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(out)));
        const std::string saved = PdfBuilder::ReadFile(out);
        std::string check;
        EXPECT_TRUE(QpdfCheck(out, &check)) << check;
        EXPECT_EQ(saved.compare(0, before.size(), before), 0);
        EXPECT_EQ(saved.size() > before.size(), c.appended);
        QPDF reread;
        reread.processFile(out.c_str());
        QPDFObjectHandle rereadPage = reread.getAllPages().front();
        const auto data = rereadPage.getKey("/Contents").getStreamData();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
                  c.data ? c.data : first);
        EXPECT_EQ(PdfBuilder::ReadFile(in), before) << "the input changed";
    }
}

// A dictionary of a document its run did not edit goes into the appended update only when
// its PDF syntax changed: a key set to null (or to a reference to an object that does not
// exist) is not written, so it changes nothing; values of one kind compare by value, a
// real by the digits it is written with, and values of different kinds by how they are
// written (a real written "612" is the integer 612).
TEST_F(DocioTest, ADictionaryIsAppendedOnlyWhenItsSyntaxChanged) {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.AddPage("/MediaBox [0 0 612 792] /Rotate 0 /Resources << /Font << /F1 " + std::to_string(font) +
                  " 0 R >> >> /PieceName (Name) /Flag true /Scale 1.50 /Nested [[1 2] << /K /V >>]",
              "0 0 1 rg 100 100 200 200 re f");
    ASSERT_TRUE(WriteThroughQpdf(b, Path("syntax-plain.pdf"), "--stream-data=preserve", Path("syntax.pdf")));
    const std::string in = Path("syntax.pdf");
    const std::string before = PdfBuilder::ReadFile(in);
    using Edit = std::function<void(QPDFObjectHandle page, QPDF& q)>;
    const auto set = [](const char* key, QPDFObjectHandle value) {
        return Edit([=](QPDFObjectHandle page, QPDF&) { page.replaceKey(key, value); });
    };
    struct Case {
        const char* name;
        Edit edit;
        bool appended;
    } cases[] = {
        {"untouched", [](QPDFObjectHandle, QPDF&) {}, false},
        {"a new key set to null", set("/Absent", QPDFObjectHandle::newNull()), false},
        {"a key set to null", set("/Flag", QPDFObjectHandle::newNull()), true},
        {"a new key set to a missing object",
         [](QPDFObjectHandle page, QPDF& q) { page.replaceKey("/Absent", q.getObjectByID(9999, 0)); }, false},
        {"the same integer again", set("/Rotate", QPDFObjectHandle::newInteger(0)), false},
        {"another integer", set("/Rotate", QPDFObjectHandle::newInteger(90)), true},
        {"a real written as the integer was", set("/Rotate", QPDFObjectHandle::newReal("0")), false},
        {"a real written with other digits", set("/Scale", QPDFObjectHandle::newReal("1.5")), true},
        {"the same real again", set("/Scale", QPDFObjectHandle::newReal("1.50")), false},
        {"the same string again", set("/PieceName", QPDFObjectHandle::newString("Name")), false},
        {"another string", set("/PieceName", QPDFObjectHandle::newString("Nome")), true},
        {"a name for the string", set("/PieceName", QPDFObjectHandle::newName("/Name")), true},
        {"the same boolean again", set("/Flag", QPDFObjectHandle::newBool(true)), false},
        {"another boolean", set("/Flag", QPDFObjectHandle::newBool(false)), true},
        {"the same nested values again",
         set("/Nested", QPDFObjectHandle::parse("[[1 2] << /K /V /Gone null >>]")), false},
        {"a nested name changed", set("/Nested", QPDFObjectHandle::parse("[[1 2] << /K /W >>]")), true},
        {"a nested array longer", set("/Nested", QPDFObjectHandle::parse("[[1 2 3] << /K /V >>]")), true},
        {"a key removed", [](QPDFObjectHandle page, QPDF&) { page.removeKey("/PieceName"); }, true},
        {"a reference to the same object",
         [](QPDFObjectHandle page, QPDF&) {
             QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
             fonts.replaceKey("/F1", fonts.getKey("/F1"));
         },
         false},
        {"a reference to another object",
         [](QPDFObjectHandle page, QPDF& q) {
             page.getKey("/Resources").getKey("/Font").replaceKey(
                 "/F1", q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 "
                                                                     "/BaseFont /Helvetica >>")));
         },
         true},
        {"a referenced object changed",
         [](QPDFObjectHandle page, QPDF&) {
             page.getKey("/Resources").getKey("/Font").getKey("/F1").replaceKey("/BaseFont",
                                                                               QPDFObjectHandle::newName("/Courier"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Path(std::string("out-") + c.name + ".pdf");
        GADoc doc{GPathName(in)};
        GASetKeepsFileOnSave(doc, true);
        c.edit(doc.GetQPDF().getAllPages().front(), doc.GetQPDF());
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(out)));
        const std::string saved = PdfBuilder::ReadFile(out);
        std::string check;
        EXPECT_TRUE(QpdfCheck(out, &check)) << check;
        ASSERT_GE(saved.size(), before.size());
        EXPECT_EQ(saved.compare(0, before.size(), before), 0);
        EXPECT_EQ(saved.size() > before.size(), c.appended);
    }
}

// A file is read back in batches of objects, each with a reader of its own (so that the
// read-back never holds a second copy of a large document): in a file of several batches,
// an unchanged document keeps its bytes, a change to its last object is appended, and a
// damaged stream in its last batch still fails the check of the written file.
TEST_F(DocioTest, TheReadBackOfAFileOfManyObjectsSeesEveryObject) {
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 612 792]");
    const int pages = 1100;  // about 2,200 objects: three batches
    for (int i = 0; i < pages; ++i) b.AddPage("/Resources << >>", "0 0 1 rg " + std::to_string(i) + " 10 20 20 re f");
    ASSERT_TRUE(b.WriteTo(Path("many.pdf")));
    ASSERT_LT(GAReadBackBatch(2 * pages), size_t{2 * pages});
    const std::string before = PdfBuilder::ReadFile(Path("many.pdf"));
    for (const bool change : {false, true}) {
        const std::string out = Path(change ? "many-changed.pdf" : "many-same.pdf");
        GADoc doc{GPathName(Path("many.pdf"))};
        GASetKeepsFileOnSave(doc, true);
        QPDFObjectHandle last = doc.GetQPDF().getAllPages().back();
        if (change) last.replaceKey("/UserUnit", QPDFObjectHandle::newInteger(2));
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(out)));
        const std::string saved = PdfBuilder::ReadFile(out);
        std::string check;
        EXPECT_TRUE(QpdfCheck(out, &check)) << check;
        ASSERT_GE(saved.size(), before.size());
        EXPECT_EQ(saved.compare(0, before.size(), before), 0) << change;
        EXPECT_EQ(saved.size() > before.size(), change);
        GADoc reread{GPathName(out)};
        QPDFObjectHandle lastRead = reread.GetQPDF().getAllPages().back();
        EXPECT_EQ(lastRead.getKey("/UserUnit").isInteger(), change);
    }
    // The last compressed stream of the file damaged.
    ASSERT_EQ(RunTestCommand("qpdf --compress-streams=y " + ShellQuote(Path("many.pdf")) + " " +
                             ShellQuote(Path("many-z.pdf")))
                  .exitCode,
              0);
    GADoc doc{GPathName(Path("many-z.pdf"))};
    std::string bytes = PdfBuilder::ReadFile(Path("many-z.pdf"));
    const size_t at = bytes.rfind(std::string("\x78\x9c", 2));
    ASSERT_NE(at, std::string::npos);
    ASSERT_GT(at, bytes.size() / 2);
    bytes[at + 2] = static_cast<char>(0xff);
    bytes[at + 3] = static_cast<char>(0xff);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("many-damaged.pdf"), bytes));
    ExpectGException([&] { GACheckSavedFile(doc.GetQPDF(), Path("many-damaged.pdf"), "", {}, Path("target.pdf")); },
                     kGAErrSave);
    GACheckSavedFile(doc.GetQPDF(), Path("many-z.pdf"), "", {}, Path("target.pdf"));
}

namespace {
// Streams of the written file whose end-of-line before endstream can merge with their data:
// the data (as /Length counts them) end in a CR and only a LF follows before endstream, so a
// reader that takes CR LF as the end-of-line reads them one byte short. Their numbers.
std::vector<int> StreamsWithMergingEnds(const std::string& path) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    const std::string bytes = PdfBuilder::ReadFile(path);
    std::vector<int> found;
    for (const auto& [og, entry] : pdf.getXRefTable()) {
        if (entry.getType() != 1) continue;
        QPDFObjectHandle object = pdf.getObjectByObjGen(og);
        if (!object.isStream()) continue;
        const size_t keyword = bytes.find(">>\nstream\n", size_t(entry.getOffset()));
        if (keyword == std::string::npos) continue;
        const size_t data = keyword + 10;
        const size_t end = data + size_t(object.getDict().getKey("/Length").getIntValue());
        if (end > 0 && end <= bytes.size() && bytes[end - 1] == '\r' && bytes.compare(end, 10, "\nendstream") == 0)
            found.push_back(og.getObj());
    }
    return found;
}
}  // namespace

// Data that end in a CR get an end-of-line of their own before endstream (CR LF), so that
// neither reading of the end-of-line takes a byte from the data or adds one to them.
TEST_F(DocioTest, StreamDataEndingInCRKeepTheirLengthAsWritten) {
    // The mend on its own: a file whose stream data end in a CR.
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 10 10]", "0 0 m");
    b.SetCatalogEntries("/Extra " + std::to_string(b.AddStream("", "abcd\r")) + " 0 R");
    ASSERT_TRUE(b.WriteTo(Path("cr.pdf")));
    ASSERT_EQ(StreamsWithMergingEnds(Path("cr.pdf")).size(), 1u);
    std::string bytes = PdfBuilder::ReadFile(Path("cr.pdf"));
    EXPECT_TRUE(GAMendStreamEnds(bytes));
    EXPECT_NE(bytes.find("abcd\r\r\nendstream"), std::string::npos);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("mended.pdf"), bytes));
    EXPECT_TRUE(QpdfCheck(Path("mended.pdf")));
    EXPECT_TRUE(StreamsWithMergingEnds(Path("mended.pdf")).empty());
    EXPECT_FALSE(GAMendStreamEnds(bytes));  // nothing left to mend

    // A save whose compressed content ends in 0x0D (the Adler-32 of these data does).
    PdfBuilder page;
    page.AddPage("/MediaBox [0 0 100 100]", "0 0 m");
    ASSERT_TRUE(page.WriteTo(Path("page.pdf")));
    GADoc doc{GPathName(Path("page.pdf"))};
    QPDFObjectHandle content = doc.GetQPDF().getObjectByID(3, 0);  // the page's content
    ASSERT_TRUE(content.isStream());
    content.replaceStreamData("0 0 1 rg 10 10 50 50 re f\n%0P\n", QPDFObjectHandle::newNull(),
                              QPDFObjectHandle::newNull());
    doc.SetDirty();
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("saved.pdf"))));
    const std::string saved = PdfBuilder::ReadFile(Path("saved.pdf"));
    EXPECT_NE(saved.find("\r\r\nendstream"), std::string::npos) << "the compressed data do not end in a CR";
    EXPECT_TRUE(StreamsWithMergingEnds(Path("saved.pdf")).empty());
    EXPECT_TRUE(QpdfCheck(Path("saved.pdf")));
}

// The rewrites as the bytes they leave and what follows: put together, the same file as the
// whole rewrite; the mend leaves every byte before the first data it mends, the text rewrite
// none after the first it changes.
TEST_F(DocioTest, RewritesLeaveTheBytesBeforeTheirFirstChange) {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 10 10]", "0 0 m");
    b.SetCatalogEntries("/Extra " + std::to_string(b.AddStream("", "abcd\r")) + " 0 R /Late " +
                        std::to_string(b.AddStream("", "wxyz\r")) + " 0 R /Title (Hi\xe9)");
    const std::string before = b.Build();
    const auto firstDifference = [](const std::string& x, const std::string& y) {
        size_t i = 0;
        while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
        return i;
    };
    {
        std::string whole = before;
        ASSERT_TRUE(GAMendStreamEnds(whole));
        GARewrite rewrite;
        ASSERT_TRUE(GAMendStreamEnds(std::string_view(before), rewrite));
        EXPECT_EQ(before.substr(0, rewrite.kept) + rewrite.tail, whole);
        EXPECT_EQ(rewrite.kept,
                  std::min(before.find("abcd\r\nendstream"), before.find("wxyz\r\nendstream")) + 5);
        EXPECT_EQ(rewrite.kept, firstDifference(before, whole));
        // Nothing left to mend: no bytes to write.
        GARewrite again;
        EXPECT_FALSE(GAMendStreamEnds(std::string_view(whole), again));
    }
    {
        std::string whole = before;
        ASSERT_TRUE(GARewriteAsTextOutput(whole));
        GARewrite rewrite;
        ASSERT_TRUE(GARewriteAsTextOutput(std::string_view(before), rewrite));
        EXPECT_EQ(before.substr(0, rewrite.kept) + rewrite.tail, whole);
        EXPECT_LE(rewrite.kept, firstDifference(before, whole));
        EXPECT_GE(rewrite.kept, before.find('\n') + 1);  // the header line stays
    }
}

// The save's output finds data that end in a CR wherever the writer's pieces meet: small
// data gathered with other pieces, data as large as the output's buffer, larger data written
// at once; other data are not mended.
TEST_F(DocioTest, DataEndingInCRAreMendedWhateverTheirSize) {
    for (const size_t size : {1, 2, 9, 10, 11, 12, 3000, 16383, 16384, 16385, 40000}) {
        for (const char* end : {"\r", "\n", "x"}) {
            SCOPED_TRACE(std::to_string(size) + (end[0] == '\r' ? " CR" : end[0] == '\n' ? " LF" : " other"));
            std::string data(size - 1, 'q');
            data += end;
            PdfBuilder b;
            b.AddPage("/MediaBox [0 0 10 10]", "0 0 m");
            b.SetCatalogEntries("/Extra " + std::to_string(b.AddStream("", data)) + " 0 R");
            ASSERT_TRUE(b.WriteTo(Path("in.pdf")));
            GADoc doc{GPathName(Path("in.pdf"))};
            doc.GetQPDF().getRoot().replaceKey("/Changed", QPDFObjectHandle::newBool(true));
            doc.SetDirty();
            doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("saved.pdf"))));
            const std::string saved = PdfBuilder::ReadFile(Path("saved.pdf"));
            ASSERT_NE(saved.find(data), std::string::npos) << "the data are not written as they are";
            const bool mended = saved.find(data + "\r\nendstream") != std::string::npos;
            EXPECT_EQ(mended, end[0] == '\r');
            EXPECT_TRUE(StreamsWithMergingEnds(Path("saved.pdf")).empty());
            EXPECT_TRUE(QpdfCheck(Path("saved.pdf")));
        }
    }
}
