// The MIME message writer: exact bytes for the fixed pieces, and whole messages read back by
// Python's email package (data/check_mail.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GNMimeWriter.h"
#include "GNSendEmail.h"
#include "GStream.h"
#include "SmtpServerProcess.h"
#include "NetworkTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

using nettest::ReadBytes;
using nettest::WriteBytes;
// Counts matches that do not overlap, since the search goes on behind each match. The piece must
// not be empty, because its length is what moves the search forward.
size_t CountOf(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// Must equal the writer's own boundary. In a message "--" plus this text opens a part, and a
// further "--" behind it closes the last one. It contains = and :, so the header has to carry it
// in quotes.
const std::string kBoundary = "----=NEXT_PART_QDSFqpterERGdf:sfdzeftrh";

class MimeWriter : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer. Each test thus works in a folder of its own.
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "mimewriter_XXXXXX").string();
        fDir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(fDir); }
    fs::path fDir;
};

TEST_F(MimeWriter, AMessageWithoutAttachmentsIsOneTextPart) {
    GMemoryOutStream out;
    // Filled beforehand, so that the check after the call proves a success clears an old error
    // text.
    GString error("stale");
    // The literal is split behind \x9c because b and e are hex digits and would be read as part of
    // the escape. The plain name "Ann" stays readable while the name with an umlaut becomes an
    // encoded word; the subject is encoded even for plain "Hi", giving SGk=.
    ASSERT_TRUE(WriteMimeMessage(GString("to@example.org"), GString("Ann"), GString("me@example.org"),
                                 GString("\xc3\x9c"
                                         "ber"),
                                 GString("Hi"), GString("abc"), GTable<GPathName>{}, error, out));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(out.GetData().Str(),
              "To: \"Ann\" <to@example.org>\r\n"
              "From: \"=?UTF-8?B?w5xiZXI=?=\" <me@example.org>\r\n"
              "Subject: =?UTF-8?B?SGk=?=\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "\r\n"
              "YWJj\r\n");

    // Without names the addresses stand alone; an empty body gives an empty line.
    GMemoryOutStream bare;
    ASSERT_TRUE(WriteMimeMessage(GString("to@example.org"), GString(), GString("me@example.org"), GString(), GString(),
                                 GString(), GTable<GPathName>{}, error, bare));
    EXPECT_EQ(bare.GetData().Str(),
              "To: <to@example.org>\r\nFrom: <me@example.org>\r\nSubject: \r\nMIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n\r\n");
}

TEST_F(MimeWriter, TwoAttachmentsReadBackWithTheirNamesTypesAndBytes) {
    std::string pdf = "%PDF-1.4\n";
    // Since 31 is odd, 256 steps in a row run through all 256 byte values, among them zero, CR, LF
    // and those above 127. A writer that treats the file as text would change some of them.
    for (int i = 0; i < 3000; ++i) pdf += static_cast<char>((i * 31) & 0xff);
    // The name has a space, a non-ASCII letter and an upper-case extension: it must be encoded in
    // the header, and the PDF type must be found whatever the case of the extension.
    fs::path pdfPath = fDir / "Bericht \xc3\xbc.PDF";
    fs::path xmlPath = fDir / "report.xml";
    WriteBytes(pdfPath, pdf);
    WriteBytes(xmlPath, "<?xml version=\"1.0\"?><r/>");

    fs::path eml = fDir / "out.eml";
    {
        GFileOutStream out(GPathName(eml), false);
        GString error;
        ASSERT_TRUE(WriteMimeMessage(
            GString("to@example.org"), GString("J\xc3\xbcrgen \"JJ\""), GString("me@example.org"), GString("Preflight"),
            GString("Pr\xc3\xbc"
                    "fbericht"),
            GString("Hallo\nWelt"), GTable<GPathName>{GPathName(pdfPath), GPathName(xmlPath)}, error, out));
        // The message is read back from disk below, so the stream is closed first.
        out.Close();
    }
    std::string raw = ReadBytes(eml);
    // Three opening delimiters are one for the text and one for each attachment. The CRLF in the
    // searched piece makes sure that every delimiter starts a line of its own.
    EXPECT_EQ(CountOf(raw, "\r\n--" + kBoundary + "\r\n"), 3u);
    EXPECT_EQ(CountOf(raw, "\r\n--" + kBoundary + "--\r\n"), 1u);
    EXPECT_NE(raw.find("\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"=?UTF-8?B?QmVyaWNodCDDvC5QREY=?=\"\r\n\r\n"),
              std::string::npos)
        << raw.substr(0, 1200);
    // A file that is not a PDF is sent as application/octet-stream, even XML, and carries its
    // encoded name twice: in Content-Type and in Content-Disposition. The PDF part above has it in
    // the disposition only.
    EXPECT_NE(raw.find("\r\nContent-Type: application/octet-stream; name=\"=?UTF-8?B?cmVwb3J0LnhtbA==?=\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"=?UTF-8?B?cmVwb3J0LnhtbA==?=\"\r\n\r\n"),
              std::string::npos);

    // An independent parser decodes the message here, so names and types are checked by meaning
    // and not only by bytes. The line break of the body appears in its output as a backslash and
    // an n.
    ExpectMailFields(eml, {{"To-name", "J\xc3\xbcrgen \"JJ\""},
                           {"To-address", "to@example.org"},
                           {"From-name", "Preflight"},
                           {"Subject",
                            "Pr\xc3\xbc"
                            "fbericht"},
                           {"Content-Type", "multipart/mixed"},
                           {"Body", "Hallo\\nWelt"},
                           {"Attachments", "2"},
                           {"Attachment-1-name", "Bericht \xc3\xbc.PDF"},
                           {"Attachment-1-type", "application/pdf"},
                           {"Attachment-2-name", "report.xml"},
                           {"Attachment-2-type", "application/octet-stream"}});
    // The decoded attachments lie beside the message, numbered in the order of the table. They
    // exist only after the check above has run.
    EXPECT_EQ(ReadBytes(eml.string() + ".part1"), pdf);
    EXPECT_EQ(ReadBytes(eml.string() + ".part2"), "<?xml version=\"1.0\"?><r/>");
}

// Lines of 19 groups; only the file's last group is short.
TEST_F(MimeWriter, AttachmentLinesAtTheLineLength) {
    // A full line is 19 groups of 4 characters, 76 in all, made from 57 bytes. A size of 58 gives
    // one full line and "AA==" for the byte left over. At 0, 57 and 114 no byte is left over, and
    // only a line break follows the full lines. A null tail means that the last line is checked by
    // its length.
    const struct {
        size_t size;
        size_t fullLines;
        const char* tail;  // after the full lines, up to the part's end
    } cases[] = {
        {0, 0, "\r\n"},      {1, 0, "AA==\r\n"},  {56, 0, nullptr}, {57, 1, "\r\n"},
        {58, 1, "AA==\r\n"}, {59, 1, "AAA=\r\n"}, {114, 2, "\r\n"}, {1025, 17, nullptr},  // crosses the reader's buffer
    };
    for (const auto& c : cases) {
        fs::path file = fDir / "data.bin";
        // Zero bytes encode to the letter A, so the expected lines can be built without an
        // encoder.
        WriteBytes(file, std::string(c.size, '\0'));
        GMemoryOutStream out;
        GNMimeWriter(out).WriteAttachmentPart(GPathName(file));
        const std::string& s = out.GetData().Str();
        // The first empty line ends the part's headers; the encoded data starts 4 characters
        // later.
        size_t start = s.find("\r\n\r\n");
        ASSERT_NE(start, std::string::npos);
        std::string data = s.substr(start + 4);
        std::string expected;
        for (size_t i = 0; i < c.fullLines; ++i) expected += std::string(76, 'A') + "\r\n";
        if (c.tail) {
            expected += c.tail;
            EXPECT_EQ(data, expected) << c.size;
        } else {
            EXPECT_EQ(data.compare(0, expected.size(), expected), 0) << c.size;
            std::string last = data.substr(expected.size());
            // Rounds the leftover bytes up to whole groups and adds the line break. For 1025
            // bytes, 17 lines take 969 and leave 56: (56 + 2) / 3 = 19 groups, 76 characters, 78
            // with CRLF. A short group in mid-file, where the reader's buffer ends, would break
            // this length or the lines before it.
            EXPECT_EQ(last.size(), ((c.size % 57) + 2) / 3 * 4 + 2) << c.size;
            EXPECT_EQ(last.find("\r\n"), last.size() - 2) << c.size;
        }
    }
}

TEST_F(MimeWriter, MultipartHeaderAndBody) {
    // Old content shows that the header replaces the buffer and is not appended to it.
    GBuffer header("old");
    BuildMultipartHeader(header);
    EXPECT_EQ(header.Str(), "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + kBoundary +
                                "\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\nThis is a multi-part message in MIME "
                                "format.\r\n\r\n");

    fs::path attachment = fDir / "a.txt";
    WriteBytes(attachment, "xyz");
    fs::path body = fDir / "body.txt";
    WriteBytes(body, "previous content that must go");
    // The body file holds only the parts, starting at the first delimiter; the message headers
    // come from BuildMultipartHeader. What the file held before must be gone.
    WriteMimeBody(GPathName(body), GString("Hi"), GTable<GPathName>{GPathName(attachment)});
    EXPECT_EQ(ReadBytes(body), "--" + kBoundary +
                                   "\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: "
                                   "base64\r\n\r\nSGk=\r\n\r\n--" +
                                   kBoundary +
                                   "\r\nContent-Type: application/octet-stream; name=\"=?UTF-8?B?YS50eHQ=?=\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
                                   "filename=\"=?UTF-8?B?YS50eHQ=?=\"\r\n\r\neHl6\r\n--" +
                                   kBoundary + "--\r\n");
    // The second write is shorter than the first, so any remains of the earlier parts would show
    // at the end. An empty text still gets its part with headers.
    WriteMimeBody(GPathName(body), GString(), GTable<GPathName>{});
    EXPECT_EQ(ReadBytes(body), "--" + kBoundary +
                                   "\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: "
                                   "base64\r\n\r\n\r\n\r\n");
}

// A file that cannot be read must be noticed before its part's headers go out. The stream may
// already hold the beginning of the message, so a caller has to discard the output when the result
// is false.
TEST_F(MimeWriter, AMissingAttachmentIsAnErrorNotACrash) {
    GMemoryOutStream out;
    GString error;
    EXPECT_FALSE(WriteMimeMessage(GString("to@example.org"), GString(), GString("me@example.org"), GString(), GString(),
                                  GString(), GTable<GPathName>{GPathName(fDir / "missing.pdf")}, error, out));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(out.GetData().Str().find("Content-Disposition"), std::string::npos);
}

// Header texts cannot add header lines.
TEST_F(MimeWriter, LineBreaksInAddressesStayInTheirLine) {
    GMemoryOutStream out;
    GString error;
    // The call succeeds, so the line breaks are taken out of the header texts and the message is
    // not refused because of them.
    ASSERT_TRUE(WriteMimeMessage(GString("to@example.org\r\nBcc: x@example.org"), GString("A\r\nB"),
                                 GString("me@example.org"), GString(), GString(), GString(), GTable<GPathName>{}, error,
                                 out));
    EXPECT_EQ(out.GetData().Str().find("\r\nBcc:"), std::string::npos);
    // Also catches a writer that drops only the CR, since a bare LF can be read as the end of a
    // line too.
    EXPECT_EQ(out.GetData().Str().find("\nBcc:"), std::string::npos);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
