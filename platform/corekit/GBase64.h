#pragma once
#include <cstddef>

#include "GBuffer.h"

// Base64 with the standard alphabet ("A-Z a-z 0-9 + /"): every three bytes become four
// characters; a last group of one or two bytes is padded with "=". No line breaks.
GBuffer GBase64Encode(const void* data, size_t size);
inline GBuffer GBase64Encode(const GBuffer& data) {
    return GBase64Encode(data.GetData(), data.GetSize());
}
