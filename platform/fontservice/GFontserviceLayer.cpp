/*
 * Keeps the font service's process-wide settings: the cache folder in a guarded value, and the
 * manager singleton, built on first use.
 */
#include "GFontserviceLayer.h"

#include "GGuardedValue.h"

namespace {
GGuardedValue<GPathName> gCacheFolder;
}  // namespace

void GFontserviceLayer::SetCacheFolder(const GPathName& folder) {
    gCacheFolder.Set(folder);
}
GPathName GFontserviceLayer::GetCacheFolder() {
    return gCacheFolder.Get();
}

GFontServiceManager& GFontServiceManager::GetInstance() {
    static GFontServiceManager* instance = new GFontServiceManager;  // lives until the process ends
    return *instance;
}
