#include "GtxEditTextLayoutFactory.h"

#include "GtxAlignedParagraphLayout.h"

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayout(GtxEditText&, const GtxEditTextLayoutType& type,
                                                          double angle) {
    if (type.kind != 1) return nullptr;
    switch (type.alignment) {
        case 0:
            return new GtxLeftAlignParagraphLayout(angle);
        case 1:
            return new GtxCenteredParagraphLayout(angle);
        case 2:
            return new GtxRightAlignParagraphLayout(angle);
        default:
            return nullptr;
    }
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayoutLike(GtxEditText&, const GtxEditTextLayout& layout) {
    GtxEditTextLayoutType type = layout.GetLayoutType();
    if (type.kind != 1) return nullptr;
    switch (type.alignment) {
        case 0:
            return new GtxLeftAlignParagraphLayout(static_cast<const GtxLeftAlignParagraphLayout&>(layout), true);
        case 1:
            return new GtxCenteredParagraphLayout(static_cast<const GtxCenteredParagraphLayout&>(layout), true);
        case 2:
            return new GtxRightAlignParagraphLayout(static_cast<const GtxRightAlignParagraphLayout&>(layout), true);
        default:
            return nullptr;
    }
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateEditTextLayoutInRect(const GtxEditTextLayoutType& type,
                                                                        const GRect& rect, double offset,
                                                                        double characterSpacing, double wordSpacing,
                                                                        double lineSpacing, double angle) {
    if (type.kind != 1) return nullptr;
    switch (type.alignment) {
        case 0:
            return new GtxLeftAlignParagraphLayout(rect, offset, characterSpacing, wordSpacing, lineSpacing, angle);
        case 1:
            return new GtxCenteredParagraphLayout(rect, offset, characterSpacing, wordSpacing, lineSpacing, angle);
        case 2:
            return new GtxRightAlignParagraphLayout(rect, offset, characterSpacing, wordSpacing, lineSpacing, angle);
        default:
            return nullptr;
    }
}
