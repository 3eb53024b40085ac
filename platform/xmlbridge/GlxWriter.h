#pragma once
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GBuffer.h"
#include "GString.h"

// Element writing over a libxml2 text writer. The writer is bound while a document is
// written; texts pass through GlxStringSupport::GetXMLSuitableBuffer. Every operation
// raises GException when libxml2 reports a failure (or when no writer is bound).
class GlxWriter {
public:
    GlxWriter() = default;
    explicit GlxWriter(xmlTextWriterPtr writer) { Bind(writer); }
    ~GlxWriter();
    GlxWriter(const GlxWriter&) = delete;
    GlxWriter& operator=(const GlxWriter&) = delete;

    void Bind(xmlTextWriterPtr writer);
    void Unbind() { Bind(nullptr); }
    xmlTextWriterPtr GetWriter() const { return fWriter; }
    bool IsBound() const { return fWriter != nullptr; }

    // Indents the elements written from now on by `unit` per level (libxml2's indentation,
    // which every element written through this class follows, batches included).
    void SetIndentation(const char* unit);

    void StartElement(const char* name);
    void EndElement();
    // An element holding a text (an empty text gives an empty element).
    void WriteElement(const char* name, const GString& text);
    void WriteElement(const char* name, const GBuffer& utf8);
    void WriteAttribute(const char* name, const GString& value);
    void WriteAttribute(const char* name, const GBuffer& utf8);
    void WriteText(const GString& text);
    // The same with texts that are XML-suitable UTF-8 already (numbers, names written by the
    // program): no conversion. The bytes up to the first null byte count, as for C strings.
    void WriteElementUTF8(const char* name, std::string_view utf8);
    void WriteAttributeUTF8(const char* name, std::string_view utf8);
    void WriteTextUTF8(std::string_view utf8);
    // Ends every element still open (an open batch first), as the writer's end of document would.
    void EndOpenElements();

    // Many small elements at once: between BeginBatch and EndBatch the elements, attributes
    // and texts written are gathered in memory, as the bytes libxml2's writer gives them
    // (texts and attribute values escaped by libxml2, the same indentation), and handed to
    // the writer in one piece at EndBatch (or when the batch closes an element opened before
    // it). Only with indentation set through SetIndentation; otherwise the calls go straight
    // to the writer. Batch is the scope of one.
    void BeginBatch();
    void EndBatch();
    class Batch {
    public:
        explicit Batch(GlxWriter& writer) : fWriter(writer) { fWriter.BeginBatch(); }
        ~Batch() noexcept(false) {
            if (!std::uncaught_exceptions()) fWriter.EndBatch();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        GlxWriter& fWriter;
    };

    // Raises the writer's GException for a negative libxml2 result.
    static int Check(int result, const char* operation);

private:
    xmlTextWriterPtr Writer(const char* operation) const;
    void Flush();
    void WriteBatchBytes();
    void BatchStart(const char* name);
    void BatchText(std::string_view utf8);
    void BatchAttribute(const char* name, std::string_view utf8);
    void BatchElement(const char* name, std::string_view utf8);
    // A text as libxml2 escapes it (xmlEncodeSpecialChars), appended to the batch.
    void AppendText(std::string_view utf8);
    void BatchEnd();
    void BatchIndent(size_t level);
    void BatchBeforeChild();
    // The converted text of a GString (GlxStringSupport::AppendXMLSuitable), in fText.
    std::string_view Suitable(const GString& text);
    // The bytes of a C string in a view: up to the first null byte.
    static std::string_view UpToNull(std::string_view utf8);

    xmlTextWriterPtr fWriter = nullptr;
    // What this class knows of the writer's state: the elements open, whether the start tag
    // of the innermost one is still open (attributes may follow), and whether an element's
    // end tag goes on a line of its own (as libxml2 decides after an element, not after text).
    size_t fDepth = 0;
    bool fTopOpen = false;
    bool fEndIndent = false;
    std::string fIndentUnit;
    std::string fIndentRun;  // units one after the other, for the batch's indentation
    bool fIndenting = false;
    // The batch: its bytes, the elements it opened (the first fBatchDepth entries: name, start
    // tag still open; the entries past them keep their names' room for the next ones), whether
    // an end tag goes on a line of its own.
    bool fBatching = false;
    std::string fBatch;
    std::vector<std::pair<std::string, bool>> fBatchOpen;
    size_t fBatchDepth = 0;
    bool fBatchEndIndent = false;
    xmlBufferPtr fEscape = nullptr;
    // A text converted for writing, and one made a C string; kept from one text to the next.
    std::string fText;
    std::string fCString;
};
