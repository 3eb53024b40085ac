#pragma once
#include "GPathName.h"
#include "GString.h"

// The font service: a process-wide place where fonts that documents lack can be fetched and
// kept. This build has no online font service; it keeps the service's cache folder and
// authentication key so that they are in place for the callers that read them.
class GFontserviceLayer {
public:
    static void SetCacheFolder(const GPathName& folder);
    static GPathName GetCacheFolder();
};

class GFontServiceManager {
public:
    static GFontServiceManager& GetInstance();
    void SetAuthenticationKey(const GString& key) { fKey = key; }
    // Whether a key is set (the key itself is never handed out for display).
    bool HasAuthenticationKey() const { return !fKey.IsEmpty(); }
    const GString& GetAuthenticationKey() const { return fKey; }

private:
    GFontServiceManager() = default;
    GString fKey;
};
