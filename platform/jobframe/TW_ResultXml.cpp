#include "TW_ResultXml.h"

#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace {
// What a byte may be: of a plain name, of a plain text, and whether it is escaped in an
// attribute value or in text.
enum : unsigned char { kName = 1, kNameStart = 2, kText = 4, kEscapeInAttr = 8, kEscapeInText = 16 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            const bool digit = c >= '0' && c <= '9';
            unsigned char k = 0;
            if (letter || digit || c == '-' || c == '.') k |= kName;
            if (letter) k |= kNameStart;
            if ((c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r') k |= kText;
            if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\r') k |= kEscapeInAttr | kEscapeInText;
            if (c == '\n' || c == '\t') k |= kEscapeInAttr;
            of[c] = k;
        }
    }
};
constexpr ByteClasses kBytes;

unsigned char ClassOf(char c) {
    return kBytes.of[static_cast<unsigned char>(c)];
}

bool PlainName(std::string_view name) {
    if (name.empty() || !(ClassOf(name[0]) & kNameStart)) return false;
    for (const char c : name)
        if (!(ClassOf(c) & kName)) return false;
    return true;
}

bool PlainText(std::string_view text) {
    for (const char c : text)
        if (!(ClassOf(c) & kText)) return false;
    return true;
}

// The escapes of libxml2's writer: in an attribute value also the quote and the white space
// that a reader would normalise.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    const unsigned char escaped = attribute ? kEscapeInAttr : kEscapeInText;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(ClassOf(text[i]) & escaped)) continue;
        const char* escape = nullptr;
        switch (text[i]) {
            case '&':
                escape = "&amp;";
                break;
            case '<':
                escape = "&lt;";
                break;
            case '>':
                escape = "&gt;";
                break;
            case '"':
                escape = "&quot;";
                break;
            case '\r':
                escape = "&#13;";
                break;
            case '\n':
                escape = "&#10;";
                break;
            default:  // '\t'
                escape = "&#9;";
                break;
        }
        out.append(text, from, i - from);
        out += escape;
        from = i + 1;
    }
    out.append(text.substr(from));
}

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
}  // namespace

TW_TResultXml::TW_TResultXml() {
    fSteps.reserve(512);
    fBytes.reserve(8192);
}

void TW_TResultXml::Add(Kind kind, std::string_view name, std::string_view value) {
    fSteps.push_back({kind, fBytes.size(), name.size(), value.size()});
    fBytes += name;
    fBytes += value;
}

void TW_TResultXml::Start(std::string_view name) {
    fPlain = fPlain && PlainName(name);
    if (!fHeld.empty()) {
        if (fHeld.back() == 1) fPlain = false;  // text and elements mixed
        fHeld.back() = 2;
    }
    fHeld.push_back(0);
    fSize += 2 * fHeld.size() + 2 * name.size() + 8;
    Add(Kind::kStart, name, std::string_view());
}

void TW_TResultXml::Attr(std::string_view name, std::string_view value) {
    fPlain = fPlain && PlainName(name) && PlainText(value) && !fHeld.empty() && fHeld.back() == 0;
    fSize += name.size() + value.size() + value.size() / 8 + 4;
    Add(Kind::kAttr, name, value);
}

void TW_TResultXml::Text(std::string_view text) {
    fPlain = fPlain && PlainText(text) && !fHeld.empty() && fHeld.back() != 2;
    if (!fHeld.empty()) fHeld.back() = 1;
    fSize += text.size() + text.size() / 8;
    Add(Kind::kText, std::string_view(), text);
}

void TW_TResultXml::End() {
    if (fHeld.empty())
        fPlain = false;
    else
        fHeld.pop_back();
    Add(Kind::kEnd, std::string_view(), std::string_view());
}

std::string TW_TResultXml::Finish() const {
    return fPlain && fHeld.empty() ? WritePlain() : WriteThroughLibrary();
}

std::string TW_TResultXml::WritePlain() const {
    std::string out;
    out.reserve(fSize);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 39);
    struct Open {
        std::string_view name;
        int held;
    };
    std::vector<Open> open;
    for (const Step& s : fSteps) {
        switch (s.kind) {
            case Kind::kStart:
                if (!open.empty()) {
                    if (open.back().held == 0) out.append(">\n", 2);
                    open.back().held = 2;
                }
                out.append(2 * open.size(), ' ');
                out += '<';
                out += Name(s);
                open.push_back({Name(s), 0});
                break;
            case Kind::kAttr:
                out += ' ';
                out += Name(s);
                out.append("=\"", 2);
                AppendEscaped(out, Value(s), true);
                out += '"';
                break;
            case Kind::kText:
                if (open.back().held == 0) out += '>';
                open.back().held = 1;
                AppendEscaped(out, Value(s), false);
                break;
            case Kind::kEnd:
                if (open.back().held == 0) {
                    out.append("/>\n", 3);
                } else {
                    if (open.back().held == 2) out.append(2 * (open.size() - 1), ' ');
                    out.append("</", 2);
                    out += open.back().name;
                    out.append(">\n", 2);
                }
                open.pop_back();
                break;
        }
    }
    return out;
}

std::string TW_TResultXml::WriteThroughLibrary() const {
    struct Parts {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlTextWriterPtr writer = nullptr;
        ~Parts() {
            if (writer) xmlFreeTextWriter(writer);
            if (buffer) xmlBufferFree(buffer);
        }
    } p;
    p.writer = p.buffer ? xmlNewTextWriterMemory(p.buffer, 0) : nullptr;
    auto check = [](int rc) {
        if (rc < 0) throw std::runtime_error("the XML writer refused the document");
    };
    if (!p.writer) throw std::runtime_error("no XML writer");
    xmlTextWriterSetIndent(p.writer, 1);
    xmlTextWriterSetIndentString(p.writer, reinterpret_cast<const xmlChar*>("  "));
    check(xmlTextWriterStartDocument(p.writer, nullptr, "UTF-8", nullptr));
    for (const Step& s : fSteps) {
        switch (s.kind) {
            case Kind::kStart:
                check(xmlTextWriterStartElement(p.writer, X(std::string(Name(s)))));
                break;
            case Kind::kAttr:
                check(xmlTextWriterWriteAttribute(p.writer, X(std::string(Name(s))), X(std::string(Value(s)))));
                break;
            case Kind::kText:
                check(xmlTextWriterWriteString(p.writer, X(std::string(Value(s)))));
                break;
            case Kind::kEnd:
                check(xmlTextWriterEndElement(p.writer));
                break;
        }
    }
    check(xmlTextWriterEndDocument(p.writer));
    xmlFreeTextWriter(p.writer);
    p.writer = nullptr;
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(p.buffer)),
                       static_cast<size_t>(xmlBufferLength(p.buffer)));
}
