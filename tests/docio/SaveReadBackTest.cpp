// The read-back after a save: a stream of the written file that holds exactly the encoded
// data of its document stream, under the same filters, decodes as that one does and is
// compared instead of decoded; any other stream is decoded, and one that no longer decodes
// where the document's does fails the check (also after the stream-end mend rewrote the file).
#include <zlib.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "DeflateData.h"
#include "DocioTestSupport.h"
#include "GADocOutputRewriter.h"
#include "GADocSaveCheck.h"
#include "GAStreamLimits.h"

namespace {

// Bytes of a small alphabet in no order, whose Flate form is larger than the pieces the PDF
// library reads a file's stream data in (and differs between compression levels).
std::string Noise(size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 7;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 28));
    }
    return out;
}

// Rows of 4 bytes under the PNG "None" predictor (a 0 before each row).
std::string PredictedRows() {
    std::string out;
    for (int row = 0; row < 8; ++row) out += std::string(1, '\0') + std::string(4, static_cast<char>('a' + row));
    return out;
}

// Content whose Flate form ends in a CR: the writer's LF before endstream meets it, and the
// stream-end mend rewrites the file.
std::string ContentCompressingToCR() {
    static const std::string found = [] {
        for (int i = 0;; ++i) {
            const std::string content = "0 0 1 rg " + std::to_string(i) + " 10 50 50 re f\n";
            if (Deflate(content).back() == '\r') return content;
        }
    }();
    return found;
}

// What a variant of the written file changes of the source.
enum class Change { kNone, kByteOfLarge, kDecodeParms, kFilterAsArray, kLargeRecompressed };

// A document with streams of every kind the comparison meets: without a filter, small and
// large Flate data, Flate data with decode parameters, and content whose Flate form ends in
// a CR. Each stream is tagged (/Tag) to be found again after a writer renumbered it.
PdfBuilder Source(Change change = Change::kNone) {
    PdfBuilder b;
    std::string large = Deflate(Noise(40000, 3));
    if (change == Change::kByteOfLarge) large[large.size() / 2] = static_cast<char>(large[large.size() / 2] ^ 0x55);
    if (change == Change::kLargeRecompressed) large = Deflate(Noise(40000, 3), 1);
    const int plain = b.AddStream("/Tag /plain", "BT /F1 12 Tf (unfiltered) Tj ET\n");
    const int small = b.AddStream(change == Change::kFilterAsArray ? "/Tag /small /Filter [/FlateDecode]"
                                                                   : "/Tag /small /Filter /FlateDecode",
                                  Deflate("small Flate data\n"));
    const int big = b.AddStream("/Tag /large /Filter /FlateDecode", large);
    const int parms =
        b.AddStream(std::string("/Tag /parms /Filter /FlateDecode /DecodeParms << /Predictor ") +
                        (change == Change::kDecodeParms ? "10" : "12") + " /Columns 4 >>",
                    Deflate(PredictedRows()));
    b.SetCatalogEntries("/Extra [" + std::to_string(plain) + " 0 R " + std::to_string(small) + " 0 R " +
                        std::to_string(big) + " 0 R " + std::to_string(parms) + " 0 R]");
    b.AddPage("/MediaBox [0 0 100 100]", "");
    return b;
}

// The stream whose dictionary holds /Tag with that name.
QPDFObjectHandle Tagged(QPDF& q, const std::string& tag) {
    for (QPDFObjectHandle h : q.getAllObjects())
        if (h.isStream() && h.getDict().getKey("/Tag").isNameAndEquals(tag)) return h;
    ADD_FAILURE() << "no stream tagged " << tag;
    return QPDFObjectHandle::newNull();
}

struct SameDataCase {
    const char* name;
    Change change;          // of the written file, against the source
    std::string qpdfArgs;   // the written file is qpdf's output of it with these; "" the file itself
    std::string password;   // of the document and the written file
    bool encryptedSource;   // the document itself is qpdf's encrypted output of the source
    std::vector<std::pair<std::string, bool>> expected;  // tag, same encoded data
};

void PrintTo(const SameDataCase& c, std::ostream* os) {
    *os << c.name;
}

class SameEncodedData : public DocioTest, public ::testing::WithParamInterface<SameDataCase> {};
}  // namespace

TEST_P(SameEncodedData, TellsStreamsThatDecodeAlikeFromTheRest) {
    const SameDataCase& c = GetParam();
    ASSERT_TRUE(Source().WriteTo(Path("source.pdf")));
    ASSERT_TRUE(Source(c.change).WriteTo(Path("changed.pdf")));
    std::string document = Path("source.pdf");
    if (c.encryptedSource) {
        document = Path("encrypted.pdf");
        const auto r = RunTestCommand("qpdf --stream-data=preserve --encrypt " + c.password + " o 256 -- " +
                                      ShellQuote(Path("source.pdf")) + " " + ShellQuote(document) + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::string written = Path("changed.pdf");
    if (!c.qpdfArgs.empty()) {
        written = Path("written.pdf");
        const auto r = RunTestCommand("qpdf --password=" + ShellQuote(c.password) + " " + c.qpdfArgs + " " +
                                      ShellQuote(c.encryptedSource ? document : Path("changed.pdf")) + " " +
                                      ShellQuote(written) + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    GADoc doc{GPathName(document), GString(c.password)};
    std::unique_ptr<QPDF> file = GAOpenReadBack(written, c.password);
    ASSERT_TRUE(file);
    for (const auto& [tag, same] : c.expected)
        EXPECT_EQ(GASameEncodedData(Tagged(doc.GetQPDF(), tag), Tagged(*file, tag)), same) << tag;

    // Data held in memory (replaced by a fix) compare the same way, in one piece.
    QPDFObjectHandle large = Tagged(doc.GetQPDF(), "/large");
    const std::string bytes = Deflate(Noise(40000, 3));
    large.replaceStreamData(bytes, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    for (const auto& [tag, same] : c.expected) {
        if (tag == "/large") {
            EXPECT_EQ(GASameEncodedData(large, Tagged(*file, "/large")), same);
        }
    }
    std::string other = bytes;
    other[0] = static_cast<char>(other[0] ^ 1);
    large.replaceStreamData(other, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    EXPECT_FALSE(GASameEncodedData(large, Tagged(*file, "/large")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameEncodedData,
    ::testing::Values(
        SameDataCase{"TheSameFile", Change::kNone, "", "", false,
                     {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"RewrittenAsTheyAre", Change::kNone, "--stream-data=preserve --object-streams=generate", "",
                     false, {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"EncryptedOutput", Change::kNone, "--stream-data=preserve --encrypt u o 256 --", "u", false,
                     {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"EncryptedOutputOfAnEncryptedDocument", Change::kNone, "--stream-data=preserve", "u", true,
                     {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"DecryptedOutputOfAnEncryptedDocument", Change::kNone, "--stream-data=preserve --decrypt", "u",
                     true, {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"OneByteOfTheDataOtherwise", Change::kByteOfLarge, "", "", false,
                     {{"/plain", true}, {"/small", true}, {"/large", false}, {"/parms", true}}},
        SameDataCase{"RecompressedData", Change::kLargeRecompressed, "", "", false,
                     {{"/plain", true}, {"/small", true}, {"/large", false}, {"/parms", true}}},
        SameDataCase{"OtherDecodeParameters", Change::kDecodeParms, "", "", false,
                     {{"/plain", true}, {"/small", true}, {"/large", true}, {"/parms", false}}},
        SameDataCase{"FiltersWrittenOtherwise", Change::kFilterAsArray, "", "", false,
                     {{"/plain", true}, {"/small", false}, {"/large", true}, {"/parms", true}}},
        SameDataCase{"DataCompressedByTheWriter", Change::kNone, "--compress-streams=y --recompress-flate", "",
                     false, {{"/plain", false}}}),
    [](const ::testing::TestParamInfo<SameDataCase>& info) { return std::string(info.param.name); });

namespace {
// The source with a content stream whose Flate form ends in a CR, written as the builder
// writes it (a LF before endstream), and the bytes of its compressed data.
struct CRSource {
    std::string bytes;
    std::string data;
};

CRSource SourceWithDataEndingInCR(Change change = Change::kNone) {
    PdfBuilder b = Source(change);
    CRSource s;
    s.data = Deflate(ContentCompressingToCR());
    b.SetInfoEntries("/Extra " + std::to_string(b.AddStream("/Tag /cr /Filter /FlateDecode", s.data)) + " 0 R");
    s.bytes = b.Build();
    return s;
}

// What becomes of the mended file before it is read back.
enum class AfterMend { kNothing, kDataShifted, kDataDamaged, kCRInsideData, kOtherStreamRecompressed };

struct MendCase {
    const char* name;
    AfterMend after;
    bool refused;
};

void PrintTo(const MendCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadBackAfterMend : public DocioTest, public ::testing::WithParamInterface<MendCase> {};
}  // namespace

TEST_P(ReadBackAfterMend, RefusesWhatNoLongerDecodes) {
    const MendCase& c = GetParam();
    const CRSource source = SourceWithDataEndingInCR();
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("in.pdf"), source.bytes));
    GADoc doc{GPathName(Path("in.pdf"))};
    // The written file: the source (with other encoded data of the same content in one
    // stream, when asked) as the mend leaves it, then damaged as the case asks.
    std::string bytes = c.after == AfterMend::kOtherStreamRecompressed
                            ? SourceWithDataEndingInCR(Change::kLargeRecompressed).bytes
                            : source.bytes;
    ASSERT_TRUE(GAMendStreamEnds(bytes));
    const size_t at = bytes.find(source.data + "\r\nendstream");
    ASSERT_NE(at, std::string::npos);
    const size_t end = at + source.data.size();  // the mend's CR
    switch (c.after) {
        case AfterMend::kNothing:
        case AfterMend::kOtherStreamRecompressed:
            break;
        case AfterMend::kDataShifted:
            // One byte more before the data, the mend's CR gone: /Length and the offsets
            // hold, the data read are shifted by one.
            bytes.erase(end, 1);
            bytes.insert(at, " ");
            break;
        case AfterMend::kDataDamaged:
            bytes[at + 2] = static_cast<char>(0xff);
            bytes[at + 3] = static_cast<char>(0xff);
            break;
        case AfterMend::kCRInsideData:
            // The mend's CR written into the data (after their first byte) instead of after them.
            bytes.erase(end, 1);
            bytes.insert(at + 1, "\r");
            break;
    }
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("written.pdf"), bytes));
    if (c.refused) {
        ExpectGException([&] { GACheckSavedFile(doc.GetQPDF(), Path("written.pdf"), "", {}, Path("target.pdf")); },
                         kGAErrSave);
    } else {
        GACheckSavedFile(doc.GetQPDF(), Path("written.pdf"), "", {}, Path("target.pdf"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadBackAfterMend,
                         ::testing::Values(MendCase{"Intact", AfterMend::kNothing, false},
                                           MendCase{"DataShifted", AfterMend::kDataShifted, true},
                                           MendCase{"DataDamaged", AfterMend::kDataDamaged, true},
                                           MendCase{"CRInsideData", AfterMend::kCRInsideData, true},
                                           MendCase{"OtherStreamRecompressed", AfterMend::kOtherStreamRecompressed,
                                                    false}),
                         [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

// A whole save whose file the mend rewrote, with and without new encryption, reads back and
// keeps every stream's decoded data.
TEST_F(DocioTest, ASaveTheMendRewroteKeepsEveryStream) {
    const CRSource source = SourceWithDataEndingInCR();
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("in.pdf"), source.bytes));
    for (bool encrypt : {false, true}) {
        GADoc doc{GPathName(Path("in.pdf"))};
        doc.SetDirty();
        GADocSaveParams params(GADocSaveParams::kSaveFull, GPathName(Path("out.pdf")));
        if (encrypt) {
            params.SetNewEncryptionParams(GADocEncryptionParams());
            params.SetNewUserPassword(GString("u"));
            params.SetNewOwnerPassword(GString("o"));
        }
        doc.Save(params);
        const std::string saved = PdfBuilder::ReadFile(Path("out.pdf"));
        if (!encrypt) {
            EXPECT_NE(saved.find(source.data + "\r\nendstream"), std::string::npos);
        }
        const auto r = RunTestCommand("qpdf --check --password=u " + ShellQuote(Path("out.pdf")) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        GADoc reread{GPathName(Path("out.pdf")), GString(encrypt ? "u" : "")};
        for (const char* tag : {"/plain", "/small", "/large", "/parms", "/cr"}) {
            std::string a, b;
            ASSERT_TRUE(GADecodeStreamBounded(Tagged(doc.GetQPDF(), tag), qpdf_dl_generalized, a)) << tag;
            ASSERT_TRUE(GADecodeStreamBounded(Tagged(reread.GetQPDF(), tag), qpdf_dl_generalized, b)) << tag;
            EXPECT_EQ(a, b) << tag;
        }
    }
}

namespace {
// Where the written file is damaged before it is read back.
enum class Damage {
    kNone,
    kEntryOffByOne,             // the cross-reference entry of the page one byte past its header
    kStartXRefWrong,            // startxref one byte into the table: the table does not read
    kStreamLengthShort,         // /Length of the large stream one short (the data and offsets stay)
    kStreamKeywordLost,         // the small stream's keyword damaged: its object reads as a dictionary
    kObjectStreamListsAnother,  // the object stream's header lists its first two objects swapped
    kLargeDataDamaged,          // bytes of the large stream's Flate data changed: they no longer decode
    kCatalogNotADictionary,     // the catalog's "<<" blanked: it reads as the name of its first key
    kCatalogNotClosed           // the catalog's last ">>" blanked: it does not read at all
};

struct DamageCase {
    const char* name;
    bool objectStreams;  // the document (and so the written file) keeps its objects in object streams
    Damage damage;
    bool asTheyAre;  // the writer is said to have written every stream's data as they are
    bool kept;       // the file is said to keep the document's own bytes (an appended update)
    bool refused;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The number of the object whose body holds `marker` (its "n 0 obj" header before it).
int ObjectHolding(const std::string& bytes, const std::string& marker) {
    const size_t at = bytes.find(marker);
    if (at == std::string::npos) return -1;
    size_t header = bytes.rfind(" 0 obj", at);
    if (header == std::string::npos) return -1;
    size_t begin = header;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(bytes[begin - 1]))) --begin;
    return std::stoi(bytes.substr(begin, header - begin));
}

// The number at `at` replaced by `value` written in the same width (leading zeros or spaces).
bool ReplaceNumber(std::string& bytes, size_t at, long long value, char pad) {
    size_t end = at;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
    std::string text = std::to_string(value);
    if (end == at || text.size() > end - at) return false;
    text.insert(0, end - at - text.size(), pad);
    bytes.replace(at, end - at, text);
    return true;
}

bool Damaged(std::string& bytes, Damage damage) {
    switch (damage) {
        case Damage::kNone:
            return true;
        case Damage::kEntryOffByOne: {
            const int page = ObjectHolding(bytes, "/Type /Page ");
            const size_t table = bytes.rfind("\nxref\n");
            if (page < 0 || table == std::string::npos) return false;
            const size_t entry = bytes.find('\n', bytes.find('\n', table + 1) + 1) + 1 + 20 * static_cast<size_t>(page);
            return ReplaceNumber(bytes, entry, std::stoll(bytes.substr(entry, 10)) + 1, '0');
        }
        case Damage::kStartXRefWrong: {
            const size_t at = bytes.rfind("startxref\n");
            if (at == std::string::npos) return false;
            return ReplaceNumber(bytes, at + 10, std::stoll(bytes.substr(at + 10)) + 1, '0');
        }
        case Damage::kStreamLengthShort: {
            const size_t length = bytes.find("/Length ", bytes.find("/Tag /large"));
            if (length == std::string::npos) return false;
            return ReplaceNumber(bytes, length + 8, std::stoll(bytes.substr(length + 8)) - 1, ' ');
        }
        case Damage::kStreamKeywordLost: {
            const size_t keyword = bytes.find(">>\nstream\n", bytes.find("/Tag /small"));
            if (keyword == std::string::npos) return false;
            bytes[keyword + 3] = 'x';
            return true;
        }
        case Damage::kObjectStreamListsAnother: {
            const size_t dict = bytes.find("/Type /ObjStm");
            const size_t data = bytes.find("stream\n", dict);
            if (dict == std::string::npos || data == std::string::npos) return false;
            // "a x b y ...": a and b swapped where they are as wide.
            size_t i = data + 7;
            std::vector<std::pair<size_t, size_t>> numbers;  // where, width
            while (numbers.size() < 3) {
                while (i < bytes.size() && bytes[i] == ' ') ++i;
                const size_t from = i;
                while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i;
                if (i == from) return false;
                numbers.emplace_back(from, i - from);
            }
            if (numbers[0].second != numbers[2].second) return false;
            const std::string a = bytes.substr(numbers[0].first, numbers[0].second);
            bytes.replace(numbers[0].first, numbers[0].second, bytes.substr(numbers[2].first, numbers[2].second));
            bytes.replace(numbers[2].first, numbers[2].second, a);
            return true;
        }
        case Damage::kCatalogNotADictionary:
        case Damage::kCatalogNotClosed: {
            const size_t type = bytes.find("/Type /Catalog");
            if (type == std::string::npos) return false;
            if (damage == Damage::kCatalogNotADictionary) {
                const size_t open = bytes.rfind("<<", type);
                if (open == std::string::npos) return false;
                bytes.replace(open, 2, "  ");
            } else {
                const size_t close = bytes.find(">>", type);
                if (close == std::string::npos) return false;
                bytes.replace(close, 2, "  ");
            }
            return true;
        }
        case Damage::kLargeDataDamaged: {
            const size_t keyword = bytes.find(">>\nstream\n", bytes.find("/Tag /large"));
            if (keyword == std::string::npos) return false;
            bytes[keyword + 12] = static_cast<char>(0xff);
            bytes[keyword + 13] = static_cast<char>(0xff);
            return true;
        }
    }
    return false;
}

class ReadBackOfDamage : public DocioTest, public ::testing::WithParamInterface<DamageCase> {};
}  // namespace

// The read-back refuses a written file that does not read as it was written also where a
// reader would mend it: cross-reference data that point beside an object or do not read at
// all, a stream whose length or keyword is wrong, an object stream that holds other objects
// than its entries say. Dictionaries and arrays of the document need only their entries to
// point at them; streams are read back in full, also those written with their data as they are.
// A file that keeps the document's own bytes is not refused for what a reader mends in them,
// only for streams that no longer decode.
TEST_P(ReadBackOfDamage, RefusesAFileThatDoesNotReadAsWritten) {
    const DamageCase& c = GetParam();
    ASSERT_TRUE(Source().WriteTo(Path("source.pdf")));
    std::string document = Path("source.pdf");
    if (c.objectStreams) {
        // Object streams (and every other stream) left without compression, so that their
        // header can be damaged.
        document = Path("objstm.pdf");
        const auto r = RunTestCommand("qpdf --object-streams=generate --compress-streams=n --stream-data=uncompress " +
                                      ShellQuote(Path("source.pdf")) + " " + ShellQuote(document) + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    GADoc doc{GPathName(document)};
    std::string bytes = PdfBuilder::ReadFile(document);
    const size_t size = bytes.size();
    ASSERT_TRUE(Damaged(bytes, c.damage));
    ASSERT_EQ(bytes.size(), size);
    ASSERT_EQ(bytes == PdfBuilder::ReadFile(document), c.damage == Damage::kNone);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("written.pdf"), bytes));
    std::set<QPDFObjGen> asTheyAre;
    if (c.asTheyAre)
        for (QPDFObjectHandle h : doc.GetQPDF().getAllObjects())
            if (h.isStream()) asTheyAre.insert(h.getObjGen());
    auto check = [&] {
        GACheckSavedFile(doc.GetQPDF(), Path("written.pdf"), "", {}, Path("target.pdf"), &asTheyAre, !c.kept);
    };
    if (c.refused) {
        ExpectGException(check, kGAErrSave);
    } else {
        check();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackOfDamage,
    ::testing::Values(
        DamageCase{"Intact", false, Damage::kNone, false, false, false},
        DamageCase{"IntactAsTheyAre", false, Damage::kNone, true, false, false},
        DamageCase{"IntactInObjectStreams", true, Damage::kNone, false, false, false},
        DamageCase{"EntryOffByOne", false, Damage::kEntryOffByOne, false, false, true},
        DamageCase{"StartXRefWrong", false, Damage::kStartXRefWrong, false, false, true},
        DamageCase{"StreamLengthShort", false, Damage::kStreamLengthShort, false, false, true},
        DamageCase{"StreamLengthShortAsTheyAre", false, Damage::kStreamLengthShort, true, false, true},
        DamageCase{"StreamKeywordLost", false, Damage::kStreamKeywordLost, false, false, true},
        DamageCase{"StreamKeywordLostAsTheyAre", false, Damage::kStreamKeywordLost, true, false, true},
        DamageCase{"ObjectStreamListsAnother", true, Damage::kObjectStreamListsAnother, false, false, true},
        DamageCase{"LargeDataDamaged", false, Damage::kLargeDataDamaged, false, false, true},
        DamageCase{"CatalogNotADictionary", false, Damage::kCatalogNotADictionary, false, false, true},
        DamageCase{"CatalogNotADictionaryInObjectStream", true, Damage::kCatalogNotADictionary, false, false, true},
        DamageCase{"CatalogNotClosedInObjectStream", true, Damage::kCatalogNotClosed, false, false, true},
        DamageCase{"KeptEntryOffByOne", false, Damage::kEntryOffByOne, false, true, false},
        DamageCase{"KeptStreamLengthShort", false, Damage::kStreamLengthShort, false, true, false},
        DamageCase{"KeptObjectStreamListsAnother", true, Damage::kObjectStreamListsAnother, false, true, false},
        DamageCase{"KeptLargeDataDamaged", false, Damage::kLargeDataDamaged, false, true, true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });
