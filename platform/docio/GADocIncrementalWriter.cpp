#include "GADocIncrementalWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include <qpdf/QPDF.hh>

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

// True when the object reads the same in the original file: same PDF syntax and, for
// streams, the same bytes.
bool Unchanged(QPDFObjectHandle h, QPDF& original) {
    try {
        QPDFObjectHandle o = original.getObjectByID(h.getObjectID(), h.getGeneration());
        if (o.getTypeCode() != h.getTypeCode()) return false;
        if (!h.isStream()) return o.unparseResolved() == h.unparseResolved();
        if (o.getDict().unparse() != h.getDict().unparse()) return false;
        auto a = o.getRawStreamData(), b = h.getRawStreamData();
        return a->getSize() == b->getSize() &&
               std::equal(a->getBuffer(), a->getBuffer() + a->getSize(), b->getBuffer());
    } catch (...) {
        return false;
    }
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

    std::map<int, std::pair<int, size_t>> offsets;  // object number -> generation, offset
    int maxID = 0;
    for (QPDFObjectHandle h : q.getAllObjects()) {
        if (h.isStream()) {
            QPDFObjectHandle type = h.getDict().getKey("/Type");
            if (type.isNameAndEquals("/XRef") || type.isNameAndEquals("/ObjStm")) continue;
        }
        const QPDFObjGen og = h.getObjGen();
        maxID = std::max(maxID, og.getObj());
        if (haveOriginal && Unchanged(h, original)) continue;
        offsets[og.getObj()] = {og.getGen(), out.size()};
        fOffsets[og] = static_cast<int64_t>(out.size());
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

    const size_t xref = out.size();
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

    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) throw GException(kGErrFileWrite, {GString(outPath)});
}
