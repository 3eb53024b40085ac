#pragma once
#include <map>
#include <memory>
#include <string>

#include "GEncoding.h"
#include "GString.h"

class GADoc;
class QPDF;
class GOFontResource;

// Makes new fonts in a document: the standard fonts by name, and fonts installed on the
// system (found through fontconfig, read with FreeType, embedded whole).
class GOFontFactory {
public:
    // A standard font (one of the 14, or an alternative name of one). The encoding is
    // WinAnsiEncoding when one is given (ignored for Symbol and ZapfDingbats, which keep their
    // own); nullptr keeps the font's built-in encoding. Widths come from the standard metrics.
    // Throws GException for a name that is no standard font.
    static std::shared_ptr<GOFontResource> CreateBase14Font(const GString& name, const GEncoding* encoding, QPDF& doc);
    static std::shared_ptr<GOFontResource> CreateBase14Font(const GString& name, const GEncoding* encoding,
                                                            const GADoc& doc);

    enum EmbedType { eEmbedNone = 0, eEmbedFull = 1 };
    // An installed font by PostScript, full or family name. Simple fonts use WinAnsiEncoding;
    // composite ones (Identity-H over the glyph indices, with a ToUnicode map) reach every
    // character of the font. With eEmbedNone the program is not embedded. TrueType and
    // OpenType programs are supported. Throws GException when no such font is installed.
    static std::shared_ptr<GOFontResource> CreateSystemFont(const GString& name, QPDF& doc, int embedType = eEmbedFull,
                                                            bool composite = false);
    static std::shared_ptr<GOFontResource> CreateSystemFont(const GString& name, const GADoc& doc,
                                                            int embedType = eEmbedFull, bool composite = false);

    // The data of a ToUnicode CMap of two-byte codes: each code with its character (written
    // as UTF-16, so characters beyond the BMP take a surrogate pair).
    static std::string MakeToUnicodeCMap(const std::map<unsigned, char32_t>& codes);
};
