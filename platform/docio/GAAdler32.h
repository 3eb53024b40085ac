#pragma once
#include <cstddef>
#include <cstdint>

// The Adler-32 checksum of zlib streams (RFC 1950), continued from `adler` (1 for new data)
// over `size` bytes: the value zlib's adler32 gives, computed sixteen bytes at a time where
// the processor allows. Content streams are checked against their checksum every time a page
// is read, and zlib adds the bytes one by one.
uint32_t GAAdler32(uint32_t adler, const unsigned char* data, size_t size);
