#pragma once
#include <memory>
#include <utility>

#include "GException.h"

// What the preset store's clients share when they hand out a stored file: the file of type
// Acquired made from the arguments (a path, or none for a new file) and then prepared by the
// caller's step; nothing when it cannot be read, is not valid, or the step fails.
template <typename Acquired, typename Prepare, typename... Args>
std::unique_ptr<Acquired> AcquireValidStoreFile(Prepare prepare, Args&&... args) {
    try {
        auto acquired = std::make_unique<Acquired>(std::forward<Args>(args)...);
        if (!acquired->IsValid()) return nullptr;
        prepare(*acquired);
        return acquired;
    } catch (const GException&) {
        return nullptr;
    }
}

// The preparing step of a file handed out as it was read.
struct GpetKeepStoreFile {
    template <typename Acquired>
    void operator()(Acquired&) const {}
};
