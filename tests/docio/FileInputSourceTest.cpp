#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include "DocioTestSupport.h"
#include "GAFileInputSource.h"
#include "NoiseBytes.h"

namespace {

// One step of a walk over an input; both inputs must answer alike.
struct Step {
    enum Kind { kSeekSet, kSeekCur, kSeekEnd, kRead, kEOL, kUnread, kRewind } kind;
    long long value;  // the offset of a seek, the length of a read
};

// A walk written as words (see the walks below); "S" in a number is the size of the file.
std::vector<Step> ParseWalk(const std::string& words, long long size) {
    static const std::map<std::string, Step::Kind> kinds = {
        {"set", Step::kSeekSet}, {"cur", Step::kSeekCur},   {"end", Step::kSeekEnd},  {"read", Step::kRead},
        {"eol", Step::kEOL},     {"unread", Step::kUnread}, {"rewind", Step::kRewind}};
    std::vector<Step> steps;
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        Step step{kinds.at(word), 0};
        if (step.kind <= Step::kRead) {
            std::string number;
            in >> number;
            step.value =
                number[0] == 'S' ? size + (number.size() > 1 ? std::stoll(number.substr(1)) : 0) : std::stoll(number);
        }
        steps.push_back(step);
    }
    return steps;
}

// What an input answers to a walk, step by step: the bytes read, the offsets the EOL
// search returns, and after each step the position and the offset of the last read.
std::vector<std::string> Walk(InputSource& in, const std::vector<Step>& steps) {
    std::vector<std::string> out;
    char lastRead = 0;
    for (const Step& s : steps) {
        std::string r;
        try {
            switch (s.kind) {
                case Step::kSeekSet:
                    in.seek(s.value, SEEK_SET);
                    break;
                case Step::kSeekCur:
                    in.seek(s.value, SEEK_CUR);
                    break;
                case Step::kSeekEnd:
                    in.seek(s.value, SEEK_END);
                    break;
                case Step::kRead: {
                    std::string buffer(size_t(s.value), '\0');
                    buffer.resize(in.read(buffer.data(), buffer.size()));
                    if (!buffer.empty()) lastRead = buffer.back();
                    r = "read " + buffer;
                    break;
                }
                case Step::kEOL:
                    r = "eol " + std::to_string(in.findAndSkipNextEOL());
                    break;
                case Step::kUnread:
                    // (The library puts back only the character it has just read.)
                    in.unreadCh(lastRead);
                    break;
                case Step::kRewind:
                    in.rewind();
                    break;
            }
        } catch (const std::runtime_error&) {
            r = "refused";
        }
        out.push_back(r + " at " + std::to_string(in.tell()) + " last " + std::to_string(in.getLastOffset()));
    }
    return out;
}

class FileInputSourceTest : public DocioTest {};

}  // namespace

// Every walk gives what the library's own file input gives, with windows smaller than the
// reads, of a few bytes and larger than the file (the window edges fall inside runs of
// line ends, reads and searches).
TEST_F(FileInputSourceTest, AnswersAsTheLibrarysFileInput) {
    const std::string bytes =
        "%PDF-1.7\r\n%\xe2\xe3\r\r\n\n1 0 obj\n<< /A 1 >>\nendobj\r\nstream\r\n0123456789\n\n"
        "endstream\nxref\n0 1\n0000000000 65535 f\r\ntrailer\n%%EOF";
    const std::string path = Path("walk.bin");
    { std::ofstream(path, std::ios::binary) << bytes; }
    const long long size = static_cast<long long>(bytes.size());
    // Steps: "set N", "cur N", "end N" seek; "read N" reads; "eol", "unread", "rewind".
    // "S" stands for the file's size.
    std::vector<std::vector<Step>> walks = {
        // line by line to the end and past it
        ParseWalk("eol eol eol read 7 eol eol eol eol eol eol eol eol eol eol eol eol eol", size),
        // jumps, a read across the end, reads past it, from the end backwards
        ParseWalk("end -5 read 3 read 10 read 4 set S+20 read 4 set S+20 eol end -30 eol cur -4 read 1 unread read 2",
                  size),
        // a look ahead and back, as the library checks a stream's length
        ParseWalk("set 40 read 6 cur 12 read 9 set 2 read 1 unread eol rewind read S", size),
        // a line end as the last byte, a search from inside a run of line ends
        ParseWalk("set 13 eol set 14 eol end -1 eol read 0 read 1", size),
    };
    // A random walk over the whole file (seeks before the start are refused by both).
    std::mt19937 random(7);
    std::vector<Step> wander;
    for (int i = 0; i < 400; ++i) {
        const int k = int(random() % 5);
        if (k == 0) wander.push_back({Step::kSeekSet, (long long)(random() % (bytes.size() + 4))});
        if (k == 1) wander.push_back({Step::kSeekCur, (long long)(random() % 9) - 4});
        if (k == 2) wander.push_back({Step::kRead, (long long)(random() % 17)});
        if (k == 3) wander.push_back({Step::kEOL, 0});
        if (k == 4 && !wander.empty() && wander.back().kind == Step::kRead && wander.back().value > 0)
            wander.push_back({Step::kUnread, 0});
    }
    walks.push_back(wander);

    for (size_t window : {size_t(1), size_t(3), size_t(8), size_t(4096)}) {
        for (size_t w = 0; w < walks.size(); ++w) {
            SCOPED_TRACE("window " + std::to_string(window) + ", walk " + std::to_string(w));
            FileInputSource reference(path.c_str());
            auto ours = GAFileInputSource::Open(path, path, window);
            ASSERT_TRUE(ours);
            EXPECT_EQ(Walk(*ours, walks[w]), Walk(reference, walks[w]));
        }
    }
}

TEST_F(FileInputSourceTest, MissingFileAndNegativeSeek) {
    EXPECT_EQ(GAFileInputSource::Open(Path("none.pdf"), "none.pdf"), nullptr);
    const std::string path = Path("small.bin");
    { std::ofstream(path, std::ios::binary) << "abc"; }
    auto in = GAFileInputSource::Open(path, path);
    ASSERT_TRUE(in);
    EXPECT_THROW(in->seek(-1, SEEK_SET), std::runtime_error);
    EXPECT_THROW(in->seek(-4, SEEK_END), std::runtime_error);
    EXPECT_EQ(in->tell(), 0);
}

// The library reads whole documents through it: every object, every stream, with windows
// that cut objects and line ends anywhere.
TEST_F(FileInputSourceTest, TheLibraryReadsDocumentsThroughIt) {
    PdfBuilder b;
    for (int i = 0; i < 12; ++i)
        b.AddPage("/MediaBox [0 0 200 200]", "BT /F1 12 Tf 10 10 Td (page " + std::to_string(i) + ") Tj ET");
    ASSERT_TRUE(b.WriteTo(Path("doc.pdf")));
    const std::string path = Path("doc.pdf");
    QPDF reference;
    reference.processFile(path.c_str());
    for (size_t window : {size_t(1), size_t(5), size_t(64), size_t(1 << 20)}) {
        SCOPED_TRACE("window " + std::to_string(window));
        QPDF q;
        q.processInputSource(GAFileInputSource::Open(path, path, window));
        const auto objects = q.getAllObjects();
        ASSERT_EQ(objects.size(), reference.getAllObjects().size());
        for (auto o : objects) {
            QPDFObjectHandle r = reference.getObjectByObjGen(o.getObjGen());
            if (o.isStream()) {
                EXPECT_EQ(o.getRawStreamData()->getSize(), r.getRawStreamData()->getSize());
                EXPECT_EQ(o.getDict().unparse(), r.getDict().unparse());
            } else {
                EXPECT_EQ(o.unparse(), r.unparse());
            }
        }
        EXPECT_TRUE(q.getWarnings().empty());
    }
}

// The library reading the structure of a document with large streams (every object, every
// stream's dictionary and end) reads little of the file: a jump over a stream's data reads
// none of them. Reading every stream's data after that reads the file about once more,
// in large pieces.
TEST_F(FileInputSourceTest, StructureReadsSkipStreamDataAndDataReadsTakeLargePieces) {
    QPDF made;
    made.emptyPDF();
    uint32_t seed = 99;
    QPDFObjectHandle pages = made.getRoot().getKey("/Pages");
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    const int count = 24;
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&made, NoiseBytes(200 * 1000, seed));
        image.replaceDict(QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 500 /Height 400 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
        QPDFObjectHandle page = made.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << /XObject << >> >> >>"));
        page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&made, "q 100 0 0 100 0 0 cm /Im1 Do Q"));
        page.replaceKey("/Parent", pages);
        kids.appendItem(page);
    }
    pages.replaceKey("/Kids", kids);
    pages.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    const std::string path = Path("images.pdf");
    QPDFWriter writer(made, path.c_str());
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
    const auto size = static_cast<uint64_t>(std::filesystem::file_size(path));

    auto input = GAFileInputSource::Open(path, path);
    ASSERT_TRUE(input);
    QPDF q;
    q.processInputSource(input);
    for (auto& o : q.getAllObjects()) (void)o.getTypeCode();
    EXPECT_LT(input->GetBytesRead(), size / 4) << "of " << size;
    size_t data = 0;
    for (auto& o : q.getAllObjects())
        if (o.isStream()) data += o.getRawStreamData()->getSize();
    EXPECT_GT(data, size * 9 / 10);
    EXPECT_LT(input->GetBytesRead(), size + size / 4) << "of " << size;
    EXPECT_TRUE(q.getWarnings().empty());
}

// A read at or past the end gets nothing and leaves what the window holds: the library's
// step back to the file's last bytes (after looking past the end) reads nothing again. A
// file that grows or shrinks afterwards is seen as it is then.
TEST_F(DocioTest, ReadPastTheEndKeepsTheWindowAndSeesTheFileAsItIsThen) {
    const std::string path = Path("tail.bin");
    const std::string bytes = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nstartxref\n9\n%%EOF\n";
    ASSERT_TRUE(PdfBuilder::WriteFile(path, bytes));
    const auto size = static_cast<qpdf_offset_t>(bytes.size());
    auto input = GAFileInputSource::Open(path, path, 4096);
    ASSERT_TRUE(input);
    char buffer[64];
    input->seek(-20, SEEK_END);
    ASSERT_EQ(input->read(buffer, 5), 5u);
    const uint64_t readOnce = input->GetBytesRead();
    EXPECT_EQ(readOnce, 20u);  // the window holds the file's last 20 bytes

    input->seek(0, SEEK_END);
    EXPECT_EQ(input->read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(input->tell(), size);
    input->seek(-10, SEEK_END);
    ASSERT_EQ(input->read(buffer, 10), 10u);
    EXPECT_EQ(std::string(buffer, 10), bytes.substr(bytes.size() - 10));
    EXPECT_EQ(input->GetBytesRead(), readOnce) << "the file's last bytes came from the window";

    // Grown: the bytes after the old end are read.
    { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; }
    input->seek(size, SEEK_SET);
    ASSERT_EQ(input->read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "more");
    input->seek(0, SEEK_END);
    EXPECT_EQ(input->tell(), size + 4);

    // Shrunk: a read that gets nothing puts the position at the new end.
    std::filesystem::resize_file(path, 10);
    input->seek(size + 40, SEEK_SET);
    EXPECT_EQ(input->read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(input->tell(), 10);
}

// The window of a file smaller than it is no larger than the file: a file that grows well
// past its size at the open is read whole all the same, in pieces, reads that cross the
// old end and the window's edges included.
TEST_F(DocioTest, ASmallFileThatGrowsIsReadWholeThroughItsSmallerWindow) {
    const std::string path = Path("grows.bin");
    uint32_t seed = 7;
    const std::string start = NoiseBytes(300, seed);
    ASSERT_TRUE(PdfBuilder::WriteFile(path, start));
    auto input = GAFileInputSource::Open(path, path);
    ASSERT_TRUE(input);
    char head[100];
    ASSERT_EQ(input->read(head, sizeof head), sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), start.substr(0, sizeof head));

    const std::string more = NoiseBytes(200 * 1000, seed);
    { std::ofstream(path, std::ios::binary | std::ios::app) << more; }
    const std::string whole = start + more;
    // Pieces of sizes that fall across the old end, the window's edges and the new end.
    std::string got;
    input->seek(0, SEEK_SET);
    for (size_t piece : {size_t(250), size_t(4000), size_t(1), size_t(70000), size_t(5000), size_t(300000)}) {
        std::string buffer(piece, '\0');
        buffer.resize(input->read(buffer.data(), buffer.size()));
        got += buffer;
    }
    ASSERT_EQ(got.size(), whole.size());
    EXPECT_TRUE(got == whole);
    EXPECT_EQ(input->tell(), qpdf_offset_t(whole.size()));
    // A look back into the file after the run through it.
    input->seek(200, SEEK_SET);
    char back[200];
    ASSERT_EQ(input->read(back, sizeof back), sizeof back);
    EXPECT_EQ(std::string(back, sizeof back), whole.substr(200, sizeof back));
}
