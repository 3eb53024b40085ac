#pragma once
#include "GtxAlignedParagraphLayout.h"

// Area text flush with both edges of the area. The layout learns the text's natural spacing
// (a glyph's advance offset as a fraction of its extent) and breaks the lines so that the
// spacing of the stretched lines stays as close to it as possible, never compressing a line
// that holds more than one word. Every line but the last runs from the left to the right edge;
// the last line keeps the natural spacing when it fits.
class GtxJustifiedParagraphLayout : public GtxAlignedParagraphLayout {
public:
    explicit GtxJustifiedParagraphLayout(double angle) : GtxAlignedParagraphLayout(angle) {}
    // From an existing layout: the natural spacing and the stretch of the lines come along, the
    // line ends are found anew. A clone (fromLayout false) copies everything.
    GtxJustifiedParagraphLayout(const GtxJustifiedParagraphLayout& other, bool fromLayout);

    GtxEditTextLayout* Clone() const override { return new GtxJustifiedParagraphLayout(*this, false); }
    GtxEditTextLayoutType GetLayoutType() const override { return GtxEditTextLayoutType{1, 3}; }
    GSize GetGlyphSpacing(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t index) const override;
    // The spacing follows from the area's width: setting it changes nothing.
    void SetCharacterSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    void SetWordSpacing(GtxEditText&, double, GtxEditTextReflowCommandTable&) override {}
    // Takes the text back to its natural spacing, then breaks and places the lines anew.
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;

    void StoreLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds,
                             bool recompute) override;
    void ComputeAnchor(GtxEditText& text, GPoint& anchor) override;
    void AlignLineReferences(GtxEditText& text) override;
    void MoveLineReferences(GtxEditText& text, int32_t edge, const GMatrix& translation) override;
    void TransformLineReferences(GtxEditText& text, const GMatrix& matrix) override;
    void BreakLines(GtxEditText& text, const GTable<GtxLayoutWord>& words, GTable<int32_t>& lineStarts,
                    GTable<int32_t>& lineEnds) override;
    bool UpdateLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts,
                              const GTable<int32_t>& lineEnds) override;
    void PlaceLines(GtxEditText& text, GtxEditTextReflowCommandTable& commands, const GTable<int32_t>& lineStarts,
                    const GTable<int32_t>& lineEnds) override;

    // Puts a line's start on the area's left edge and its end on the right edge, both on the
    // baseline halfway between them.
    virtual void StretchLineReference(GPoint& start, GPoint& end) const;
    virtual void RestoreNaturalSpacing(GtxEditText& text);
    // The factor that makes the advances of first … lastInk span target (lastInk counts with
    // its extent only); 1 where the natural advance is 0, never below 0.
    virtual GSize ComputeStretchFactor(GtxEditText& text, const GSize& target, int32_t first, int32_t lastInk,
                                       int32_t last) const;
    virtual GSize ComputeGlyphStretchFactor(GtxEditText& text, const GSize& target, int32_t index) const;
    // The extents and the stretched advance offsets of the placeable glyphs of first … last; the
    // glyphs themselves are not changed.
    virtual void ApplyStretchFactor(GtxEditText& text, const GSize& factor, int32_t first, int32_t last,
                                    GTable<GSize>& extents, GTable<GSize>& offsets) const;
    virtual GSize AverageSpacingRatio(const GTable<GSize>& extents, const GTable<GSize>& offsets) const;
    virtual void ComputeLineStretchFactors(GtxEditText& text, const GTable<int32_t>& lineStarts,
                                           const GTable<int32_t>& lineEnds, GTable<GSize>& factors) const;
    // The natural offsets of first … last; false (tables cleared) when the line at natural
    // spacing is longer than lineVector. natural is its natural advance in both cases.
    virtual bool FitNaturalSpacing(GtxEditText& text, const GSize& lineVector, int32_t first, int32_t lastInk,
                                   int32_t last, GTable<GSize>& extents, GTable<GSize>& offsets, GSize& natural) const;
    virtual void UpdateSpacingAverages(GtxEditText& text);

    const GSize& GetSpacingRatio() const { return fSpacingRatio; }
    const GTable<GSize>& GetLineStretchFactors() const { return fLineStretchFactors; }
    const GTable<GSize>& GetLineSpacingRatios() const { return fLineSpacingRatios; }
    const GTable<GPoint>& GetLineStarts() const { return fLineStarts; }
    const GTable<GPoint>& GetLineEnds() const { return fLineEnds; }

private:
    GSize fSpacingRatio;
    GTable<GSize> fLineStretchFactors;
    GTable<GSize> fLineSpacingRatios;
    GTable<GPoint> fLineStarts;
    GTable<GPoint> fLineEnds;
};
