/*
 * Builds new font dictionaries in a qpdf document, either for one of the standard 14 fonts or for
 * a font installed on the system. Both ways end in AddFontResource, which makes the dictionary an
 * indirect object, reads it back as a GOFontResource and marks the document as changed. A standard
 * font takes its widths from the AFM metrics. An installed one is opened as a GFFontProgram, which
 * supplies the descriptor, the widths and, for a composite font, the map from glyphs to characters
 * that MakeToUnicodeCMap turns into a stream. Names that cannot be served are refused before any
 * object is made.
 */
#include "GOFontFactory.h"
#include "GODocChange.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <qpdf/QPDF.hh>

#include "GADoc.h"
#include "GException.h"
#include "GFAFMMetrics.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSystemFonts.h"
#include "GOContentErrors.h"
#include "GOFontResource.h"

namespace {
// Three decimals at most, enough for metrics in thousandths of the em.
QPDFObjectHandle Real(double v) {
    return QPDFObjectHandle::newReal(v, 3);
}
QPDFObjectHandle Int(long v) {
    return QPDFObjectHandle::newInteger(v);
}
// Adds the slash that qpdf expects in front of a name, so callers pass "Font" and not "/Font".
QPDFObjectHandle Name(const std::string& n) {
    return QPDFObjectHandle::newName("/" + n);
}

// Four upper-case hex digits of the low 16 bits, so 65 gives "0041"; higher bits are dropped. The
// buffer has room for the four digits and the terminator.
std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// A PostScript name without characters that names cannot carry.
std::string CleanName(std::string n) {
    // "Open Sans (Bold)" becomes "OpenSansBold". Where char is signed, bytes from 0x80 up are
    // negative and go with the control characters. A name with nothing left becomes "Font",
    // because /BaseFont and /FontName need some name.
    n.erase(std::remove_if(n.begin(), n.end(),
                           [](char c) {
                               return c <= ' ' || c == '/' || c == '(' || c == ')' || c == '[' || c == ']' ||
                                      c == '<' || c == '>' || c == '{' || c == '}' || c == '%';
                           }),
            n.end());
    return n.empty() ? "Font" : n;
}

// Makes the font descriptor without a font file. It is returned as an indirect object, and since a
// handle refers to the shared object, the caller can still add the program to it afterwards.
QPDFObjectHandle Descriptor(QPDF& doc, const GFFontProgram& program, const std::string& name, bool symbolic) {
    auto d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", Name("FontDescriptor"));
    d.replaceKey("/FontName", Name(name));
    int flags = symbolic ? GOFontResource::eSymbolic : GOFontResource::eNonSymbolic;
    if (program.IsItalic()) flags |= GOFontResource::eItalic;
    d.replaceKey("/Flags", Int(flags));
    const GRect b = program.GetBBox();
    d.replaceKey("/FontBBox", QPDFObjectHandle::newArray({Real(b.left), Real(b.bottom), Real(b.right), Real(b.top)}));
    // A fixed slant stands for any italic program; the real angle is not asked of it.
    d.replaceKey("/ItalicAngle", Int(program.IsItalic() ? -12 : 0));
    d.replaceKey("/Ascent", Real(program.GetAscender()));
    d.replaceKey("/Descent", Real(program.GetDescender()));
    // Cap height from the H glyph when there is one.
    double cap = program.GetAscender() * 0.7;
    GOutline h;
    // Glyph 0 means that the font has no H. In that case, or when the outline is empty, the
    // estimate of 0.7 of the ascender stays: an ascender of 900 gives 630.
    if (const unsigned g = program.GetGlyphByUnicode(U'H'); g && program.GetOutline(g, h)) {
        bool empty = true;
        const GRect r = h.GetBounds(&empty);
        if (!empty) cap = r.top;
    }
    d.replaceKey("/CapHeight", Real(cap));
    d.replaceKey("/StemV", Int(program.IsBold() ? 140 : 80));
    return doc.makeIndirectObject(d);
}
// The font resource over a new font dictionary; the document is marked as changed.
std::shared_ptr<GOFontResource> AddFontResource(QPDF& doc, QPDFObjectHandle dict) {
    // The dictionary becomes indirect first, because GOFontResource::IsEqual compares indirect
    // fonts by object number. The document is marked only after Create has accepted the
    // dictionary.
    auto font = GOFontResource::Create(doc.makeIndirectObject(dict));
    GOMarkChanged(&doc);
    return font;
}
}  // namespace

std::shared_ptr<GOFontResource> GOFontFactory::CreateBase14Font(const GString& name, const GEncoding* encoding,
                                                                QPDF& doc) {
    // Alternative names are brought to the standard one here, so /BaseFont and the metrics lookup
    // below use the same spelling.
    const std::string canonical = GFAFMMetrics::GetStandard14Name(name.GetUTF8());
    if (canonical.empty()) throw GOContentError(kGOErrBadFont, name.GetUTF8() + " is no standard font");
    try {
        auto dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", Name("Font"));
        dict.replaceKey("/Subtype", Name("Type1"));
        dict.replaceKey("/BaseFont", Name(canonical));
        const bool symbol = canonical == "Symbol" || canonical == "ZapfDingbats";
        auto metrics = GFAFMMetrics::GetStandard14(canonical);
        // Only the presence of an encoding counts: whichever one is passed, the font gets
        // WinAnsiEncoding.
        if (encoding && !symbol) dict.replaceKey("/Encoding", Name("WinAnsiEncoding"));
        if (metrics) {
            // Widths for the codes of the encoding, so that readers need no metrics of their own.
            const GTableEncoding& win = GWinAnsiEncoding::GetInstance();
            auto widths = QPDFObjectHandle::newArray();
            // Codes 32 to 255 give 224 widths, which must agree with /FirstChar and /LastChar
            // below; GOFontResource::Read checks that count.
            for (int code = 32; code < 256; ++code) {
                std::string glyph;
                if (encoding && !symbol) {
                    // From code to character to glyph name to width: 65 is U+0041, named "A", and
                    // that name is looked up in the metrics. 0xFFFF marks a code without a
                    // character; it gets an empty name and so width 0, which keeps the later
                    // widths in their places.
                    const char16_t u = win.ToUnicode(static_cast<unsigned char>(code));
                    glyph = u == 0xFFFF ? std::string() : GFGlyphNames::FromUnicode(u);
                } else
                    glyph = metrics->GetGlyphName(code);
                bool found = false;
                const double w = glyph.empty() ? 0 : metrics->GetWidth(glyph, &found);
                widths.appendItem(Real(found ? w : 0));
            }
            dict.replaceKey("/FirstChar", Int(32));
            dict.replaceKey("/LastChar", Int(255));
            dict.replaceKey("/Widths", widths);
        }
        return AddFontResource(doc, dict);
    } catch (...) {
        // A GException passes unchanged; anything else becomes a bad-font error.
        GRethrowAsGException(kGOErrBadFont);
    }
}

std::shared_ptr<GOFontResource> GOFontFactory::CreateBase14Font(const GString& name, const GEncoding* encoding,
                                                                const GADoc& doc) {
    return CreateBase14Font(name, encoding, doc.GetQPDF());
}

std::shared_ptr<GOFontResource> GOFontFactory::CreateSystemFont(const GString& name, QPDF& doc, int embedType,
                                                                bool composite) {
    GFSystemFonts::Match match;
    // Only the font asked for: fontconfig's substitutes for unknown names do not count.
    if (!GFSystemFonts::Find(name.GetUTF8(), match) || !match.exact)
        throw GOContentError(kGOErrBadFont, "no installed font " + name.GetUTF8());
    // Opening and the format check stand outside the try block, so their errors reach the caller
    // as they were raised.
    auto program = GFFontProgram::OpenFile(match.path, match.faceIndex);
    const auto format = program->GetFormat();
    if (format != GFFontProgram::eTrueType && format != GFFontProgram::eOpenType)
        throw GOContentError(kGOErrBadFont, "font " + name.GetUTF8() + " is no TrueType or OpenType font");
    try {
        const std::string psName =
            CleanName(program->GetPostScriptName().empty() ? match.family : program->GetPostScriptName());
        // An OpenType program is handled as one with CFF outlines. This one flag settles the key
        // of the font file, the subtype of a simple font and the subtype of a CID font, which have
        // to agree.
        const bool cff = format == GFFontProgram::eOpenType;
        // A composite font is flagged symbolic since its codes are glyph indices and follow no
        // Latin character set.
        QPDFObjectHandle descriptor = Descriptor(doc, *program, psName, composite);
        if (embedType == eEmbedFull) {
            // The whole file is embedded, not a subset. /FontFile3 needs a /Subtype to tell what
            // it holds, while /FontFile2 needs /Length1, the size of the program before
            // compression.
            auto file = QPDFObjectHandle::newStream(&doc, program->GetData().Str());
            if (cff)
                file.getDict().replaceKey("/Subtype", Name("OpenType"));
            else
                file.getDict().replaceKey("/Length1", Int(long(program->GetData().GetSize())));
            descriptor.replaceKey(cff ? "/FontFile3" : "/FontFile2", file);
        }
        auto dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", Name("Font"));
        if (!composite) {
            dict.replaceKey("/Subtype", Name(cff ? "Type1" : "TrueType"));
            dict.replaceKey("/BaseFont", Name(psName));
            dict.replaceKey("/Encoding", Name("WinAnsiEncoding"));
            const GTableEncoding& win = GWinAnsiEncoding::GetInstance();
            auto widths = QPDFObjectHandle::newArray();
            for (int code = 32; code < 256; ++code) {
                const char16_t u = win.ToUnicode(static_cast<unsigned char>(code));
                // A code without a character, or whose character the font lacks, ends as glyph 0
                // and is given width 0 instead of the advance of the missing-glyph box.
                const unsigned g = u == 0xFFFF ? 0 : program->GetGlyphByUnicode(u);
                const double w = g ? program->GetAdvance(g) : 0;
                widths.appendItem(Real(w > 0 ? w : 0));
            }
            dict.replaceKey("/FirstChar", Int(32));
            dict.replaceKey("/LastChar", Int(255));
            dict.replaceKey("/Widths", widths);
            dict.replaceKey("/FontDescriptor", descriptor);
            return AddFontResource(doc, dict);
        }
        // Composite: codes are glyph indices; widths and Unicode values of every glyph that a
        // character reaches.
        std::map<unsigned, char32_t> glyphs;
        // Several characters may share a glyph, but a code can have one Unicode value: the first
        // character met is kept. Control characters are left out, as are glyph indices that do not
        // fit a two-byte code.
        for (const auto& [u, g] : program->GetUnicodeMap())
            if (u >= 0x20 && g < 0x10000 && !glyphs.count(g)) glyphs[g] = u;
        auto w = QPDFObjectHandle::newArray();
        for (const auto& [g, u] : glyphs) {
            // Each glyph gets a group of its own, such as "36 [667] 37 [667]". Neighbours are not
            // joined, which makes the array longer but valid.
            w.appendItem(Int(g));
            w.appendItem(QPDFObjectHandle::newArray({Real(std::max(0.0, program->GetAdvance(g)))}));
        }
        const std::string toUnicode = MakeToUnicodeCMap(glyphs);
        auto cid = QPDFObjectHandle::newDictionary();
        cid.replaceKey("/Type", Name("Font"));
        cid.replaceKey("/Subtype", Name(cff ? "CIDFontType0" : "CIDFontType2"));
        cid.replaceKey("/BaseFont", Name(psName));
        cid.replaceKey("/CIDSystemInfo",
                       QPDFObjectHandle::parse("<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"));
        cid.replaceKey("/FontDescriptor", descriptor);
        cid.replaceKey("/DW", Int(1000));
        cid.replaceKey("/W", w);
        // /CIDToGIDMap belongs to CIDFontType2 only; Identity makes the CID, here equal to the
        // code, the glyph index itself.
        if (!cff) cid.replaceKey("/CIDToGIDMap", Name("Identity"));
        dict.replaceKey("/Subtype", Name("Type0"));
        dict.replaceKey("/BaseFont", Name(psName));
        dict.replaceKey("/Encoding", Name("Identity-H"));
        dict.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({doc.makeIndirectObject(cid)}));
        dict.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&doc, toUnicode));
        return AddFontResource(doc, dict);
    } catch (...) {
        // A GException passes unchanged; anything else becomes a bad-font error.
        GRethrowAsGException(kGOErrBadFont);
    }
}

std::shared_ptr<GOFontResource> GOFontFactory::CreateSystemFont(const GString& name, const GADoc& doc, int embedType,
                                                                bool composite) {
    return CreateSystemFont(name, doc.GetQPDF(), embedType, composite);
}

// The keys are the codes as they stand in the text: glyph indices from CreateSystemFont, Unicode
// values from GOType0FontResource::SetEncoding.
std::string GOFontFactory::MakeToUnicodeCMap(const std::map<unsigned, char32_t>& codes) {
    std::string data =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    std::string chars;
    int count = 0;
    for (const auto& [code, u] : codes) {
        std::string utf16;
        // Beyond the BMP a surrogate pair is written: U+1D11E less 0x10000 is 0xD11E, whose upper
        // bits 0x34 give D834 and whose lower ten bits 0x11E give DD1E.
        if (u > 0xFFFF)
            utf16 = Hex4(0xD800 + ((u - 0x10000) >> 10)) + Hex4(0xDC00 + ((u - 0x10000) & 0x3FF));
        else
            utf16 = Hex4(u);
        chars += "<" + Hex4(code) + "> <" + utf16 + ">\n";
        // A bfchar block may hold at most 100 entries, so 250 codes make blocks of 100, 100 and
        // 50.
        if (++count == 100) {
            data += "100 beginbfchar\n" + chars + "endbfchar\n";
            chars.clear();
            count = 0;
        }
    }
    // The last, shorter block. With no codes left there is none, since an empty block must not be
    // written.
    if (count) data += std::to_string(count) + " beginbfchar\n" + chars + "endbfchar\n";
    data += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    return data;
}
