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

// A new layout of type T at an angle.
template <class T>
GtxEditTextLayout* NewLayout(double angle) {
    return new T(angle);
}

// How to make a layout of one type: new at an angle, or as the copy of another.
struct GtxLayoutMakers {
    GtxEditTextLayout* (*make)(double angle);
    GtxEditTextLayout* (*like)(const GtxEditTextLayout& layout);
};

template <class T>
constexpr GtxLayoutMakers MakersOf() {
    return {NewLayout<T>, LikeLayout<T>};
}

// The makers of a layout type: kind 0 line, 1 paragraph; alignment 0 left, 1 centred,
// 2 right, 3 justified. Null for any other type.
const GtxLayoutMakers* MakersFor(const GtxEditTextLayoutType& type) {
    static const GtxLayoutMakers kMakers[2][4] = {
        {MakersOf<GtxLeftAlignedLineLayout>(), MakersOf<GtxCenteredLineLayout>(), MakersOf<GtxRightAlignedLineLayout>(),
         MakersOf<GtxJustifiedLineLayout>()},
        {MakersOf<GtxLeftAlignParagraphLayout>(), MakersOf<GtxCenteredParagraphLayout>(),
         MakersOf<GtxRightAlignParagraphLayout>(), MakersOf<GtxJustifiedParagraphLayout>()},
    };
    if (type.kind < 0 || type.kind > 1 || type.alignment < 0 || type.alignment > 3) return nullptr;
    return &kMakers[type.kind][type.alignment];
}

}  // namespace

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayout(GtxEditText&, const GtxEditTextLayoutType& type,
                                                          double angle) {
    const GtxLayoutMakers* makers = MakersFor(type);
    return makers ? makers->make(angle) : nullptr;
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayoutLike(GtxEditText&, const GtxEditTextLayout& layout) {
    const GtxLayoutMakers* makers = MakersFor(layout.GetLayoutType());
    return makers ? makers->like(layout) : nullptr;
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
