#pragma once
// Flate (zlib) data for the streams that tests build by hand. Header only: the tests that
// use it link zlib.
#include <zlib.h>

#include <string>

inline std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    return packed;
}
