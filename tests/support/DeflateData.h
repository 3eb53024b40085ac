#pragma once
// Flate (zlib) data for the streams that tests build by hand. Header only: the tests that
// use it link zlib.
#include <zlib.h>

#include <string>

// At `level` (zlib's default unless given).
inline std::string Deflate(const std::string& raw, int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), level) != Z_OK)
        return std::string();
    packed.resize(size);
    return packed;
}
