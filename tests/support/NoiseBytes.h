#pragma once
#include <cstdint>
#include <string>

// Bytes that do not compress (a linear congruential sequence), for files of a known size
// whose streams cannot shrink. The seed carries on from call to call.
inline std::string NoiseBytes(size_t size, uint32_t& seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}
