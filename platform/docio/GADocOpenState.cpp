/*
 * Turns PDF objects into compact byte strings and compares them, to tell whether an object still
 * reads as it did when its document was opened. Record notes the file's identity, then walks the
 * document's objects, laying their strings end to end in one buffer with a sorted index over it.
 * Unchanged finds an object in that index by number and generation, builds its string afresh and
 * compares the two. Both sides go through Syntax, so a change to the encoding affects them alike.
 * A failure or a doubt ends in null or false, which leaves the object to the comparison with the
 * file.
 */
#include "GADocOpenState.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <qpdf/QPDF.hh>

namespace {
// The most syntax a state keeps (larger documents are compared with their file).
constexpr size_t kMostSyntax = 16 * 1024 * 1024;

void AppendNumber(std::string& out, long long value) {
    // Fixed width, so numbers need no separator: 1 followed by 23 cannot read like 12 followed by
    // 3. The bytes are in the machine's own order, which suits strings compared only in memory.
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof bytes);
}

// The size goes first so that content cannot pass for structure: a string holding "]" is written
// as its size 1 and the byte, and is not taken for the end of an array.
void AppendText(std::string& out, const std::string& text) {
    AppendNumber(out, static_cast<long long>(text.size()));
    out += text;
}

// The syntax of a value as the incremental writer compares it (SameSyntax there): each
// value with its kind, references below the top by object number, dictionaries in key
// order without null values (also references to missing objects), values nested deeper
// than the writer compares by their written form. Equal strings mean values the writer
// finds the same.
void AppendSyntax(QPDFObjectHandle& h, int depth, std::string& out) {
    // Stopping at references also ends the recursion where objects point back at each other, as a
    // page and its /Parent do. At depth 0 the object itself is meant, so it is written out even
    // though it is indirect.
    if (depth > 0 && h.isIndirect()) {
        out += 'R';
        AppendNumber(out, h.getObjectID());
        AppendNumber(out, h.getGeneration());
        return;
    }
    const qpdf_object_type_e type = h.getTypeCode();
    if (depth > 400) {
        out += 'U';
        AppendText(out, h.unparseResolved());
        return;
    }
    switch (type) {
        case ::ot_null:
            out += 'n';
            return;
        case ::ot_boolean:
            out += h.getBoolValue() ? 't' : 'f';
            return;
        case ::ot_integer:
            out += 'i';
            AppendNumber(out, h.getIntValue());
            return;
        // Reals go by their text, not their value: 1.0 and 1.00 count as different.
        case ::ot_real:
            out += 'r';
            AppendText(out, h.getRealValue());
            return;
        case ::ot_name:
            out += '/';
            AppendText(out, h.getName());
            return;
        case ::ot_string:
            out += 's';
            AppendText(out, h.getStringValue());
            return;
        case ::ot_array: {
            std::vector<QPDFObjectHandle> items = h.getArrayAsVector();
            out += '[';
            AppendNumber(out, static_cast<long long>(items.size()));
            for (QPDFObjectHandle& item : items) AppendSyntax(item, depth + 1, out);
            out += ']';
            return;
        }
        case ::ot_dictionary: {
            out += '<';
            for (auto& [key, value] : h.getDictAsMap()) {
                if (value.isNull()) continue;
                AppendText(out, key);
                AppendSyntax(value, depth + 1, out);
            }
            out += '>';
            return;
        }
        default:
            out += 'U';
            AppendNumber(out, static_cast<long long>(type));
            AppendText(out, h.unparseResolved());
            return;
    }
}

// Fills st for the caller as well; its fields count only when the result is true.
bool FileIdentity(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string GADocOpenState::Syntax(QPDFObjectHandle object) {
    std::string out;
    // Only the dictionary of a stream enters the string, marked with S to differ from a plain
    // dictionary with the same entries. Unchanged checks the data separately.
    if (object.isStream()) {
        out += 'S';
        QPDFObjectHandle dict = object.getDict();
        AppendSyntax(dict, 0, out);
    } else {
        AppendSyntax(object, 0, out);
    }
    return out;
}

std::shared_ptr<const GADocOpenState> GADocOpenState::Record(QPDF& q, const std::string& path) {
    try {
        if (q.isEncrypted()) return nullptr;
        auto state = std::make_shared<GADocOpenState>();
        struct stat st {};
        // Taken before the objects are walked, so a file altered during the walk no longer matches
        // in SameFile.
        if (!FileIdentity(path, st)) return nullptr;
        state->fDevice = st.st_dev;
        state->fInode = st.st_ino;
        state->fSize = st.st_size;
        state->fModifiedSeconds = st.st_mtim.tv_sec;
        state->fModifiedNanoseconds = st.st_mtim.tv_nsec;
        for (QPDFObjectHandle h : q.getAllObjects()) {
            Entry entry;
            entry.object = h.getObjGen();
            entry.syntaxAt = state->fSyntax.size();
            state->fSyntax += Syntax(h);
            entry.syntaxSize = state->fSyntax.size() - entry.syntaxAt;
            // Past the limit the whole state is given up; a partial one is never returned.
            if (state->fSyntax.size() > kMostSyntax) return nullptr;
            if (h.isStream()) {
                entry.streamAt = h.getParsedOffset();
                QPDFObjectHandle length = h.getDict().getKey("/Length");
                // Without an integer /Length, lengthAt stays -1 and Unchanged answers false for
                // the stream.
                if (length.isInteger()) {
                    entry.lengthAt = length.getParsedOffset();
                    entry.length = length.getIntValue();
                }
            }
            state->fObjects.push_back(entry);
        }
        // In object order; of an object listed twice, the first.
        const auto before = [](const Entry& a, const Entry& b) { return a.object < b.object; };
        // The sort must be stable for unique to keep the first of equal numbers, and Unchanged's
        // binary search relies on the order. Entries may move freely, since syntaxAt points into
        // fSyntax, which stays put.
        std::stable_sort(state->fObjects.begin(), state->fObjects.end(), before);
        state->fObjects.erase(std::unique(state->fObjects.begin(), state->fObjects.end(),
                                          [](const Entry& a, const Entry& b) { return a.object == b.object; }),
                              state->fObjects.end());
        state->fObjects.shrink_to_fit();
        state->fSyntax.shrink_to_fit();
        QPDFObjectHandle trailer = q.getTrailer();
        // An indirect value is kept as its reference, such as "5 0 R", so a change inside that
        // object does not show here.
        for (const char* key : {"/Encrypt", "/XRefStm", "/Root", "/Info", "/ID"})
            state->fTrailer[key] = trailer.getKey(key).unparse();
        return state;
    } catch (...) {
        return nullptr;
    }
}

bool GADocOpenState::SameFile(const std::string& path) const {
    struct stat st {};
    return FileIdentity(path, st) && st.st_dev == fDevice && st.st_ino == fInode && st.st_size == fSize &&
           st.st_mtim.tv_sec == fModifiedSeconds && st.st_mtim.tv_nsec == fModifiedNanoseconds;
}

std::string GADocOpenState::TrailerEntry(const std::string& key) const {
    // Only the keys Record lists are known; another key gives "null" even if the trailer had it.
    auto it = fTrailer.find(key);
    return it == fTrailer.end() ? std::string("null") : it->second;
}

bool GADocOpenState::Unchanged(QPDFObjectHandle object) const {
    try {
        const QPDFObjGen og = object.getObjGen();
        auto it = std::lower_bound(fObjects.begin(), fObjects.end(), og,
                                   [](const Entry& e, const QPDFObjGen& o) { return e.object < o; });
        if (it == fObjects.end() || !(it->object == og)) return false;
        const Entry& entry = *it;
        if (object.isStream()) {
            // The data are still those read from the file where it has them: the stream
            // was read there, nobody replaced them, and its /Length is the one read.
            const long long at = object.getParsedOffset();
            // The test for a negative offset comes first because two unknown offsets of -1 would
            // otherwise match.
            if (at < 0 || at != entry.streamAt || object.isDataModified()) return false;
            QPDFObjectHandle length = object.getDict().getKey("/Length");
            // The place counts as well as the value: a /Length of 120 replaced by a new 120 does
            // not match.
            if (!length.isInteger() || entry.lengthAt < 0 || length.getParsedOffset() != entry.lengthAt ||
                length.getIntValue() != entry.length)
                return false;
        }
        return std::string_view(Syntax(object)) ==
               std::string_view(fSyntax.data() + entry.syntaxAt, entry.syntaxSize);
    } catch (...) {
        return false;
    }
}
