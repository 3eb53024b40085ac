// The checksum of zlib streams, computed sixteen bytes at a time: the same value zlib gives,
// over lengths around the block and run sizes, any alignment of the data, any value to go on
// from, and bytes that make the sums as large as they get.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "GAAdler32.h"

TEST(Adler32, GivesWhatZlibGives) {
    std::mt19937 random(20261217);
    std::vector<unsigned char> noise(3 * 5552 + 64);
    for (unsigned char& b : noise) b = static_cast<unsigned char>(random());
    const std::vector<unsigned char> full(noise.size(), 0xFF);
    const std::vector<unsigned char> empty(noise.size(), 0x00);
    const size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 5551, 5552, 5553, 5552 + 16, 2 * 5552 + 7,
                              3 * 5552 + 63};
    const uint32_t starts[] = {1, 0, 0xFFF0FFF0, 0x12345678, 65520u << 16 | 65520u};
    struct Data {
        const char* name;
        const std::vector<unsigned char>& bytes;
    };
    const Data data[] = {{"noise", noise}, {"all ones", full}, {"all zeros", empty}};
    for (const Data& d : data)
        for (size_t offset = 0; offset < 16; offset += 5)
            for (size_t length : lengths) {
                if (offset + length > d.bytes.size()) continue;
                for (uint32_t start : starts) {
                    SCOPED_TRACE(std::string(d.name) + " at " + std::to_string(offset) + ", " +
                                 std::to_string(length) + " bytes, from " + std::to_string(start));
                    const unsigned char* p = d.bytes.data() + offset;
                    EXPECT_EQ(GAAdler32(start, p, length), uint32_t(adler32(start, p, uInt(length))));
                }
            }
}

// Data given in pieces give the value of the whole.
TEST(Adler32, GoesOnFromAValueGiven) {
    std::vector<unsigned char> bytes(40000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    const uint32_t whole = uint32_t(adler32(1, bytes.data(), uInt(bytes.size())));
    for (size_t cut : {size_t(1), size_t(16), size_t(5000), size_t(5552), size_t(39999)}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(GAAdler32(GAAdler32(1, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut), whole);
    }
}
