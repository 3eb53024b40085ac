/*
 * Tests a PDF's signatures and trailer identifiers against archive rules and returns each
 * violation as a Breach with an object number, a file offset and a text. The three signature rules
 * start from the same walk, which gathers signature dictionaries from the form fields and the
 * catalog's permissions and pairs each with the object to blame. The byte-range rule then compares
 * parsed values with the raw file bytes, while the signer rule hands the decoded /Contents to the
 * crypto library. The identifier rule reads raw bytes too, following the cross-reference chain
 * itself to reach the separate trailers. Nothing is kept between calls.
 */
#include "GOVSignatureRules.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <openssl/objects.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "GCryptoLibrary.h"
#include "GOVInputBytes.h"

namespace GOVSignatureRules {
namespace {

using GOVPDFBytes::IsDigit;
using GOVPDFBytes::IsEOL;
using GOVPDFBytes::IsWhite;

// Returns -1 for a character that is no hex digit, which IsHexStringOf takes as a reason to reject
// the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The signature dictionaries of the document, each with the number of the object that holds
// it: the values of signature fields (/FT /Sig, inheritable) and the catalog's /Perms /DocMDP.
std::vector<std::pair<QPDFObjectHandle, long long>> SignatureDictionaries(QPDF& qpdf) {
    std::vector<std::pair<QPDFObjectHandle, long long>> out;
    // Fields and signatures are tracked apart: seenFields stops a /Kids loop, while seenSignatures
    // keeps a signature reached both through a field and through /DocMDP from being reported
    // twice. Direct objects have no object number to remember, so they are not filtered.
    std::set<QPDFObjGen> seenSignatures, seenFields;
    auto add = [&](QPDFObjectHandle sig, long long holder) {
        if (!sig.isDictionary()) return;
        if (sig.isIndirect()) {
            if (!seenSignatures.insert(sig.getObjGen()).second) return;
            // An indirect signature is its own holder. A direct one keeps the number passed in,
            // which is its field's, or 0 when the field is direct too or the signature comes from
            // /Perms.
            holder = sig.getObjectID();
        }
        out.push_back({sig, holder});
    };
    QPDFObjectHandle root = qpdf.getRoot();
    std::function<void(QPDFObjectHandle, const std::string&, int)> walk = [&](QPDFObjectHandle field,
                                                                            const std::string& inherited, int depth) {
        // Direct kids escape the seenFields test, so the depth limit is what bounds the recursion
        // for them.
        if (!field.isDictionary() || depth > 64) return;
        if (field.isIndirect() && !seenFields.insert(field.getObjGen()).second) return;
        QPDFObjectHandle ft = field.getKey("/FT");
        // A field's own /FT overrides the type passed down, and the result goes on to the kids. A
        // kid without /FT below a /Sig parent therefore still has its /V collected.
        const std::string type = ft.isName() ? ft.getName() : inherited;
        if (type == "/Sig") add(field.getKey("/V"), field.isIndirect() ? field.getObjectID() : 0);
        QPDFObjectHandle kids = field.getKey("/Kids");
        if (kids.isArray())
            for (QPDFObjectHandle kid : kids.aitems()) walk(kid, type, depth + 1);
    };
    QPDFObjectHandle acroform = root.getKey("/AcroForm");
    QPDFObjectHandle fields = acroform.isDictionary() ? acroform.getKey("/Fields") : QPDFObjectHandle::newNull();
    if (fields.isArray())
        for (QPDFObjectHandle field : fields.aitems()) walk(field, std::string(), 0);
    QPDFObjectHandle perms = root.getKey("/Perms");
    if (perms.isDictionary()) add(perms.getKey("/DocMDP"), 0);
    return out;
}

// Whether the file's bytes up to end are a whole revision: the end of the file, or the end
// of a %%EOF marker with at most one end-of-line after it.
bool IsRevisionEnd(std::string_view bytes, size_t end) {
    if (end == bytes.size()) return true;
    if (end > bytes.size()) return false;
    // At most one line end is stepped over, with CR LF tested first so that it counts as one. For
    // "%%EOF\r\n" and end 7, marker drops to 5 and the five bytes before it match; with two line
    // feeds after the marker the comparison fails.
    size_t marker = end;
    if (marker >= 2 && bytes.substr(marker - 2, 2) == "\r\n")
        marker -= 2;
    else if (marker >= 1 && IsEOL(bytes[marker - 1]))
        marker -= 1;
    return marker >= 5 && bytes.substr(marker - 5, 5) == "%%EOF";
}

// Whether the bytes are "<hex digits>" whose value is the string given.
bool IsHexStringOf(std::string_view gap, const std::string& value) {
    if (gap.size() < 2 || gap.front() != '<' || gap.back() != '>') return false;
    std::string decoded;
    int high = -1;
    for (char c : gap.substr(1, gap.size() - 2)) {
        if (IsWhite(c)) continue;
        const int v = HexValue(c);
        if (v < 0) return false;
        // Digits are paired across white space: high holds the first digit of a pair, or -1
        // between pairs.
        if (high < 0) {
            high = v;
        } else {
            decoded += char(high * 16 + v);
            high = -1;
        }
    }
    // An odd last digit counts as if a 0 followed, as PDF hex strings define it: "<4A5>" decodes
    // to the bytes 4A 50.
    if (high >= 0) decoded += char(high * 16);
    return decoded == value;
}

// The trailer dictionary of the cross-reference section at the offset: the dictionary after
// "trailer" for a table, the stream's dictionary for a cross-reference stream. Null when
// there is none.
QPDFObjectHandle TrailerAt(QPDF& qpdf, std::string_view bytes, size_t offset) {
    if (offset >= bytes.size()) return QPDFObjectHandle::newNull();
    size_t p = offset;
    // A table begins with the word "xref" and its dictionary follows "trailer"; a cross-reference
    // stream begins with an object header such as "12 0 obj", so both numbers must be passed
    // before the dictionary.
    if (bytes.substr(p, 4) == "xref") {
        p = bytes.find("trailer", p);
        if (p == std::string_view::npos) return QPDFObjectHandle::newNull();
        p += 7;
    } else {
        // "n g obj"
        for (int number = 0; number < 2; ++number) {
            const size_t start = p;
            while (p < bytes.size() && IsDigit(bytes[p])) ++p;
            if (p == start) return QPDFObjectHandle::newNull();
            while (p < bytes.size() && IsWhite(bytes[p])) ++p;
        }
        if (bytes.substr(p, 3) != "obj") return QPDFObjectHandle::newNull();
        p += 3;
    }
    // Only the first 65536 bytes after the keyword are copied for parsing, so a large file is not
    // duplicated for each section.
    const size_t length = std::min<size_t>(bytes.size() - p, 1 << 16);
    auto input = std::make_shared<BufferInputSource>("trailer", std::string(bytes.substr(p, length)));
    QPDFTokenizer tokenizer;
    bool empty = false;
    QPDFObjectHandle dict = QPDFObjectHandle::parse(input, "trailer", tokenizer, empty, nullptr, &qpdf);
    return dict.isDictionary() ? dict : QPDFObjectHandle::newNull();
}

// The offset of a section's previous section (/Prev), -1 when none.
long long PrevOf(QPDFObjectHandle trailer) {
    // A negative or non-integer /Prev is treated like a missing one, so callers have -1 as the
    // single end mark.
    QPDFObjectHandle prev = trailer.isDictionary() ? trailer.getKey("/Prev") : QPDFObjectHandle::newNull();
    return prev.isInteger() && prev.getIntValue() >= 0 ? prev.getIntValue() : -1;
}

bool SameIDs(QPDFObjectHandle a, QPDFObjectHandle b) {
    if (a.getArrayNItems() != b.getArrayNItems()) return false;
    for (int i = 0; i < a.getArrayNItems(); ++i) {
        QPDFObjectHandle x = a.getArrayItem(i), y = b.getArrayItem(i);
        if (x.isString() != y.isString()) return false;
        // Strings are compared by decoded value, so the same identifier written once in hex and
        // once as a literal counts as equal. Other items are compared by their written form.
        if (x.isString() ? x.getStringValue() != y.getStringValue() : x.unparse() != y.unparse()) return false;
    }
    return true;
}

}  // namespace

// Parses the value as PKCS#7, accepts only the signed-data type and counts the entries of its
// signer list. A result of 0 is possible and differs from -1: the object is well formed but names
// no signer.
int CountSigners(std::string_view d) {
    const GCryptoLibrary& crypto = GCryptoLibrary::Get();
    const auto* const begin = reinterpret_cast<const unsigned char*>(d.data());
    const unsigned char* p = begin;
    // d2i_PKCS7 moves p past the object it read, and the padding test below starts from there. The
    // unique_ptr frees the object on each return path.
    std::unique_ptr<PKCS7, void (*)(PKCS7*)> signedData(crypto.d2i_PKCS7(nullptr, &p, static_cast<long>(d.size())),
                                                        crypto.PKCS7_free);
    // A value that is no such object leaves the library's reasons in its error queue.
    crypto.ERR_clear_error();
    if (!signedData || !signedData->type || crypto.OBJ_obj2nid(signedData->type) != NID_pkcs7_signed) return -1;
    for (size_t i = static_cast<size_t>(p - begin); i < d.size(); ++i)
        if (d[i] != '\0') return -1;
    // The list belongs to signedData and is not freed separately.
    STACK_OF(PKCS7_SIGNER_INFO)* signers = crypto.PKCS7_get_signer_info(signedData.get());
    if (!signers) return -1;
    return crypto.OPENSSL_sk_num(reinterpret_cast<const OPENSSL_STACK*>(signers));
}

// Applies the tests to each signature from the cheapest to the most specific and stops at its
// first failure, so a signature yields at most one breach. The order matters, as the later tests
// slice bytes with offsets the earlier ones have checked.
std::vector<Breach> ByteRangeBreaches(QPDF& qpdf, std::string_view bytes, bool writtenAnew) {
    std::vector<Breach> out;
    for (auto& [sig, holder] : SignatureDictionaries(qpdf)) {
        QPDFObjectHandle range = sig.getKey("/ByteRange");
        QPDFObjectHandle contents = sig.getKey("/Contents");
        // A signature dictionary without either is a field not signed yet.
        if (range.isNull() && contents.isNull()) continue;
        // This must come before the offset tests, because bytes is empty in that case and any real
        // range would fail for the wrong reason.
        if (writtenAnew) {
            out.push_back({holder, -1, "the file is written anew, so the signature's /ByteRange no longer covers it"});
            continue;
        }
        // The four numbers are two pairs of offset and length. Entries that are negative or not
        // integers become -1, which the next test rejects.
        std::vector<long long> v;
        if (range.isArray())
            for (QPDFObjectHandle n : range.aitems())
                v.push_back(n.isInteger() && n.getIntValue() >= 0 ? n.getIntValue() : -1);
        if (v.size() != 4 || std::count(v.begin(), v.end(), -1) > 0 || !contents.isString()) {
            out.push_back({holder, -1, "the signature has no /ByteRange of four offsets or no /Contents string"});
            continue;
        }
        const long long size = static_cast<long long>(bytes.size());
        // The first part must start at byte 0, the gap must not be empty and the second part must
        // start within the file. This keeps the slice below in bounds and its length positive.
        if (v[0] != 0 || v[1] >= v[2] || v[2] > size) {
            out.push_back({holder, v[1],
                           "the /ByteRange [" + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                               std::to_string(v[2]) + " " + std::to_string(v[3]) +
                               "] does not cover the file from its first byte"});
            continue;
        }
        // The gap includes both angle brackets. For [0 200 600 400], bytes 200 to 599 must be the
        // hex string, with "<" at 200 and ">" at 599.
        if (!IsHexStringOf(bytes.substr(size_t(v[1]), size_t(v[2] - v[1])), contents.getStringValue())) {
            out.push_back({holder, v[1], "the bytes the /ByteRange leaves out are not the signature's /Contents"});
            continue;
        }
        // In the same example end is 1000. That passes in a file of 1000 bytes; in one of 1500
        // bytes, with later updates appended, a %%EOF marker must end there.
        const long long end = v[2] + v[3];
        if (end > size || !IsRevisionEnd(bytes, size_t(end)))
            out.push_back({holder, end,
                           "the /ByteRange ends at byte " + std::to_string(end) +
                               ", not at the end of the file or of a revision"});
    }
    return out;
}

// Skips signatures without a /Contents string, since ByteRangeBreaches covers that case. Zero
// signers are a breach just as two are.
std::vector<Breach> SignerBreaches(QPDF& qpdf) {
    std::vector<Breach> out;
    for (auto& [sig, holder] : SignatureDictionaries(qpdf)) {
        QPDFObjectHandle contents = sig.getKey("/Contents");
        if (!contents.isString()) continue;
        const std::string value = contents.getStringValue();
        const int signers = CountSigners(value);
        if (signers < 0)
            out.push_back({holder, -1, "the signature's /Contents is not a PKCS#7 signed-data object"});
        else if (signers != 1)
            out.push_back({holder, -1, "the signature has " + std::to_string(signers) + " signers"});
    }
    return out;
}

std::vector<Breach> DocMDPDigestBreaches(QPDF& qpdf) {
    std::vector<Breach> out;
    QPDFObjectHandle perms = qpdf.getRoot().getKey("/Perms");
    // The rule depends on /DocMDP being present, but once it is, the references of all collected
    // signatures are examined and not just those of the /DocMDP one.
    if (!perms.isDictionary() || !perms.hasKey("/DocMDP")) return out;
    for (auto& [sig, holder] : SignatureDictionaries(qpdf)) {
        QPDFObjectHandle references = sig.getKey("/Reference");
        if (!references.isArray()) continue;
        for (QPDFObjectHandle reference : references.aitems()) {
            if (!reference.isDictionary()) continue;
            std::string keys;
            // Collects the keys found into one breach per reference, without their leading slash,
            // for example "DigestMethod, DigestValue".
            for (const char* key : {"/DigestLocation", "/DigestMethod", "/DigestValue"})
                if (reference.hasKey(key)) keys += (keys.empty() ? "" : ", ") + std::string(key + 1);
            if (!keys.empty())
                out.push_back({reference.isIndirect() ? reference.getObjectID() : holder, -1,
                               "a signature reference dictionary holds " + keys});
        }
    }
    return out;
}

// Finds the last startxref, follows /Prev from there while collecting trailers by file offset, and
// compares /ID of the lowest and highest offsets. A chain that cannot be read, or has fewer than
// two sections, gives no breach.
std::vector<Breach> LinearizedIDBreaches(QPDF& qpdf, std::string_view bytes) {
    std::vector<Breach> out;
    if (!qpdf.isLinearized()) return out;
    const size_t startxref = bytes.rfind("startxref");
    if (startxref == std::string_view::npos) return out;
    size_t p = startxref + 9;
    while (p < bytes.size() && IsWhite(bytes[p])) ++p;
    long long offset = 0;
    // Stopping after 18 digits keeps the value within a long long.
    const size_t digits = p;
    while (p < bytes.size() && IsDigit(bytes[p]) && p - digits < 18) offset = offset * 10 + (bytes[p++] - '0');
    if (p == digits) return out;
    // The sections along the /Prev chain: the first in the file holds the first-page trailer,
    // the last in the file the last trailer.
    std::map<long long, QPDFObjectHandle> sections;
    // The chain ends at a missing /Prev, a repeated offset, an unreadable trailer or 1000
    // sections. The map sorts by offset, not by visit: a chain from 9000 back to 200 still gives
    // 200 as first and 9000 as last.
    for (int i = 0; i < 1000 && offset >= 0 && !sections.count(offset); ++i) {
        QPDFObjectHandle trailer = TrailerAt(qpdf, bytes, size_t(offset));
        if (!trailer.isDictionary()) break;
        sections[offset] = trailer;
        offset = PrevOf(trailer);
    }
    if (sections.size() < 2) return out;
    QPDFObjectHandle first = sections.begin()->second.getKey("/ID");
    QPDFObjectHandle last = sections.rbegin()->second.getKey("/ID");
    if (!first.isArray() || !last.isArray() || SameIDs(first, last)) return out;
    out.push_back({0, sections.begin()->first, "the first-page trailer's /ID differs from the last trailer's"});
    return out;
}

}  // namespace GOVSignatureRules
