#pragma once
#include "GAObject.h"

// A PDF string: bytes, or a text string (PDFDocEncoding, or UTF-16BE with its byte order
// mark; on reading also UTF-8 with its mark).
class GAString : public GAPersistentObject {
public:
    GAString() = default;
    // A text string: PDFDocEncoding when every character fits, UTF-16BE otherwise.
    explicit GAString(const GString& text);
    // A string of the bytes as they are.
    explicit GAString(const GBuffer& bytes);
    // The same, as an object of the document (indirect when asked).
    GAString(const GADoc& doc, const GString& text, GAPersistenceType type = kDirect);
    GAString(const GADoc& doc, const GBuffer& bytes, GAPersistenceType type = kDirect);
    // Views an object as a string; raises kGAErrTypeMismatch when it is none.
    explicit GAString(const GAObject& obj);

    GBuffer GetBytes() const { return GetStringBytes(); }
    GString GetValue() const { return GetText(); }

    // The bytes of a text string as PDF writes it.
    static GBuffer EncodeText(const GString& text);
    // Text of string bytes: UTF-16BE or UTF-8 with their marks, else PDFDocEncoding.
    static GString DecodeText(const GBuffer& bytes);
};
