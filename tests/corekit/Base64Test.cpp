#include <gtest/gtest.h>

#include "GBase64.h"

// The test vectors of RFC 4648, section 10, and bytes that use the last two characters of
// the alphabet and the high bit.
TEST(Base64, EncodesTheStandardVectorsWithPadding) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xc3\xa9", "w6k="},
    };
    for (const auto& c : cases) EXPECT_EQ(GBase64Encode(GBuffer(c.in)).Str(), c.out) << c.in;
}
