#include "GADocIncrementalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>
#include <map>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include "GADocKeepFile.h"
#include "GADocOpenState.h"
#include "GADocSaveCheck.h"
#include "GFileSystemBase.h"
#include "GADocioErrors.h"

GADocIncrementalWriter::GADocIncrementalWriter(const GADoc& doc, const GPathName& originalPath,
                                               const GBuffer& originalBytes)
    : fDoc(doc), fPath(originalPath), fBytes(originalBytes) {}

namespace {
std::string ReadFile(const GPathName& path) {
    std::ifstream in(path.Path(), std::ios::binary);
    if (!in) throw GException(kGErrFileRead, {path.GetNativeString()});
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the file at `to` for writing, made when missing and emptied when it holds bytes;
// -1 when it cannot be. An empty file is not cut again: a file system that sees a file cut
// to nothing writes it out when it is closed (the save's new file is empty).
int OpenEmptied(const std::string& to) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the bytes of the file at `from` into the file at `to` (made when missing, emptied
// when not); raises kGErrFileWrite.
void CopyBytes(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : OpenEmptied(to);
    bool ok = out >= 0;
    if (ok) {
        try {
            GFileSystemBase::CopyFileData(in, out);
        } catch (const std::system_error&) {
            ok = false;
        }
    }
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (in >= 0) ::close(in);
    if (!ok) throw GException(kGErrFileWrite, {GString(to)});
}

// PDF syntax of an object without padding inside arrays ("[1 2 3]"), so that fields
// reserved in arrays start right after the bracket.
std::string UnparseCompact(QPDFObjectHandle h, bool top = false) {
    if (h.isIndirect() && !top) return h.unparse();
    if (h.isArray()) {
        std::string s = "[";
        bool first = true;
        for (auto& item : h.aitems()) {
            if (!first) s += ' ';
            s += UnparseCompact(item);
            first = false;
        }
        return s + "]";
    }
    if (h.isDictionary()) {
        std::string s = "<<";
        for (auto& item : h.ditems()) {
            if (item.second.isNull()) continue;
            s += QPDFObjectHandle::newName(item.first).unparse() + " " + UnparseCompact(item.second) + " ";
        }
        return s + ">>";
    }
    return top ? h.unparseResolved() : h.unparse();
}

// Collects the bytes written to it in a string (sized ahead by the caller), without the
// repeated growing of the library's own buffer pipeline.
class CollectingPipeline : public Pipeline {
public:
    explicit CollectingPipeline(std::string& into) : Pipeline("collect", nullptr), fInto(into) {}
    void write(unsigned char const* data, size_t len) override {
        fInto.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

private:
    std::string& fInto;
};

// Compares the bytes written to it with the expected bytes, keeping none of them.
class ComparingPipeline : public Pipeline {
public:
    explicit ComparingPipeline(const std::string& expected) : Pipeline("compare", nullptr), fExpected(expected) {}
    void write(unsigned char const* data, size_t len) override {
        if (!fSame) return;
        if (len > fExpected.size() - fAt ||
            std::memcmp(fExpected.data() + fAt, reinterpret_cast<const char*>(data), len) != 0) {
            fSame = false;
            return;
        }
        fAt += len;
    }
    void finish() override {}
    bool Same() const { return fSame && fAt == fExpected.size(); }

private:
    const std::string& fExpected;
    size_t fAt = 0;
    bool fSame = true;
};

// True when the stream's raw (still encoded) data are the same in both: the original's are
// read into one buffer, and the current ones are compared as they come.
bool SameRawData(QPDFObjectHandle original, QPDFObjectHandle current) {
    std::string expected;
    QPDFObjectHandle length = original.getDict().getKey("/Length");
    if (length.isInteger() && length.getIntValue() > 0 && length.getIntValue() < (1LL << 31))
        expected.reserve(static_cast<size_t>(length.getIntValue()));
    bool filtered = false;  // (never: the data are read as they are)
    CollectingPipeline collect(expected);
    if (!original.pipeStreamData(&collect, &filtered, 0, qpdf_dl_none)) return false;
    ComparingPipeline compare(expected);
    if (!current.pipeStreamData(&compare, &filtered, 0, qpdf_dl_none)) return false;
    return compare.Same();
}

// True when the current stream's data are still the ones its file holds where the original
// has them: both were read from the same place of their files (a stream made or copied in
// later was parsed nowhere), and the current one still has the /Length it was read with.
// (Replacing a stream's data gives it a new /Length, made, not read, or none.)
bool DataAsRead(QPDFObjectHandle original, QPDFObjectHandle current) {
    const qpdf_offset_t at = current.getParsedOffset();
    if (at < 0 || at != original.getParsedOffset() || current.isDataModified()) return false;
    QPDFObjectHandle length = current.getDict().getKey("/Length");
    QPDFObjectHandle originalLength = original.getDict().getKey("/Length");
    return length.isInteger() && originalLength.isInteger() && length.getParsedOffset() >= 0 &&
           length.getParsedOffset() == originalLength.getParsedOffset() &&
           length.getIntValue() == originalLength.getIntValue();
}

// True when the two values read the same in PDF syntax (unparse; the objects themselves at
// the top, references below), without writing either out: values of one kind compare by
// value (which their syntax follows one for one), references by object number, dictionaries
// key by key leaving out null values as the syntax does, arrays item by item; values of
// different kinds compare by their syntax.
bool SameSyntax(QPDFObjectHandle a, QPDFObjectHandle b, int depth = 0) {
    if (depth > 0 && (a.isIndirect() || b.isIndirect())) {
        if (a.isIndirect() && b.isIndirect()) return a.getObjGen() == b.getObjGen();
        return a.unparse() == b.unparse();
    }
    const qpdf_object_type_e type = a.getTypeCode();
    if (type != b.getTypeCode() || depth > 400) return a.unparseResolved() == b.unparseResolved();
    switch (type) {
        case ::ot_null:
            return true;
        case ::ot_boolean:
            return a.getBoolValue() == b.getBoolValue();
        case ::ot_integer:
            return a.getIntValue() == b.getIntValue();
        case ::ot_real:
            return a.getRealValue() == b.getRealValue();
        case ::ot_name:
            return a.getName() == b.getName();
        case ::ot_string:
            return a.getStringValue() == b.getStringValue();
        case ::ot_array: {
            const int n = a.getArrayNItems();
            if (n != b.getArrayNItems()) return false;
            for (int i = 0; i < n; ++i)
                if (!SameSyntax(a.getArrayItem(i), b.getArrayItem(i), depth + 1)) return false;
            return true;
        }
        case ::ot_dictionary: {
            // Keys with a null value (also a reference to a missing object) are not written.
            const std::map<std::string, QPDFObjectHandle> am = a.getDictAsMap(), bm = b.getDictAsMap();
            auto ai = am.begin(), bi = bm.begin();
            for (;;) {
                while (ai != am.end() && QPDFObjectHandle(ai->second).isNull()) ++ai;
                while (bi != bm.end() && QPDFObjectHandle(bi->second).isNull()) ++bi;
                if (ai == am.end() || bi == bm.end()) return ai == am.end() && bi == bm.end();
                if (ai->first != bi->first || !SameSyntax(ai->second, bi->second, depth + 1)) return false;
                ++ai;
                ++bi;
            }
        }
        default:
            return a.unparseResolved() == b.unparseResolved();
    }
}

// True when the object reads the same in the original file: same PDF syntax and, for
// streams, the same bytes.
bool Unchanged(QPDFObjectHandle h, QPDF& original) {
    try {
        QPDFObjectHandle o = original.getObjectByID(h.getObjectID(), h.getGeneration());
        if (o.getTypeCode() != h.getTypeCode()) return false;
        if (!h.isStream()) return SameSyntax(o, h);
        if (!SameSyntax(o.getDict(), h.getDict())) return false;
        // Data nobody replaced are still the file's bytes where the file has them: the same
        // as the original's, without reading either.
        if (DataAsRead(o, h)) return true;
        return SameRawData(o, h);
    } catch (...) {
        return false;
    }
}

// Cross-reference streams and object streams of the file are the file's own structure,
// never written again.
bool IsCrossReferenceData(QPDFObjectHandle h) {
    if (!h.isStream()) return false;
    QPDFObjectHandle type = h.getDict().getKey("/Type");
    return type.isNameAndEquals("/XRef") || type.isNameAndEquals("/ObjStm");
}

// The offset after the last "startxref" of the file: where its newest cross-reference section starts.
long FindLastXRef(const std::string& bytes) {
    const size_t pos = bytes.rfind("startxref");
    if (pos == std::string::npos) return -1;
    size_t i = pos + 9;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    long value = 0;
    bool any = false;
    while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i]))) {
        value = value * 10 + (bytes[i++] - '0');
        any = true;
        if (value > (1L << 40)) return -1;
    }
    return any ? value : -1;
}
}  // namespace

void GADocIncrementalWriter::Write(const std::string& outPath) {
    QPDF& q = fDoc.GetQPDF();
    if (q.isEncrypted()) throw GException(kGAErrUnsupported, {GString("an incremental save of an encrypted document")});
    std::string out = fBytes.IsEmpty() ? ReadFile(fPath) : fBytes.Str();
    if (out.empty()) throw GException(kGAErrUnsupported, {GString("an incremental save of a new document")});
    const long prev = FindLastXRef(out);
    if (prev < 0 || static_cast<size_t>(prev) >= out.size())
        throw GException(kGAErrDamaged,
                         {fPath.GetNativeString(), GString("the last cross-reference section is not found")});
    if (out.back() != '\n' && out.back() != '\r') out.push_back('\n');

    // The file as it was, to write only what changed since. (The library reads these bytes
    // in place while `out` grows, so it gets a copy of its own.)
    const std::string originalBytes = out;
    QPDF original;
    original.setSuppressWarnings(true);
    bool haveOriginal = true;
    try {
        original.processMemoryFile("original", originalBytes.data(), originalBytes.size());
    } catch (...) {
        haveOriginal = false;
    }

    std::vector<QPDFObjectHandle> objects;
    for (QPDFObjectHandle h : q.getAllObjects()) {
        if (IsCrossReferenceData(h)) continue;
        if (haveOriginal && Unchanged(h, original)) continue;
        objects.push_back(h);
    }
    out += UpdateSection(q, objects, out.size(), prev);

    const int fd = OpenEmptied(outPath);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < out.size();) {
        const ssize_t put = ::write(fd, out.data() + done, out.size() - done);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
        if (ok) done += static_cast<size_t>(put);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) throw GException(kGErrFileWrite, {GString(outPath)});
}

// The update section for the objects, to be written at `base` of the file: the objects,
// a cross-reference table and a trailer that points back to `prev`. Records where each
// object begins.
std::string GADocIncrementalWriter::UpdateSection(QPDF& q, const std::vector<QPDFObjectHandle>& objects, size_t base,
                                                  long prev) {
    std::string out;
    std::map<int, std::pair<int, size_t>> offsets;  // object number -> generation, offset
    int maxID = 0;
    for (QPDFObjectHandle h : q.getAllObjects()) maxID = std::max(maxID, h.getObjGen().getObj());
    for (QPDFObjectHandle h : objects) {
        const QPDFObjGen og = h.getObjGen();
        const size_t at = base + out.size();
        offsets[og.getObj()] = {og.getGen(), at};
        fOffsets[og] = static_cast<int64_t>(at);
        out += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
        if (h.isStream()) {
            auto raw = h.getRawStreamData();
            QPDFObjectHandle dict = h.getDict().shallowCopy();
            dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(raw->getSize())));
            out += UnparseCompact(dict);
            out += "\nstream\n";
            out.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
            out += "\nendstream";
        } else {
            out += UnparseCompact(h, true);
        }
        out += "\nendobj\n";
    }

    const size_t xref = base + out.size();
    out += "xref\n0 1\n0000000000 65535 f \n";
    char line[32];
    for (auto it = offsets.begin(); it != offsets.end();) {
        auto end = it;
        int next = it->first;
        while (end != offsets.end() && end->first == next) {
            ++end;
            ++next;
        }
        out += std::to_string(it->first) + " " + std::to_string(next - it->first) + "\n";
        for (; it != end; ++it) {
            std::snprintf(line, sizeof line, "%010zu %05d n \n", it->second.second, it->second.first);
            out += line;
        }
    }
    QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle old = q.getTrailer();
    for (const char* key : {"/Root", "/Info", "/ID"})
        if (old.hasKey(key)) trailer.replaceKey(key, old.getKey(key));
    if (old.getKey("/Size").isInteger()) maxID = std::max<long long>(maxID, old.getKey("/Size").getIntValue() - 1);
    trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(maxID + 1));
    trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(prev));
    out += "trailer\n" + trailer.unparse() + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::vector<QPDFObjGen> GADocIncrementalWriter::GetWritten() const {
    std::vector<QPDFObjGen> written;
    for (const auto& [og, offset] : fOffsets) written.push_back(og);
    return written;
}

bool GADocIncrementalWriter::AppendUpdate(const std::string& outPath) {
    fOffsets.clear();
    QPDF& q = fDoc.GetQPDF();
    if (q.isEncrypted() || fPath.IsEmpty() || !fBytes.IsEmpty()) return false;
    // What the objects read as when the file was opened tells most of them unchanged without
    // reading the file again (the file must still be the one read); the rest are compared
    // with the file as it is, read object by object as the comparison asks for them, batch
    // by batch, each batch with a new reader of the file.
    const std::string path = fPath.GetNativePath();
    std::shared_ptr<const GADocOpenState> state = GAGetOpenState(fDoc);
    if (state && !state->SameFile(path)) state = nullptr;
    std::unique_ptr<QPDF> reader;
    size_t read = 0;  // objects compared with the current reader
    auto openReader = [&] {
        reader.reset();
        reader = GAOpenReadBack(path, std::string());
        read = 0;
        return reader != nullptr;
    };
    if (!state && !openReader()) return false;
    // The update carries the trailer's /Root, /Info and /ID; any other change of the
    // trailer needs a full save.
    auto trailerEntry = [&](const char* key) {
        return state ? state->TrailerEntry(key) : reader->getTrailer().getKey(key).unparse();
    };
    for (const char* key : {"/Encrypt", "/XRefStm"})
        if (q.getTrailer().getKey(key).unparse() != trailerEntry(key)) return false;
    bool trailerChanged = false;
    for (const char* key : {"/Root", "/Info", "/ID"})
        if (q.getTrailer().getKey(key).unparse() != trailerEntry(key)) trailerChanged = true;
    std::vector<QPDFObjectHandle> added;
    const std::vector<QPDFObjectHandle> objects = q.getAllObjects();
    const size_t batch = GAReadBackBatch(objects.size());
    for (const QPDFObjectHandle& h : objects) {
        if (IsCrossReferenceData(h) || (state && state->Unchanged(h))) continue;
        if (!reader || read == batch) {
            if (!openReader()) return false;
        }
        ++read;
        if (Unchanged(h, *reader)) continue;
        added.push_back(h);
    }
    if (trailerChanged && added.empty()) return false;
    // Where the file's newest cross-reference data start, and whether they are a table
    // (an update section with a table may follow only a table).
    std::ifstream in(fPath.Path(), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(size, 4096);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(size - tailSize);
    in.read(tail.data(), tailSize);
    if (!in) return false;
    long prev = -1;
    const long tailXRef = FindLastXRef(tail);
    if (tailXRef >= 0) prev = tailXRef;
    if (!added.empty()) {
        if (prev < 0 || prev >= size) return false;
        std::string head(4, '\0');
        in.seekg(prev);
        in.read(head.data(), 4);
        if (!in || head != "xref") return false;
    }
    in.close();

    // The bytes go into the file made for the output, which keeps the mode it was made with
    // (a file copy would give it the input's permissions); the file system or the kernel
    // copies them where it can.
    CopyBytes(fPath.GetNativePath(), outPath);
    if (added.empty()) return true;
    std::string update = (tail.back() != '\n' && tail.back() != '\r') ? "\n" : "";
    update += UpdateSection(q, added, static_cast<size_t>(size) + update.size(), prev);
    std::ofstream file(outPath, std::ios::binary | std::ios::app);
    file.write(update.data(), static_cast<std::streamsize>(update.size()));
    file.close();
    if (!file) throw GException(kGErrFileWrite, {GString(outPath)});
    return true;
}
