/*
 * Checks a PDF's file structure on two levels: the raw input bytes (header, cross-reference data,
 * keywords, end marker) and the objects qpdf has parsed from them (limits, names, filters). The
 * scanners in the first unnamed namespace work on bytes and mostly return an offset or npos, which
 * the visitors turn into findings. GOVCheckPDFAFileStructure joins both levels: its Visit chooses
 * between the input's bytes and the coming save, then hands CheckBytes and CheckObjects one report
 * function that drops repeats of a rule for the same object. Where qpdf throws on damaged objects,
 * the checks that catch it go on with what they have or end quietly.
 */
#include "GOVFileStructureVisitors.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GADoc.h"
#include "GADocKeepFile.h"
#include "GODocument.h"
#include "GOVInputBytes.h"
#include "GOVNewConfiguration.h"
#include "GOVObjectWalk.h"
#include "GOVSettingsTable.h"
#include "GOVSignatureRules.h"
#include "GOVStandardsIDs.h"

namespace {

using GOVPDFBytes::IsDigit;
using GOVPDFBytes::IsEOL;
using GOVPDFBytes::IsWhite;

// A header that starts later than the first 1024 bytes counts as missing. Its five characters must
// lie wholly in that window: one at offset 1019 is found, one at 1020 is not.
size_t FindHeader(std::string_view bytes) {
    const size_t pos = bytes.substr(0, 1024).find("%PDF-");
    return pos;
}

// Whether the header's version keeps the PDF/A rule: for part 2 "1." and one digit 0 to 7;
// part 1 asks only for the header at the start, so any "n.n" a reader takes for a version.
bool IsAllowedHeaderVersion(std::string_view version, bool part1) {
    // "1.7" passes for both parts, "1.8" and "2.0" for part 1 only, and "1.10" for neither because
    // of its length.
    if (version.size() != 3 || !IsDigit(version[0]) || version[1] != '.' || !IsDigit(version[2])) return false;
    return part1 || (version[0] == '1' && version[2] <= '7');
}

// The header line at the start of the bytes against the rule of the part: "%PDF-1.n" with an
// allowed n and, for part 2, an end-of-line right after it. Empty when it holds, else why not.
std::string HeaderBreach(std::string_view bytes, bool part1) {
    const size_t header = FindHeader(bytes);
    if (header == std::string_view::npos) return "the file has no %PDF- header";
    const size_t start = header + 5;
    size_t end = start;
    while (end < bytes.size() && !IsEOL(bytes[end])) ++end;
    const std::string_view line = bytes.substr(start, end - start);
    if (part1) {
        // Part 1 looks at the first three characters only, so "1.4 extra" passes. Part 2 takes the
        // whole line, so the same text is a breach there, and so is a file that ends right after
        // the version.
        if (line.size() >= 3 && IsAllowedHeaderVersion(line.substr(0, 3), true)) return std::string();
    } else if (IsAllowedHeaderVersion(line, false) && end < bytes.size()) {
        return std::string();
    }
    // The quoted text is cut to 16 characters, since in a file without an EOL the line is the
    // whole rest of the file.
    return "the header reads \"%PDF-" + std::string(line.substr(0, 16)) + "\"" +
           (end >= bytes.size() ? " with no EOL after it" : "");
}

// Reads "n g obj" at the offset: the numbers, the separators' lengths and where "obj" ends.
struct ObjectHeader {
    // Set last, so false means that the reading stopped on the way; numbers read before that point
    // stay filled in.
    bool valid = false;
    long long number = -1;
    long long generation = -1;
    size_t firstGap = 0;
    size_t secondGap = 0;
    size_t end = 0;  // just after "obj"
};

// For "12 0 obj" at offset 100 the result is number 12, generation 0, both gaps 1 and end 108.
// Wider gaps are accepted and only counted, so that the caller can report them as a breach of
// spacing rather than as a missing object.
ObjectHeader ReadObjectHeader(std::string_view bytes, size_t offset) {
    ObjectHeader h;
    size_t p = offset;
    // At most 18 digits are taken, which a long long holds without overflow. In a longer run the
    // next digit stands where the gap should begin, so the header is invalid.
    auto number = [&](long long& out) {
        const size_t start = p;
        long long value = 0;
        while (p < bytes.size() && IsDigit(bytes[p]) && p - start < 18) value = value * 10 + (bytes[p++] - '0');
        out = value;
        return p > start;
    };
    auto gap = [&] {
        const size_t start = p;
        while (p < bytes.size() && IsWhite(bytes[p])) ++p;
        return p - start;
    };
    if (!number(h.number)) return h;
    if ((h.firstGap = gap()) == 0) return h;
    if (!number(h.generation)) return h;
    if ((h.secondGap = gap()) == 0) return h;
    if (bytes.substr(p, 3) != "obj") return h;
    h.end = p + 3;
    h.valid = true;
    return h;
}

// Declared ahead because FindStreamKeyword calls it before its definition.
size_t FindKeywordToken(std::string_view bytes, size_t from, size_t to, std::string_view word);

// The first "stream" keyword after a dictionary's ">>" in [from, to), outside the strings of
// the dictionary; npos when none.
size_t FindStreamKeyword(std::string_view bytes, size_t from, size_t to) {
    for (size_t s = FindKeywordToken(bytes, from, to, "stream"); s != std::string_view::npos;
         s = FindKeywordToken(bytes, s + 6, to, "stream")) {
        size_t b = s;
        while (b > from && IsWhite(bytes[b - 1])) --b;
        // The word counts only where ">>" stands before it, white space aside. In "/Kind /stream"
        // the byte before is a slash, so the search goes on six bytes later.
        if (b >= from + 2 && bytes[b - 1] == '>' && bytes[b - 2] == '>') return s;
    }
    return std::string_view::npos;
}

// The endstream keyword of stream data that begin at data: right after the /Length bytes
// (past an EOL of CR, LF or CR LF), as a reader that trusts /Length finds it; where it is not
// there, the first endstream after the data. npos when there is none.
size_t FindEndstream(std::string_view bytes, size_t data, long long length) {
    // The length is compared with the bytes that remain before it is added to data, so a huge
    // /Length cannot carry the offset out of range. With data at 500 and a length of 100 the
    // keyword is expected at 600, 601 or 602, depending on the EOL.
    if (length >= 0 && size_t(length) <= bytes.size() - std::min(data, bytes.size())) {
        size_t p = data + size_t(length);
        if (p < bytes.size() && bytes[p] == '\r') ++p;
        if (p < bytes.size() && bytes[p] == '\n') ++p;
        if (bytes.substr(p, 9) == "endstream") return p;
    }
    // This search would also stop at an "endstream" inside the data, which is why a /Length that
    // leads to the keyword takes precedence.
    return data < bytes.size() ? bytes.find("endstream", data) : std::string_view::npos;
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Past the comment or literal string that starts at p (a '%' or a '('), within to.
size_t SkipCommentOrLiteral(std::string_view bytes, size_t p, size_t to) {
    if (bytes[p] == '%') {
        while (p < to && !IsEOL(bytes[p])) ++p;
        return p;
    }
    int depth = 1;
    ++p;
    while (p < to && depth > 0) {
        // A backslash takes the next byte along, so "\(" and "\)" leave the depth alone, while
        // plain nested parentheses are counted. The step of two can end one past `to`, so callers
        // must test with "<" and not for equality.
        if (bytes[p] == '\\') {
            p += 2;
            continue;
        }
        if (bytes[p] == '(') ++depth;
        if (bytes[p] == ')') --depth;
        ++p;
    }
    return p;
}

// The first hexadecimal string in [from, to) that has an odd count of digits or bytes other
// than digits and white space; npos when none. Comments and literal strings are skipped.
size_t FindBadHexString(std::string_view bytes, size_t from, size_t to) {
    size_t p = from;
    while (p < to) {
        const char c = bytes[p];
        if (c == '%' || c == '(') {
            p = SkipCommentOrLiteral(bytes, p, to);
        } else if (c == '<') {
            // "<<" opens a dictionary. Both characters are passed at once, or the second would be
            // read as the start of a hexadecimal string.
            if (p + 1 < to && bytes[p + 1] == '<') {
                p += 2;
                continue;
            }
            const size_t start = p++;
            size_t digits = 0;
            bool bad = false;
            while (p < to && bytes[p] != '>') {
                if (IsHexDigit(bytes[p]))
                    ++digits;
                else if (!IsWhite(bytes[p]))
                    bad = true;
                ++p;
            }
            // A string still open at the end of the range is bad too. "<48 65>" has four digits
            // and passes; "<486>" has three and "<4G>" a foreign byte, and for each the offset of
            // its "<" is returned.
            if (bad || digits % 2 != 0 || p >= to) return start;
            ++p;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

// The first keyword `word` in [from, to) that stands outside literal strings, hexadecimal
// strings and comments (an outline title may read "endobj"); npos when none.
size_t FindKeywordToken(std::string_view bytes, size_t from, size_t to, std::string_view word) {
    // Clamped once here, so that the reads of bytes[p] below stay inside the data whatever end the
    // caller gives.
    to = std::min(to, bytes.size());
    size_t p = from;
    while (p < to) {
        const char c = bytes[p];
        if (c == '%' || c == '(') {
            p = SkipCommentOrLiteral(bytes, p, to);
        } else if (c == '<') {
            if (p + 1 < to && bytes[p + 1] == '<') {
                p += 2;
                continue;
            }
            while (p < to && bytes[p] != '>') ++p;
            // Steps past the ">". For a string that is not closed this puts p beyond `to`, which
            // ends the loop.
            ++p;
        } else if (c == word[0] && bytes.substr(p, word.size()) == word) {
            // The match takes no account of word boundaries: "stream" is also found inside
            // "endstream", and "endobj" inside "endobjx". The callers test the bytes around the
            // hit themselves.
            return p;
        } else {
            ++p;
        }
    }
    return std::string_view::npos;
}

// The lead byte sets n, the count of bytes that must follow, and cp gathers the code point six
// bits at a time: E2 82 AC gives n = 2 and cp = 0x20AC. Empty text is valid.
bool IsValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        unsigned long cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes C0 and C1 are left out of this range because they could only spell code
            // points below 0x80 in two bytes instead of one.
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses over-long forms, surrogates and values beyond 0x10FFFF, which the bit patterns
        // alone would let through: E0 80 80 yields 0 in three bytes, and ED A0 80 yields the
        // surrogate 0xD800.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// `from` must not lie beyond the end of s, or the subtraction would wrap. The caller passes 2,
// just after the byte-order mark, for strings of at least two bytes.
bool IsValidUTF16BE(const std::string& s, size_t from) {
    if ((s.size() - from) % 2 != 0) return false;
    for (size_t i = from; i < s.size(); i += 2) {
        const unsigned unit = (unsigned(static_cast<unsigned char>(s[i])) << 8) | static_cast<unsigned char>(s[i + 1]);
        // A high surrogate needs a low one right after it, as in D8 3D DE 00. The extra step of
        // two, on top of the loop's own, consumes the whole pair, so its low half does not reach
        // the test for lone low surrogates.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= s.size()) return false;
            const unsigned next =
                (unsigned(static_cast<unsigned char>(s[i + 2])) << 8) | static_cast<unsigned char>(s[i + 3]);
            if (next < 0xDC00 || next > 0xDFFF) return false;
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The text with bytes outside printable ASCII written as #xx.
std::string Escaped(const std::string& s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s) {
        // The "#" is escaped as well, so that it cannot be mistaken for the start of an escape:
        // "A#B" is written "A#23B", and a space "#20".
        if (c > 0x20 && c < 0x7F && c != '#') {
            out += char(c);
        } else {
            out += '#';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// /Filter may be a single name or an array of names; both come back as a list in the order of the
// file, and a missing entry as an empty list. The names keep their leading slash, which HasLZW
// relies on.
std::vector<std::string> FilterNames(QPDFObjectHandle dict) {
    std::vector<std::string> out;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isName()) out.push_back(filter.getName());
    if (filter.isArray())
        for (auto f : filter.aitems())
            if (f.isName()) out.push_back(f.getName());
    return out;
}

// In a stream dictionary these keys refer to data kept in another file. Only their presence is
// tested; the file or filter they name is not read.
bool HasExternalData(QPDFObjectHandle dict) {
    return dict.hasKey("/F") || dict.hasKey("/FFilter") || dict.hasKey("/FDecodeParms");
}

bool HasLZW(const std::vector<std::string>& filters) {
    return std::find(filters.begin(), filters.end(), "/LZWDecode") != filters.end();
}

GString StreamFilterList(const std::vector<std::string>& filters) {
    std::string out;
    for (auto f : filters) out += (out.empty() ? "" : " ") + f;
    return GString(out.empty() ? "none" : out.c_str());
}

}  // namespace

// GOVCheckHeaderGarbage ---------------------------------------------------------------------

GOVCheckHeaderGarbage::GOVCheckHeaderGarbage()
    : GOVInputBytesCheck(kGOVActionCheckHeaderGarbage, kStrTitleCheckHeaderGarbage) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckHeaderGarbage, kStrHeaderGarbage, "Offset")

void GOVCheckHeaderGarbage::VisitBytes(std::string_view bytes) {
    const size_t header = FindHeader(bytes);
    // Only offset 0 passes. Otherwise the finding gives the count of bytes before the header, such
    // as 3 for a UTF-8 byte-order mark, or -1 when there is no header in the searched range.
    if (header == 0) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Offset", GrValue(header == std::string_view::npos ? -1L : long(header)));
    LogFinding(values);
}

// GOVCheckHighASCIIBytesInHeader ------------------------------------------------------------

GOVCheckHighASCIIBytesInHeader::GOVCheckHighASCIIBytesInHeader()
    : GOVInputBytesCheck(kGOVActionCheckHighASCIIBytesInHeader, kStrTitleCheckHighASCIIBytesInHeader) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckHighASCIIBytesInHeader, kStrHighASCIIBytesMissing, "Bytes")

void GOVCheckHighASCIIBytesInHeader::VisitBytes(std::string_view bytes) {
    size_t p = FindHeader(bytes);
    // Stays 0 when the header or the "%" of the next line is missing. Counting stops at the first
    // byte of 127 or less, so "%" followed by E2 E3 41 logs 2.
    long high = 0;
    if (p != std::string_view::npos) {
        while (p < bytes.size() && !IsEOL(bytes[p])) ++p;
        // One EOL is taken, CR, LF or CR LF. An empty line in between therefore leaves no "%" at
        // p, and the comment counts as missing.
        if (p < bytes.size() && bytes[p] == '\r') ++p;
        if (p < bytes.size() && bytes[p] == '\n') ++p;
        // The four bytes right after the "%" must each be above 127.
        if (p < bytes.size() && bytes[p] == '%')
            for (++p; p < bytes.size() && high < 4 && static_cast<unsigned char>(bytes[p]) > 127; ++p) ++high;
    }
    if (high >= 4) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Bytes", GrValue(high));
    LogFinding(values);
}

// Judges the file that the save will produce. Its bytes do not exist yet, so the answer comes from
// what the writer is going to do, and a missing comment is logged as 0 bytes.
void GOVCheckHighASCIIBytesInHeader::VisitWritten(GODocument& document) {
    if (GAWritesBinaryComment(document.GetGADoc())) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Bytes", GrValue(0L));
    LogFinding(values);
}

// GOVCheckTrailingGarbage -------------------------------------------------------------------

GOVCheckTrailingGarbage::GOVCheckTrailingGarbage()
    : GOVInputBytesCheck(kGOVActionCheckTrailingGarbage, kStrTitleCheckTrailingGarbage) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckTrailingGarbage, {kStrTrailingGarbage, {"Bytes"}}, {kStrEOFMarkerMissing, {}})

void GOVCheckTrailingGarbage::VisitBytes(std::string_view bytes) {
    // The last marker counts, because every incremental update appends one; from the first marker
    // on, later revisions would look like garbage.
    const size_t marker = bytes.rfind("%%EOF");
    if (marker == std::string_view::npos) {
        // The second configuration, which has no values, is the one for a missing marker. The
        // count is tested first so that the index stays in range.
        LogFinding(GrNamedValues(), GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        return;
    }
    size_t end = marker + 5;
    // One EOL after the marker is allowed and not counted: "%%EOF" with CR LF passes, while with
    // two LFs it logs 1 byte.
    if (end < bytes.size() && bytes[end] == '\r') ++end;
    if (end < bytes.size() && bytes[end] == '\n') ++end;
    if (end >= bytes.size()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Bytes", GrValue(long(bytes.size() - end)));
    LogFinding(values);
}

// GOVCheckPDFAFileStructure -----------------------------------------------------------------

GOVCheckPDFAFileStructure::GOVCheckPDFAFileStructure(long pdfaVersion)
    : GOVOneSettingVisitor(pdfaVersion, kGOVActionCheckPDFAFileStructure, kStrTitleCheckPDFAFileStructure) {}

// Adds one configuration for each rule in the order of the rule numbers, because Visit uses the
// rule number as the index of its configuration. The message IDs run on from
// kStrFileStructureFirst in the same order, so a new rule has to keep both in step.
void GOVCheckPDFAFileStructure::LogConfiguration() {
    for (long rule = 0; rule < kFileStructureRuleCount; ++rule)
        GOVNewConfiguration(*this, int32_t(kStrFileStructureFirst + rule), {"Object", "Offset", "Detail"});
}

void GOVCheckPDFAFileStructure::Visit(GODocument& document) {
    const GADoc doc = document.GetGADoc();
    if (!doc.IsValid()) return;
    // A run that edits the document has it written anew: the save makes the header, the
    // keywords, the cross-reference data and the stream lengths, so the input's bytes are
    // not what is judged.
    const bool savedAnew = GOVIsSavedAnew(document);
    // Stays null for a document that is saved anew, so every use of input below has to stand
    // behind a test of savedAnew.
    std::unique_ptr<GOVInputBytes> input;
    if (!savedAnew) {
        input = std::make_unique<GOVInputBytes>(document);
        // Input that cannot be read ends the whole check, the rules on objects included.
        if (!input->IsValid()) return;
    }
    QPDF& qpdf = doc.GetQPDF();
    const bool part1 = GOPDFXSupport::GetPDFAParentVersion(fSetting) == GOPDFXSupport::kPDFAPart1Rules;

    // Holds the pairs of rule and object already reported. Findings on the file as a whole share
    // object 0, so such a rule gives one finding in all: a bad string in one trailer hides those
    // in the trailers read after it.
    std::set<std::pair<long, long long>> reported;
    const Report report = [&](long rule, long long object, long long offset, const std::string& detail) {
        if (!reported.insert({rule, object}).second) return;
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(object));
        GrSetNamedValue(values, "Offset", GrValue(offset));
        GrSetNamedValue(values, "Detail", GrValue(GString(detail.c_str())));
        GrRecordConfiguration* c =
            size_t(rule) < GetNumLoggingConfigurations() ? GetLoggingConfiguration(rule) : nullptr;
        // The failure is marked even when the rule has no configuration to log with.
        MarkPDFXCheckFailed();
        if (c) LogCurrentObject(values, c);
    };

    // Object 0 stands for the file or its trailer, and offset -1 for a finding without a position
    // in the file.
    if (qpdf.getTrailer().hasKey("/Encrypt")) report(kRuleEncryption, 0, -1, "the trailer has an /Encrypt entry");
    if (savedAnew) {
        const std::string version = doc.GetPDFVersion().Str();
        if (!IsAllowedHeaderVersion(version, part1))
            report(kRuleHeader, 0, 0, "the save writes the header \"%PDF-" + version + "\"");
    } else {
        CheckBytes(document, input->View(), part1, report);
    }
    // Runs in both cases, since these rules read qpdf's objects and not the input's bytes.
    CheckObjects(qpdf, part1, report);

    // The rules on signatures, identifiers and the catalog.
    auto reportAll = [&](long rule, const std::vector<GOVSignatureRules::Breach>& breaches) {
        for (const auto& breach : breaches) report(rule, breach.object, breach.offset, breach.detail);
    };
    try {
        if (part1) {
            // This rule compares against the input's bytes and is left out when a save is going to
            // replace them.
            if (!savedAnew) reportAll(kRuleLinearizedID, GOVSignatureRules::LinearizedIDBreaches(qpdf, input->View()));
        } else {
            QPDFObjectHandle root = qpdf.getRoot();
            // In PDF an entry whose value is null is equivalent to a missing one.
            if (root.hasKey("/Requirements") && !root.getKey("/Requirements").isNull())
                report(kRuleRequirements, root.getObjectID(), -1, "the catalog has a /Requirements entry");
            reportAll(kRuleSignatureByteRange, GOVSignatureRules::ByteRangeBreaches(
                                                   qpdf, savedAnew ? std::string_view() : input->View(), savedAnew));
            reportAll(kRuleSignatureSigners, GOVSignatureRules::SignerBreaches(qpdf));
            reportAll(kRuleDocMDPDigest, GOVSignatureRules::DocMDPDigestBreaches(qpdf));
        }
    } catch (const std::exception&) {
        // Objects that cannot be read leave these rules to the findings made so far.
    }
}

// Goes from the header along the cross-reference chain to the objects at the offsets qpdf knows,
// and last to the decoded object streams. The chain must be walked before the objects, because
// classicTable, set on the way, decides whether the pass over the objects reports wrong offsets.
void GOVCheckPDFAFileStructure::CheckBytes(GODocument& document, std::string_view bytes, bool part1,
                                           const Report& report) {
    const GADoc doc = document.GetGADoc();
    QPDF& qpdf = doc.GetQPDF();
    const std::string header = HeaderBreach(bytes, part1);
    if (!header.empty()) report(kRuleHeader, 0, 0, header);

    // The offset after startxref names a cross-reference table or stream.
    const size_t startxref = bytes.rfind("startxref");
    // Remains -1 unless the offset leads to something usable; the walk along the sections then has
    // no starting point and is passed over.
    long long startxrefValue = -1;
    if (startxref == std::string_view::npos) {
        report(kRuleXRefOffset, 0, -1, "the file has no startxref");
    } else {
        size_t p = startxref + 9;
        while (p < bytes.size() && IsWhite(bytes[p])) ++p;
        long long value = 0;
        const size_t digits = p;
        while (p < bytes.size() && IsDigit(bytes[p]) && p - digits < 18) value = value * 10 + (bytes[p++] - '0');
        // A table begins with "xref", a cross-reference stream with an object header such as "12 0
        // obj". "startxref 0" fails when the file begins with its "%PDF-" header, which is
        // neither.
        const bool points = p > digits && size_t(value) < bytes.size() &&
                            (bytes.substr(size_t(value), 4) == "xref" || ReadObjectHeader(bytes, size_t(value)).valid);
        if (points) startxrefValue = value;
        if (!points)
            report(kRuleXRefOffset, 0, static_cast<long long>(startxref),
                   "startxref " + std::to_string(value) + " names no cross-reference table or stream");
    }

    // Classic cross-reference sections, from the last one along the /Prev chain: one EOL
    // after "xref", subsection headers of two numbers separated by one space.
    std::vector<size_t> sections;
    if (startxrefValue >= 0) sections.push_back(size_t(startxrefValue));
    // The /Prev entries of a damaged file can lead back to a section already read; without this
    // set the walk would not end.
    std::set<size_t> seen;
    bool classicTable = false;
    while (!sections.empty()) {
        const size_t x = sections.back();
        sections.pop_back();
        if (!seen.insert(x).second || x >= bytes.size()) continue;
        if (bytes.substr(x, 4) != "xref") {
            // ISO 19005-1 (on PDF 1.4) knows cross-reference tables only.
            const ObjectHeader h = ReadObjectHeader(bytes, x);
            if (part1 && h.valid)
                report(kRuleXRefStream, h.number, static_cast<long long>(x), "the file has a cross-reference stream");
            // Only classic tables add a further offset below, so the chain ends at a section of
            // another kind.
            continue;
        }
        size_t p = x + 4;
        const size_t eolStart = p;
        if (p < bytes.size() && bytes[p] == '\r') ++p;
        if (p < bytes.size() && bytes[p] == '\n') ++p;
        // "xref" with one LF and then "0 6" passes. A space before the EOL, a second EOL or no EOL
        // at all is a breach, after which the white space is skipped and the table still read.
        if (p == eolStart || (p < bytes.size() && IsWhite(bytes[p])))
            report(kRuleXRefKeyword, 0, static_cast<long long>(x), "the xref keyword is not followed by a single EOL");
        while (p < bytes.size() && IsWhite(bytes[p])) ++p;
        // Subsection headers and their 20-byte entries, up to the trailer.
        while (p < bytes.size() && IsDigit(bytes[p])) {
            const size_t head = p;
            long long first = 0;
            while (p < bytes.size() && IsDigit(bytes[p]) && p - head < 18) first = first * 10 + (bytes[p++] - '0');
            size_t gap = 0;
            bool onlySpace = true;
            // Tabs are passed over as well, but only so that the whole gap is measured; a tab
            // still makes the header a breach.
            while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t')) {
                onlySpace = onlySpace && bytes[p] == ' ';
                ++p, ++gap;
            }
            const size_t countStart = p;
            long long count = 0;
            while (p < bytes.size() && IsDigit(bytes[p]) && p - countStart < 12)
                count = count * 10 + (bytes[p++] - '0');
            if (gap != 1 || !onlySpace || p == countStart) {
                report(kRuleXRefKeyword, 0, static_cast<long long>(head),
                       "a cross-reference subsection header is not two numbers separated by one space");
                // Without a reliable count it is unknown where the entries end, so no further
                // subsection of this table is read.
                break;
            }
            while (p < bytes.size() && IsWhite(bytes[p])) ++p;
            // Compares the count with the entries that fit in the rest of the file. A claimed
            // 999999999999 thus ends the table instead of driving the loop below.
            if (size_t(count) > (bytes.size() - p) / 20) break;
            // Each entry in use must point at its object.
            for (long long i = 0; i < count; ++i) {
                const std::string_view entry = bytes.substr(p + size_t(i) * 20, 20);
                // An entry reads like "0000000015 00000 n": ten digits of offset, a space, five
                // digits of generation, a space and the type at index 17. Free entries have an "f"
                // there and no object to point at.
                if (entry.size() < 18 || entry[17] != 'n') continue;
                long long offset = 0, generation = 0;
                for (size_t k = 0; k < 10; ++k) offset = offset * 10 + (IsDigit(entry[k]) ? entry[k] - '0' : 0);
                for (size_t k = 11; k < 16; ++k)
                    generation = generation * 10 + (IsDigit(entry[k]) ? entry[k] - '0' : 0);
                // Entries are numbered on from the subsection's first object: in a subsection
                // headed "10 4" the entry with i = 2 must lead to "12 g obj" with its own
                // generation for g.
                const long long number = first + i;
                const ObjectHeader h =
                    size_t(offset) < bytes.size() ? ReadObjectHeader(bytes, size_t(offset)) : ObjectHeader();
                if (!h.valid || h.number != number || h.generation != generation)
                    report(kRuleXRefOffset, number, offset,
                           "the cross-reference offset of object " + std::to_string(number) + " does not point at it");
            }
            // The offsets now count as judged, wrong ones included, so the pass over qpdf's
            // objects does not report them itself.
            classicTable = true;
            p += size_t(count) * 20;
            while (p < bytes.size() && IsWhite(bytes[p])) ++p;
        }
        // The trailer's /Prev names the section before.
        if (bytes.substr(p, 7) == "trailer") {
            // A trailer with no startxref after it gives npos, which the minimum turns into the
            // end of the file.
            const size_t stop = std::min(bytes.find("startxref", p), bytes.size());
            // The trailer's strings (its /ID) are string objects of the file too.
            const size_t hex = FindBadHexString(bytes, p + 7, stop);
            if (hex != std::string_view::npos)
                report(kRuleHexString, 0, static_cast<long long>(hex),
                       "a hexadecimal string of the trailer has an odd count of digits or bytes that are no digits");
            if (part1 && bytes.substr(0, stop).find("/XRefStm", p) != std::string_view::npos)
                report(kRuleXRefStream, 0, static_cast<long long>(p),
                       "the trailer names a cross-reference stream (/XRefStm)");
            // Cut at stop but not at p, so the hit is still an offset into the whole file while
            // the search stays out of later revisions.
            const size_t prev = bytes.substr(0, stop).find("/Prev", p);
            if (prev != std::string_view::npos) {
                size_t q = prev + 5;
                while (q < stop && IsWhite(bytes[q])) ++q;
                long long value = 0;
                const size_t digits = q;
                while (q < stop && IsDigit(bytes[q]) && q - digits < 18) value = value * 10 + (bytes[q++] - '0');
                // A /Prev without digits adds nothing, and the walk ends with this section.
                if (q > digits) sections.push_back(size_t(value));
            }
        }
    }

    // Objects at their offsets, their keywords and their streams.
    // Where the objects are (as the PDF library found them, also in a rebuilt table). Files
    // with cross-reference streams have their offsets checked here, unless the table had to
    // be rebuilt.
    std::vector<std::pair<long long, QPDFObjGen>> placed;
    // Type 1 entries have an offset of their own. Type 2 entries live in object streams and are
    // looked at in the last part of this method.
    try {
        for (const auto& [og, entry] : qpdf.getXRefTable())
            if (entry.getType() == 1) placed.push_back({entry.getOffset(), og});
    } catch (const std::exception&) {
        report(kRuleXRefOffset, 0, -1, "the cross-reference table cannot be read");
    }
    // Only a rebuilt table says the file's cross-reference data are wrong; other remarks of
    // the PDF library on open do not.
    const bool rebuilt = GAIsCrossReferenceRebuilt(doc);
    const bool checkPlacedOffsets = !classicTable && !rebuilt;
    if (!classicTable && rebuilt)
        report(kRuleXRefOffset, 0, -1, "the cross-reference data are damaged and had to be rebuilt");
    // The order by offset lets each object take the start of the next one as its limit.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < placed.size(); ++i) {
        const long long offset = placed[i].first;
        const QPDFObjGen og = placed[i].second;
        const long long num = og.getObj();
        const ObjectHeader h =
            offset >= 0 && size_t(offset) < bytes.size() ? ReadObjectHeader(bytes, size_t(offset)) : ObjectHeader();
        if (!h.valid || h.number != num || h.generation != og.getGen()) {
            if (checkPlacedOffsets)
                report(kRuleXRefOffset, num, offset,
                       "the cross-reference offset of object " + std::to_string(num) + " does not point at it");
            // Every position below is counted from the object's header, so without one at the
            // offset nothing more can be judged.
            continue;
        }
        // The gaps are counts of bytes: "12 0 obj" passes, while two spaces after the 12 make
        // firstGap 2.
        if (h.firstGap != 1 || h.secondGap != 1)
            report(kRuleObjectKeywords, num, offset, "the object header is not separated by single white-space bytes");
        if (h.end >= bytes.size() || !IsEOL(bytes[h.end]))
            report(kRuleObjectKeywords, num, offset, "the obj keyword is not followed by an EOL");
        // With objects at 15 and 90, the first is searched up to 90, and the last one up to the
        // end of the bytes.
        size_t end = i + 1 < placed.size() ? size_t(std::max(placed[i + 1].first, offset)) : bytes.size();
        end = std::min(end, bytes.size());
        QPDFObjectHandle object;
        try {
            object = qpdf.getObjectByObjGen(og);
        } catch (const std::exception&) {
            continue;
        }
        // Where the object's body ends: its stream's endstream or, without a stream, its
        // header. The endobj is the first one after that (an object the cross-reference data
        // do not list may stand between this one and the next listed one).
        size_t bodyFrom = h.end;
        // Where the search for hexadecimal strings ends. For a stream it is the stream keyword,
        // since the data after it may hold any bytes; otherwise it stays npos until the endobj is
        // known.
        size_t lexEnd = std::string_view::npos;
        if (object.isStream()) {
            const size_t s = FindStreamKeyword(bytes, h.end, end);
            if (s == std::string_view::npos) {
                report(kRuleStreamKeywords, num, offset, "the stream keyword cannot be found");
            } else {
                lexEnd = s;
                size_t data = s + 6;
                if (bytes.substr(data, 2) == "\r\n") {
                    data += 2;
                } else if (data < bytes.size() && bytes[data] == '\n') {
                    data += 1;
                } else {
                    report(kRuleStreamKeywords, num, static_cast<long long>(s),
                           "the stream keyword is not followed by CR LF or LF");
                    // The lone CR has been reported, but it is still passed over so that the
                    // length below is counted from after the line end.
                    if (data < bytes.size() && bytes[data] == '\r') ++data;
                }
                QPDFObjectHandle length = object.getDict().getKey("/Length");
                // A /Length that is missing or no integer becomes -1. FindEndstream then searches
                // for the keyword, and as no reading below is negative, the length is reported.
                const long long declared = length.isInteger() ? length.getIntValue() : -1;
                const size_t es = FindEndstream(bytes, data, declared);
                if (es == std::string_view::npos) {
                    report(kRuleStreamKeywords, num, static_cast<long long>(s), "the stream has no endstream keyword");
                } else {
                    bodyFrom = es + 9;
                    // The data end where the EOL before endstream begins. Data that end in a
                    // CR followed by LF endstream can be read either way: the CR LF as the
                    // EOL, or the CR as data and the LF as the EOL.
                    std::vector<long long> readings;
                    // With data at 100 and CR LF before an endstream at 152, the readings are 50
                    // (CR LF is the EOL) and 51 (the CR is data); a /Length of either value is
                    // accepted.
                    if (es >= data + 2 && bytes.substr(es - 2, 2) == "\r\n")
                        readings.push_back(static_cast<long long>(es - 2 - data));
                    if (es > data && IsEOL(bytes[es - 1])) readings.push_back(static_cast<long long>(es - 1 - data));
                    if (readings.empty()) {
                        report(kRuleStreamKeywords, num, static_cast<long long>(es),
                               "the endstream keyword does not follow an EOL");
                        // Without an EOL the data reach up to the keyword itself, and /Length is
                        // still compared with that size.
                        readings.push_back(static_cast<long long>(es - data));
                    }
                    if (std::find(readings.begin(), readings.end(), declared) == readings.end())
                        report(kRuleStreamLength, num, static_cast<long long>(s),
                               "/Length " + (declared >= 0 ? std::to_string(declared) : std::string("missing")) +
                                   ", the stream holds " + std::to_string(readings.front()) + " bytes");
                }
            }
        }
        // The keyword is read as a token: strings and comments of the body are passed over.
        // Where none is found before the next object (a string left open), the first one
        // anywhere after the body counts, as before.
        size_t found = bodyFrom < end ? FindKeywordToken(bytes, bodyFrom, end, "endobj") : std::string_view::npos;
        if (found == std::string_view::npos)
            found = bodyFrom < bytes.size() ? bytes.find("endobj", bodyFrom) : std::string_view::npos;
        // A hit at or past the next object's start belongs to a later object and is dropped. When
        // the body itself ends at or past that start, the limit says nothing and the hit is kept.
        const size_t endobj =
            found != std::string_view::npos && (found < end || bodyFrom >= end) ? found : std::string_view::npos;
        if (endobj == std::string_view::npos) {
            report(kRuleObjectKeywords, num, offset, "the object has no endobj keyword");
        } else if (!IsEOL(bytes[endobj - 1]) || (endobj + 6 < bytes.size() && !IsEOL(bytes[endobj + 6]))) {
            // The hit lies after the object's header, so there is a byte before it to test. At the
            // very end of the file no EOL is asked for after the keyword.
            report(kRuleObjectKeywords, num, static_cast<long long>(endobj),
                   "the endobj keyword is not between EOL markers");
        }
        if (lexEnd == std::string_view::npos) lexEnd = endobj != std::string_view::npos ? endobj : end;
        const size_t hex = FindBadHexString(bytes, h.end, lexEnd);
        if (hex != std::string_view::npos)
            report(kRuleHexString, num, static_cast<long long>(hex),
                   "a hexadecimal string has an odd count of digits or bytes that are no digits");
    }

    // Objects kept in object streams are read from the streams' decoded data, which hold
    // them as written.
    std::set<int> objectStreams;
    try {
        for (const auto& [og, entry] : qpdf.getXRefTable())
            if (entry.getType() == 2) objectStreams.insert(entry.getObjStreamNumber());
    } catch (const std::exception&) {
    }
    for (int number : objectStreams) {
        try {
            // Object streams have generation 0 by the PDF format, and the entries of their members
            // give only the stream's number.
            QPDFObjectHandle stream = qpdf.getObjectByID(number, 0);
            if (!stream.isStream()) continue;
            QPDFObjectHandle first = stream.getDict().getKey("/First");
            // Decodes general-purpose filters such as Flate; qpdf throws when the data cannot be
            // decoded that way.
            const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            const std::string_view decoded(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            // /First is where the objects begin, after the index of numbers and offsets, which is
            // not searched. Without a usable value the search starts at 0, and a value beyond the
            // data is cut to their size, which leaves nothing to search.
            const size_t from = first.isInteger() && first.getIntValue() >= 0
                                    ? std::min(size_t(first.getIntValue()), decoded.size())
                                    : 0;
            const size_t hex = FindBadHexString(decoded, from, decoded.size());
            // The finding names the object stream and not the object inside it, and has no offset
            // because positions in decoded data are not positions in the file.
            if (hex != std::string_view::npos)
                report(kRuleHexString, number, -1,
                       "a hexadecimal string in the object stream has an odd count of digits or bytes that are no "
                       "digits");
        } catch (const std::exception&) {
            // An object stream that cannot be decoded is judged by the checks of damage.
        }
    }

}

// Applies the limits by the type of each node. A breach inside nested arrays or dictionaries is
// reported under the object number the walk passes along, and report keeps one finding per rule
// and number.
void GOVCheckPDFAFileStructure::CheckObjects(QPDF& qpdf, bool part1, const Report& report) {
    // Limits, external streams and LZW, over every object.
    const long long kMaxString = part1 ? 65535 : 32767;
    // The limits do not simply grow with the part: part 1 allows longer strings but a smaller
    // range of reals, and it alone limits arrays and dictionaries below.
    const double kMaxReal = part1 ? 32767.0 : 3.403e38;
    GOVWalkObjects(qpdf, [&](long long num, QPDFObjectHandle& node) {
        if (node.isString()) {
            // Counts the bytes of the value and not of its spelling: an escaped parenthesis is one
            // byte, and so are two hexadecimal digits.
            const size_t n = node.getStringValue().size();
            if (n > size_t(kMaxString))
                report(kRuleStringLength, num, -1, "a string of " + std::to_string(n) + " bytes");
        } else if (node.isName()) {
            // The name comes with its leading slash, which is not part of the length, so 127 bytes
            // after the slash still pass.
            const size_t n = node.getName().size() - 1;
            if (n > 127) report(kRuleNameLength, num, -1, "a name of " + std::to_string(n) + " bytes");
        } else if (node.isInteger()) {
            const long long v = node.getIntValue();
            if (v > 2147483647LL || v < -2147483648LL)
                report(kRuleIntegerLimit, num, -1, "the integer " + std::to_string(v));
        } else if (node.isReal()) {
            // Text too large for a double becomes infinity, which lies beyond either limit and is
            // therefore reported.
            const double v = std::strtod(node.getRealValue().c_str(), nullptr);
            if (v > kMaxReal || v < -kMaxReal) report(kRuleRealLimit, num, -1, "the real " + node.getRealValue());
        } else if (node.isArray()) {
            const int n = node.getArrayNItems();
            if (part1 && n > 8191) report(kRuleArrayLimit, num, -1, "an array of " + std::to_string(n) + " elements");
        } else if (node.isDictionary() || node.isStream()) {
            QPDFObjectHandle dict = node.isStream() ? node.getDict() : node;
            const std::set<std::string> keys = dict.getKeys();
            for (const auto& key : keys) {
                // Keys fall under the same rule as name values, so one long key and one long value
                // in the same object give a single finding.
                if (key.size() - 1 > 127)
                    report(kRuleNameLength, num, -1, "a key of " + std::to_string(key.size() - 1) + " bytes");
            }
            const size_t n = keys.size();
            if (part1 && n > 4095) report(kRuleDictLimit, num, -1, "a dictionary of " + std::to_string(n) + " entries");
            if (node.isStream()) {
                if (HasExternalData(dict))
                    report(kRuleExternalStream, num, -1, "the stream dictionary has /F, /FFilter or /FDecodeParms");
                if (HasLZW(FilterNames(dict))) report(kRuleLZW, num, -1, "the stream is LZW-compressed");
            }
        }
    }, GOVWalkKind::kAll & ~GOVWalkKind::kOthers);
    const size_t count = qpdf.getObjectCount();
    if (count > 8388607) report(kRuleObjectCount, 0, -1, "the file has " + std::to_string(count) + " indirect objects");
}

// GOVCheckNameEncoding ----------------------------------------------------------------------

namespace {
// What the check of a kind of names looks at in its walk.
unsigned Kinds(long nameType) {
    // Narrows the walk to the nodes the setting needs. The cases must match the switch in the
    // visitor below: a kind left out here would not reach its test there.
    switch (nameType) {
        case GOVCheckNameEncoding::kDictionaryKeys:
            return GOVWalkKind::kDictionaries;
        case GOVCheckNameEncoding::kNameValues:
            return GOVWalkKind::kNames;
        case GOVCheckNameEncoding::kTextStrings:
            return GOVWalkKind::kStrings;
        default:
            return 0;
    }
}
}  // namespace

GOVCheckNameEncoding::GOVCheckNameEncoding(long nameType)
    : GOVOneSettingVisitor(nameType, kGOVActionCheckNameEncoding, kStrTitleCheckNameEncoding) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckNameEncoding, kStrNameEncoding, "Object", "Name")

void GOVCheckNameEncoding::Visit(GODocument& document) {
    QPDF& qpdf = document.GetGADoc().GetQPDF();
    // One finding for each object number; the first bad name or string hides further ones in the
    // same object.
    std::set<long long> reported;
    auto report = [&](long long num, const std::string& text) {
        if (!reported.insert(num).second) return;
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(num));
        GrSetNamedValue(values, "Name", GrValue(GString(Escaped(text).c_str())));
        LogFinding(values);
    };
    GOVWalkObjects(qpdf, [&](long long num, QPDFObjectHandle& node) {
        switch (fSetting) {
            case kDictionaryKeys:
                if (node.isDictionary() || node.isStream()) {
                    QPDFObjectHandle dict = node.isStream() ? node.getDict() : node;
                    // The leading slash is cut off before the test and the message. qpdf has
                    // already turned "#xx" into bytes, so the key written /#E9t is tested as E9
                    // 74, which is no valid UTF-8, and is logged as "#E9t".
                    for (const auto& key : dict.getKeys())
                        if (!IsValidUTF8(std::string_view(key).substr(1))) report(num, key.substr(1));
                }
                break;
            case kNameValues:
                if (node.isName()) {
                    const std::string name = node.getName();
                    if (!IsValidUTF8(std::string_view(name).substr(1))) report(num, name.substr(1));
                }
                break;
            case kTextStrings:
                if (node.isString()) {
                    const std::string s = node.getStringValue();
                    // Only strings with a byte-order mark are judged, FE FF for UTF-16BE and EF BB
                    // BF for UTF-8. A string without one names no such encoding to hold it to. FE
                    // FF followed by three bytes is reported for its odd count.
                    if (s.size() >= 2 && s[0] == '\xFE' && s[1] == '\xFF' && !IsValidUTF16BE(s, 2)) report(num, s);
                    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0 && !IsValidUTF8(s.substr(3)))
                        report(num, s);
                }
                break;
            default:
                break;
        }
    }, Kinds(fSetting));
}

// GOVCheckPDFXStreamFilters -----------------------------------------------------------------

GOVCheckPDFXStreamFilters::GOVCheckPDFXStreamFilters(long pdfxVersion)
    : GOVOneSettingVisitor(pdfxVersion, kGOVActionCheckPDFXStreamFilters, kStrTitleCheckPDFXStreamFilters) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckPDFXStreamFilters, {kStrStreamFilterLZW, {"Object", "Filters"}},
                              {kStrStreamExternal, {"Object", "Filters"}})

void GOVCheckPDFXStreamFilters::Visit(GODocument& document) {
    // LZW is a finding for these settings only, while external data are reported under every
    // setting.
    const bool noLZW =
        fSetting == GOPDFXSupport::kPDFX4 || fSetting == GOPDFXSupport::kPDFX4p || GOPDFXSupport::IsPDFA(fSetting);
    QPDF& qpdf = document.GetGADoc().GetQPDF();
    std::vector<QPDFObjectHandle> objects;
    try {
        // If qpdf cannot list the objects, the check ends without a finding.
        objects = qpdf.getAllObjects();
    } catch (const std::exception&) {
        return;
    }
    for (QPDFObjectHandle& object : objects) {
        if (!object.isStream()) continue;
        QPDFObjectHandle dict = object.getDict();
        const std::vector<std::string> filters = FilterNames(dict);
        // The index follows the order of the configurations defined above: 0 for LZW, 1 for
        // external data. A stream with both gives two findings with the same list of filters.
        auto log = [&](size_t configuration) {
            GrNamedValues values;
            GrSetNamedValue(values, "Object", GrValue(long(object.getObjectID())));
            GrSetNamedValue(values, "Filters", GrValue(StreamFilterList(filters)));
            LogFinding(values, configuration < GetNumLoggingConfigurations() ? GetLoggingConfiguration(configuration)
                                                                             : nullptr);
        };
        if (noLZW && HasLZW(filters)) log(0);
        if (HasExternalData(dict)) log(1);
    }
}
