#include "GtxEditTextLayoutFactory.h"

// The layout classes are added to the factory as they are built; until then every type is
// unsupported and the factory answers none.

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayout(GtxEditText&, const GtxEditTextLayoutType&, double) {
    return nullptr;
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateLayoutLike(GtxEditText&, const GtxEditTextLayout&) {
    return nullptr;
}

GtxEditTextLayout* GtxEditTextLayoutFactory::CreateEditTextLayoutInRect(const GtxEditTextLayoutType&, const GRect&,
                                                                        double, double, double, double, double) {
    return nullptr;
}
