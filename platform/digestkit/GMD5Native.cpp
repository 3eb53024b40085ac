/*
 * Computes MD5 in plain C++ from a state of four words, a byte count and a buffer for an
 * incomplete block. Update passes full blocks of 64 bytes to Block and keeps the rest; Finish
 * feeds the padding and the length through Update, writes out the state and starts over.
 */
#include "GMD5Native.h"

#include <cstring>

namespace {
// The sines' table and the shifts of the four rounds (RFC 1321, 3.4).
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr unsigned kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined; the shifts in the table run from
// 4 to 23.
inline uint32_t RotateLeft(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}
}  // namespace

void GMD5Native::Restart() {
    fState[0] = 0x67452301;
    fState[1] = 0xefcdab89;
    fState[2] = 0x98badcfe;
    fState[3] = 0x10325476;
    fLength = 0;
}

void GMD5Native::Block(const unsigned char* block) {
    uint32_t words[16];
    // The words are put together byte by byte as little-endian, so the result does not depend on
    // the processor's byte order or on the block's alignment.
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
                   uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = fState[0], b = fState[1], c = fState[2], d = fState[3];
    for (unsigned i = 0; i < 64; ++i) {
        uint32_t f;
        unsigned g;
        const unsigned round = i / 16;
        if (round == 0) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (round == 1) {
            f = (d & b) | (~d & c);
            // Each round visits all sixteen words in its own order: here step 16 takes word 81 %
            // 16 = 1, step 17 word 6.
            g = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + RotateLeft(a + f + kSines[i] + words[g], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    fState[0] += a;
    fState[1] += b;
    fState[2] += c;
    fState[3] += d;
}

void GMD5Native::Update(const void* data, size_t size) {
    const unsigned char* in = static_cast<const unsigned char*>(data);
    // The fill of fPending is not stored but follows from fLength, so it must be read before
    // fLength grows.
    size_t pending = size_t(fLength % 64);
    fLength += size;
    if (pending) {
        // With 60 bytes pending and 10 new ones, 4 complete the block and the other 6 end up at
        // the start of fPending.
        const size_t take = size < 64 - pending ? size : 64 - pending;
        std::memcpy(fPending + pending, in, take);
        in += take;
        size -= take;
        pending += take;
        if (pending < 64) return;
        Block(fPending);
    }
    for (; size >= 64; in += 64, size -= 64) Block(in);
    if (size) std::memcpy(fPending, in, size);
}

void GMD5Native::Finish(unsigned char digest[kDigestSize]) {
    // Taken before the padding is fed, because Update counts the padding in fLength too.
    const uint64_t bits = fLength * 8;
    static const unsigned char kPad[64] = {0x80};
    const size_t pending = size_t(fLength % 64);
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes: 10 pending bytes get 46
    // more, 60 get 60. At least one byte is always added, and 56 pending bytes need the full 64 of
    // kPad.
    Update(kPad, pending < 56 ? 56 - pending : 120 - pending);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(fState[i] >> (8 * j));
    Restart();
}
