#include "GADocSaveCheck.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <cstring>
#include <optional>

#include "GADocFileKey.h"
#include "GADocioErrors.h"
#include "GAFileInputSource.h"
#include "GAStreamLimits.h"

namespace {
// True when the stream's data decode at the general level (Flate, LZW, ASCII layers);
// also true when the data pass the stream limits, which are not this check's to judge.
bool Decodes(QPDFObjectHandle stream) {
    try {
        return GADecodeStreamCounted(stream, qpdf_dl_generalized);
    } catch (const GAStreamLimitExceeded&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Whether decoding at the general level applies a filter to the stream's data (Flate, LZW,
// the ASCII layers). Data under no such filter are only read by decoding, which costs less
// than comparing them with the document's.
bool HasGeneralFilter(QPDFObjectHandle dict) try {
    auto general = [](QPDFObjectHandle filter) {
        if (!filter.isName()) return false;
        const std::string name = filter.getName();
        return name == "/FlateDecode" || name == "/Fl" || name == "/LZWDecode" || name == "/LZW" ||
               name == "/ASCII85Decode" || name == "/A85" || name == "/ASCIIHexDecode" || name == "/AHx";
    };
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (!filter.isArray()) return general(filter);
    for (int i = 0; i < filter.getArrayNItems(); ++i)
        if (general(filter.getArrayItem(i))) return true;
    return false;
} catch (...) {
    return false;
}

// Compares the bytes piped through it with bytes held elsewhere, keeping none of them.
class CompareWith : public Pipeline {
public:
    CompareWith(const unsigned char* expected, size_t size)
        : Pipeline("compare", nullptr), fExpected(expected), fSize(size) {}
    void write(unsigned char const* data, size_t len) override {
        if (!fSame) return;
        if (len > fSize - fAt || (len > 0 && std::memcmp(fExpected + fAt, data, len) != 0)) {
            fSame = false;
            return;
        }
        fAt += len;
    }
    void finish() override {}
    bool Same() const { return fSame && fAt == fSize; }

private:
    const unsigned char* fExpected;
    size_t fSize;
    size_t fAt = 0;
    bool fSame = true;
};

// Whether the stream's encoded data are exactly these bytes.
bool EncodedDataAre(QPDFObjectHandle stream, const unsigned char* data, size_t size) {
    CompareWith compare(data, size);
    try {
        return stream.pipeStreamData(&compare, nullptr, 0, qpdf_dl_none, true, false) && compare.Same();
    } catch (...) {
        return false;
    }
}

// Takes one stream's encoded data and compares the other's with them. Data that come in
// one piece of the size expected (data held in memory, a small stream read in one go) are
// compared while the piece is at hand; data that come in pieces are collected first (up to
// a bound: larger ones are left to decoding).
class EncodedDataSide : public Pipeline {
public:
    EncodedDataSide(QPDFObjectHandle other, long long expected)
        : Pipeline("encoded data", nullptr), fOther(other), fExpected(expected) {}
    void write(unsigned char const* data, size_t len) override {
        ++fPieces;
        if (fPieces == 1 && fExpected >= 0 && len == static_cast<unsigned long long>(fExpected)) {
            fComparedWhole = true;
            fSame = EncodedDataAre(fOther, data, len);
            return;
        }
        if (fComparedWhole || fTooLarge) return;
        if (len > kMostCollected - fCollected.size()) {
            fTooLarge = true;
            fCollected = std::string();
            return;
        }
        if (fCollected.empty() && fExpected > 0)
            fCollected.reserve(static_cast<size_t>(std::min<long long>(fExpected, kMostCollected)));
        fCollected.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    bool Same() const {
        if (fComparedWhole) return fSame && fPieces == 1;
        return !fTooLarge &&
               EncodedDataAre(fOther, reinterpret_cast<const unsigned char*>(fCollected.data()), fCollected.size());
    }

private:
    static constexpr size_t kMostCollected = 16 * 1024 * 1024;
    QPDFObjectHandle fOther;
    long long fExpected;
    size_t fPieces = 0;
    bool fComparedWhole = false;
    bool fSame = false;
    bool fTooLarge = false;
    std::string fCollected;
};

[[noreturn]] void Refuse(const std::string& target, const std::string& reason) {
    throw GException(kGAErrSave,
                     {GString(target), GString("the written file does not read back as the document does: " + reason)});
}
}  // namespace

bool GASameEncodedData(QPDFObjectHandle document, QPDFObjectHandle written) {
    try {
        if (!document.isStream() || !written.isStream()) return false;
        QPDFObjectHandle ours = document.getDict(), theirs = written.getDict();
        for (const char* key : {"/Filter", "/DecodeParms"})
            if (ours.getKey(key).unparseResolved() != theirs.getKey(key).unparseResolved()) return false;
        // The stated lengths, where no encryption changes them, spare reading data of
        // another size (a wrong length only costs the comparison).
        QPDFObjectHandle length = ours.getKey("/Length");
        const long long expected = length.isInteger() ? length.getIntValue() : -1;
        QPDF* ourFile = document.getOwningQPDF();
        QPDF* theirFile = written.getOwningQPDF();
        QPDFObjectHandle theirLength = theirs.getKey("/Length");
        if (ourFile && theirFile && !ourFile->isEncrypted() && !theirFile->isEncrypted() && expected >= 0 &&
            theirLength.isInteger() && theirLength.getIntValue() != expected)
            return false;
        EncodedDataSide side(written, expected);
        return document.pipeStreamData(&side, nullptr, 0, qpdf_dl_none, true, false) && side.Same();
    } catch (...) {
        return false;
    }
}

void GAReadFile(QPDF& reader, const std::string& file, const std::string& password) {
    GAReadFile(reader, file, password.empty() ? nullptr : password.c_str());
}

void GAReadFile(QPDF& reader, const std::string& file, const char* pw) {
    auto input = GAFileInputSource::Open(file, file);
    if (!input) {
        // The library's own open gives the error its usual text.
        reader.processFile(file.c_str(), pw);
        return;
    }
    reader.processInputSource(input, pw);
}

size_t GAReadBackBatch(size_t objects) {
    return std::max<size_t>(1024, (objects + 15) / 16);
}

std::unique_ptr<QPDF> GAOpenReadBack(const std::string& file, const std::string& password, std::string* error,
                                     const GADocFileKey* key) {
    try {
        return GADocFileKey::Read(key, password,
                                  [&](QPDF& reader, const char* pw) { GAReadFile(reader, file, pw); });
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

namespace {
bool IsPDFSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Whether the bytes at the offset begin the object's header ("n g obj", after white space
// at most, as a reader takes it).
bool HeaderAt(InputSource& input, qpdf_offset_t offset, QPDFObjGen og) {
    char bytes[64];
    input.seek(offset, SEEK_SET);
    const size_t got = input.read(bytes, sizeof bytes);
    size_t i = 0;
    auto space = [&] {
        const size_t from = i;
        while (i < got && IsPDFSpace(bytes[i])) ++i;
        return i > from;
    };
    auto number = [&](long long& value) {
        const size_t from = i;
        value = 0;
        while (i < got && i - from < 11 && bytes[i] >= '0' && bytes[i] <= '9') value = value * 10 + (bytes[i++] - '0');
        return i > from && i - from < 11;
    };
    long long num = 0, gen = 0;
    space();
    if (!number(num) || !space() || !number(gen)) return false;
    space();
    if (got - i < 3 || std::memcmp(bytes + i, "obj", 3) != 0) return false;
    i += 3;
    // The keyword ends there (a delimiter, white space or the end of the file follows).
    if (i < got && !IsPDFSpace(bytes[i]) && std::strchr("<[(/%", bytes[i]) == nullptr) return false;
    return num == og.getObj() && gen == og.getGen();
}

// The object numbers an object stream's header lists, in order, with the offsets of the
// objects in its decoded data (`data`); false when its data do not decode or its header does
// not read (decoding limits passed: not this check's to judge, `judged` false).
bool ObjectStreamNumbers(QPDFObjectHandle stream, std::vector<long long>& numbers, bool& judged,
                         std::vector<long long>* offsets = nullptr, std::string* decoded = nullptr) {
    judged = true;
    try {
        if (!stream.isStream()) return false;
        QPDFObjectHandle dict = stream.getDict();
        QPDFObjectHandle n = dict.getKey("/N"), first = dict.getKey("/First");
        if (!n.isInteger() || !first.isInteger() || n.getIntValue() < 0 || first.getIntValue() < 0) return false;
        std::string own;
        std::string& data = decoded ? *decoded : own;
        try {
            if (!GADecodeStreamBounded(stream, qpdf_dl_generalized, data)) return false;
        } catch (const GAStreamLimitExceeded&) {
            judged = false;
            return false;
        }
        const size_t end = std::min(data.size(), static_cast<size_t>(first.getIntValue()));
        size_t i = 0;
        for (long long k = 0; k < n.getIntValue(); ++k) {
            long long pair[2] = {0, 0};
            for (long long& value : pair) {
                while (i < end && IsPDFSpace(data[i])) ++i;
                const size_t from = i;
                while (i < end && i - from < 19 && data[i] >= '0' && data[i] <= '9')
                    value = value * 10 + (data[i++] - '0');
                if (i == from) return false;
            }
            numbers.push_back(pair[0]);
            if (offsets) offsets->push_back(pair[1]);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The object numbers an object stream lists, kept from one reading of it for the next.
struct ListedObjects {
    int stream = -1;
    std::vector<long long> numbers;
};

// Whether the written file's document catalog reads as a dictionary, when it is an object of
// an object stream: it is read on its own from the stream's data, where the library would
// read every object of the stream to get it (the others are values written from the
// document, which need only be listed there, as checked below). Unknown (nullopt) for a
// catalog elsewhere, and where the stream or the catalog does not read so: the library's
// reading then judges. The stream's listed numbers are kept in `listed` (for the check of
// the stream's members).
std::optional<bool> CompressedCatalogReads(QPDF& saved, const std::map<QPDFObjGen, QPDFXRefEntry>& entries,
                                           ListedObjects& listed) {
    try {
        QPDFObjectHandle root = saved.getTrailer().getKey("/Root");
        if (!root.isIndirect()) return std::nullopt;
        const QPDFObjGen og = root.getObjGen();
        auto it = entries.find(og);
        if (it == entries.end() || it->second.getType() != 2 || og.getGen() != 0) return std::nullopt;
        const int number = it->second.getObjStreamNumber();
        const int index = it->second.getObjStreamIndex();
        QPDFObjectHandle stream = saved.getObjectByID(number, 0);
        if (!stream.isStream() || !stream.getDict().getKey("/Type").isNameAndEquals("/ObjStm")) return std::nullopt;
        std::vector<long long> numbers, offsets;
        std::string data;
        bool judged = true;
        if (!ObjectStreamNumbers(stream, numbers, judged, &offsets, &data)) return std::nullopt;
        listed.stream = number;
        listed.numbers = numbers;
        if (index < 0 || static_cast<size_t>(index) >= numbers.size() || numbers[index] != og.getObj())
            return std::nullopt;
        const long long at = stream.getDict().getKey("/First").getIntValue() + offsets[index];
        if (at < 0 || static_cast<unsigned long long>(at) >= data.size()) return std::nullopt;
        auto input = std::make_shared<BufferInputSource>(
            "object stream " + std::to_string(number), new Buffer(reinterpret_cast<unsigned char*>(data.data()), data.size()),
            true);
        input->seek(at, SEEK_SET);
        QPDFTokenizer tokenizer;
        bool empty = false;
        QPDFObjectHandle catalog = QPDFObjectHandle::parse(input, "document catalog", tokenizer, empty, nullptr, &saved);
        if (!empty && catalog.isDictionary()) return true;
    } catch (...) {
    }
    return std::nullopt;
}
}  // namespace

void GACheckSavedFile(QPDF& document, const std::string& file, const std::string& password,
                      const std::map<QPDFObjGen, QPDFObjGen>& written, const std::string& targetName,
                      const std::set<QPDFObjGen>* dataAsTheyAre, bool wholeFileWritten, const GADocFileKey* key) {
    std::string error;
    std::unique_ptr<QPDF> saved = GAOpenReadBack(file, password, &error, key);
    if (!saved) Refuse(targetName, error);
    // A file whose cross-reference data had to be rebuilt from its objects does not read as written.
    for (const QPDFExc& w : saved->getWarnings())
        if (wholeFileWritten && std::string(w.what()).find("reconstruct cross-reference table") != std::string::npos)
            Refuse(targetName, "its cross-reference data do not read");
    std::map<QPDFObjGen, QPDFXRefEntry> entries;
    ListedObjects listed;
    try {
        entries = saved->getXRefTable();
        if (wholeFileWritten && !CompressedCatalogReads(*saved, entries, listed).value_or(false) &&
            !saved->getRoot().isDictionary())
            Refuse(targetName, "the document catalog is missing");
    } catch (const GException&) {
        throw;
    } catch (const std::exception& e) {
        Refuse(targetName, e.what());
    }
    auto input = GAFileInputSource::Open(file, file);
    if (!input) Refuse(targetName, "the file cannot be read");
    // The file's object numbers back to the document's.
    std::map<QPDFObjGen, QPDFObjGen> source;
    for (const auto& [ours, theirs] : written)
        if (theirs.getObj() != 0) source.emplace(theirs, ours);
    // What the document's objects are: its dictionaries, arrays and other values are written
    // from the objects as the document has them, so their entries need only point at their
    // headers; its streams are read back with their data. Objects of the file the document
    // does not have (object streams, cross-reference streams) are read back in full.
    std::map<QPDFObjGen, QPDFObjectHandle> streams;
    std::set<QPDFObjGen> values;
    try {
        for (QPDFObjectHandle& h : document.getAllObjects()) {
            if (h.isStream())
                streams.emplace(h.getObjGen(), h);
            else
                values.insert(h.getObjGen());
        }
    } catch (const std::exception&) {
        streams.clear();
        values.clear();
    }
    // Compressed objects by their object stream: each must be listed where its entry says.
    std::map<int, std::vector<std::pair<int, int>>> compressed;  // stream -> (index, object)
    const size_t batch = GAReadBackBatch(entries.size());
    size_t read = 0;
    for (const auto& [og, entry] : entries) {
        auto it = source.find(og);
        const QPDFObjGen ours = it == source.end() ? og : it->second;
        // The document's object of that number is the one written there unless the map
        // sends it elsewhere (then the file's object is the writer's own, as the
        // encryption dictionary of a file it encrypts).
        const bool ownNumber = it != source.end() || written.find(og) == written.end();
        const bool value = ownNumber && values.count(ours) > 0;
        if (entry.getType() == 1) {
            if (wholeFileWritten && !HeaderAt(*input, entry.getOffset(), og))
                Refuse(targetName,
                       "the cross-reference entry of object " + std::to_string(og.getObj()) + " does not point at it");
        } else if (entry.getType() == 2) {
            if (wholeFileWritten)
                compressed[entry.getObjStreamNumber()].emplace_back(entry.getObjStreamIndex(), og.getObj());
        } else {
            continue;
        }
        if (value) continue;
        // Read back in full, each batch of objects with a reader of its own.
        if (read > 0 && read % batch == 0) {
            saved.reset();
            saved = GAOpenReadBack(file, password, &error, key);
            if (!saved) Refuse(targetName, error);
        }
        ++read;
        auto stream = ownNumber ? streams.find(ours) : streams.end();
        QPDFObjectHandle object;
        const size_t warningsBefore = saved->numWarnings();
        try {
            object = saved->getObjectByObjGen(og);
            (void)object.getTypeCode();
        } catch (const std::exception& e) {
            Refuse(targetName, e.what());
        }
        if (wholeFileWritten && stream != streams.end()) {
            // A stream of the document reads back as a stream, its data where its entries say.
            if (!object.isStream() || saved->numWarnings() != warningsBefore)
                Refuse(targetName, "object " + std::to_string(og.getObj()) + " does not read back");
        }
        if (!object.isStream()) continue;
        // Data written as they are, under the same filters, decode as the document's do.
        if (dataAsTheyAre && dataAsTheyAre->count(ours)) continue;
        QPDFObjectHandle original = stream != streams.end() ? stream->second : document.getObjectByObjGen(ours);
        // So do data found the same as the document's (compared where decoding would cost more).
        if (HasGeneralFilter(object.getDict()) && GASameEncodedData(original, object)) continue;
        if (Decodes(object)) continue;
        if (original.isStream() && Decodes(original))
            Refuse(targetName, "the data of object " + std::to_string(og.getObj()) + " no longer decode");
    }
    for (const auto& [number, members] : compressed) {
        std::vector<long long> numbers;
        bool judged = true;
        QPDFObjectHandle stream;
        try {
            stream = saved->getObjectByID(number, 0);
        } catch (const std::exception& e) {
            Refuse(targetName, e.what());
        }
        // The catalog's stream was read for the catalog already.
        if (number == listed.stream)
            numbers = listed.numbers;
        else if (!ObjectStreamNumbers(stream, numbers, judged)) {
            if (!judged) continue;
            Refuse(targetName, "object stream " + std::to_string(number) + " does not read back");
        }
        for (const auto& [index, object] : members)
            if (index < 0 || static_cast<size_t>(index) >= numbers.size() || numbers[index] != object)
                Refuse(targetName, "object " + std::to_string(object) + " is not in its object stream");
    }
}

void GACheckAppendedFile(QPDF& document, const std::string& file, const std::vector<QPDFObjGen>& appended,
                         const std::string& targetName) {
    QPDF saved;
    saved.setSuppressWarnings(true);
    try {
        GAReadFile(saved, file, std::string());
        if (!saved.getRoot().isDictionary()) Refuse(targetName, "the document catalog is missing");
        for (const QPDFObjGen& og : appended) {
            QPDFObjectHandle object = saved.getObjectByObjGen(og);
            if (object.getTypeCode() != document.getObjectByObjGen(og).getTypeCode())
                Refuse(targetName, "object " + std::to_string(og.getObj()) + " does not read back");
            if (object.isStream() && !Decodes(object) && Decodes(document.getObjectByObjGen(og)))
                Refuse(targetName, "the data of object " + std::to_string(og.getObj()) + " no longer decode");
        }
    } catch (const GException&) {
        throw;
    } catch (const std::exception& e) {
        Refuse(targetName, e.what());
    }
}
