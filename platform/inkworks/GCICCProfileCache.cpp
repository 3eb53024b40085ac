#include "GCICCProfileCache.h"

#include <system_error>
#include <vector>

#include "GCColorTransformCache.h"

namespace {
void FileState(const GPathName& path, int64_t& modified, int64_t& size) {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(path.Path(), ec);
    modified = ec ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
    auto bytes = std::filesystem::is_regular_file(path.Path(), ec) ? std::filesystem::file_size(path.Path(), ec) : 0;
    size = ec ? -1 : static_cast<int64_t>(bytes);
}
}  // namespace

GCICCProfileCache& GCICCProfileCache::GetInstance() {
    static GCICCProfileCache* cache = new GCICCProfileCache;  // lives until the process ends
    return *cache;
}

GCICCProfileRef GCICCProfileCache::GetProfile(const GPathName& path) {
    int64_t modified = 0, size = -1;
    FileState(path, modified, size);
    GCICCProfileRef replaced;  // let go of outside the lock
    GCICCProfileRef profile;
    {
        std::lock_guard<std::mutex> guard(fLock);
        auto it = fEntries.find(path);
        if (it != fEntries.end() && it->second.modified == modified && it->second.size == size)
            return it->second.profile;
        if (it != fEntries.end()) replaced = it->second.profile;
        Entry entry;
        entry.modified = modified;
        entry.size = size;
        entry.profile = std::make_shared<GCICCProfile>(path);
        fEntries[path] = entry;
        profile = entry.profile;
    }
    // The file's old profile has left the cache: so have the transforms made with it.
    if (replaced) GCColorTransformCache::GetInstance().ForgetProfile(replaced->GetId());
    return profile;
}

void GCICCProfileCache::Clear() {
    std::map<GPathName, Entry> dropped;
    {
        std::lock_guard<std::mutex> guard(fLock);
        dropped.swap(fEntries);
    }
    GCColorTransformCache& transforms = GCColorTransformCache::GetInstance();
    for (const auto& entry : dropped) transforms.ForgetProfile(entry.second.profile->GetId());
}

size_t GCICCProfileCache::GetCount() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fEntries.size();
}

bool IsICCProfileFileValid(const GPathName& path, int32_t colorType) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.Path(), ec)) return false;
    GCICCProfileRef profile = GCICCProfileCache::GetInstance().GetProfile(path);
    return profile->IsValid() && profile->GetICCColorSpace() == colorType;
}
