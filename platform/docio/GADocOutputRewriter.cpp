#include "GADocOutputRewriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
size_t LineEnd(std::string_view b, size_t pos) {
    while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
    if (pos < b.size() && b[pos] == '\r') ++pos;
    if (pos < b.size() && b[pos] == '\n' && (pos == 0 || b[pos - 1] != '\n')) ++pos;
    return pos;
}

// What a rewrite writes, held as the part of the source it leaves as it is (the source's
// first bytes, while every piece written matches the source where it goes) and the bytes
// from the first difference on: a rewrite that changes little near the end of a file
// copies only what follows the change.
class RewriteOutput {
public:
    explicit RewriteOutput(std::string_view source) : fSource(source) {}
    size_t size() const { return fKept + fTail.size(); }
    void append(std::string_view piece) {
        if (fTail.empty() && piece.size() <= fSource.size() - fKept &&
            (piece.data() == fSource.data() + fKept || fSource.compare(fKept, piece.size(), piece) == 0)) {
            fKept += piece.size();
            return;
        }
        if (fTail.empty()) fTail.reserve(fSource.size() - fKept + fSource.size() / 16 + piece.size());
        fTail.append(piece);
    }
    void append(std::string_view b, size_t pos, size_t n) { append(b.substr(pos, n)); }
    RewriteOutput& operator+=(std::string_view piece) {
        append(piece);
        return *this;
    }
    RewriteOutput& operator+=(char c) {
        append(std::string_view(&c, 1));
        return *this;
    }
    // Whether the bytes written are the source's.
    bool Same() const { return fTail.empty() && fKept == fSource.size(); }
    void TakeInto(GARewrite& rewrite) {
        rewrite.kept = fKept;
        rewrite.tail = std::move(fTail);
    }

private:
    std::string_view fSource;
    size_t fKept = 0;
    std::string fTail;
};

void AppendOctal(RewriteOutput& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
}

// Reads the unsigned integer at pos (after white space); false when there is none.
bool ReadNumber(std::string_view b, size_t& pos, long long& value) {
    while (pos < b.size() && IsWhite(static_cast<unsigned char>(b[pos]))) ++pos;
    const size_t start = pos;
    while (pos < b.size() && IsDigit(static_cast<unsigned char>(b[pos])) && pos - start < 18) ++pos;
    if (pos == start) return false;
    value = std::atoll(std::string(b.substr(start, pos - start)).c_str());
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
bool CopyObjects(std::string_view b, size_t begin, size_t end, RewriteOutput& out, CopyMode mode) {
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
// comment when the mode escapes high bytes), a new cross-reference table and startxref, into
// `rewrite` (the bytes it leaves as they are and what follows them). `changed`, when given,
// tells whether the bytes written differ from those read.
bool RewriteObjects(std::string_view b, CopyMode mode, GARewrite& rewrite, bool* changed = nullptr) {
    if (b.compare(0, 5, "%PDF-") != 0) return false;
    // The cross-reference table: where startxref points.
    const size_t startxref = b.rfind("startxref");
    if (startxref == std::string_view::npos) return false;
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

    RewriteOutput out(b);
    // The header line, without a comment line of binary bytes after it.
    const size_t headerEnd = LineEnd(b, 0);
    out.append(b, 0, headerEnd);
    size_t from = headerEnd;
    if (mode.escapeHighBytes && GAHasBinaryHeaderComment(std::string(b.substr(0, LineEnd(b, headerEnd)))))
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
    if (changed) *changed = !out.Same();
    out.TakeInto(rewrite);
    return true;
}

// The rewrite's bytes in place of the ones read.
void Apply(std::string& bytes, GARewrite& rewrite) {
    bytes.resize(rewrite.kept);
    bytes += rewrite.tail;
}
}  // namespace

bool GARewriteAsTextOutput(std::string_view bytes, GARewrite& rewrite) {
    return RewriteObjects(bytes, CopyMode{true, true}, rewrite);
}

bool GARewriteAsTextOutput(std::string& bytes) {
    GARewrite rewrite;
    if (!GARewriteAsTextOutput(std::string_view(bytes), rewrite)) return false;
    Apply(bytes, rewrite);
    return true;
}

bool GAMendStreamEnds(std::string_view bytes, GARewrite& rewrite) {
    // Only data that end in a CR meet the writer's LF this way.
    if (bytes.find("\r\nendstream") == std::string_view::npos) return false;
    bool changed = false;
    return RewriteObjects(bytes, CopyMode{false, true}, rewrite, &changed) && changed;
}

bool GAMendStreamEnds(std::string& bytes) {
    GARewrite rewrite;
    if (!GAMendStreamEnds(std::string_view(bytes), rewrite)) return false;
    Apply(bytes, rewrite);
    return true;
}

void GARewriteFile(const std::string& path, const std::function<bool(std::string_view, GARewrite&)>& rewrite) {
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
    // Read in one piece (a byte-by-byte copy costs more than the rewrite), into bytes that
    // are not cleared first (the read fills them); a file that turns out longer than its
    // size said is read to its end.
    size_t capacity = static_cast<size_t>(st.st_size) + 1;
    std::unique_ptr<char[]> bytes(new char[capacity]);
    size_t have = 0;
    for (;;) {
        if (have == capacity) {
            // Longer than its size said: the bytes grow.
            const size_t larger = capacity * 2;
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), bytes.get(), have);
            bytes = std::move(grown);
            capacity = larger;
        }
        const ssize_t got = ::pread(fd, bytes.get() + have, capacity - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("the written file cannot be read again");
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    const size_t oldSize = have;
    GARewrite written;
    if (!rewrite(std::string_view(bytes.get(), have), written)) return;
    if (written.kept > oldSize) throw std::logic_error("a rewrite keeps more bytes than the file has");
    // The bytes kept are in the file already: only what follows them is written.
    size_t done = 0;
    while (done < written.tail.size()) {
        const ssize_t put = ::pwrite(fd, written.tail.data() + done, written.tail.size() - done,
                                     static_cast<off_t>(written.kept + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("the written file cannot be rewritten");
        done += static_cast<size_t>(put);
    }
    const size_t newSize = written.kept + written.tail.size();
    if (newSize < oldSize && ::ftruncate(fd, static_cast<off_t>(newSize)) != 0)
        throw std::runtime_error("the written file cannot be rewritten");
}
