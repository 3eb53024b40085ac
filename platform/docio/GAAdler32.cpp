#include "GAAdler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr uint32_t kBase = 65521;
// The most bytes that can be added before the sums must be reduced (as zlib's NMAX): a
// multiple of 16, so that whole blocks of sixteen fill it.
constexpr size_t kMaxRun = 5552;

#if defined(__SSE2__)
uint64_t Lanes(__m128i v) {
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}
#endif
}  // namespace

uint32_t GAAdler32(uint32_t adler, const unsigned char* p, size_t n) {
    uint32_t s1 = adler & 0xffff;
    uint32_t s2 = adler >> 16;
#if defined(__SSE2__)
    // Over a block of sixteen bytes b0..b15 that starts with the sum s1, s2 grows by
    // 16 * s1 + 16 * b0 + 15 * b1 + ... + 1 * b15, and s1 by the bytes' sum; over a run of
    // blocks, s1 at each block's start is s1 at the run's start plus the bytes before it.
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const size_t run = std::min(n, kMaxRun) & ~size_t(15);
        n -= run;
        __m128i bytes = zero;   // the bytes' sum so far (in lanes 0 and 2)
        __m128i before = zero;  // the sums of the bytes before each block, added up
        __m128i weighted = zero;
        for (const unsigned char* end = p + run; p < end; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            before = _mm_add_epi32(before, bytes);
            bytes = _mm_add_epi32(bytes, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastWeights));
        }
        s2 = uint32_t((uint64_t(s2) + uint64_t(s1) * run + 16 * Lanes(before) + Lanes(weighted)) % kBase);
        s1 = uint32_t((uint64_t(s1) + Lanes(bytes)) % kBase);
    }
#endif
    while (n > 0) {
        const size_t run = std::min(n, kMaxRun);
        n -= run;
        for (const unsigned char* end = p + run; p < end; ++p) {
            s1 += *p;
            s2 += s1;
        }
        s1 %= kBase;
        s2 %= kBase;
    }
    return (s2 << 16) | s1;
}
