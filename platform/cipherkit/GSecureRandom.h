#pragma once
#include <cstddef>

#include "GBuffer.h"

// Random bytes from the operating system's cryptographically secure generator.
class GSecureRandom {
public:
    // Raises GException when the generator fails.
    static GBuffer Bytes(size_t count);
};
