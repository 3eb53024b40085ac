// HMAC-SHA-256 of the crypto library: the codes of RFC 4231's test cases (a short key, a
// key shorter than the digest, a key longer than SHA-256's block), of nothing under nothing,
// and the comparison of codes.
#include <gtest/gtest.h>

#include <string>

#include "GHMACDigest.h"

namespace {
// Two lowercase digits for each byte, high half first, so that a raw code can be compared with the
// published text: byte 0xb0 becomes "b0".
std::string Hex(const std::string& raw) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a byte from 0x80 up could otherwise be negative and index before the
    // digits.
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
}  // namespace

TEST(HMACDigest, CodesOfKnownKeysAndMessages) {
    struct Case {
        const char* name;
        std::string key;
        std::string message;
        const char* code;
    } cases[] = {
        {"RFC 4231 case 1", std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"RFC 4231 case 2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"RFC 4231 case 6, a key longer than the block", std::string(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"nothing under no key", "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = GHMACDigest::SHA256(c.key, c.message);
        // The code is raw bytes, not hex: 32 of them, half of the 64 digits expected below.
        EXPECT_EQ(code.size(), GHMACDigest::kSize);
        EXPECT_EQ(Hex(code), c.code);
    }
}

TEST(HMACDigest, CodesAreEqualOnlyWhenEveryByteIs) {
    const std::string code = GHMACDigest::SHA256("key", "message");
    std::string last = code;
    // One flipped bit in the last byte, then one in the first, shows that the comparison covers
    // both ends.
    last.back() ^= 1;
    std::string first = code;
    first.front() ^= 0x80;
    EXPECT_TRUE(GHMACDigest::Equal(code, GHMACDigest::SHA256("key", "message")));
    EXPECT_FALSE(GHMACDigest::Equal(code, last));
    EXPECT_FALSE(GHMACDigest::Equal(code, first));
    // A code one byte short is unequal, though its bytes all occur in the full one.
    EXPECT_FALSE(GHMACDigest::Equal(code, code.substr(1)));
    // A trailing space is part of the key and gives another code.
    EXPECT_FALSE(GHMACDigest::Equal(code, GHMACDigest::SHA256("key ", "message")));
}
