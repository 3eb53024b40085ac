#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

// A 64-bit check value of bytes, taken over 8-byte words and started from `seed`: a change
// within one word always changes it (each step is one-to-one in the value so far), other
// damage but by a chance of about 2^-64. A few instructions a word, several times cheaper
// than Adler-32 or CRC-32. Not a digest: it finds damage, it proves nothing against intent.
inline uint64_t GCheckValue(std::string_view bytes, uint64_t seed = 0) {
    constexpr uint64_t kFactor = 0x9E3779B97F4A7C15ull;  // odd
    uint64_t value = seed ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        value = (value ^ word) * kFactor;
    }
    uint64_t last = 0;
    if (i < bytes.size()) std::memcpy(&last, bytes.data() + i, bytes.size() - i);
    value = (value ^ last) * kFactor;
    return value ^ (value >> 29);
}
