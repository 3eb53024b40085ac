#include "GlxWriter.h"

#include "GException.h"
#include "GlxErrorSupport.h"
#include "GlxStringSupport.h"

namespace {
constexpr size_t kBatchPiece = size_t(64) << 10;
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Whether libxml2 writes a text as it is: its escaping of texts (xmlEncodeSpecialChars)
// changes only the markup characters, the quote and the carriage return. Any other text goes
// through libxml2.
bool TextAsIs(std::string_view utf8) {
    for (const char c : utf8)
        if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\r') return false;
    return true;
}

// Whether libxml2 writes an attribute value as it is: printable ASCII without the markup
// characters and the quote (its escaping of attribute values also changes line ends, tabs
// and, without a document, every character past ASCII). Any other value goes through libxml2.
bool AttributeAsIs(std::string_view utf8) {
    for (const char byte : utf8) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c > 0x7E || c == '<' || c == '>' || c == '&' || c == '"') return false;
    }
    return true;
}
}  // namespace

int GlxWriter::Check(int result, const char* operation) {
    if (result < 0) {
        GString text = GString("XML writing failed: ") + GString(operation);
        const GString detail = GlxErrorSupport::GetLastError();
        if (!detail.IsEmpty()) text += GString(": ") + detail;
        throw GSimpleException(text);
    }
    return result;
}

xmlTextWriterPtr GlxWriter::Writer(const char* operation) const {
    if (!fWriter) throw GSimpleException(GString("XML writing failed: no writer for ") + GString(operation));
    return fWriter;
}

GlxWriter::~GlxWriter() {
    if (fEscape) xmlBufferFree(fEscape);
}

void GlxWriter::Bind(xmlTextWriterPtr writer) {
    fWriter = writer;
    fDepth = 0;
    fTopOpen = false;
    fEndIndent = false;
    fIndenting = false;
    fIndentUnit.clear();
    fBatching = false;
    fBatch.clear();
    fBatchDepth = 0;
}

void GlxWriter::SetIndentation(const char* unit) {
    Check(xmlTextWriterSetIndent(Writer("indentation"), 1), "indentation");
    Check(xmlTextWriterSetIndentString(Writer("indentation"), X(unit)), "indentation");
    fIndentUnit = unit;
    fIndentRun.clear();
    fIndenting = true;
}

void GlxWriter::StartElement(const char* name) {
    if (fBatching) return BatchStart(name);
    Check(xmlTextWriterStartElement(Writer("start element"), X(name)), "start element");
    ++fDepth;
    fTopOpen = true;
    fEndIndent = false;
}

void GlxWriter::EndElement() {
    if (fBatching) {
        if (fBatchDepth != 0) return BatchEnd();
        // Ends an element opened before the batch: what the batch holds goes first.
        Flush();
    }
    if (fEndIndent && fIndenting && fDepth > 0) {
        // The writer puts the end tag on a line of its own after an element it wrote itself;
        // after elements handed to it in one piece, this does.
        std::string indent;
        for (size_t i = 1; i < fDepth; ++i) indent += fIndentUnit;
        Check(xmlTextWriterWriteRawLen(Writer("end element"), X(indent.c_str()), int(indent.size())), "end element");
    }
    Check(xmlTextWriterEndElement(Writer("end element")), "end element");
    if (fDepth > 0) --fDepth;
    fTopOpen = false;
    fEndIndent = false;
}

std::string_view GlxWriter::UpToNull(std::string_view utf8) {
    const size_t end = utf8.find('\0');
    return end == std::string_view::npos ? utf8 : utf8.substr(0, end);
}

std::string_view GlxWriter::Suitable(const GString& text) {
    fText.clear();
    GlxStringSupport::AppendXMLSuitable(fText, text);
    return fText;
}

void GlxWriter::WriteElement(const char* name, const GString& text) {
    WriteElementUTF8(name, Suitable(text));
}

void GlxWriter::WriteElement(const char* name, const GBuffer& utf8) {
    WriteElementUTF8(name, utf8.Str());
}

void GlxWriter::WriteElementUTF8(const char* name, std::string_view utf8) {
    utf8 = UpToNull(utf8);
    if (fBatching) return BatchElement(name, utf8);
    fCString.assign(utf8);
    Check(xmlTextWriterWriteElement(Writer("element"), X(name), X(fCString.c_str())), "element");
    fTopOpen = false;
    fEndIndent = false;
}

void GlxWriter::WriteAttribute(const char* name, const GString& value) {
    WriteAttributeUTF8(name, Suitable(value));
}

void GlxWriter::WriteAttribute(const char* name, const GBuffer& utf8) {
    WriteAttributeUTF8(name, utf8.Str());
}

void GlxWriter::WriteAttributeUTF8(const char* name, std::string_view utf8) {
    utf8 = UpToNull(utf8);
    if (fBatching && fBatchDepth != 0) return BatchAttribute(name, utf8);
    if (fBatching) Flush();
    fCString.assign(utf8);
    Check(xmlTextWriterWriteAttribute(Writer("attribute"), X(name), X(fCString.c_str())), "attribute");
}

void GlxWriter::WriteText(const GString& text) {
    WriteTextUTF8(Suitable(text));
}

void GlxWriter::WriteTextUTF8(std::string_view utf8) {
    utf8 = UpToNull(utf8);
    if (fBatching) return BatchText(utf8);
    fCString.assign(utf8);
    Check(xmlTextWriterWriteString(Writer("text"), X(fCString.c_str())), "text");
    fTopOpen = false;
    fEndIndent = false;
}

void GlxWriter::BeginBatch() {
    Writer("batch");
    if (!fIndenting || fBatching) return;
    fBatching = true;
    fBatch.clear();
    fBatchDepth = 0;
    fBatchEndIndent = fEndIndent;
}

void GlxWriter::EndBatch() {
    if (!fBatching) return;
    Flush();
    fBatching = false;
    fBatchDepth = 0;
}

// Hands what the batch holds to the writer. The writer closes the start tag of the element the
// batch writes into (">"), if still open, as it does before any content.
void GlxWriter::Flush() {
    if (fBatchDepth != 0) throw GSimpleException(GString("XML writing failed: element left open in a batch"));
    if (fBatch.empty()) return;
    WriteBatchBytes();
    fEndIndent = fBatchEndIndent;
}

// Bytes in the batch are final once written there (only the writer's own state waits for the
// flush), so a large batch is handed over in pieces of about kBatchPiece bytes.
void GlxWriter::WriteBatchBytes() {
    if (fBatch.empty()) return;
    Check(xmlTextWriterWriteRawLen(Writer("batch"), X(fBatch.c_str()), int(fBatch.size())), "batch");
    fBatch.clear();
    fTopOpen = false;
}

void GlxWriter::EndOpenElements() {
    EndBatch();
    while (fDepth > 0) EndElement();
}

void GlxWriter::BatchIndent(size_t level) {
    // From a run of units made once, as deep as the deepest level so far.
    const size_t size = level * fIndentUnit.size();
    while (fIndentRun.size() < size) fIndentRun += fIndentUnit;
    fBatch.append(fIndentRun, 0, size);
}

// What goes before a child element: the parent's start tag closed and a line break (for the
// top element, the line break after its start tag written at the flush).
void GlxWriter::BatchBeforeChild() {
    if (fBatchDepth == 0) {
        if (fTopOpen) {
            fBatch += '\n';
            fTopOpen = false;
        }
    } else if (fBatchOpen[fBatchDepth - 1].second) {
        fBatch += ">\n";
        fBatchOpen[fBatchDepth - 1].second = false;
    }
}

// As xmlTextWriterStartElement writes with indentation: the parent's start tag closed (">",
// written by the writer at the flush for an element opened before the batch) and a line
// break, then the element indented by its level.
void GlxWriter::BatchStart(const char* name) {
    BatchBeforeChild();
    if (fBatchDepth == fBatchOpen.size()) fBatchOpen.emplace_back();
    fBatchOpen[fBatchDepth].first.assign(name);
    fBatchOpen[fBatchDepth].second = true;
    ++fBatchDepth;
    BatchIndent(fDepth + fBatchDepth - 1);
    fBatch += '<';
    fBatch += fBatchOpen[fBatchDepth - 1].first;
}

// As xmlTextWriterWriteAttribute writes: the value escaped by libxml2 for an attribute
// (xmlAttrSerializeTxtContent, without a document), unless it has nothing to escape.
void GlxWriter::BatchAttribute(const char* name, std::string_view utf8) {
    if (!fBatchOpen[fBatchDepth - 1].second)
        throw GSimpleException(GString("XML writing failed: attribute after content"));
    fBatch += ' ';
    fBatch += name;
    fBatch += "=\"";
    if (AttributeAsIs(utf8)) {
        fBatch += utf8;
    } else {
        if (!fEscape && !(fEscape = xmlBufferCreate()))
            throw GSimpleException(GString("XML writing failed: attribute"));
        xmlBufferEmpty(fEscape);
        fCString.assign(utf8);
        xmlAttrSerializeTxtContent(fEscape, nullptr, nullptr, X(fCString.c_str()));
        fBatch.append(reinterpret_cast<const char*>(xmlBufferContent(fEscape)), size_t(xmlBufferLength(fEscape)));
    }
    fBatch += '"';
}

// As xmlTextWriterWriteString writes: the start tag closed, the text escaped by libxml2
// (xmlEncodeSpecialChars), unless it has nothing to escape.
void GlxWriter::BatchText(std::string_view utf8) {
    if (fBatchDepth == 0) {
        fTopOpen = false;
    } else if (fBatchOpen[fBatchDepth - 1].second) {
        fBatch += '>';
        fBatchOpen[fBatchDepth - 1].second = false;
    }
    AppendText(utf8);
    fBatchEndIndent = false;
}

void GlxWriter::AppendText(std::string_view utf8) {
    if (TextAsIs(utf8)) {
        fBatch += utf8;
        return;
    }
    fCString.assign(utf8);
    xmlChar* escaped = xmlEncodeSpecialChars(nullptr, X(fCString.c_str()));
    if (!escaped) throw GSimpleException(GString("XML writing failed: text"));
    fBatch += reinterpret_cast<const char*>(escaped);
    xmlFree(escaped);
}

// As BatchStart, BatchText and BatchEnd write an element with a text (also an empty one:
// libxml2's writer writes its start and end tags), without keeping the name for the end.
void GlxWriter::BatchElement(const char* name, std::string_view utf8) {
    BatchBeforeChild();
    BatchIndent(fDepth + fBatchDepth);
    fBatch += '<';
    fBatch += name;
    fBatch += '>';
    AppendText(utf8);
    fBatch += "</";
    fBatch += name;
    fBatch += ">\n";
    fBatchEndIndent = true;
    if (fBatch.size() >= kBatchPiece) WriteBatchBytes();
}

// As xmlTextWriterEndElement writes with indentation: an empty element closed in its start
// tag, else its end tag (on a line of its own after an element), then a line break.
void GlxWriter::BatchEnd() {
    std::pair<std::string, bool>& open = fBatchOpen[fBatchDepth - 1];
    if (open.second) {
        fBatch += "/>";
    } else {
        if (fBatchEndIndent) BatchIndent(fDepth + fBatchDepth - 1);
        fBatch += "</";
        fBatch += open.first;
        fBatch += '>';
    }
    fBatch += '\n';
    --fBatchDepth;
    fBatchEndIndent = true;
    if (fBatch.size() >= kBatchPiece) WriteBatchBytes();
}
