// Makes the layout of a kind and alignment. One process-wide factory, made on first use and
// deleted by the text engine's last stop.
#pragma once

#include "GtxEditTextLayout.h"

class GtxEditTextLayoutFactory {
public:
    virtual ~GtxEditTextLayoutFactory() = default;

    // The process-wide factory.
    static GtxEditTextLayoutFactory& GetEditTextLayoutFactory();
    static void DeleteEditTextLayoutFactory();
    // Installs another factory (owned from now on; null puts the standard one back on next use).
    static void SetEditTextLayoutFactory(GtxEditTextLayoutFactory* factory);

    // Each returns a new layout owned by the caller, or null for an unsupported type: kind 0
    // (line) and 1 (paragraph) with alignment 0 left, 1 centred, 2 right, 3 justified.
    // From a type and an angle (degrees).
    virtual GtxEditTextLayout* CreateLayout(GtxEditText& text, const GtxEditTextLayoutType& type, double angleDegrees);
    // The same type as `layout`, built from its settings.
    virtual GtxEditTextLayout* CreateLayoutLike(GtxEditText& text, const GtxEditTextLayout& layout);
    // For a rectangle: kind 0 or 1 with alignment 0 to 2 only (justified text has no
    // rectangle form). `offset` is the distance of the
    // first baseline below the top.
    virtual GtxEditTextLayout* CreateEditTextLayoutInRect(const GtxEditTextLayoutType& type, const GRect& rect,
                                                          double offset, double charSpacing, double wordSpacing,
                                                          double lineSpacing, double angleDegrees);
};
