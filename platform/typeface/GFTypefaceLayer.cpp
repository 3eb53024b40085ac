#include "GFTypefaceLayer.h"

#include <atomic>
#include <fstream>

#include "GFAFMMetrics.h"
#include "GFResourceFolders.h"
#include "GFSystemFonts.h"

namespace {
std::atomic<int> gCount{0};
std::atomic<bool> gSystemFonts{false};
std::atomic<bool> gStandardMetrics{false};
}  // namespace

void GFTypefaceLayer::Initialize() {
    if (gCount++ == 0) {
        gSystemFonts = GFSystemFonts::LoadConfiguration();
        // Only looked at, not loaded: the metrics cache keeps what it loads, and the
        // resource folders may still be set after the start.
        const GPathName afm =
            GFResourceFolders::GetFolder("FontMetrics").Child(GFAFMMetrics::GetStandard14FileLeaf("Helvetica").c_str());
        gStandardMetrics = std::ifstream(afm.GetNativePath()).good();
    }
}

void GFTypefaceLayer::Finalize() {
    int count = gCount.load();
    while (count > 0 && !gCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool GFTypefaceLayer::IsInitialized() {
    return gCount > 0;
}

bool GFTypefaceLayer::HasSystemFonts() {
    return gSystemFonts;
}

bool GFTypefaceLayer::HasStandardMetrics() {
    return gStandardMetrics;
}
