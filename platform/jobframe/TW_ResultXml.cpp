/*
 * Builds an XML document in two forms at once from start, attribute, text and end calls. Each call
 * is recorded as a step, and while the document is plain its finished bytes are appended too.
 * Finish hands out those bytes if the document stayed plain and no element is open; otherwise it
 * replays the steps through libxml2's writer. An attribute belongs directly after its element's
 * start, before text or a child; calls out of that order are left to the library to judge.
 */
#include "TW_ResultXml.h"

#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace {
// What a byte may be: of a plain name, of a plain text, and whether it is escaped in an
// attribute value or in text.
enum : unsigned char { kName = 1, kNameStart = 2, kText = 4, kEscapeInAttr = 8, kEscapeInText = 16 };

// Filled by a constexpr constructor, so a check costs one table lookup per byte. Bytes from 0x80
// up keep class 0, which sends a document that holds one to libxml2.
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
    // char may be signed, so without the cast a byte such as 0xC3 would give a negative index.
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
    // Start of the run not yet copied. For "a<b" the loop appends "a" and the escape at i = 1 and
    // sets from to 2; the append after the loop adds "b". Text without escapes is copied whole by
    // that append.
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

// The pointer is valid only while the string lives. The callers pass temporaries, which last to
// the end of the full expression and so through the library call.
const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
}  // namespace

TW_TResultXml::TW_TResultXml() {
    fSteps.reserve(512);
    fBytes.reserve(8192);
    fPlainBytes.reserve(8192);
    fPlainBytes.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 39);
}

void TW_TResultXml::Add(Kind kind, std::string_view name, std::string_view value) {
    // Offsets are kept because fBytes may move as it grows, and this one must be taken before the
    // appends. Start("a") and then Attr("b", "cd") leave "abcd", with name 1, nameSize 1 and
    // valueSize 2 in the second step.
    fSteps.push_back({kind, fBytes.size(), name.size(), value.size()});
    fBytes += name;
    fBytes += value;
}

// While the document is plain, each call also writes its bytes as libxml2's writer would
// (indented by two spaces): an element's start tag is closed by what comes next in it.
void TW_TResultXml::Start(std::string_view name) {
    // Once false, fPlain stays false: the bytes written so far lack this call, so only the steps
    // are complete.
    fPlain = fPlain && PlainName(name) && (fHeld.empty() || fHeld.back() != 1);  // not text and elements mixed
    if (fPlain) {
        if (!fHeld.empty() && fHeld.back() == 0) fPlainBytes.append(">\n", 2);
        fPlainBytes.append(2 * fHeld.size(), ' ');
        fPlainBytes += '<';
        fPlainBytes += name;
    }
    if (!fHeld.empty()) fHeld.back() = 2;
    fHeld.push_back(0);
    // The index of the step that Add is about to append; End reads the element's name through it.
    fOpen.push_back(fSteps.size());
    Add(Kind::kStart, name, std::string_view());
}

void TW_TResultXml::Attr(std::string_view name, std::string_view value) {
    fPlain = fPlain && PlainName(name) && PlainText(value) && !fHeld.empty() && fHeld.back() == 0;
    if (fPlain) {
        fPlainBytes += ' ';
        fPlainBytes += name;
        fPlainBytes.append("=\"", 2);
        AppendEscaped(fPlainBytes, value, true);
        fPlainBytes += '"';
    }
    Add(Kind::kAttr, name, value);
}

void TW_TResultXml::Text(std::string_view text) {
    fPlain = fPlain && PlainText(text) && !fHeld.empty() && fHeld.back() != 2;
    if (fPlain) {
        if (fHeld.back() == 0) fPlainBytes += '>';
        AppendEscaped(fPlainBytes, text, false);
    }
    if (!fHeld.empty()) fHeld.back() = 1;
    Add(Kind::kText, std::string_view(), text);
}

void TW_TResultXml::End() {
    if (fHeld.empty()) {
        fPlain = false;
    } else {
        if (fPlain) {
            if (fHeld.back() == 0) {
                fPlainBytes.append("/>\n", 3);
            } else {
                // Only after child elements does the closing tag stand on its own line; after
                // text, an indent would become content. The element itself is still counted in
                // fHeld, hence the minus one: at depth 2 the indent is two spaces.
                if (fHeld.back() == 2) fPlainBytes.append(2 * (fHeld.size() - 1), ' ');
                fPlainBytes.append("</", 2);
                fPlainBytes += Name(fSteps[fOpen.back()]);
                fPlainBytes.append(">\n", 2);
            }
        }
        fHeld.pop_back();
        fOpen.pop_back();
    }
    Add(Kind::kEnd, std::string_view(), std::string_view());
}

std::string TW_TResultXml::Finish() {
    // A document with elements still open also goes to the library, whose end-of-document call
    // closes them.
    return fPlain && fHeld.empty() ? std::move(fPlainBytes) : WriteThroughLibrary();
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
    // Freeing the writer flushes what it still holds into the buffer, so it comes before the read
    // below. The null keeps the destructor from freeing it twice.
    xmlFreeTextWriter(p.writer);
    p.writer = nullptr;
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(p.buffer)),
                       static_cast<size_t>(xmlBufferLength(p.buffer)));
}
