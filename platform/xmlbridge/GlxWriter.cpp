#include "GlxWriter.h"

#include "GException.h"
#include "GlxErrorSupport.h"
#include "GlxStringSupport.h"

namespace {
constexpr size_t kBatchPiece = size_t(64) << 10;
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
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
    fBatchOpen.clear();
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
        if (!fBatchOpen.empty()) return BatchEnd();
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

void GlxWriter::WriteElement(const char* name, const GString& text) {
    WriteElement(name, GlxStringSupport::GetXMLSuitableBuffer(text));
}

void GlxWriter::WriteElement(const char* name, const GBuffer& utf8) {
    if (fBatching) {
        BatchStart(name);
        BatchText(utf8.Str().c_str());
        BatchEnd();
        return;
    }
    Check(xmlTextWriterWriteElement(Writer("element"), X(name), X(utf8.Str().c_str())), "element");
    fTopOpen = false;
    fEndIndent = false;
}

void GlxWriter::WriteAttribute(const char* name, const GString& value) {
    WriteAttribute(name, GlxStringSupport::GetXMLSuitableBuffer(value));
}

void GlxWriter::WriteAttribute(const char* name, const GBuffer& utf8) {
    if (fBatching && !fBatchOpen.empty()) {
        if (!fBatchOpen.back().second) throw GSimpleException(GString("XML writing failed: attribute after content"));
        // As the writer writes an attribute: its value escaped by libxml2 for an attribute.
        if (!fEscape && !(fEscape = xmlBufferCreate())) throw GSimpleException(GString("XML writing failed: attribute"));
        xmlBufferEmpty(fEscape);
        xmlAttrSerializeTxtContent(fEscape, nullptr, nullptr, X(utf8.Str().c_str()));
        fBatch += ' ';
        fBatch += name;
        fBatch += "=\"";
        fBatch.append(reinterpret_cast<const char*>(xmlBufferContent(fEscape)), size_t(xmlBufferLength(fEscape)));
        fBatch += '"';
        return;
    }
    if (fBatching) Flush();
    Check(xmlTextWriterWriteAttribute(Writer("attribute"), X(name), X(utf8.Str().c_str())), "attribute");
}

void GlxWriter::WriteText(const GString& text) {
    if (fBatching) return BatchText(GlxStringSupport::GetXMLSuitableBuffer(text).Str().c_str());
    Check(xmlTextWriterWriteString(Writer("text"), X(GlxStringSupport::GetXMLSuitableBuffer(text).Str().c_str())),
          "text");
    fTopOpen = false;
    fEndIndent = false;
}

void GlxWriter::BeginBatch() {
    Writer("batch");
    if (!fIndenting || fBatching) return;
    fBatching = true;
    fBatch.clear();
    fBatchOpen.clear();
    fBatchEndIndent = fEndIndent;
}

void GlxWriter::EndBatch() {
    if (!fBatching) return;
    Flush();
    fBatching = false;
    fBatchOpen.clear();
}

// Hands what the batch holds to the writer. The writer closes the start tag of the element the
// batch writes into (">"), if still open, as it does before any content.
void GlxWriter::Flush() {
    if (!fBatchOpen.empty()) throw GSimpleException(GString("XML writing failed: element left open in a batch"));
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

// As xmlTextWriterStartElement writes with indentation: the parent's start tag closed (">",
// written by the writer at the flush for an element opened before the batch) and a line
// break, then the element indented by its level.
void GlxWriter::BatchStart(const char* name) {
    if (fBatchOpen.empty()) {
        if (fTopOpen) {
            fBatch += '\n';
            fTopOpen = false;
        }
    } else if (fBatchOpen.back().second) {
        fBatch += ">\n";
        fBatchOpen.back().second = false;
    }
    fBatchOpen.emplace_back(name, true);
    BatchIndent(fDepth + fBatchOpen.size() - 1);
    fBatch += '<';
    fBatch += name;
}

// As xmlTextWriterWriteString writes: the start tag closed, the text escaped by libxml2.
void GlxWriter::BatchText(const char* utf8) {
    if (fBatchOpen.empty()) {
        fTopOpen = false;
    } else if (fBatchOpen.back().second) {
        fBatch += '>';
        fBatchOpen.back().second = false;
    }
    xmlChar* escaped = xmlEncodeSpecialChars(nullptr, X(utf8));
    if (!escaped) throw GSimpleException(GString("XML writing failed: text"));
    fBatch += reinterpret_cast<const char*>(escaped);
    xmlFree(escaped);
    fBatchEndIndent = false;
}

// As xmlTextWriterEndElement writes with indentation: an empty element closed in its start
// tag, else its end tag (on a line of its own after an element), then a line break.
void GlxWriter::BatchEnd() {
    if (fBatchOpen.back().second) {
        fBatch += "/>";
    } else {
        if (fBatchEndIndent) BatchIndent(fDepth + fBatchOpen.size() - 1);
        fBatch += "</";
        fBatch += fBatchOpen.back().first;
        fBatch += '>';
    }
    fBatch += '\n';
    fBatchOpen.pop_back();
    fBatchEndIndent = true;
    if (fBatch.size() >= kBatchPiece) WriteBatchBytes();
}
