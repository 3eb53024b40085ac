/*
 * Makes and compares 32-byte HMAC-SHA-256 codes through the crypto library, which is loaded by the
 * first call that needs it.
 */
#include "GHMACDigest.h"

#include <climits>

#include "GCryptoLibrary.h"
#include "GException.h"

namespace GHMACDigest {
std::string SHA256(const std::string& key, const void* data, size_t size) {
    const GCryptoLibrary& lib = GCryptoLibrary::Get();
    // HMAC takes the key length as an int, so the cast below would change a larger size.
    if (key.size() > static_cast<size_t>(INT_MAX))
        throw GException(kGErrBadArgument, std::vector<GString>{GString("HMAC key too long")});
    unsigned char out[64];
    unsigned int length = 0;
    static const unsigned char kNothing = 0;
    // For a size of 0 the data pointer is not used, so callers may pass null.
    const unsigned char* bytes = size ? static_cast<const unsigned char*>(data) : &kNothing;
    if (!lib.HMAC(lib.EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes, size, out, &length) ||
        length != kSize) {
        lib.ERR_clear_error();
        throw GException(kGErrUnknown, std::vector<GString>{GString("HMAC-SHA-256 failed")});
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

bool Equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return GCryptoLibrary::Get().CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace GHMACDigest
