#include "GADocOutputRewriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0;
}
bool IsDelimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Whether the copy of the written objects looks at the byte (a string, a comment, a
// dictionary's bounds, a name, the stream keyword may begin there).
bool MayStartToken(unsigned char c) {
    return c == '(' || c == '%' || c == '<' || c == '>' || c == '/' || c == 's';
}

// The end of the line that begins at pos (just past its end-of-line marker).
size_t LineEnd(const std::string& b, size_t pos) {
    while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
    if (pos < b.size() && b[pos] == '\r') ++pos;
    if (pos < b.size() && b[pos] == '\n' && (pos == 0 || b[pos - 1] != '\n')) ++pos;
    return pos;
}

void AppendOctal(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
}

// Reads the unsigned integer at pos (after white space); false when there is none.
bool ReadNumber(const std::string& b, size_t& pos, long long& value) {
    while (pos < b.size() && IsWhite(static_cast<unsigned char>(b[pos]))) ++pos;
    const size_t start = pos;
    while (pos < b.size() && IsDigit(static_cast<unsigned char>(b[pos])) && pos - start < 18) ++pos;
    if (pos == start) return false;
    value = std::atoll(b.substr(start, pos - start).c_str());
    return true;
}

// What a rewrite of the written objects does besides copying them.
struct CopyMode {
    bool escapeHighBytes = false;  // high bytes of literal strings as octal escapes
    bool mendStreamEnds = false;   // a CR LF before endstream where the data end in a CR
};

// Copies b[begin, end) to out, escaping high bytes of literal strings as the mode asks and
// copying stream data untouched (their length is the direct /Length of the stream's
// dictionary). False when a stream's length cannot be known.
bool CopyObjects(const std::string& b, size_t begin, size_t end, std::string& out, CopyMode mode) {
    int depth = 0;          // dictionary nesting
    long long length = -1;  // the last direct /Length at the outermost dictionary
    size_t i = begin;
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == '(') {
            int nesting = 1;
            out += '(';
            ++i;
            while (i < end && nesting > 0) {
                const unsigned char s = static_cast<unsigned char>(b[i]);
                if (s == '\\' && i + 1 < end) {
                    const unsigned char next = static_cast<unsigned char>(b[i + 1]);
                    // A backslash before an ordinary byte stands for the byte itself.
                    if (next >= 0x80 && mode.escapeHighBytes)
                        AppendOctal(out, next);
                    else
                        out.append(b, i, 2);
                    i += 2;
                    continue;
                }
                if (s == '(') ++nesting;
                if (s == ')') --nesting;
                if (s >= 0x80 && mode.escapeHighBytes)
                    AppendOctal(out, s);
                else
                    out += static_cast<char>(s);
                ++i;
            }
            continue;
        }
        if (c == '%') {
            const size_t lineEnd = std::min(LineEnd(b, i), end);
            out.append(b, i, lineEnd - i);
            i = lineEnd;
            continue;
        }
        if (c == '<' && i + 1 < end && b[i + 1] == '<') {
            ++depth;
            out += "<<";
            i += 2;
            continue;
        }
        if (c == '>' && i + 1 < end && b[i + 1] == '>') {
            --depth;
            out += ">>";
            i += 2;
            continue;
        }
        if (c == '/') {
            size_t j = i + 1;
            while (j < end && !IsWhite(static_cast<unsigned char>(b[j])) &&
                   !IsDelimiter(static_cast<unsigned char>(b[j])))
                ++j;
            const bool isLength = j - i == 7 && b.compare(i, 7, "/Length") == 0;
            out.append(b, i, j - i);
            i = j;
            if (isLength && depth == 1) {
                size_t k = j;
                long long value = 0, generation = 0;
                length = -1;
                if (ReadNumber(b, k, value)) {
                    // "N G R" is a reference, whose value this rewrite cannot know.
                    bool reference = ReadNumber(b, k, generation);
                    while (reference && k < end && IsWhite(static_cast<unsigned char>(b[k]))) ++k;
                    reference = reference && k < end && b[k] == 'R';
                    if (!reference) length = value;
                }
            }
            continue;
        }
        if (c == 's' && b.compare(i, 6, "stream") == 0 &&
            (i == begin || IsWhite(static_cast<unsigned char>(b[i - 1])) ||
             IsDelimiter(static_cast<unsigned char>(b[i - 1])))) {
            // The keyword is followed by an end of line, then the data.
            size_t data = i + 6;
            if (data < end && b[data] == '\r') ++data;
            if (data < end && b[data] == '\n') ++data;
            if (data == i + 6) {
                out += static_cast<char>(c);
                ++i;
                continue;
            }
            if (length < 0 || static_cast<unsigned long long>(length) > end - data) return false;
            out.append(b, i, data - i + static_cast<size_t>(length));
            i = data + static_cast<size_t>(length);
            // The writer's LF after data that end in a CR would read as one CR LF marker.
            if (mode.mendStreamEnds && length > 0 && b[i - 1] == '\r' && b.compare(i, 10, "\nendstream") == 0)
                out += '\r';
            length = -1;
            continue;
        }
        // Bytes no case above looks at go on in one piece, up to the next that one may.
        size_t j = i + 1;
        while (j < end && !MayStartToken(static_cast<unsigned char>(b[j]))) ++j;
        out.append(b, i, j - i);
        i = j;
    }
    return true;
}

struct XRefEntry {
    long long number;
    long long offset;
    long long generation;
    char type;  // 'n' or 'f'
};
}  // namespace

bool GAHasBinaryHeaderComment(const std::string& head) {
    const size_t header = head.find("%PDF-");
    if (header == std::string::npos) return false;
    const size_t second = LineEnd(head, header);
    if (second >= head.size() || head[second] != '%') return false;
    const size_t end = LineEnd(head, second);
    return std::any_of(head.begin() + static_cast<long>(second), head.begin() + static_cast<long>(end),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

namespace {
// Writes the file's objects again in their order, with the header line (without its binary
// comment when the mode escapes high bytes), a new cross-reference table and startxref.
// `changed`, when given, tells whether the bytes written differ from those read.
bool RewriteObjects(std::string& bytes, CopyMode mode, bool* changed = nullptr) {
    const std::string& b = bytes;
    if (b.compare(0, 5, "%PDF-") != 0) return false;
    // The cross-reference table: where startxref points.
    const size_t startxref = b.rfind("startxref");
    if (startxref == std::string::npos) return false;
    size_t pos = startxref + 9;
    long long xref = 0;
    if (!ReadNumber(b, pos, xref) || xref <= 0 || static_cast<size_t>(xref) >= startxref ||
        b.compare(static_cast<size_t>(xref), 4, "xref") != 0)
        return false;
    pos = static_cast<size_t>(xref) + 4;
    std::vector<std::pair<long long, long long>> sections;  // first number, count
    std::vector<XRefEntry> entries;
    for (;;) {
        size_t probe = pos;
        while (probe < b.size() && IsWhite(static_cast<unsigned char>(b[probe]))) ++probe;
        if (b.compare(probe, 7, "trailer") == 0) {
            pos = probe;
            break;
        }
        long long first = 0, count = 0;
        if (!ReadNumber(b, pos, first) || !ReadNumber(b, pos, count) || count < 0 || count > 100000000) return false;
        sections.emplace_back(first, count);
        for (long long k = 0; k < count; ++k) {
            long long offset = 0, generation = 0;
            if (!ReadNumber(b, pos, offset) || !ReadNumber(b, pos, generation)) return false;
            while (pos < b.size() && IsWhite(static_cast<unsigned char>(b[pos]))) ++pos;
            if (pos >= b.size() || (b[pos] != 'n' && b[pos] != 'f')) return false;
            entries.push_back({first + k, offset, generation, b[pos]});
            ++pos;
        }
    }
    const size_t trailer = pos;

    // The objects in file order; each runs up to the next one (the last up to the table).
    std::vector<size_t> inUse;
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].type == 'n') inUse.push_back(k);
    std::sort(inUse.begin(), inUse.end(), [&](size_t x, size_t y) { return entries[x].offset < entries[y].offset; });
    for (size_t k = 0; k < inUse.size(); ++k) {
        const XRefEntry& e = entries[inUse[k]];
        if (e.offset <= 0 || e.offset >= xref) return false;
        if (k > 0 && entries[inUse[k - 1]].offset == e.offset) return false;
        const std::string head = std::to_string(e.number) + " ";
        if (b.compare(static_cast<size_t>(e.offset), head.size(), head) != 0) return false;
    }

    std::string out;
    out.reserve(b.size() + b.size() / 16);
    // The header line, without a comment line of binary bytes after it.
    const size_t headerEnd = LineEnd(b, 0);
    out.append(b, 0, headerEnd);
    size_t from = headerEnd;
    if (mode.escapeHighBytes && GAHasBinaryHeaderComment(b.substr(0, LineEnd(b, headerEnd))))
        from = LineEnd(b, headerEnd);
    const size_t firstObject =
        inUse.empty() ? static_cast<size_t>(xref) : static_cast<size_t>(entries[inUse[0]].offset);
    if (from > firstObject) return false;
    out.append(b, from, firstObject - from);
    std::vector<long long> newOffsets(entries.size(), 0);
    for (size_t k = 0; k < inUse.size(); ++k) {
        const size_t begin = static_cast<size_t>(entries[inUse[k]].offset);
        const size_t end =
            k + 1 < inUse.size() ? static_cast<size_t>(entries[inUse[k + 1]].offset) : static_cast<size_t>(xref);
        newOffsets[inUse[k]] = static_cast<long long>(out.size());
        if (!CopyObjects(b, begin, end, out, mode)) return false;
    }
    const size_t newXref = out.size();
    out += "xref\n";
    size_t index = 0;
    char line[40];
    for (const auto& [first, count] : sections) {
        out += std::to_string(first) + " " + std::to_string(count) + "\n";
        for (long long k = 0; k < count; ++k, ++index) {
            const XRefEntry& e = entries[index];
            const long long offset = e.type == 'n' ? newOffsets[index] : e.offset;
            std::snprintf(line, sizeof line, "%010lld %05lld %c \n", offset, e.generation, e.type);
            out += line;
        }
    }
    if (!CopyObjects(b, trailer, startxref, out, mode)) return false;
    out += "startxref\n" + std::to_string(newXref) + "\n%%EOF\n";
    if (changed) *changed = out != b;
    bytes.swap(out);
    return true;
}
}  // namespace

bool GARewriteAsTextOutput(std::string& bytes) {
    return RewriteObjects(bytes, CopyMode{true, true});
}

bool GAMendStreamEnds(std::string& bytes) {
    // Only data that end in a CR meet the writer's LF this way.
    if (bytes.find("\r\nendstream") == std::string::npos) return false;
    bool changed = false;
    return RewriteObjects(bytes, CopyMode{false, true}, &changed) && changed;
}

void GARewriteFile(const std::string& path, const std::function<bool(std::string&)>& rewrite) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw std::runtime_error("the written file cannot be read again");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) throw std::runtime_error("the written file cannot be read again");
    // Read in one piece (a byte-by-byte copy costs more than the rewrite); a file that
    // turns out longer than its size said is read to its end.
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    char more[4096];
    for (;;) {
        // Into the bytes while they have room, then into a piece of its own (the bytes
        // grow only for a file that really is longer).
        const bool room = have < bytes.size();
        char* into = room ? &bytes[have] : more;
        const size_t want = room ? bytes.size() - have : sizeof more;
        const ssize_t got = ::pread(fd, into, want, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("the written file cannot be read again");
        if (got == 0) break;
        if (!room) bytes.append(more, static_cast<size_t>(got));
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    const size_t oldSize = have;
    if (!rewrite(bytes)) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("the written file cannot be rewritten");
        done += static_cast<size_t>(put);
    }
    if (bytes.size() < oldSize && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        throw std::runtime_error("the written file cannot be rewritten");
}
