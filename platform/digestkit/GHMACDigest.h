#pragma once
#include <cstddef>
#include <string>

// HMAC-SHA-256 (RFC 2104 over SHA-256) of the system's crypto library: a message
// authentication code that only a holder of the key can make.
namespace GHMACDigest {
constexpr size_t kSize = 32;

// The 32 bytes of the code of `data` under `key`. Raises GException when the crypto library
// cannot be loaded or fails.
std::string SHA256(const std::string& key, const void* data, size_t size);
inline std::string SHA256(const std::string& key, const std::string& data) {
    return SHA256(key, data.data(), data.size());
}
// Compares two codes in a time that does not depend on where they differ.
bool Equal(const std::string& a, const std::string& b);
}  // namespace GHMACDigest
