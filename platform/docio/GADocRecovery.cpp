#include "GADocRecovery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>
#include <zlib.h>

#include <qpdf/QPDF.hh>

namespace {
constexpr size_t kMaxObjects = 2000000;
constexpr size_t kMaxInflated = 256u << 20;

bool IsDelimiterOrSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' ||
           c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
}

// Skips a literal string, hex string or dictionary starting at i; returns the position after it.
size_t SkipDictionary(const std::string& s, size_t i) {
    int depth = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '(') {
            int parens = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '(')
                    ++parens;
                else if (s[i] == ')' && --parens == 0)
                    break;
            }
            ++i;
        } else if (c == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
        } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
            ++depth;
            i += 2;
        } else if (c == '>' && i + 1 < s.size() && s[i + 1] == '>') {
            i += 2;
            if (--depth == 0) return i;
        } else if (c == '<') {
            while (i < s.size() && s[i] != '>') ++i;
            ++i;
        } else {
            ++i;
        }
    }
    return s.size();
}

struct Found {
    size_t position;  // where the definition stands in the file (later wins)
    int generation;
    std::string text;  // the object in PDF syntax (a stream with its data)
};

bool ReadNumberBackwards(const std::string& s, size_t& i, long& value) {
    while (i > 0 && (s[i - 1] == ' ' || s[i - 1] == '\t')) --i;
    const size_t end = i;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    if (i == end || end - i > 10) return false;
    value = std::stol(s.substr(i, end - i));
    return true;
}

// Inflates as much of the data as it can (a cut-off stream gives what it holds).
std::string InflatePartially(const std::string& data) {
    std::string out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < kMaxInflated) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (z.avail_out != 0 && rc == Z_OK) break;
    }
    inflateEnd(&z);
    return out;
}

// The objects of an object stream: pairs of numbers, then the objects.
void ReadObjectStream(QPDF& scratch, const std::string& dictText, const std::string& data, size_t position,
                      std::map<long, Found>& objects) {
    QPDFObjectHandle dict;
    try {
        dict = QPDFObjectHandle::parse(&scratch, dictText, "object stream");
    } catch (...) {
        return;
    }
    if (!dict.isDictionary() || !dict.getKey("/Type").isNameAndEquals("/ObjStm")) return;
    QPDFObjectHandle filter = dict.getKey("/Filter"), parms = dict.getKey("/DecodeParms");
    std::string decoded;
    if (filter.isNull())
        decoded = data;
    else if ((filter.isNameAndEquals("/FlateDecode") || (filter.isArray() && filter.getArrayNItems() == 1 &&
                                                         filter.getArrayItem(0).isNameAndEquals("/FlateDecode"))) &&
             parms.isNull())
        decoded = InflatePartially(data);
    else
        return;
    QPDFObjectHandle n = dict.getKey("/N"), first = dict.getKey("/First");
    if (!n.isInteger() || !first.isInteger() || first.getIntValue() < 0 ||
        static_cast<size_t>(first.getIntValue()) > decoded.size())
        return;
    const size_t base = static_cast<size_t>(first.getIntValue());
    std::vector<std::pair<long, size_t>> entries;
    size_t i = 0;
    for (long k = 0; k < n.getIntValue() && k < 100000; ++k) {
        long values[2];
        for (long& v : values) {
            while (i < base && std::isspace(static_cast<unsigned char>(decoded[i]))) ++i;
            const size_t start = i;
            while (i < base && std::isdigit(static_cast<unsigned char>(decoded[i]))) ++i;
            if (i == start || i - start > 10) return;
            v = std::stol(decoded.substr(start, i - start));
        }
        if (base + static_cast<size_t>(values[1]) > decoded.size()) break;
        entries.emplace_back(values[0], base + static_cast<size_t>(values[1]));
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const size_t end = k + 1 < entries.size() ? entries[k + 1].second : decoded.size();
        if (end < entries[k].second) continue;
        Found f{position, 0, decoded.substr(entries[k].second, end - entries[k].second)};
        auto it = objects.find(entries[k].first);
        if (it == objects.end() || it->second.position <= position) objects[entries[k].first] = f;
    }
}
}  // namespace

bool GADocRecovery::Rebuild(const std::string& bytes, std::string& rebuilt) {
    if (bytes.find("/Encrypt") != std::string::npos) return false;
    QPDF scratch;
    scratch.setSuppressWarnings(true);
    scratch.emptyPDF();
    std::map<long, Found> objects;
    std::vector<std::pair<std::string, std::pair<std::string, size_t>>> objectStreams;  // dict, data, position
    for (size_t pos = bytes.find("obj"); pos != std::string::npos && objects.size() < kMaxObjects;
         pos = bytes.find("obj", pos + 3)) {
        // "n g obj" with the keyword standing alone.
        if (pos >= 3 && bytes.compare(pos - 3, 3, "end") == 0) continue;
        if (pos + 3 < bytes.size() && !IsDelimiterOrSpace(bytes[pos + 3])) continue;
        if (pos == 0 || !std::isspace(static_cast<unsigned char>(bytes[pos - 1]))) continue;
        size_t i = pos - 1;
        long gen = 0, num = 0;
        if (!ReadNumberBackwards(bytes, i, gen)) continue;
        if (i == 0 || !std::isspace(static_cast<unsigned char>(bytes[i - 1]))) continue;
        --i;
        if (!ReadNumberBackwards(bytes, i, num) || num <= 0) continue;
        size_t body = pos + 3;
        while (body < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[body]))) ++body;
        size_t next = bytes.find("endobj", body);
        const size_t nextHeader = bytes.find(" obj", body);
        if (next == std::string::npos) next = bytes.size();
        std::string text;
        if (bytes.compare(body, 2, "<<") == 0) {
            const size_t dictEnd = SkipDictionary(bytes, body);
            size_t k = dictEnd;
            while (k < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[k]))) ++k;
            if (bytes.compare(k, 6, "stream") == 0) {
                size_t data = k + 6;
                if (data < bytes.size() && bytes[data] == '\r') ++data;
                if (data < bytes.size() && bytes[data] == '\n') ++data;
                size_t dataEnd = bytes.find("endstream", data);
                if (dataEnd == std::string::npos) dataEnd = bytes.size();
                size_t trimmed = dataEnd;
                if (trimmed > data && bytes[trimmed - 1] == '\n') --trimmed;
                if (trimmed > data && bytes[trimmed - 1] == '\r') --trimmed;
                const std::string dictText = bytes.substr(body, dictEnd - body);
                const std::string streamData = bytes.substr(data, trimmed - data);
                if (dictText.find("/ObjStm") != std::string::npos) {
                    objectStreams.push_back({dictText, {streamData, pos}});
                    continue;
                }
                if (dictText.find("/XRef") != std::string::npos) continue;
                QPDFObjectHandle dict;
                try {
                    dict = QPDFObjectHandle::parse(&scratch, dictText, "stream dictionary");
                } catch (...) {
                    continue;
                }
                if (!dict.isDictionary()) continue;
                dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(streamData.size())));
                text = dict.unparse() + "\nstream\n" + streamData + "\nendstream";
                objects[num] = Found{pos, static_cast<int>(gen), text};
                continue;
            }
        }
        size_t end = std::min(next, nextHeader == std::string::npos ? bytes.size() : nextHeader);
        // Cut back a following object's header numbers that the search for " obj" left in.
        text = bytes.substr(body, end - body);
        if (end == nextHeader) {
            size_t cut = text.size();
            long dummy = 0;
            if (ReadNumberBackwards(text, cut, dummy)) {
                if (cut > 0) --cut;
                if (ReadNumberBackwards(text, cut, dummy)) text.resize(cut);
            }
        }
        objects[num] = Found{pos, static_cast<int>(gen), text};
    }
    for (const auto& os : objectStreams)
        ReadObjectStream(scratch, os.first, os.second.first, os.second.second, objects);

    // The catalog: the last dictionary of /Type /Catalog.
    long catalog = 0;
    int catalogGen = 0;
    size_t catalogPos = 0;
    for (const auto& [num, f] : objects) {
        if (f.text.find("/Catalog") == std::string::npos) continue;
        try {
            QPDFObjectHandle h = QPDFObjectHandle::parse(&scratch, f.text.substr(0, f.text.find("stream")), "catalog");
            if (h.isDictionary() && h.getKey("/Type").isNameAndEquals("/Catalog") &&
                (catalog == 0 || f.position >= catalogPos)) {
                catalog = num;
                catalogGen = f.generation;
                catalogPos = f.position;
            }
        } catch (...) {
        }
    }
    if (catalog == 0) return false;

    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<long, std::pair<size_t, int>> offsets;
    for (const auto& [num, f] : objects) {
        offsets[num] = {out.size(), f.generation};
        out += std::to_string(num) + " " + std::to_string(f.generation) + " obj\n" + f.text + "\nendobj\n";
    }
    const long size = objects.rbegin()->first + 1;
    const size_t xref = out.size();
    out += "xref\n0 1\n0000000000 65535 f \n";
    char line[40];
    for (const auto& [num, entry] : offsets) {
        std::snprintf(line, sizeof line, "%ld 1\n%010zu %05d n \n", num, entry.first, entry.second);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(catalog) + " " +
           std::to_string(catalogGen) + " R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    rebuilt = std::move(out);
    return true;
}
