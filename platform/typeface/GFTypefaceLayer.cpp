#include "GFTypefaceLayer.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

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
        // Whether the file opens for reading (as a stream would open it, without the
        // stream's buffer and locale).
        const int fd = ::open(afm.GetNativePath().c_str(), O_RDONLY | O_CLOEXEC);
        gStandardMetrics = fd >= 0;
        if (fd >= 0) ::close(fd);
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
