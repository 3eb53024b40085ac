// Saved documents read back as well as their inputs: encrypted inputs of every kind keep
// decrypting, and a written file that would not is refused.
#include <algorithm>
#include <regex>

#include "DocioTestSupport.h"
#include "GADocSaveCheck.h"
#include "ParamCaseName.h"

namespace {
// Two pages, one content stream compressed, and a title with a byte above 127.
PdfBuilder EncryptionSource()
{
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 612 792]");
    b.AddPage("", "0 0 1 rg 100 100 200 200 re f");
    b.AddPage("", "1 0 0 rg 50 50 100 100 re f");
    // "q 0 g 10 10 m 20 20 l S Q" compressed with zlib.
    const unsigned char flate[] = {0x78, 0x9c, 0x2b, 0x54, 0x30, 0x50, 0x48, 0x57, 0x30, 0x34, 0x00, 0xa1, 0x5c, 0x05,
                                   0x23, 0x03, 0x10, 0xca, 0x51, 0x08, 0x56, 0x08, 0x04, 0x00, 0x44, 0xdd, 0x05, 0x4c};
    const int form = b.AddStream("/Filter /FlateDecode /Type /XObject /Subtype /Form /BBox [0 0 50 50]",
                                 std::string(reinterpret_cast<const char*>(flate), sizeof flate));
    b.AddPage("/Resources << /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>", "/Fm1 Do");
    b.SetInfoEntries("/Title (Is\355s en titel)");
    return b;
}

struct EncryptionCase {
    std::string name;
    std::string qpdfArgs;   // between "--encrypt" and "--"
    std::string password;   // opens the file
    std::string length;     // replaces the encryption dictionary's "/Length N": "" keeps it, "drop" removes it
    std::string revision;   // "R = n" of qpdf --show-encryption
};

void PrintTo(const EncryptionCase& c, std::ostream* os) { *os << c.name; }

std::string ShowEncryption(const std::string& path, const std::string& password)
{
    return RunTestCommand("qpdf --show-encryption --password=" + ShellQuote(password) + " " + ShellQuote(path) + " 2>&1").output;
}

// Rewrites the /Length of the encryption dictionary in place (same byte count, so the
// cross-reference table stays right).
bool EditEncryptionLength(const std::string& path, const std::string& length)
{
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
std::vector<std::string> DecodableStreams(const GADoc& doc)
{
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

class EncryptedSaveTest : public DocioTest, public ::testing::WithParamInterface<EncryptionCase> {
};
}

TEST_P(EncryptedSaveTest, TheSavedFileKeepsItsEncryptionAndEveryStreamDecodes)
{
    const EncryptionCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    const std::string input = Path("in.pdf");
    auto r = RunTestCommand("qpdf --allow-weak-crypto --encrypt " + c.qpdfArgs + " -- " + ShellQuote(Path("plain.pdf")) + " " +
                            ShellQuote(input) + " 2>&1");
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
    EXPECT_NE(ShowEncryption(output, c.password).find(c.revision), std::string::npos) << ShowEncryption(output, c.password);
    // Every stream the input could decode decodes to the same data in the saved file.
    GADoc saved{GPathName(output), GString(c.password)};
    EXPECT_EQ(DecodableStreams(saved), decodable);
    GString title;
    EXPECT_TRUE(saved.GetInfo().GetText("Title", title));
    EXPECT_EQ(title.GetUTF8(), "Is\xc3\xads en titel");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EncryptedSaveTest,
    ::testing::Values(EncryptionCase{"R2 RC4 40", "u o 40", "u", "", "R = 2"},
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

TEST_F(DocioTest, AWrittenFileWhoseStreamsNoLongerDecodeIsRefused)
{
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
    ExpectGException(
        [&] { GACheckSavedFile(doc.GetQPDF(), Path("damaged.pdf"), "", {}, Path("target.pdf")); }, kGAErrSave);
    ExpectGException([&] { GACheckSavedFile(doc.GetQPDF(), Path("missing.pdf"), "", {}, Path("target.pdf")); },
                     kGAErrSave);
    GACheckSavedFile(doc.GetQPDF(), Path("in.pdf"), "", {}, Path("target.pdf"));
}
