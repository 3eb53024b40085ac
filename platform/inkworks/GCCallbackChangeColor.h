#pragma once
#include <cstdint>

// A host's callback that may change a colour before it is converted (installed with
// GFunctor<GCCallbackChangeColor>).
class GCCallbackChangeColor {
public:
    virtual ~GCCallbackChangeColor() = default;
    // Returns true when it changed the values.
    virtual bool ChangeColor(int32_t colorType, double* values, int count) = 0;
};
