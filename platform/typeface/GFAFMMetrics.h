#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GGeometry.h"

// Metrics of a font read from an AFM file: global values and the advance width of every glyph
// (in 1/1000 em), with the built-in encoding of the file.
class GFAFMMetrics {
public:
    // Reads an AFM file; throws GException (kGErrFileRead / kGErrBadFormat) when it cannot.
    static std::shared_ptr<const GFAFMMetrics> Load(const std::string& path);
    // The metrics of one of the 14 standard fonts ("Helvetica-Bold", ...) from the "FontMetrics"
    // resource folder, cached for the process; nullptr when the name is not a standard font
    // or its file is missing.
    static std::shared_ptr<const GFAFMMetrics> GetStandard14(const std::string& name);
    // The file leaf under which a standard font's metrics are kept, or "" for other names.
    // Accepts the usual alternative names ("Arial,Bold", "TimesNewRoman", ...).
    static std::string GetStandard14FileLeaf(const std::string& name);
    // The canonical standard name of a font name ("Arial,BoldItalic" gives "Helvetica-BoldOblique"), or "".
    static std::string GetStandard14Name(const std::string& name);

    // A digest of a metrics file: the metrics as Load reads them, kept in a form that is taken
    // in without parsing, stamped with the file it was made from (device, inode, size and
    // modification time). The build writes one beside each standard font's metrics file of the
    // resources (GetDigestLeaf); GetStandard14 takes it in place of the file while the stamp
    // still fits. (A file replaced, as packages replace theirs, or changed in size always
    // loses its digest; an edit in place that keeps size and time to the clock's tick does not.)
    // Writes the digest of the file at afmPath; throws as Load does, or kGErrFileWrite.
    static void WriteDigest(const std::string& afmPath, const std::string& digestPath);
    // The metrics of the digest at digestPath when it is whole and was made from the file at
    // afmPath as that is now; else nullptr.
    static std::shared_ptr<const GFAFMMetrics> ReadDigest(const std::string& afmPath, const std::string& digestPath);
    // The metrics of the file at afmPath: from the digest at digestPath when that was made from
    // the file as it is now, else read from the file by Load (and thrown as Load throws).
    static std::shared_ptr<const GFAFMMetrics> LoadWithDigest(const std::string& afmPath, const std::string& digestPath);
    // The leaf of a metrics file's digest ("NimbusSans-Regular.afm" gives "NimbusSans-Regular.afmdigest").
    static std::string GetDigestLeaf(const std::string& afmLeaf);
    // Whether two metrics agree in every value read (names, global values, widths, encoding).
    bool SameMetrics(const GFAFMMetrics& other) const;

    const std::string& GetFontName() const { return fFontName; }
    const std::string& GetFamilyName() const { return fFamilyName; }
    const std::string& GetEncodingScheme() const { return fEncodingScheme; }
    bool IsFixedPitch() const { return fFixedPitch; }
    bool IsSymbolic() const { return fEncodingScheme == "FontSpecific"; }
    double GetItalicAngle() const { return fItalicAngle; }
    double GetAscender() const { return fAscender; }
    double GetDescender() const { return fDescender; }
    double GetCapHeight() const { return fCapHeight; }
    double GetXHeight() const { return fXHeight; }
    double GetStemV() const { return fStemV; }
    const GRect& GetFontBBox() const { return fBBox; }
    // The width of a glyph by name; *found false (and 0) when the file has no such glyph.
    double GetWidth(const std::string& glyphName, bool* found = nullptr) const;
    // The glyph name of a code of the file's own encoding, or "".
    std::string GetGlyphName(int code) const;
    // How many glyphs (different names) have a width.
    size_t GetGlyphCount() const { return fGlyphs.size(); }

private:
    // A glyph name is a range of fNames: the metrics of the standard fonts are loaded by
    // every process that meets a standard font, and a few compact arrays cost it far less
    // memory (and time) than a node and a string per glyph.
    struct NameRange {
        uint32_t offset = 0, size = 0;
    };
    struct Glyph {
        NameRange name;
        double width = 0;
    };
    std::string_view Name(NameRange range) const { return std::string_view(fNames.data() + range.offset, range.size); }
    // The metrics of a digest's text (after its stamp), or nullptr when it is not whole.
    static std::shared_ptr<GFAFMMetrics> FromDigest(std::string_view digest);
    std::string ToDigest() const;

    std::string fFontName, fFamilyName, fEncodingScheme;
    bool fFixedPitch = false;
    double fItalicAngle = 0, fAscender = 0, fDescender = 0, fCapHeight = 0, fXHeight = 0, fStemV = 0;
    GRect fBBox;
    std::string fNames;
    // The widths by glyph name, sorted by name (one entry per name: the file's last line for it).
    std::vector<Glyph> fGlyphs;
    // The glyph names of the file's own encoding by code (empty ranges for codes without one).
    std::array<NameRange, 256> fBuiltIn{};
};
