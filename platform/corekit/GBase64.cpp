/*
 * Encodes bytes as Base64 by packing up to three into a 24-bit group and cutting it into four
 * 6-bit alphabet indexes.
 */
#include "GBase64.h"

#include <cstdint>

GBuffer GBase64Encode(const void* data, size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const uint8_t*>(data);
    GBuffer out;
    out.Reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const size_t left = size - i;
        // Missing bytes count as zero bits: "Ma" gives 0x4D6100, indexes 19, 22 and 4, so "TWE"
        // plus one "=".
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        out.Append(kAlphabet[(group >> 18) & 63]);
        out.Append(kAlphabet[(group >> 12) & 63]);
        out.Append(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        out.Append(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return out;
}
