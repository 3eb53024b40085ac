#pragma once
#include <cstddef>
#include <string>

// Bytes that compress somewhat (like a profile's tables or a font program), different per
// seed: every `every`-th byte from a linear congruential sequence, the others counting up
// once per `run` bytes.
inline std::string CompressibleBytes(size_t size, unsigned seed, size_t every, size_t run) {
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<char>((i % every == 0) ? (x >> 16) & 0xFF : (i / run) & 0xFF);
    }
    return out;
}
