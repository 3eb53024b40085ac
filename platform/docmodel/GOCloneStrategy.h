#pragma once
#include <memory>

#include "GACloneStrategy.h"

class GOFontResource;
class GOColorSpaceResource;

// Copies object-model resources (fonts, colour spaces, any PDF object) into a target
// document through a low-level clone strategy.
class GOCloneStrategy {
public:
    virtual ~GOCloneStrategy() = default;
    virtual GAObject Clone(const GAObject& source) { return fImpl->Clone(source); }
    virtual void NewStartpoint() { fImpl->NewStartpoint(); }
    const GADoc& GetTarget() const { return fImpl->GetTarget(); }
    GACloneStrategy& GetStrategy() { return *fImpl; }

    // The resource as an object of the target document.
    std::shared_ptr<GOFontResource> CloneFont(const GOFontResource& font);
    std::shared_ptr<GOColorSpaceResource> CloneColorSpace(const GOColorSpaceResource& space);

protected:
    explicit GOCloneStrategy(std::unique_ptr<GACloneStrategy> impl) : fImpl(std::move(impl)) {}
    std::unique_ptr<GACloneStrategy> fImpl;
};

// Deep copies whose resources are merged: a resource copied again, also after a new start
// point, is the one copy made before.
class GOCloneStrategyMergeRes : public GOCloneStrategy {
public:
    explicit GOCloneStrategyMergeRes(const GADoc& target)
        : GOCloneStrategy(std::make_unique<GADeepCloneStrategy>(target)) {}
    void NewStartpoint() override {}
};

// Copies of the objects alone, sharing what they refer to within one document.
class GOCloneStrategyShallow : public GOCloneStrategy {
public:
    explicit GOCloneStrategyShallow(const GADoc& target)
        : GOCloneStrategy(std::make_unique<GAShallowCloneStrategy>(target)) {}
};

// Deep copies; with newStartPerCopy every Clone is a start point of its own, so that no
// two copies share a resource.
class GOCloneStrategyDeepRes : public GOCloneStrategy {
public:
    GOCloneStrategyDeepRes(const GADoc& target, bool newStartPerCopy)
        : GOCloneStrategy(std::make_unique<GADeepCloneStrategy>(target)), fNewStartPerCopy(newStartPerCopy) {}
    GAObject Clone(const GAObject& source) override {
        if (fNewStartPerCopy) fImpl->NewStartpoint();
        return fImpl->Clone(source);
    }

private:
    bool fNewStartPerCopy;
};
