#include "GFontserviceLayer.h"

namespace {
GPathName& CacheFolder() {
    static GPathName folder;
    return folder;
}
}  // namespace

void GFontserviceLayer::SetCacheFolder(const GPathName& folder) {
    CacheFolder() = folder;
}
GPathName GFontserviceLayer::GetCacheFolder() {
    return CacheFolder();
}

GFontServiceManager& GFontServiceManager::GetInstance() {
    static GFontServiceManager* instance = new GFontServiceManager;  // lives until the process ends
    return *instance;
}
