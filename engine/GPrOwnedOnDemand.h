#pragma once
#include <memory>

// The object a slot owns, made with its defaults on the first request.
template <class T>
T* GPrOwnedOnDemand(std::unique_ptr<T>& slot) {
    if (!slot) slot = std::make_unique<T>();
    return slot.get();
}
