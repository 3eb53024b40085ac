// GCheckValue: every change of a single byte, of the length or of the seed changes the value,
// wherever the byte lies (in a lane of a block, in a word after the blocks, in the last part
// word).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GCheckValue.h"

namespace {
std::string CheckedBytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + 7) ^ (i >> 8));
    return s;
}

TEST(CheckValue, EveryChangedByteChangesTheValue) {
    for (const size_t size : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 257}) {
        SCOPED_TRACE(size);
        const std::string original = CheckedBytes(size);
        const uint64_t value = GCheckValue(original);
        EXPECT_EQ(GCheckValue(original), value);
        for (size_t at = 0; at < size; ++at)
            for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::string changed = original;
                changed[at] = static_cast<char>(changed[at] ^ flip);
                EXPECT_NE(GCheckValue(changed), value) << "byte " << at << " flip " << int(flip);
            }
    }
}

TEST(CheckValue, LengthAndSeedCount) {
    // Runs of zero bytes differ only in their length; words moved between lanes differ too.
    std::set<uint64_t> values;
    for (size_t size = 0; size <= 100; ++size) values.insert(GCheckValue(std::string(size, '\0')));
    EXPECT_EQ(values.size(), 101u);
    const std::string bytes = CheckedBytes(96);
    const std::string swapped = bytes.substr(8, 8) + bytes.substr(0, 8) + bytes.substr(16);
    EXPECT_NE(GCheckValue(bytes), GCheckValue(swapped));
    const std::string blocksSwapped = bytes.substr(32, 32) + bytes.substr(0, 32) + bytes.substr(64);
    EXPECT_NE(GCheckValue(bytes), GCheckValue(blocksSwapped));
    std::set<uint64_t> seeded;
    for (uint64_t seed = 0; seed < 16; ++seed) seeded.insert(GCheckValue(bytes, seed));
    EXPECT_EQ(seeded.size(), 16u);
}
}  // namespace
