#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GOContent.h"
#include "GOutline.h"
#include "GString.h"

class GOFontResource;

// One piece of a shown string: character codes, then a position adjustment as in a TJ array
// (in thousandths of a text space unit, positive moves back).
struct GOTextRun {
    std::string codes;
    double kerning = 0;
};

// Text shown by one text-showing operator: the codes with their adjustments, the text matrix
// at its start and the graphic state (font, size and spacings live in the text sub-state).
class GOTextBase : public GOElement {
public:
    static GOObjectType GetClassType();

    GOContentObject* GetContentObject() { return this; }
    const GOContentObject* GetContentObject() const { return this; }

    const GMatrix& GetStartMatrix() const { return fStartMatrix; }
    void SetStartMatrix(const GMatrix& m) {
        fStartMatrix = m;
        Changed();
    }
    // The text matrix after the text (where the next text would start).
    GMatrix GetEndMatrix() const;

    // Runs.
    long GetNrTextRuns() const { return long(fRuns.size()); }
    const GOTextRun& GetTextRun(long i) const { return fRuns[size_t(i)]; }
    const std::string& GetTextRunBuffer(long i) const { return fRuns[size_t(i)].codes; }
    void SetTextRun(long i, const GOTextRun& run);
    void SetTextRuns(std::vector<GOTextRun> runs) {
        fRuns = std::move(runs);
        Changed();
    }
    const std::vector<GOTextRun>& GetTextRuns() const { return fRuns; }
    // Appends a character code (in the font's code length) and, when kerning is not 0, an adjustment after it.
    void AddCharCode(uint32_t code, double kerning = 0);
    void AddKerning(double kerning);
    // Appends codes as they are.
    void AddCodes(const std::string& codes);
    // All codes of the text in order.
    std::string GetCodes() const;

    // The decoded text.
    GString GetString() const;
    long GetNumberOfGlyphs() const;

    // Text state shorthands.
    const std::shared_ptr<GOFontResource>& GetFont() const { return GetGraphicState().GetFont(); }
    void SetFont(std::shared_ptr<GOFontResource> font) { EditGraphicState().SetFont(std::move(font)); }
    double GetFontSize() const { return GetGraphicState().GetFontSize(); }
    void SetFontSize(double size) { EditGraphicState().SetFontSize(size); }
    double GetCharSpacing() const { return GetGraphicState().GetTextState()->charSpacing; }
    void SetCharSpacing(double v) { EditGraphicState().EditTextState().charSpacing = v; }
    double GetWordSpacing() const { return GetGraphicState().GetTextState()->wordSpacing; }
    void SetWordSpacing(double v) { EditGraphicState().EditTextState().wordSpacing = v; }
    // Spacings in em of the font size.
    void SetCharSpacingInEm(double em) { SetCharSpacing(em * GetFontSize()); }
    void SetWordSpacingInEm(double em) { SetWordSpacing(em * GetFontSize()); }
    double GetHorizontalScale() const { return GetGraphicState().GetTextState()->horizontalScale; }
    void SetHorizontalScale(double percent) { EditGraphicState().EditTextState().horizontalScale = percent; }
    double GetLeading() const { return GetGraphicState().GetTextState()->leading; }
    void SetLeading(double v) { EditGraphicState().EditTextState().leading = v; }
    double GetRise() const { return GetGraphicState().GetTextState()->rise; }
    void SetRise(double v) { EditGraphicState().EditTextState().rise = v; }
    int GetRenderMode() const { return GetGraphicState().GetTextRenderMode(); }
    void SetRenderMode(int mode) { EditGraphicState().EditTextState().renderMode = mode; }
    bool InVerticalWritingMode() const;

    // Geometry, in the space of the text's content (through the text matrix and the CTM).
    // The base line from the start to the end of the text; false for text without a font.
    bool GetBaseLine(GPoint& start, GPoint& end) const;
    // The quad between descent and ascent along the text.
    void GetBoundingBox(GQuadPoint& quad) const;
    using GOContentObject::GetBoundingBox;
    // The font size as it appears on the page (size times the vertical scale of text matrix and CTM).
    double GetRealPointSize() const;
    // An estimate of the height of a capital M on the page.
    double GetMSizeEstimate() const;
    // The advance of the whole text in unscaled text space (x for horizontal, y for vertical writing).
    double GetAdvance() const;

protected:
    GOTextBase() = default;
    explicit GOTextBase(const GOGraphicState& state) : GOElement(state) {}
    GOTextBase(const GOTextBase& o) = default;
    GRect ComputeContentBox(bool& empty) const override;
    void OnChanged() override { fAdvanceKnown = false; }

private:
    GMatrix fStartMatrix;
    std::vector<GOTextRun> fRuns;
    mutable double fAdvance = 0;
    mutable bool fAdvanceKnown = false;
};

// Text that is painted (render modes 0 to 6; modes 4 to 6 also clip, through a text clipping group).
class GOText : public GOTextBase {
public:
    GOText() = default;
    // Text in the state's font: encoded with the font's encoding (characters the font cannot
    // encode are left out).
    GOText(const GString& text, const GOGraphicState& state);
    GOText(const GOTextBase& text, const GOGraphicState& state);
    GO_DECLARE_CONTENT_TYPE(GOText, kText)
    explicit GOText(const GOGraphicState& state) : GOTextBase(state) {}
};

// Text that only adds to the clip (render mode 7, or the clipping part of modes 4 to 6).
class GOClipText : public GOTextBase {
public:
    GOClipText() = default;
    explicit GOClipText(const GOGraphicState& state) : GOTextBase(state) {}
    GOClipText(const GOTextBase& text, const GOGraphicState& state);
    GO_DECLARE_CONTENT_TYPE(GOClipText, kClipText)
};

// The clip texts of one text object (BT … ET): together they form one clip.
class GOTextClippingGroup : public GOContentObject {
public:
    GOTextClippingGroup() = default;
    GO_DECLARE_CONTENT_KIND(kTextClippingGroup)
    std::unique_ptr<GOContentObject> Clone() const override;

    void AddClipObject(std::shared_ptr<GOClipText> text) {
        if (text) fTexts.push_back(std::move(text));
    }
    size_t GetCount() const { return fTexts.size(); }
    const std::shared_ptr<GOClipText>& GetClipText(size_t i) const { return fTexts[i]; }
    const std::vector<std::shared_ptr<GOClipText>>& GetClipTexts() const { return fTexts; }

protected:
    GRect ComputeContentBox(bool& empty) const override;

private:
    std::vector<std::shared_ptr<GOClipText>> fTexts;
};

// Walks the glyphs of a text: codes, positions, widths and outlines.
class GOTextIterator {
public:
    explicit GOTextIterator(const GOTextBase& text);

    bool IsValid() const { return !fDone; }
    void Next();

    uint32_t GetCharCode() const { return fCode; }
    int GetCodeLength() const { return fCodeLength; }
    std::u16string GetUnicode() const;
    // Glyph space to the text's content space for the current glyph (font matrix included).
    GMatrix GetGlyphRenderMatrix() const;
    // The displacement after the glyph in unscaled text space, spacings included.
    double GetCharWidth() const { return fAdvance; }
    // The glyph's width from the font, in 1/1000 em.
    double GetGlyphWidth() const { return fGlyphWidth; }
    // The displacement from the text's start to the current glyph's origin in unscaled text
    // space (spacings, scaling and adjustments included): the glyph starts at the text matrix
    // moved by this much along x (y in vertical writing).
    double GetOffset() const { return fOffset; }
    // The glyph's outline in the text's content space; false for Type 3 fonts, fonts that
    // are not embedded and missing glyphs.
    bool GetGlyphOutLine(GOutline& out) const;
    // True when a string could not be split into whole character codes.
    bool CharStringToCharCodesFailed() const { return fFailed; }

private:
    void Load();
    const GOTextBase& fText;
    std::shared_ptr<GOFontResource> fFont;
    size_t fRun = 0, fPos = 0;
    bool fDone = false, fFailed = false;
    uint32_t fCode = 0;
    int fCodeLength = 1;
    double fOffset = 0;  // text-space displacement before the current glyph
    double fAdvance = 0, fGlyphWidth = 0;
    GMatrix fTextToContent;
};
