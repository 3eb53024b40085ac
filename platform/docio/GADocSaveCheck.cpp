#include "GADocSaveCheck.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cstring>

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
    const char* pw = password.empty() ? nullptr : password.c_str();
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

std::unique_ptr<QPDF> GAOpenReadBack(const std::string& file, const std::string& password, std::string* error) {
    auto reader = std::make_unique<QPDF>();
    reader->setSuppressWarnings(true);
    try {
        GAReadFile(*reader, file, password);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return reader;
}

void GACheckSavedFile(QPDF& document, const std::string& file, const std::string& password,
                      const std::map<QPDFObjGen, QPDFObjGen>& written, const std::string& targetName,
                      const std::set<QPDFObjGen>* dataAsTheyAre) {
    std::string error;
    std::unique_ptr<QPDF> saved = GAOpenReadBack(file, password, &error);
    if (!saved) Refuse(targetName, error);
    // Every object of the file, each read by the reader of its batch.
    std::vector<QPDFObjGen> objects;
    try {
        for (const auto& [og, entry] : saved->getXRefTable()) objects.push_back(og);
    } catch (const std::exception& e) {
        Refuse(targetName, e.what());
    }
    // The file's object numbers back to the document's.
    std::map<QPDFObjGen, QPDFObjGen> source;
    for (const auto& [ours, theirs] : written)
        if (theirs.getObj() != 0) source.emplace(theirs, ours);
    const size_t batch = GAReadBackBatch(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i > 0 && i % batch == 0) {
            saved.reset();
            saved = GAOpenReadBack(file, password, &error);
            if (!saved) Refuse(targetName, error);
        }
        const QPDFObjGen og = objects[i];
        QPDFObjectHandle object;
        try {
            object = saved->getObjectByObjGen(og);
            (void)object.getTypeCode();
        } catch (const std::exception& e) {
            Refuse(targetName, e.what());
        }
        if (!object.isStream()) continue;
        auto it = source.find(og);
        const QPDFObjGen ours = it == source.end() ? og : it->second;
        // Data written as they are, under the same filters, decode as the document's do.
        if (dataAsTheyAre && dataAsTheyAre->count(ours)) continue;
        QPDFObjectHandle original = document.getObjectByObjGen(ours);
        // So do data found the same as the document's (compared where decoding would cost more).
        if (HasGeneralFilter(object.getDict()) && GASameEncodedData(original, object)) continue;
        if (Decodes(object)) continue;
        if (original.isStream() && Decodes(original))
            Refuse(targetName, "the data of object " + std::to_string(og.getObj()) + " no longer decode");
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
