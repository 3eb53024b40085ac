#pragma once
#include <string>

#include "GBuffer.h"
#include "GString.h"

// Texts made fit for XML.
class GlxStringSupport {
public:
    // The UTF-8 bytes of a text with every character that XML 1.0 does not allow (C0
    // controls other than tab, line feed and carriage return, lone surrogates, U+FFFE and
    // U+FFFF) replaced by U+FFFD, so that any text from a document can go into a report.
    static GBuffer GetXMLSuitableBuffer(const GString& text);
    // The same bytes appended to out (a writer's buffer kept from one text to the next).
    static void AppendXMLSuitable(std::string& out, const GString& text);
    static bool IsXMLChar(char32_t c);
};
