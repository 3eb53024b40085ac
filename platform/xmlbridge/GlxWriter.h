#pragma once
#include <libxml/xmlwriter.h>

#include "GBuffer.h"
#include "GString.h"

// Element writing over a libxml2 text writer. The writer is bound while a document is
// written; texts pass through GlxStringSupport::GetXMLSuitableBuffer. Every operation
// raises GException when libxml2 reports a failure (or when no writer is bound).
class GlxWriter {
public:
    GlxWriter() = default;
    explicit GlxWriter(xmlTextWriterPtr writer) : fWriter(writer) {}

    void Bind(xmlTextWriterPtr writer) { fWriter = writer; }
    void Unbind() { fWriter = nullptr; }
    xmlTextWriterPtr GetWriter() const { return fWriter; }
    bool IsBound() const { return fWriter != nullptr; }

    void StartElement(const char* name);
    void EndElement();
    // An element holding a text (an empty text gives an empty element).
    void WriteElement(const char* name, const GString& text);
    void WriteElement(const char* name, const GBuffer& utf8);
    void WriteAttribute(const char* name, const GString& value);
    void WriteAttribute(const char* name, const GBuffer& utf8);
    void WriteText(const GString& text);

    // Raises the writer's GException for a negative libxml2 result.
    static int Check(int result, const char* operation);

private:
    xmlTextWriterPtr Writer(const char* operation) const;
    xmlTextWriterPtr fWriter = nullptr;
};
