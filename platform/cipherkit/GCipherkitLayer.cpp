#include "GCipherkitLayer.h"

#include <openssl/crypto.h>

namespace {
int gStartCount = 0;
}

void GCipherkitLayer::Initialize() {
    if (gStartCount++ == 0) OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

void GCipherkitLayer::Finalize() {
    if (gStartCount > 0) --gStartCount;
}

bool GCipherkitLayer::IsInitialized() {
    return gStartCount > 0;
}
