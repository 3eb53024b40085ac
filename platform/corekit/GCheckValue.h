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
    // (Four variables and words read one by one: kept in registers, not in memory.)
    uint64_t lane0 = seed ^ size, lane1 = seed + 1, lane2 = seed + 2, lane3 = seed + 3;
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        uint64_t w0, w1, w2, w3;
        std::memcpy(&w0, data + i, 8);
        std::memcpy(&w1, data + i + 8, 8);
        std::memcpy(&w2, data + i + 16, 8);
        std::memcpy(&w3, data + i + 24, 8);
        lane0 = (lane0 ^ w0) * kFactor;
        lane1 = (lane1 ^ w1) * kFactor;
        lane2 = (lane2 ^ w2) * kFactor;
        lane3 = (lane3 ^ w3) * kFactor;
    }
    uint64_t value = lane0;
    value = (value ^ lane1) * kFactor;
    value = (value ^ lane2) * kFactor;
    value = (value ^ lane3) * kFactor;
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
