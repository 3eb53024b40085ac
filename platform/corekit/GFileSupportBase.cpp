/*
 * Recognises a file's kind from its first bytes, never from its name. ReadHead fetches the start
 * of the file, and FileIsOfType looks for the signature of the requested kind.
 */
#include "GFileSupportBase.h"

#include <cstring>
#include <fstream>
#include <system_error>

namespace {
// Reads up to `size` bytes from the start of a regular file; false when it cannot be read.
bool ReadHead(const GPathName& path, char* buffer, size_t size, size_t& got) {
    // The error code form makes a missing path answer false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.Path(), ec)) return false;
    std::ifstream in(path.Path(), std::ios::binary);
    if (!in) return false;
    in.read(buffer, static_cast<std::streamsize>(size));
    // A file shorter than the buffer is no failure; got tells the caller how many bytes are valid.
    got = static_cast<size_t>(in.gcount());
    return true;
}
}  // namespace

bool GFileSupportBase::FileIsOfType(const GPathName& path, GTypeEnums::Types type) {
    char head[1024];
    size_t got = 0;
    switch (type) {
        case GTypeEnums::kPDF:
            if (!ReadHead(path, head, sizeof head, got)) return false;
            // The whole signature must lie within the bytes read: with 1024 bytes the last start
            // tried is 1019, and with fewer than five none is.
            for (size_t i = 0; i + 5 <= got; ++i)
                if (std::memcmp(head + i, "%PDF-", 5) == 0) return true;
            return false;
        case GTypeEnums::kICCProfile: {
            if (!ReadHead(path, head, 128, got) || got < 128) return false;
            const auto* b = reinterpret_cast<const unsigned char*>(head);
            // The size is stored high byte first: 00 00 02 30 gives 560. It is not compared with
            // the file's real length.
            uint32_t declared = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
            return std::memcmp(head + 36, "acsp", 4) == 0 && declared >= 128;
        }
        default:
            return false;
    }
}
