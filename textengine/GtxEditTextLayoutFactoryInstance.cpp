#include <memory>

#include "GtxEditTextLayoutFactory.h"

namespace {

std::unique_ptr<GtxEditTextLayoutFactory>& FactorySlot() {
    static std::unique_ptr<GtxEditTextLayoutFactory> slot;
    return slot;
}

}  // namespace

GtxEditTextLayoutFactory& GtxEditTextLayoutFactory::GetEditTextLayoutFactory() {
    auto& slot = FactorySlot();
    if (!slot) slot.reset(new GtxEditTextLayoutFactory);
    return *slot;
}

void GtxEditTextLayoutFactory::DeleteEditTextLayoutFactory() {
    FactorySlot().reset();
}

void GtxEditTextLayoutFactory::SetEditTextLayoutFactory(GtxEditTextLayoutFactory* factory) {
    FactorySlot().reset(factory);
}
