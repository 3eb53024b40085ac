/*
 * Fills a buffer of the requested size from OpenSSL's RAND_bytes and throws instead of returning a
 * partly filled one.
 */
#include "GSecureRandom.h"

#include <climits>

#include "GCryptoLibrary.h"
#include "GException.h"

GBuffer GSecureRandom::Bytes(size_t count) {
    GBuffer out;
    out.Resize(count);
    // RAND_bytes takes an int count; zero bytes need no call.
    if (count > static_cast<size_t>(INT_MAX) ||
        (count > 0 && GCryptoLibrary::Get().RAND_bytes(reinterpret_cast<unsigned char*>(out.GetData()),
                                                       static_cast<int>(count)) != 1))
        throw GException(kGErrUnknown, std::vector<GString>{GString("secure random generator failed")});
    return out;
}
