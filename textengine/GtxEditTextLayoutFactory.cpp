#include "GtxEditTextLayoutFactory.h"

#include "GtxAlignedParagraphLayout.h"
#include "GtxJustifiedParagraphLayout.h"
#include "GtxLineLayouts.h"
#include "GtxLayoutGeometry.h"

namespace {

// The copy of a layout of type T built from its settings.
template <class T>
GtxEditTextLayout* LikeLayout(const GtxEditTextLayout& layout) {
    const T* same = dynamic_cast<const T*>(&layout);
    return same ? new T(*same, true) : nullptr;
}

}  // namespace

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayout(GtxEditText&, const GtxEditTextLayoutType& type,
                                                          double angle) {
    if (type.kind == 0) {
        switch (type.alignment) {
            case 0:
                return new GtxLeftAlignedLineLayout(angle);
            case 1:
                return new GtxCenteredLineLayout(angle);
            case 2:
                return new GtxRightAlignedLineLayout(angle);
            case 3:
                return new GtxJustifiedLineLayout(angle);
            default:
                return nullptr;
        }
    }
    if (type.kind != 1) return nullptr;
    switch (type.alignment) {
        case 0:
            return new GtxLeftAlignParagraphLayout(angle);
        case 1:
            return new GtxCenteredParagraphLayout(angle);
        case 2:
            return new GtxRightAlignParagraphLayout(angle);
        case 3:
            return new GtxJustifiedParagraphLayout(angle);
        default:
            return nullptr;
    }
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayoutLike(GtxEditText&, const GtxEditTextLayout& layout) {
    GtxEditTextLayoutType type = layout.GetLayoutType();
    if (type.kind == 0) {
        switch (type.alignment) {
            case 0:
                return LikeLayout<GtxLeftAlignedLineLayout>(layout);
            case 1:
                return LikeLayout<GtxCenteredLineLayout>(layout);
            case 2:
                return LikeLayout<GtxRightAlignedLineLayout>(layout);
            case 3:
                return LikeLayout<GtxJustifiedLineLayout>(layout);
            default:
                return nullptr;
        }
    }
    if (type.kind != 1) return nullptr;
    switch (type.alignment) {
        case 0:
            return LikeLayout<GtxLeftAlignParagraphLayout>(layout);
        case 1:
            return LikeLayout<GtxCenteredParagraphLayout>(layout);
        case 2:
            return LikeLayout<GtxRightAlignParagraphLayout>(layout);
        case 3:
            return LikeLayout<GtxJustifiedParagraphLayout>(layout);
        default:
            return nullptr;
    }
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateEditTextLayoutInRect(const GtxEditTextLayoutType& type,
                                                                        const GRect& rect, double offset,
                                                                        double characterSpacing, double wordSpacing,
                                                                        double lineSpacing, double angle) {
    if (type.kind == 0) {
        // The origin on the first baseline at the alignment's edge or middle, turned with the
        // layout. Justified text has no rectangle form.
        const double y = rect.top - offset;
        switch (type.alignment) {
            case 0:
                return new GtxLeftAlignedLineLayout(GtxLayoutGeometry::Turned(GPoint(rect.left, y), angle),
                                                    characterSpacing, wordSpacing, angle);
            case 1:
                return new GtxCenteredLineLayout(
                    GtxLayoutGeometry::Turned(GPoint((rect.left + rect.right) / 2, y), angle), characterSpacing,
                    wordSpacing, angle);
            case 2:
                return new GtxRightAlignedLineLayout(GtxLayoutGeometry::Turned(GPoint(rect.right, y), angle),
                                                     characterSpacing, wordSpacing, angle);
            default:
                return nullptr;
        }
    }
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
