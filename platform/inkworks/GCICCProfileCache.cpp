#include "GCICCProfileCache.h"

#include <sys/stat.h>

#include <vector>

#include "GCColorTransformCache.h"

namespace {
// The file's state in one look (the link followed): its modification time (0 when there
// is no file), its size (0 for anything but a regular file, -1 when there is no file) and
// whether it is a regular file.
bool FileState(const GPathName& path, int64_t& modified, int64_t& size) {
    struct stat st {};
    if (::stat(path.GetNativePath().c_str(), &st) != 0) {
        modified = 0;
        size = -1;
        return false;
    }
    modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const bool regular = S_ISREG(st.st_mode);
    size = regular ? static_cast<int64_t>(st.st_size) : 0;
    return regular;
}
}  // namespace

GCICCProfileCache& GCICCProfileCache::GetInstance() {
    static GCICCProfileCache* cache = new GCICCProfileCache;  // lives until the process ends
    return *cache;
}

GCICCProfileRef GCICCProfileCache::GetProfile(const GPathName& path) {
    int64_t modified = 0, size = -1;
    const bool regular = FileState(path, modified, size);
    return GetProfile(path, modified, size, regular);
}

GCICCProfileRef GCICCProfileCache::GetProfileOfFile(const GPathName& path) {
    int64_t modified = 0, size = -1;
    if (!FileState(path, modified, size)) return nullptr;
    return GetProfile(path, modified, size, true);
}

GCICCProfileRef GCICCProfileCache::GetProfile(const GPathName& path, int64_t modified, int64_t size, bool regular) {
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
        entry.profile = std::make_shared<GCICCProfile>(path, regular);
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
    GCICCProfileRef profile = GCICCProfileCache::GetInstance().GetProfileOfFile(path);
    return profile && profile->IsValid() && profile->GetICCColorSpace() == colorType;
}
