/*
 * Converts text between UTF-8 at the edges and the UTF-16 kept inside, and builds URLs on top of
 * it. A URL is one text in percent-encoded form; text without a scheme is taken as a native path
 * and becomes a file URL. GetPath cuts out the path part and decodes it, and the name and
 * extension are read from that result. SetExtension, Child and GetParent work on the encoded text
 * and encode only what they add, so existing escapes are not encoded twice.
 */
#include "QX_TString.h"

#include <cctype>
#include <filesystem>

#include "GString.h"

QX_DEFINE_CLASS(QX_TString, QX_TObject)
QX_DEFINE_CLASS(QX_TURL, QX_TObject)

// The same conversions as GString's, without a GString (and a copy of the text) between.
QX_TString::QX_TString(const char* utf8) : fText(GUTF8ToUTF16(utf8 ? utf8 : "")) {}

QX_TString::QX_TString(const std::string& utf8) : fText(GUTF8ToUTF16(utf8)) {}

std::string QX_TString::Get8Bit() const {
    return GUTF16ToUTF8(fText);
}

int QX_TString::CompareWith(const QX_TString& other, bool ignoreCase) const {
    if (ignoreCase) return GString(fText).CompareNoCase(GString(other.fText));
    // Compares UTF-16 code units, not by the rules of a language, and reduces the result to -1, 0
    // or 1.
    return fText.compare(other.fText) < 0 ? -1 : (fText == other.fText ? 0 : 1);
}

void QX_TString::Pack(QX_TPacker& packer) const {
    packer.PutBytes(Get8Bit());
}

void QX_TString::Unpack(QX_TUnpacker& unpacker) {
    *this = QX_TString(unpacker.GetBytes());
}

namespace {
const char kFileScheme[] = "file://";

bool HasScheme(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" style drive letters are paths
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
    }
    return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

std::string PercentEncodePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. Each byte of a multi-byte
    // character is escaped by itself, and "%", "?" and "#" are escaped too, so a file name holding
    // them cannot be misread as an escape or as the end of the path.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == '+' || c == ',' ||
            c == '=' || c == '@' || c == '(' || c == ')' || c == '!' || c == '$' || c == '&' || c == '\'') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the sign: "%2F" gives 2 * 16 + 15 = 47, a slash. An
        // incomplete or malformed one such as "%4" or "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The path part of a URL text: after "scheme://authority", before "?" or "#".
std::string PathPart(const std::string& text) {
    size_t start = text.find(':');
    if (start == std::string::npos) return text;
    ++start;
    if (text.compare(start, 2, "//") == 0) {
        start = text.find('/', start + 2);
        if (start == std::string::npos) return std::string();
    }
    size_t end = text.find_first_of("?#", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

QX_TURL::QX_TURL(const QX_TString& text) {
    std::string t = text.Get8Bit();
    if (t.empty()) return;
    // Text with a scheme is kept as given, so the caller must already have encoded it.
    if (HasScheme(t))
        fText = QX_TString(t);
    else
        SetPath(t);
}

QX_TURL QX_TURL::FromPath(const std::string& nativePath) {
    QX_TURL url;
    if (!nativePath.empty()) url.SetPath(nativePath);
    return url;
}

void QX_TURL::SetPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::filesystem::path abs = std::filesystem::absolute(p, ec);
        if (!ec) p = abs;
    }
    fText = QX_TString(std::string(kFileScheme) + PercentEncodePath(p.lexically_normal().generic_string()));
}

bool QX_TURL::IsFile() const {
    // Searching backwards from position 0 tests only the start of the text.
    return fText.Get8Bit().rfind(kFileScheme, 0) == 0;
}

bool QX_TURL::IsLocalFile() const {
    if (!IsFile()) return false;
    const std::string text = fText.Get8Bit();
    const size_t hostStart = std::string(kFileScheme).size();
    const std::string host = text.substr(hostStart, text.find('/', hostStart) - hostStart);
    return host.empty() || host == "localhost";
}

bool QX_TURL::IsURLText(const QX_TString& text) {
    return HasScheme(text.Get8Bit());
}

std::string QX_TURL::EncodePathText(const std::string& text) {
    return PercentEncodePath(text);
}

QX_TString QX_TURL::GetPath() const {
    return QX_TString(PercentDecode(PathPart(fText.Get8Bit())));
}

QX_TString QX_TURL::GetFileName() const {
    std::string path = GetPath().Get8Bit();
    size_t slash = path.find_last_of('/');
    // A path that ends in a slash gives an empty name.
    return QX_TString(slash == std::string::npos ? path : path.substr(slash + 1));
}

QX_TString QX_TURL::GetExtension() const {
    std::string name = GetFileName().Get8Bit();
    size_t dot = name.find_last_of('.');
    // A leading dot belongs to the name, so ".profile" has no extension; "a.tar.gz" gives ".gz",
    // dot included.
    if (dot == std::string::npos || dot == 0) return QX_TString();
    return QX_TString(name.substr(dot));
}

void QX_TURL::SetExtension(const QX_TString& extension) {
    std::string text = fText.Get8Bit();
    std::string path = PathPart(text);
    size_t pathStart = text.find(path);
    if (path.empty() || pathStart == std::string::npos) return;
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // Only a dot inside the last name counts. In "/a.b/c" the dot at 2 lies before the name at 5,
    // so the extension is appended; "/a/b.txt" with ".csv" becomes "/a/b.csv". The extension must
    // bring its own dot, and an empty one just removes the old.
    size_t cut = (dot == std::string::npos || dot <= nameStart) ? path.size() : dot;
    std::string newPath = path.substr(0, cut) + PercentEncodePath(extension.Get8Bit());
    fText = QX_TString(text.substr(0, pathStart) + newPath + text.substr(pathStart + path.size()));
}

QX_TURL QX_TURL::Child(const QX_TString& name) const {
    std::string text = fText.Get8Bit();
    size_t end = text.find_first_of("?#", text.find(':') == std::string::npos ? 0 : text.find(':'));
    std::string head = text.substr(0, end);
    if (head.empty() || head.back() != '/') head += '/';
    QX_TURL child;
    child.fText = QX_TString(head + PercentEncodePath(name.Get8Bit()));
    return child;
}

QX_TURL QX_TURL::GetParent() const {
    std::string text = fText.Get8Bit();
    size_t slash = text.find_last_of('/');
    QX_TURL parent;
    if (slash == std::string::npos) return parent;
    std::string head = text.substr(0, slash);
    if (head.size() <= std::string(kFileScheme).size()) head = std::string(kFileScheme) + "/";
    parent.fText = QX_TString(head);
    return parent;
}

void QX_TURL::Pack(QX_TPacker& packer) const {
    packer.PutBytes(fText.Get8Bit());
}

void QX_TURL::Unpack(QX_TUnpacker& unpacker) {
    // Taken as stored, without the path handling of the constructor, so an empty URL stays empty.
    fText = QX_TString(unpacker.GetBytes());
}
