#include "GCipherkitLayer.h"

namespace {
int gStartCount = 0;
}

void GCipherkitLayer::Initialize() {
    // The crypto library itself is loaded and initialised by its first use (GCryptoLibrary).
    ++gStartCount;
}

void GCipherkitLayer::Finalize() {
    if (gStartCount > 0) --gStartCount;
}

bool GCipherkitLayer::IsInitialized() {
    return gStartCount > 0;
}
