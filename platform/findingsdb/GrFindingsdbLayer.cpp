#include "GrFindingsdbLayer.h"

#include <mutex>

namespace {
std::mutex gLock;
int gCount = 0;
}  // namespace

// The library keeps no process-wide state besides the count: its texts fall back to
// English when the string pool has none, and findings databases live with their owners.
bool GrFindingsdbLayer::Initialize() {
    std::lock_guard<std::mutex> lock(gLock);
    ++gCount;
    return true;
}

void GrFindingsdbLayer::Finalize() {
    std::lock_guard<std::mutex> lock(gLock);
    if (gCount > 0) --gCount;
}

bool GrFindingsdbLayer::IsInitialized() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCount > 0;
}
