/*
 * Counts starts and stops under one mutex, so overlapping users share a single start of the
 * low-level PDF layer.
 */
#include "GmEditengineLayer.h"

#include <mutex>

#include "GADocioErrors.h"

namespace {
std::mutex gLock;
int gCount = 0;
int32_t gMode = 0;
}  // namespace

bool GmEditengineLayer::Initialize(int32_t mode, int32_t) {
    std::lock_guard<std::mutex> lock(gLock);
    // Only the first start's mode is kept: Initialize(2) after Initialize(1) leaves GetMode at 1.
    if (gCount++ == 0) {
        gMode = mode;
        GADocioLayer::Initialize();
    }
    return true;
}

void GmEditengineLayer::Finalize() {
    std::lock_guard<std::mutex> lock(gLock);
    // A surplus stop is ignored; a count of -1 would make the next start skip the layer's own
    // start.
    if (gCount <= 0) return;
    if (--gCount == 0) GADocioLayer::Finalize();
}

bool GmEditengineLayer::IsInitialized() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCount > 0;
}

int32_t GmEditengineLayer::GetMode() {
    std::lock_guard<std::mutex> lock(gLock);
    return gMode;
}
