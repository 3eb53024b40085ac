#include "GFTypefaceLayer.h"

#include <atomic>
#include <fstream>

#include "GFAFMMetrics.h"
#include "GFResourceFolders.h"
#include "GFSystemFonts.h"

namespace {
std::atomic<int> gCount{0};
std::atomic<bool> gStandardMetrics{false};
}  // namespace

void GFTypefaceLayer::Initialize() {
    if (gCount++ == 0) {
        // The installed fonts' configuration is not loaded here: reading it (some hundred
        // configuration files) costs a short job more than all else it does, and most jobs
        // never look up an installed font. It is loaded by the first look-up.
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
    return GFSystemFonts::LoadConfiguration();
}

bool GFTypefaceLayer::HasStandardMetrics() {
    return gStandardMetrics;
}
