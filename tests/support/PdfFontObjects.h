#pragma once
#include <string>

#include "PdfBuilder.h"

// Font objects for test documents.

// A font descriptor's metric entries (upright, StemV 80); bbox is "llx lly urx ury".
inline std::string DescriptorMetrics(int flags, const std::string& bbox, int ascent, int descent, int capHeight) {
    return "/Flags " + std::to_string(flags) + " /FontBBox [" + bbox + "] /ItalicAngle 0 /Ascent " +
           std::to_string(ascent) + " /Descent " + std::to_string(descent) + " /CapHeight " +
           std::to_string(capHeight) + " /StemV 80";
}

// " /key N 0 R": an entry that refers to object N.
inline std::string ObjectEntry(const std::string& key, int number) {
    return " /" + key + " " + std::to_string(number) + " 0 R";
}

// A font descriptor of that FontName with the entries; its object number.
inline int AddFontDescriptor(PdfBuilder& pdf, const std::string& name, const std::string& entries) {
    return pdf.AddObject("<< /Type /FontDescriptor /FontName /" + name + " " + entries + " >>");
}

// A Type 3 font whose one glyph (of that name, at that code) is a filled square of 500 units
// in a glyph space scaled by scale ("0.001").
inline int AddSquareType3Font(PdfBuilder& pdf, const std::string& glyph, int code, const std::string& scale) {
    const int proc = pdf.AddStream("", "500 0 0 0 500 500 d1 0 0 500 500 re f");
    const std::string c = std::to_string(code);
    return pdf.AddObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [" + scale + " 0 0 " +
                         scale + " 0 0]" + " /CharProcs << /" + glyph + " " + std::to_string(proc) + " 0 R" +
                         " >> /Encoding << /Type /Encoding /Differences [" + c + " /" + glyph + "] >> /FirstChar " + c +
                         " /LastChar " + c + " /Widths [500] /Resources << >> >>");
}

// The objects of a composite font of Identity ordering: a font descriptor of FontName
// `name` with the entries (metrics, program), a CIDFont of the subtype ("CIDFontType0" or
// "CIDFontType2") and BaseFont `name` with further entries (widths, CIDToGIDMap), and the
// Type 0 font over it (BaseFont type0Name, or name when empty) with the encoding and further
// entries (ToUnicode). Returns the Type 0 font's object number.
inline int AddCompositeFont(PdfBuilder& pdf, const std::string& name, const std::string& cidSubtype,
                            const std::string& descriptorEntries, const std::string& cidFontEntries,
                            const std::string& type0Name = "", const std::string& encoding = "/Identity-H",
                            const std::string& type0Entries = "") {
    const int descriptor = AddFontDescriptor(pdf, name, descriptorEntries);
    const int cidFont = pdf.AddObject("<< /Type /Font /Subtype /" + cidSubtype + " /BaseFont /" + name +
                                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                      "/FontDescriptor " +
                                      std::to_string(descriptor) + " 0 R " + cidFontEntries + " >>");
    return pdf.AddObject("<< /Type /Font /Subtype /Type0 /BaseFont /" + (type0Name.empty() ? name : type0Name) +
                         " /Encoding " + encoding + " /DescendantFonts [" + std::to_string(cidFont) + " 0 R] " +
                         type0Entries + " >>");
}
