/*
 * Computes MD5 over data fed in pieces, with the running state held in one library context that
 * the object owns until its destructor frees it. Both the constructor and Finish end with Restart,
 * so Update or Finish can follow either of them directly. The static helpers run a local object
 * over a buffer or a whole stream.
 */
#include "GMD5Digest.h"

#include "GCryptoLibrary.h"
#include "GException.h"
#include "GStream.h"

namespace {
[[noreturn]] void ThrowDigestError(const char* what) {
    throw GException(kGErrUnknown, std::vector<GString>{GString("MD5 ") + GString(what)});
}
}  // namespace

GMD5Digest::GMD5Digest() {
    fContext = GCryptoLibrary::Get().EVP_MD_CTX_new();
    if (!fContext) throw GException(kGErrOutOfMemory);
    Restart();
}

GMD5Digest::~GMD5Digest() {
    GCryptoLibrary::Get().EVP_MD_CTX_free(fContext);
}

void GMD5Digest::Restart() {
    const GCryptoLibrary& crypto = GCryptoLibrary::Get();
    if (crypto.EVP_DigestInit_ex(fContext, crypto.EVP_md5(), nullptr) != 1) ThrowDigestError("initialisation failed");
}

void GMD5Digest::Update(const void* data, size_t size) {
    if (size == 0) return;
    if (GCryptoLibrary::Get().EVP_DigestUpdate(fContext, data, size) != 1) ThrowDigestError("update failed");
}

GBuffer GMD5Digest::Finish() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (GCryptoLibrary::Get().EVP_DigestFinal_ex(fContext, md, &len) != 1) ThrowDigestError("finalisation failed");
    // A finalised context takes no more data until it is initialised again, so this prepares the
    // next message.
    Restart();
    return GBuffer(reinterpret_cast<const char*>(md), len);
}

GBuffer GMD5Digest::DigestToBuffer(const GBuffer& data) {
    GMD5Digest digest;
    digest.Update(data);
    return digest.Finish();
}

void GMD5Digest::DigestToBuffer(GInStream& stream, GBuffer& out) {
    GMD5Digest digest;
    char buffer[65536];
    for (;;) {
        const size_t n = stream.Read(buffer, sizeof buffer);
        if (n == 0) break;
        digest.Update(buffer, n);
    }
    // Assigned only once the stream has ended, so an exception while reading leaves out unchanged.
    out = digest.Finish();
}
