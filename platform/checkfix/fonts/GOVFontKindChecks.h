#pragma once
#include <map>
#include <string>
#include <utility>

#include <qpdf/QPDFObjGen.hh>

#include "GOPDFXSupport.h"
#include "GOVFamilies.h"
#include "GOVFontStandards.h"
#include "GString.h"

class GOFontResource;
class GOTextBase;
class GrRecordConfiguration;

// Checks that report text by the kind, origin, style or health of its font. Like the other
// font checks they look at the text objects of the current selection; objects without a
// font are passed over. Findings name the text object and log at least "FontName".

// Reports text whose font is of one kind (a GOVSelectFontType::SelectableFontTypes value).
// Two flags narrow what is reported: skipInvisible leaves out text that is not painted
// (render modes 3 and 7), skipEmbedded leaves out text whose font is embedded. Logs
// "FontName", "FontType" and "IsEmbedded".
class GOVCheckFontType : public GOVContentCheck {
public:
    explicit GOVCheckFontType(long type = 1, bool skipInvisible = false, bool skipEmbedded = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontType)
    void Visit(GOContentObject& object) override;
    long GetFontType() const { return fType; }
    bool GetSkipInvisible() const { return fSkipInvisible; }
    bool GetSkipEmbedded() const { return fSkipEmbedded; }

private:
    long fType;
    bool fSkipInvisible;
    bool fSkipEmbedded;
};

// Reports text set in a city font: the old screen fonts named after cities (Geneva,
// New York, Chicago, Monaco ...), which were made for the screen and print badly. The font's
// name is compared without subset tag, style suffix, spaces and case.
class GOVCheckCityFonts : public GOVContentCheck {
public:
    GOVCheckCityFonts();
    GOV_DECLARE_CLONE(GOVCheckCityFonts)
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;
    static bool IsCityFontName(const std::string& fontName);
};

// Reports text by the vendor of its font. The vendor of an embedded program is read with
// FreeType: the OS/2 vendor id and the manufacturer and copyright names of TrueType and
// OpenType programs, the notice of Type 1 and CFF programs. A font is of the given vendor
// when the vendor text (case ignored) equals the vendor id or occurs in one of those names.
// otherVendors false reports the fonts of the vendor; true reports every other font,
// including fonts whose vendor cannot be told (not embedded, unreadable program). An empty
// vendor text is nobody's vendor. Logs "FontName" and "Vendor".
class GOVCheckFontVendor : public GOVContentCheck {
public:
    GOVCheckFontVendor(const GString& vendor = GString(), const bool& otherVendors = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontVendor)
    void StartProcessing() override { fKnown.clear(); }
    void Visit(GOContentObject& object) override;
    const GString& GetVendor() const { return fVendor; }
    bool GetOtherVendors() const { return fOtherVendors; }

    // What a font tells of its vendor: the vendor id (may be empty) and the names that
    // mention it, in one text each; false when the font has no readable program.
    static bool GetVendorInfo(const GOFontResource& font, std::string& vendorID, std::string& names);
    static bool IsOfVendor(const std::string& vendor, const std::string& vendorID, const std::string& names);

private:
    GString fVendor;
    bool fOtherVendors;
    // Whether a font (by object) is reported, and its vendor id, once its program was read.
    std::map<QPDFObjGen, std::pair<bool, std::string>> fKnown;
};

// Reports text whose bold, italic or outline style is made by the way the text is painted
// rather than by the font:
//   bold     the name asks a viewer for a bold form of a font that is not bold (",Bold"),
//            or the glyphs are filled and stroked (render modes 2 and 6), which thickens them;
//   italic   the name asks for an italic form of a font that is not italic (",Italic"), or
//            the text is slanted by its matrix (axes more than 5 degrees off square);
//   outline  the glyphs are stroked without being filled (render modes 1 and 5).
// Logs "FontName" and "Reason".
class GOVCheckFontArtificial : public GOVContentCheck {
public:
    enum ArtificialType : long { kBold = 1, kItalic = 2, kOutline = 3 };
    explicit GOVCheckFontArtificial(long type = kBold);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontArtificial)
    void Visit(GOContentObject& object) override;
    long GetArtificialType() const { return fType; }
    // Why the text's style is artificial ("" when it is not).
    static std::string ArtificialReason(const GOTextBase& text, long type);

private:
    long fType;
};

// Reports text whose font cannot show it: an embedded font program that cannot be read
// (always), and, unless damagedOnly, character codes that the font has no glyph for (an
// embedded program without the glyph, or a Type 3 font without the glyph procedure).
// Fonts that are not embedded are the viewer's matter and are passed over. Logs "FontName"
// and, for missing characters, "MissingCodes" (the codes in hexadecimal) and "Count". Each
// finding also marks the shared flag of a standard's checks.
class GOVCheckMissingCharacters : public GOVContentCheck {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    // ignoreInvisible leaves out text that is not drawn (text rendering mode 3): ISO 19005 asks
    // only for the glyphs referenced for rendering.
    explicit GOVCheckMissingCharacters(bool damagedOnly = false, bool ignoreInvisible = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckMissingCharacters)
    void StartProcessing() override;
    void StopProcessing() override { fMarks.Clear(); }
    void Visit(GOContentObject& object) override;
    bool GetDamagedOnly() const { return fDamagedOnly; }

private:
    bool fDamagedOnly;
    bool fIgnoreInvisible;
    GrRecordConfiguration* fDamaged = nullptr;
    GrRecordConfiguration* fMissing = nullptr;
    // Whether each one-byte code of a simple font reaches a glyph, judged once per font.
    GOVSimpleCodeMarks fMarks;
};
