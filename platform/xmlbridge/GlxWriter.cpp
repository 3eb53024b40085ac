#include "GlxWriter.h"

#include "GException.h"
#include "GlxErrorSupport.h"
#include "GlxStringSupport.h"

namespace {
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

void GlxWriter::StartElement(const char* name) {
    Check(xmlTextWriterStartElement(Writer("start element"), X(name)), "start element");
}

void GlxWriter::EndElement() {
    Check(xmlTextWriterEndElement(Writer("end element")), "end element");
}

void GlxWriter::WriteElement(const char* name, const GString& text) {
    WriteElement(name, GlxStringSupport::GetXMLSuitableBuffer(text));
}

void GlxWriter::WriteElement(const char* name, const GBuffer& utf8) {
    Check(xmlTextWriterWriteElement(Writer("element"), X(name), X(utf8.Str().c_str())), "element");
}

void GlxWriter::WriteAttribute(const char* name, const GString& value) {
    WriteAttribute(name, GlxStringSupport::GetXMLSuitableBuffer(value));
}

void GlxWriter::WriteAttribute(const char* name, const GBuffer& utf8) {
    Check(xmlTextWriterWriteAttribute(Writer("attribute"), X(name), X(utf8.Str().c_str())), "attribute");
}

void GlxWriter::WriteText(const GString& text) {
    Check(xmlTextWriterWriteString(Writer("text"), X(GlxStringSupport::GetXMLSuitableBuffer(text).Str().c_str())),
          "text");
}
