// The interface of the layouts that place an edit text's glyphs (line layouts set point text
// on one baseline, paragraph layouts break area text into lines inside a rectangle). The
// concrete layouts live in their own files.
#pragma once

#include <cstdint>

#include "GGeometry.h"
#include "GtxGlyphNavigator.h"

class GtxEditText;
class GtxEditTextGlyphBase;
class GtxEditTextReflowCommandTable;

// {kind, alignment}: kind 0 line, 1 paragraph; alignment 0 left, 1 centred, 2 right,
// 3 justified.
struct GtxEditTextLayoutType {
    int32_t kind = 0;
    int32_t alignment = 0;
    GtxEditTextLayoutType() = default;
    GtxEditTextLayoutType(int32_t k, int32_t a) : kind(k), alignment(a) {}
    bool operator==(const GtxEditTextLayoutType& o) const { return kind == o.kind && alignment == o.alignment; }
    bool operator!=(const GtxEditTextLayoutType& o) const { return !(*this == o); }
};

class GtxEditTextLayout;

// Sorts the glyphs strictly between the Start and the End glyph into a layout's reading order
// (its IsBefore). A disabled sorter, or a table of fewer than 3 glyphs, is left as it is.
class GtxGlyphSorter {
public:
    GtxGlyphSorter(GtxGlyphTable& glyphs, bool enabled) : fGlyphs(glyphs), fDisabled(!enabled) {}
    void SortGlyphs(GtxEditTextLayout& layout);
    bool IsDisabled() const { return fDisabled; }

private:
    GtxGlyphTable& fGlyphs;
    bool fDisabled;
};

// Directions of FindGlyph: 0 backward, 1 forward, 2 the line above, 3 the line below.
// Units: 0 one caret stop, 1 a word, 2 to the start or end.
class GtxEditTextLayout {
public:
    virtual ~GtxEditTextLayout() = default;
    // A copy owned by the caller.
    virtual GtxEditTextLayout* Clone() const = 0;
    virtual GtxEditTextLayoutType GetLayoutType() const = 0;
    // Called once by the edit text right after the layout is installed. `areaQuad` may be null.
    virtual void Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter, const GQuadPoint* areaQuad) = 0;
    // True when a comes before b in reading order.
    virtual bool IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const = 0;
    // The advance offset the layout gives the glyph at `index`.
    virtual GSize GetGlyphSpacing(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t index) const = 0;
    virtual GSize GetCharacterSpacing() const = 0;
    virtual GSize GetWordSpacing() const = 0;
    virtual void SetCharacterSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) = 0;
    virtual void SetWordSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) = 0;
    // Places every glyph and records a command for every move of a glyph with page text.
    virtual void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) = 0;
    virtual int32_t FindGlyph(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) = 0;
    // Degrees, counter-clockwise.
    virtual double GetAngle() const = 0;
    // The area of the layout in page space; its valid flag is false when there is none.
    virtual GQuadPoint GetAreaQuad(GtxEditText* text, double margin) const = 0;
    // edge 0 left, 1 right.
    virtual void ResizeArea(GtxEditText& text, int32_t edge, const GSize& displacement) = 0;
    virtual void Translate(GtxEditText& text, const GSize& displacement, GtxEditTextReflowCommandTable& commands) = 0;
};
