#pragma once
// Reading a glyph's points and advance, and the comparisons the layouts make at the precision in
// force (a layout run sets a hundredth of a point).
#include "GMathLib.h"
#include "GtxEditTextGlyphs.h"

namespace GtxGlyphPoints {

inline GPoint StartOf(const GtxEditTextGlyphBase* glyph) {
    GPoint s, e;
    glyph->GetPoints(s, e);
    return s;
}

inline GPoint EndOf(const GtxEditTextGlyphBase* glyph) {
    GPoint s, e;
    glyph->GetPoints(s, e);
    return e;
}

inline GSize AdvanceOf(const GtxEditTextGlyphBase* glyph) {
    GSize offset;
    glyph->GetAdvanceOffset(offset);
    return offset;
}

// v divided by the extent per component, 0 where the extent component is 0.
inline GSize RatioOf(const GSize& v, const GSize& extent) {
    return GSize(extent.width != 0 ? v.width / extent.width : 0, extent.height != 0 ? v.height / extent.height : 0);
}

inline bool EqualWithin(double a, double b, double tolerance) {
    return GMathLib::AreEqual(a, b, tolerance, GLocalPrecisionSetter::GetPrecisionType());
}

inline bool IsZero(double v) {
    return GMathLib::AreEqual(v, 0, GLocalPrecisionSetter::GetPrecision(), GLocalPrecisionSetter::GetPrecisionType());
}

// Vectors of ink glyphs and of space-like glyphs summed apart, for their means: the ink mean
// is the zero vector without ink glyphs, the space mean the ink mean without space-like ones.
struct SpacingMeans {
    GSize inkSum, spaceSum;
    int32_t inkCount = 0, spaceCount = 0;

    void Add(const GtxEditTextGlyphBase* glyph, const GSize& v) {
        if (glyph->IsType(kGtxMaskSpaceLike)) {
            spaceSum = GSize(spaceSum.width + v.width, spaceSum.height + v.height);
            ++spaceCount;
        } else {
            inkSum = GSize(inkSum.width + v.width, inkSum.height + v.height);
            ++inkCount;
        }
    }
    GSize Ink() const { return inkCount > 0 ? GSize(inkSum.width / inkCount, inkSum.height / inkCount) : GSize(); }
    GSize Space() const {
        return spaceCount > 0 ? GSize(spaceSum.width / spaceCount, spaceSum.height / spaceCount) : Ink();
    }
    bool IsEmpty() const { return inkCount == 0 && spaceCount == 0; }
};

}  // namespace GtxGlyphPoints
