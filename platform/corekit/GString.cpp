/*
 * Holds text as 16-bit units in one member, fText, which every operation here reads or rewrites.
 * Bytes are decoded on the way in and encoded again on the way out, and numbers are parsed by way
 * of the UTF-8 bytes. The editing methods change the text in place, and most return the object so
 * that calls can be chained. Positions and lengths count 16-bit units, so a character stored as a
 * surrogate pair counts as two.
 */
#include "GString.h"

#include <algorithm>
#include <cstdio>

const GString GString::cEmptyString;

// A null pointer gives empty text; building a std::string from it would be undefined.
GString::GString(const char* utf8) : fText(GUTF8ToUTF16(utf8 ? utf8 : "")) {}
GString::GString(const std::string& utf8) : fText(GUTF8ToUTF16(utf8)) {}
GString::GString(const char* data, size_t size, const GEncoding& encoding) : fText(encoding.Decode(data, size)) {}
GString::GString(const GBuffer& bytes, const GEncoding& encoding)
    : fText(encoding.Decode(bytes.GetData(), bytes.GetSize())) {}
GString::GString(long value) : GString(std::to_string(value)) {}
GString::GString(double value) {
    Set(value, 6);
}

void GString::Set(double value, int precision) {
    char buf[64];
    // The precision counts significant digits, not decimals: with 6, 1234567.0 becomes
    // "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    fText = GUTF8ToUTF16(buf);
}

int GString::GetBuffer(GBuffer& out, const GEncoding& encoding) const {
    std::string bytes;
    bool complete = encoding.Encode(fText, bytes);
    // The output is replaced even when some character could not be encoded, so only the return
    // value tells a partial result.
    out = GBuffer(std::move(bytes));
    return complete ? 1 : 0;
}

GBuffer GString::GetBuffer(const GEncoding& encoding) const {
    GBuffer out;
    GetBuffer(out, encoding);
    return out;
}

std::string GString::GetUTF8() const {
    return GUTF16ToUTF8(fText);
}

int32_t GString::GetInt32(bool* ok) const {
    return GBuffer(GetUTF8()).GetInt32(ok);
}
double GString::GetReal(bool* ok) const {
    return GBuffer(GetUTF8()).GetReal(ok);
}

GString& GString::SubstituteParams(const std::vector<GString>& params) {
    // The result is built apart in a single pass, so a "%1" inside an inserted parameter is not
    // expanded again. Only one digit is read: "%12" is parameter 1 followed by "2".
    std::u16string out;
    out.reserve(fText.size());
    for (size_t i = 0; i < fText.size(); ++i) {
        if (fText[i] == u'%' && i + 1 < fText.size()) {
            char16_t d = fText[i + 1];
            if (d >= u'1' && d <= u'9') {
                size_t index = static_cast<size_t>(d - u'1');
                if (index < params.size()) {
                    out += params[index].fText;
                    // Steps onto the digit; the loop's own increment then passes it.
                    ++i;
                    continue;
                }
            }
        }
        out.push_back(fText[i]);
    }
    fText = std::move(out);
    return *this;
}

GString& GString::SubstituteParams(const GString& p1) {
    return SubstituteParams(std::vector<GString>{p1});
}
GString& GString::SubstituteParams(const GString& p1, const GString& p2) {
    return SubstituteParams(std::vector<GString>{p1, p2});
}
GString& GString::SubstituteParams(const GString& p1, const GString& p2, const GString& p3) {
    return SubstituteParams(std::vector<GString>{p1, p2, p3});
}

namespace {
char16_t FoldUpper(char16_t c) {
    if (c >= u'a' && c <= u'z') return c - 32;
    // 0xF7 is the division sign, not a letter. 0xDF and 0xFF stay as they are, having no single
    // capital within Latin-1.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    return c;
}
char16_t FoldLower(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    return c;
}
bool IsBlank(char16_t c) {
    // 0xA0 is the no-break space.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}
}  // namespace

GString& GString::ToUpper() {
    for (char16_t& c : fText) c = FoldUpper(c);
    return *this;
}

GString& GString::ToLower() {
    for (char16_t& c : fText) c = FoldLower(c);
    return *this;
}

GString& GString::Trim() {
    size_t b = 0, e = fText.size();
    while (b < e && IsBlank(fText[b])) ++b;
    while (e > b && IsBlank(fText[e - 1])) --e;
    fText = fText.substr(b, e - b);
    return *this;
}

long GString::Find(const GString& sub, size_t start) const {
    size_t pos = fText.find(sub.fText, start);
    return pos == std::u16string::npos ? -1 : static_cast<long>(pos);
}

long GString::Find(char16_t c, size_t start) const {
    size_t pos = fText.find(c, start);
    return pos == std::u16string::npos ? -1 : static_cast<long>(pos);
}

bool GString::StartsWith(const GString& prefix) const {
    return fText.compare(0, prefix.fText.size(), prefix.fText) == 0;
}

bool GString::EndsWith(const GString& suffix) const {
    // The size test must come first: the unsigned subtraction would wrap for a longer suffix.
    return fText.size() >= suffix.fText.size() &&
           fText.compare(fText.size() - suffix.fText.size(), suffix.fText.size(), suffix.fText) == 0;
}

int GString::Replace(const GString& from, const GString& to) {
    // Empty text is found at every position, so the loop would not end.
    if (from.IsEmpty()) return 0;
    int count = 0;
    size_t pos = 0;
    while ((pos = fText.find(from.fText, pos)) != std::u16string::npos) {
        fText.replace(pos, from.fText.size(), to.fText);
        // Continues after the inserted text, so replacing "a" by "aa" ends.
        pos += to.fText.size();
        ++count;
    }
    return count;
}

GString GString::SubString(size_t start, size_t length) const {
    // substr throws for a start beyond the end.
    if (start >= fText.size()) return GString();
    return GString(fText.substr(start, length));
}

int GString::CompareNoCase(const GString& other) const {
    size_t n = std::min(fText.size(), other.fText.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t a = FoldLower(fText[i]), b = FoldLower(other.fText[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (fText.size() == other.fText.size()) return 0;
    // With equal beginnings the shorter text comes first: "Ab" against "abc" gives -1.
    return fText.size() < other.fText.size() ? -1 : 1;
}
