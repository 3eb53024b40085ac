#pragma once
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayout.h"

// Marks the start of every line of a paragraph but the first. It has no page object and no
// geometry; paragraph layouts insert it in front of a line's first glyph and remove them all at
// the start of every layout run.
class GtxEditTextLineBreakGlyph : public GtxEditTextDefaultGlyph {
public:
    int32_t GetType() const override { return kGtxLineBreakGlyph; }
};

// The base of the area-text layouts: text set in lines inside a rectangle (the area). It keeps
// the area in the baseline frame and as a page quad, the anchor where the first line starts,
// the character, word and line spacing, and the rotations between the two frames.
class GtxTextParagraphLayout : public GtxEditTextLayout {
public:
    explicit GtxTextParagraphLayout(double angle);
    // From an existing layout of the same edit text.
    GtxTextParagraphLayout(const GtxTextParagraphLayout& other, bool fromLayout);
    // The rectangle form: the layout's anchor is given; spacing c, w along the baseline, line
    // distance l. A non-zero angle (degrees) turns the anchor and the vectors about the page
    // origin, and the rectangle is the area in the frame turned with them.
    GtxTextParagraphLayout(const GRect& rect, const GPoint& anchor, double c, double w, double l, double angle);

    void Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter, const GQuadPoint* areaQuad) override;
    bool IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const override;
    GSize GetGlyphSpacing(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t index) const override;
    GSize GetCharacterSpacing() const override { return fCharacterSpacing; }
    GSize GetWordSpacing() const override { return fWordSpacing; }
    void SetCharacterSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) override;
    void SetWordSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) override;
    int32_t FindGlyph(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) override;
    double GetAngle() const override { return fAngle; }
    GQuadPoint GetAreaQuad(GtxEditText* text, double margin) const override;
    void ResizeArea(GtxEditText& text, int32_t edge, const GSize& displacement) override;
    void Translate(GtxEditText& text, const GSize& displacement, GtxEditTextReflowCommandTable& commands) override;

    // An empty text: default spacing, an area ten font sizes wide around the Start glyph.
    virtual void InitializeEmpty(GtxEditText& text);
    virtual void InitializeEmptyLines(GtxEditText& text);
    // Recognises the lines of the text as it stands and marks them with line-break glyphs.
    virtual void AnalyseLines(GtxEditText& text, bool recompute);
    virtual void StoreLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts,
                                     const GTable<int32_t>& lineEnds, bool recompute) = 0;
    // The line distance from the lines as they stand; true when any line was found.
    virtual bool ComputeLineSpacing(GtxEditText& text);
    // The bounds of the ink of every line (trailing spaces left out); true when any line was found.
    virtual bool ComputeTextBounds(GtxEditText& text, GRect& rect, GQuadPoint& quad);
    virtual void ComputeAnchor(GtxEditText& text, GPoint& anchor) = 0;
    virtual void AlignLineReferences(GtxEditText& text) = 0;
    virtual void MoveLineReferences(GtxEditText& text, int32_t edge, const GMatrix& translation) = 0;
    virtual void TransformLineReferences(GtxEditText& text, const GMatrix& matrix) = 0;
    virtual void ApplySpacing(GtxEditText& text, double spacing, int32_t mask, GSize& current);

    const GRect& GetAreaRect() const { return fAreaRect; }
    const GPoint& GetAnchor() const { return fAnchor; }
    GSize GetLineSpacing() const { return fLineSpacing; }

protected:
    // Rebuilds the page quad from the baseline-frame rectangle.
    void RebuildAreaQuad();
    // Makes the rectangle the bounds of the quad's corners in the baseline frame.
    void SetAreaFromQuad(const GQuadPoint& quad);
    void PutStartOnAnchor(GtxEditText& text);

    bool fFromLayout = false;
    GQuadPoint fAreaQuad;
    GPoint fAnchor;
    GRect fAreaRect;
    double fAngle = 0;
    GSize fCharacterSpacing;
    GSize fWordSpacing;
    GSize fLineSpacing;
    GMatrix fToPage;
    GMatrix fToBaseline;
};
