#pragma once
#include <map>

#include <qpdf/QPDFObjGen.hh>

#include "GOPDFXSupport.h"
#include "GOText.h"
#include "GOVFamilies.h"

class GOFontResource;

// The text object a content object is, or null: told by its class bits, without a cast that
// searches the class tree (the font visitors ask it of every object they see).
inline GOTextBase* GOVTextOf(GOContentObject& object) {
    return object.GetObjectType().Intersects(GOTextBase::GetClassType()) ? static_cast<GOTextBase*>(&object) : nullptr;
}

// Font selections and checks. Fonts are reached through the text objects that use them:
// a font selection selects text objects, a font check reports text objects by their font.

// Selects the text objects whose font is embedded (true) or not embedded (false).
class GOVSelectFontEmbedded : public GOVContentSelect {
public:
    explicit GOVSelectFontEmbedded(bool embedded = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectFontEmbedded)
    bool WantsAnnotations() const override { return false; }
    bool Select(GOContentObject& object) override;
    bool GetEmbedded() const { return fEmbedded; }

private:
    bool fEmbedded;
};

// Reports the selected text objects whose font's embedding is not the expected one:
// expectEmbedded true reports fonts that are not embedded, false reports embedded fonts.
// With ignoreStandard14 the 14 standard fonts are not reported (they need no embedding
// for viewers). Each finding names the text object (page, content position, bounding box)
// and logs "FontName", "FontType" and "IsEmbedded"; it also marks the shared flag of a
// standard's checks.
class GOVCheckFontEmbedded : public GOVContentCheck {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    // ignoreInvisible leaves out text that is not drawn (text rendering mode 3): ISO 19005 asks
    // no program of a font used only so.
    explicit GOVCheckFontEmbedded(bool expectEmbedded = true, bool ignoreStandard14 = false,
                                  bool ignoreInvisible = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontEmbedded)
    void Visit(GOContentObject& object) override;

    // The text of a font's type as findings show it ("Type1", "TrueType", "Type0/CIDFontType2" ...).
    static GString FontTypeName(const GOFontResource& font);

private:
    bool fExpectEmbedded;
    bool fIgnoreStandard14;
    bool fIgnoreInvisible;
};

// Selects the text objects set in one of the 14 standard fonts (by name, embedded or not).
class GOVSelectFontStandard14 : public GOVContentSelect {
public:
    GOVSelectFontStandard14();
    GOV_DECLARE_CLONE(GOVSelectFontStandard14)
    bool Select(GOContentObject& object) override;
    // Whether a font name (subset tag removed) is one of the 14 standard font names.
    static bool IsStandard14Name(const std::string& name);
};

// Selects the text objects whose font a viewer can emulate without its program: simple
// Type 1, multiple master or TrueType fonts that are not symbolic, whose widths are known
// (their own /Widths, or a standard font's metrics) and whose encoding names only glyphs of
// the standard Latin set that viewers' substitutes have. A standard font (Symbol and
// ZapfDingbats aside) qualifies by its name; another font must carry the Nonsymbolic flag
// and, when embedded, its program must draw the characters it names (not glyphs of other
// characters, and not bars or blocks as barcode fonts draw them). Type 3 and composite fonts
// cannot be emulated.
class GOVSelectFontCanBeEmulated : public GOVContentSelect {
public:
    GOVSelectFontCanBeEmulated();
    GOV_DECLARE_CLONE(GOVSelectFontCanBeEmulated)
    void StartProcessing() override { fJudged.clear(); }
    bool Select(GOContentObject& object) override;
    static bool CanBeEmulated(const GOFontResource& font);

private:
    // The answers for the font dictionaries met in this run (a font's program is judged once).
    std::map<QPDFObjGen, bool> fJudged;
};

// Selects the text objects whose font is embedded as a subset (a "ABCDEF+" name tag).
class GOVSelectFontSubsetted : public GOVContentSelect {
public:
    GOVSelectFontSubsetted();
    GOV_DECLARE_CLONE(GOVSelectFontSubsetted)
    bool Select(GOContentObject& object) override;
};

// Selects the text objects by the type of their font (SelectableFontTypes).
class GOVSelectFontType : public GOVContentSelect {
public:
    enum SelectableFontTypes : long {
        kType1 = 1,
        kType3 = 2,
        kComposite = 3,  // every Type 0 font
        kMultipleMaster = 4,
        kTrueType = 5,
        kCIDFontType0 = 6,  // Type 0 fonts over a CIDFontType0 font
        kCIDFontType2 = 7,  // Type 0 fonts over a CIDFontType2 font
    };
    explicit GOVSelectFontType(long type = kComposite);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectFontType)
    bool Select(GOContentObject& object) override;
    static bool IsOfType(const GOFontResource& font, long type);

private:
    long fType;
};

// Selects the text objects whose font is (true) or is not (false) embedded as an OpenType
// program (FontFile3 of subtype OpenType).
class GOVSelectOpenTypeEmbedded : public GOVContentSelect {
public:
    explicit GOVSelectOpenTypeEmbedded(bool openType = true);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectOpenTypeEmbedded)
    bool Select(GOContentObject& object) override;
    static bool IsOpenTypeEmbedded(const GOFontResource& font);

private:
    bool fOpenType;
};

// Reports the selected text objects by the form of their font's embedding. With
// reportComplete, completely embedded fonts are reported (subsets are required); otherwise
// fonts embedded as subsets are. Fonts that are not embedded are never reported, nor are
// Type 3 fonts (embedded by nature, their glyphs are the document's own procedures). With
// compositeOnly only Type 0 fonts are judged. Logs "FontName", "FontType" and "IsSubset".
class GOVCheckFontComplSubset : public GOVContentCheck {
public:
    GOVCheckFontComplSubset(bool reportComplete = false, bool compositeOnly = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFontComplSubset)
    void Visit(GOContentObject& object) override;

private:
    bool fReportComplete;
    bool fCompositeOnly;
};

// Reports the selected text objects whose font is embedded as an OpenType program. With
// others, fonts embedded in other forms are reported instead. Logs "FontName" and "FontType".
// Each finding also marks the shared flag of a standard's checks.
class GOVCheckOpenTypeEmbedded : public GOVContentCheck {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    explicit GOVCheckOpenTypeEmbedded(bool others = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckOpenTypeEmbedded)
    void Visit(GOContentObject& object) override;

private:
    bool fOthers;
};
