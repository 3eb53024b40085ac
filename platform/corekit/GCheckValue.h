#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

// A 64-bit check value of bytes, taken over 8-byte words and started from `seed`: a change
// within one word always changes it (each step is one-to-one in the value so far), other
// damage but by a chance of about 2^-64. A few instructions a word, several times cheaper
// than Adler-32 or CRC-32. Not a digest: it finds damage, it proves nothing against intent.
//
// The words of each 32-byte block go to four lanes, combined after the blocks (one-to-one in
// each lane), the words after the last block to the combined value: four chains of
// multiplications run side by side where one would wait for each multiplication before it
// (large profiles and font programs are checked in every job).
inline uint64_t GCheckValue(std::string_view bytes, uint64_t seed = 0) {
    constexpr uint64_t kFactor = 0x9E3779B97F4A7C15ull;  // odd
    const char* const data = bytes.data();
    const size_t size = bytes.size();
    uint64_t lane[4] = {seed ^ size, seed + 1, seed + 2, seed + 3};
    size_t i = 0;
    for (; i + sizeof lane <= size; i += sizeof lane) {
        uint64_t words[4];
        std::memcpy(words, data + i, sizeof words);
        for (int k = 0; k < 4; ++k) lane[k] = (lane[k] ^ words[k]) * kFactor;
    }
    uint64_t value = lane[0];
    for (int k = 1; k < 4; ++k) value = (value ^ lane[k]) * kFactor;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        value = (value ^ word) * kFactor;
    }
    uint64_t last = 0;
    if (i < size) std::memcpy(&last, data + i, size - i);
    value = (value ^ last) * kFactor;
    return value ^ (value >> 29);
}
