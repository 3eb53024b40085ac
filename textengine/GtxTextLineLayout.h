#pragma once
#include "GtxEditTextLayout.h"

// The base of the line layouts: point text on one baseline at an angle. It keeps the line's
// bounding quad, the spacing the glyphs get and the rotation into the baseline frame.
class GtxTextLineLayout : public GtxEditTextLayout {
public:
    // A new layout for a new edit text.
    explicit GtxTextLineLayout(double angle);
    // Built from an existing layout of the same edit text: keeps the glyph positions and spacing.
    GtxTextLineLayout(const GtxTextLineLayout& other, bool fromLayout);
    // The rectangle form: character spacing c and word spacing w along a baseline at angle (the
    // baseline frame turns with the angle, as the vectors do).
    GtxTextLineLayout(double c, double w, double angle);

    bool IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const override;
    GSize GetGlyphSpacing(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t index) const override;
    GSize GetCharacterSpacing() const override { return fCharacterSpacing; }
    GSize GetWordSpacing() const override { return fWordSpacing; }
    int32_t FindGlyph(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) override;
    double GetAngle() const override { return fAngle; }
    GQuadPoint GetAreaQuad(GtxEditText* text, double margin) const override;
    void ResizeArea(GtxEditText& text, int32_t edge, const GSize& displacement) override;
    void Translate(GtxEditText& text, const GSize& displacement, GtxEditTextReflowCommandTable& commands) override;

    // Refreshes the advance offsets from the gaps (wide gaps become empty spaces) and, with
    // recompute, takes the spacing vectors as the mean offsets of the glyphs.
    virtual void ComputeSpacing(GtxEditText& text, bool recompute);
    // The line's bounding quad from the text's line quads.
    virtual void UpdateAreaQuad(GtxEditText& text);

protected:
    bool fFromLayout = false;
    GQuadPoint fAreaQuad;
    double fAngle = 0;
    GSize fCharacterSpacing;
    GSize fWordSpacing;
    GMatrix fToBaseline;
};

// A line aligned at an origin point; each alignment says which point of the line that is.
class GtxAlignedLineLayout : public GtxTextLineLayout {
public:
    explicit GtxAlignedLineLayout(double angle) : GtxTextLineLayout(angle) {}
    GtxAlignedLineLayout(const GtxAlignedLineLayout& other, bool fromLayout)
        : GtxTextLineLayout(other, fromLayout), fOrigin(other.fOrigin) {}
    GtxAlignedLineLayout(const GPoint& origin, double c, double w, double angle)
        : GtxTextLineLayout(c, w, angle), fOrigin(origin) {}

    void Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter, const GQuadPoint* areaQuad) override;
    void SetCharacterSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) override;
    void SetWordSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) override;

    // Takes the origin from the glyphs as they stand.
    virtual void ComputeOrigin(GtxEditText& text) = 0;

    const GPoint& GetOrigin() const { return fOrigin; }

protected:
    GPoint fOrigin;
};
