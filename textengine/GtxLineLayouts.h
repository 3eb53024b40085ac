// The line layouts of point text: all glyphs on one baseline, without line breaking. The left,
// right and centred lines keep one point of the line (the origin) fixed and chain the glyphs
// from it with each glyph's own advance offset; the justified line keeps both ends fixed and
// scales every advance by one common factor so that the text fills the line.
#pragma once

#include "GtxTextLineLayout.h"

// The left, centred and right lines: Alignment 0, 1 or 2 as in the layout type. Derived is
// the concrete layout, which the clone makes.
template <class Derived, int Alignment>
class GtxPointAlignedLineLayout : public GtxAlignedLineLayout {
public:
    explicit GtxPointAlignedLineLayout(double angle) : GtxAlignedLineLayout(angle) {}
    GtxPointAlignedLineLayout(const GtxPointAlignedLineLayout& other, bool fromLayout)
        : GtxAlignedLineLayout(other, fromLayout) {}
    GtxPointAlignedLineLayout(const GPoint& origin, double c, double w, double angle)
        : GtxAlignedLineLayout(origin, c, w, angle) {}

    GtxEditTextLayout* Clone() const override { return new Derived(static_cast<const Derived&>(*this), false); }
    GtxEditTextLayoutType GetLayoutType() const override { return GtxEditTextLayoutType{0, Alignment}; }
};

// The origin is the start of the line.
class GtxLeftAlignedLineLayout : public GtxPointAlignedLineLayout<GtxLeftAlignedLineLayout, 0> {
public:
    using GtxPointAlignedLineLayout::GtxPointAlignedLineLayout;
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;
    void ComputeOrigin(GtxEditText& text) override;
};

// The origin is the end of the line: the last placeable glyph ends on it.
class GtxRightAlignedLineLayout : public GtxPointAlignedLineLayout<GtxRightAlignedLineLayout, 2> {
public:
    using GtxPointAlignedLineLayout::GtxPointAlignedLineLayout;
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;
    void ComputeOrigin(GtxEditText& text) override;
};

// The origin is the middle of the line.
class GtxCenteredLineLayout : public GtxPointAlignedLineLayout<GtxCenteredLineLayout, 1> {
public:
    using GtxPointAlignedLineLayout::GtxPointAlignedLineLayout;
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;
    void ComputeOrigin(GtxEditText& text) override;
};

// Both ends of the line stay where they are; the advances stretch or shrink by one common
// factor (never below zero) so that the last glyph ends on the line's end.
class GtxJustifiedLineLayout : public GtxTextLineLayout {
public:
    explicit GtxJustifiedLineLayout(double angle) : GtxTextLineLayout(angle) {}
    GtxJustifiedLineLayout(const GtxJustifiedLineLayout& other, bool fromLayout)
        : GtxTextLineLayout(other, fromLayout),
          fLineStart(other.fLineStart),
          fLineEnd(other.fLineEnd),
          fCharacterRatio(other.fCharacterRatio),
          fWordRatio(other.fWordRatio) {}

    GtxEditTextLayout* Clone() const override { return new GtxJustifiedLineLayout(*this, false); }
    GtxEditTextLayoutType GetLayoutType() const override { return GtxEditTextLayoutType{0, 3}; }
    void Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter, const GQuadPoint* areaQuad) override;
    // New glyphs get the line's current ratio of their extent.
    GSize GetGlyphSpacing(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t index) const override;
    // The spacing follows from the line's ends: setting it changes nothing.
    void SetCharacterSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    void SetWordSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;

    // With recompute, the ends come from the glyphs as they stand; the Start glyph goes onto
    // the line's start.
    virtual void ComputeLineEnds(GtxEditText& text, bool recompute);
    // The mean advance offset of ink and of space-like glyphs as a fraction of their extent.
    virtual void ComputeSpacingRatios(GtxEditText& text);

    const GPoint& GetLineStart() const { return fLineStart; }
    const GPoint& GetLineEnd() const { return fLineEnd; }
    const GSize& GetCharacterRatio() const { return fCharacterRatio; }
    const GSize& GetWordRatio() const { return fWordRatio; }

private:
    GPoint fLineStart;
    GPoint fLineEnd;
    GSize fCharacterRatio;
    GSize fWordRatio;
};
