/*
 * Turns a set of recorded font look-up answers into a line-based text file and back, and decides
 * whether a stored set still holds. Writing goes from Format through a temporary file that is
 * renamed into place; reading goes from ReadFile through Parse. ReadValid then compares the stored
 * key, made of "E:" entries for the environment and "P:" entries for paths, with values taken
 * afresh from EnvironmentKey and PathState. Format and Parse must change together, since Parse
 * refuses each line whose kind or field count it doesn't expect.
 */
#include "GFSystemFontsRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace GFSystemFontsRecord {
namespace {

// The first line must equal this text exactly, so changing it makes Parse refuse files written
// with the former text.
constexpr const char* kHeader = "tarvex installed font answers 1";
constexpr const char* kEnd = "end";
// Larger files are not read (nor written): the record of a few hundred names is some ten KB.
constexpr size_t kMaxSize = 4u << 20;

// Fields are separated by tabs and records by new lines; both, and the escape, are escaped.
void Escape(const std::string& s, std::string& out) {
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// Replaces the output, where Escape appends to it. A lone backslash at the end or an unknown
// letter after a backslash makes it fail, leaving the output partly filled.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// Keeps empty fields, so positions stay fixed: "a", tab, tab, "b" gives "a", "" and "b". An empty
// line gives one empty field, which is why Parse may read f[0] without a check.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Accepts up to 20 characters, enough for the longest 64-bit value, "-9223372036854775808".
// Overflow shows in errno, which is why it is cleared first, and the end pointer refuses trailing
// characters such as in "12x".
bool ToLong(const std::string& s, long long& value) {
    if (s.empty() || s.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

bool ToFlag(const std::string& s, bool& flag) {
    if (s != "0" && s != "1") return false;
    flag = s == "1";
    return true;
}

// The number of fields FormatMatch writes and ParseMatch reads: path, face index, PostScript name,
// family, style and exact flag. Parse derives its expected field counts from it, so a new field
// must be added in all of these places.
constexpr size_t kMatchFields = 6;

// A check of the lines above the end line, so that damage inside a name is seen too.
std::string Check(const char* data, size_t size) {
    unsigned long long h = 14695981039346656037ULL;
    for (size_t i = 0; i < size; ++i) {
        // Each byte is mixed in before the multiplication, so the result depends on the order of
        // the bytes as well as their values. The unsigned arithmetic wraps at 64 bits by
        // definition.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Filled from the last digit backwards, four bits at a time, so the text always has 16 digits
    // with leading zeros kept.
    for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<size_t>(i)] = digits[h & 15];
    return hex;
}

// Starts each field with a tab, so it can only continue a line that already has its kind and key.
void FormatMatch(const GFSystemFonts::Match& m, std::string& out) {
    out += '\t';
    Escape(m.path, out);
    out += '\t';
    out += std::to_string(m.faceIndex);
    for (const std::string* s : {&m.postScriptName, &m.family, &m.style}) {
        out += '\t';
        Escape(*s, out);
    }
    out += m.exact ? "\t1" : "\t0";
}

bool ParseMatch(const std::vector<std::string>& f, size_t at, GFSystemFonts::Match& m) {
    if (at + kMatchFields > f.size()) return false;
    long long index = 0;
    // The index goes through a long long because ToLong needs one; the comma expression stores it
    // and yields true so that the chain of checks goes on.
    return Unescape(f[at], m.path) && ToLong(f[at + 1], index) && (m.faceIndex = static_cast<long>(index), true) &&
           Unescape(f[at + 2], m.postScriptName) && Unescape(f[at + 3], m.family) && Unescape(f[at + 4], m.style) &&
           ToFlag(f[at + 5], m.exact);
}

bool ReadFile(const std::string& file, std::string& text) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The size limit is checked before memory is taken for the text, and only a regular file's
    // size tells how many bytes to expect.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= kMaxSize;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = read(fd, &text[done], text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // A file that ends sooner than its size promised counts as unread, so Parse isn't given a
        // partial text.
        ok = done == text.size();
    }
    close(fd);
    return ok;
}

// ReadValid requires as many matching entries as this list yields, so adding or removing a name
// here makes records written before invalid.
const char* const kEnvironment[] = {
    // Where the configuration is and what it includes.
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
    "XDG_DATA_HOME", "XDG_DATA_DIRS",
    // The languages a match prefers, and the program name a configuration may test.
    "FC_LANG", "LC_ALL", "LC_CTYPE", "LANG", "FC_PRGNAME",
    // Which fontconfig library is loaded.
    "LD_LIBRARY_PATH", "LD_PRELOAD"};

}  // namespace

std::string FindKey(const std::string& name, bool exactOnly) {
    // Exact answers also take a face of the named family and style (records made before
    // keyed them "1").
    return (exactOnly ? "2" : "0") + name;
}

std::string FileIn(const std::string& folder) {
    return (std::filesystem::path(folder) / "InstalledFonts.txt").string();
}

std::vector<std::pair<std::string, std::string>> EnvironmentKey() {
    std::vector<std::pair<std::string, std::string>> key;
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        // The "=" keeps a variable set to nothing ("=") apart from one that isn't set ("-"), and
        // from one whose value is itself a hyphen ("=-").
        key.emplace_back(std::string("E:") + name, value ? std::string("=") + value : std::string("-"));
    }
    char exe[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string program = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept;
    // an unreadable link gives an empty name.
    key.emplace_back("E:program", program.substr(program.find_last_of('/') + 1));
    key.emplace_back("E:invocation", program_invocation_short_name ? program_invocation_short_name : "");
    return key;
}

// Two states are compared as plain text. Device and inode numbers reveal a file replaced by
// another of equal size and time, and a folder's modification time moves when entries are added or
// removed. A path that can't be examined gives "-", so its later appearance is a change too.
std::string PathState(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "-";
    std::string s = S_ISDIR(st.st_mode) ? "d " : S_ISREG(st.st_mode) ? "f " : "o ";
    s += std::to_string(static_cast<unsigned long long>(st.st_dev)) + ' ' +
         std::to_string(static_cast<unsigned long long>(st.st_ino)) + ' ' +
         std::to_string(static_cast<long long>(st.st_size)) + ' ' +
         std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + ' ' +
         std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
    return s;
}

// Reads the two last fields of what PathState wrote, so those must stay seconds and nanoseconds.
// For "f 1 2 300 50 7" the time is 50 * 1000000000 + 7 = 50000000007. A state without these
// fields, such as "-", counts as unchanged, while unreadable numbers count as changed.
bool ChangedSince(const std::string& state, long long ns) {
    // "<kind> <dev> <ino> <size> <sec> <nsec>"
    const size_t nsecAt = state.rfind(' ');
    if (nsecAt == std::string::npos) return false;
    const size_t secAt = state.rfind(' ', nsecAt - 1);
    if (secAt == std::string::npos) return false;
    long long sec = 0, nsec = 0;
    if (!ToLong(state.substr(secAt + 1, nsecAt - secAt - 1), sec) || !ToLong(state.substr(nsecAt + 1), nsec))
        return true;
    // An equal time counts as changed, because a change within the same clock tick can't be placed
    // before or after the start.
    return sec * 1000000000LL + nsec >= ns;
}

std::string Format(const Record& record) {
    std::string out = kHeader;
    out += "\nV\t" + std::to_string(record.version) + '\n';
    // The key's order is kept here and in Parse, because the code that adds answers compares whole
    // key lists, order included.
    for (const auto& entry : record.key) {
        out += "K\t";
        Escape(entry.first, out);
        out += '\t';
        Escape(entry.second, out);
        out += '\n';
    }
    for (const auto& find : record.finds) {
        out += "F\t";
        Escape(find.first, out);
        out += find.second.found ? "\t1" : "\t0";
        out += find.second.filled ? "\t1" : "\t0";
        FormatMatch(find.second.match, out);
        out += '\n';
    }
    for (const auto& faces : record.faces) {
        out += "A\t";
        Escape(faces.first, out);
        out += '\t' + std::to_string(faces.second.size());
        for (const GFSystemFonts::Match& m : faces.second) FormatMatch(m, out);
        out += '\n';
    }
    if (record.listed) {
        out += "L\t" + std::to_string(record.postScriptNames.size());
        for (const std::string& name : record.postScriptNames) {
            out += '\t';
            Escape(name, out);
        }
        out += '\n';
    }
    // The check covers everything written so far, header and last newline included, so it must be
    // taken before the end line is appended.
    const std::string check = Check(out.data(), out.size());
    out += kEnd;
    out += '\t' + check + '\n';
    return out;
}

// Refuses the whole text at the first line that doesn't fit. Most failures leave the record partly
// filled, and Read clears it for its callers. A repeated "F" or "A" key replaces the earlier
// answer, whereas a second "L" line is an error.
bool Parse(const std::string& text, Record& record) {
    record = Record();
    size_t at = 0;
    bool header = false, ended = false;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) return false;  // cut short
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        // Nothing may follow the end line, since its check wouldn't cover it.
        if (ended) return false;
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        if (line.compare(0, 4, std::string(kEnd) + '\t') == 0) {
            // The position is already past this line's newline, so the subtraction gives the
            // line's start. An end line of 20 characters starting at 100 leaves the position at
            // 121, and 121 - 20 - 1 = 100 bytes are checked.
            if (line.substr(4) != Check(text.data(), at - line.size() - 1)) return false;
            ended = true;
            continue;
        }
        const std::vector<std::string> f = SplitFields(line);
        const std::string& kind = f[0];
        if (kind == "V" && f.size() == 2) {
            long long v = 0;
            if (!ToLong(f[1], v)) return false;
            record.version = static_cast<int>(v);
        } else if (kind == "K" && f.size() == 3) {
            std::string name, value;
            if (!Unescape(f[1], name) || !Unescape(f[2], value)) return false;
            record.key.emplace_back(std::move(name), std::move(value));
        } else if (kind == "F" && f.size() == 4 + kMatchFields) {
            std::string key;
            FindAnswer answer;
            if (!Unescape(f[1], key) || !ToFlag(f[2], answer.found) || !ToFlag(f[3], answer.filled) ||
                !ParseMatch(f, 4, answer.match))
                return false;
            record.finds[key] = std::move(answer);
        } else if (kind == "A" && f.size() >= 3) {
            std::string name;
            long long n = 0;
            // The stated count must agree with the fields present: two faces need 3 + 2 * 6 = 15
            // fields. A count of zero is valid and records that no face was found.
            if (!Unescape(f[1], name) || !ToLong(f[2], n) || n < 0 ||
                f.size() != 3 + static_cast<size_t>(n) * kMatchFields)
                return false;
            std::vector<GFSystemFonts::Match> faces(static_cast<size_t>(n));
            for (size_t i = 0; i < faces.size(); ++i)
                if (!ParseMatch(f, 3 + i * kMatchFields, faces[i])) return false;
            record.faces[name] = std::move(faces);
        } else if (kind == "L" && f.size() >= 2) {
            long long n = 0;
            if (record.listed || !ToLong(f[1], n) || n < 0 || f.size() != 2 + static_cast<size_t>(n)) return false;
            record.listed = true;
            record.postScriptNames.resize(static_cast<size_t>(n));
            for (size_t i = 0; i < record.postScriptNames.size(); ++i)
                if (!Unescape(f[2 + i], record.postScriptNames[i])) return false;
        } else {
            return false;
        }
    }
    // A record without its key would hold whatever the files are now.
    if (!ended || record.key.empty()) {
        record = Record();
        return false;
    }
    return true;
}

bool Read(const std::string& file, Record& record) {
    std::string text;
    if (!ReadFile(file, text) || !Parse(text, record)) {
        record = Record();
        return false;
    }
    return true;
}

// Succeeds only when each key entry equals its present value; otherwise the record comes back
// empty. An entry that is neither "E:" nor "P:" also fails, since it can't be compared.
bool ReadValid(const std::string& file, Record& record) {
    if (!Read(file, record)) return false;
    // The environment first (no system calls), then the paths.
    const std::vector<std::pair<std::string, std::string>> environment = EnvironmentKey();
    size_t checked = 0;
    bool valid = true;
    for (const auto& entry : record.key) {
        if (entry.first.compare(0, 2, "E:") == 0) {
            ++checked;
            bool same = false;
            for (const auto& now : environment)
                if (now.first == entry.first) {
                    same = now.second == entry.second;
                    break;
                }
            if (!same) valid = false;
        } else if (entry.first.compare(0, 2, "P:") != 0) {
            valid = false;
        }
        if (!valid) break;
    }
    // Every variable must have been recorded: a record of fewer is of another program's.
    if (valid && checked != environment.size()) valid = false;
    // Paths are examined only once the environment has matched, and the loop stops at the first
    // difference, which saves file system calls for a record that is already out of date.
    for (size_t i = 0; valid && i < record.key.size(); ++i) {
        const auto& entry = record.key[i];
        if (entry.first.compare(0, 2, "P:") == 0 && PathState(entry.first.substr(2)) != entry.second) valid = false;
    }
    if (!valid) record = Record();
    return valid;
}

// Replaces the stored record with exactly the one given, so answers from other processes must be
// merged in beforehand. Failure leaves the file already in place as it was.
bool Write(const std::string& folder, const Record& record) {
    const std::string text = Format(record);
    // The same limit as in ReadFile, so a record too large to be read back isn't written.
    if (text.size() > kMaxSize) return false;
    std::error_code ec;
    // The error code is not examined, since a folder that couldn't be made shows when the
    // temporary file fails to open.
    std::filesystem::create_directories(folder, ec);
    static std::atomic<unsigned> counter{0};
    const std::string file = FileIn(folder);
    // The process id separates processes and the atomic counter separates calls within one, giving
    // names such as "InstalledFonts.txt.part1234.0". It lies in the same folder as the target
    // because rename can't move a file across file systems.
    const std::string temp = file + ".part" + std::to_string(getpid()) + "." + std::to_string(counter++);
    // A new file of this process only: never one (or a link) already there, in case the folder
    // is one others can write to.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // close comes first in the condition so that the descriptor is released even after a short
    // write; it may also report a write error that shows only then.
    if (close(fd) != 0 || written != text.size()) {
        unlink(temp.c_str());
        return false;
    }
    // Renamed into place whole: a process reading the folder sees the old record or the new one.
    if (rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace GFSystemFontsRecord
