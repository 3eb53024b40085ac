#pragma once
#include <map>
#include <mutex>

#include "GCICCProfile.h"
#include "GNonCopyable.h"

// The process-wide cache of ICC profiles read from files. A profile is read once per file
// state: a file whose modification time or size changed is read again. The caller holds a
// reference (GCICCProfileRef) for as long as it uses the profile; dropping it releases it.
class GCICCProfileCache : GNonCopyable {
public:
    static GCICCProfileCache& GetInstance();

    // The profile of a file; never null (a missing or broken file gives a profile that is
    // not valid).
    GCICCProfileRef GetProfile(const GPathName& path);
    // The same for a path that must name a regular file: null (and nothing cached) when it
    // does not. One look at the file answers both.
    GCICCProfileRef GetProfileOfFile(const GPathName& path);
    // Forgets every cached profile (profiles still referenced stay alive with their users).
    void Clear();
    size_t GetCount() const;

private:
    GCICCProfileCache() = default;
    GCICCProfileRef GetProfile(const GPathName& path, int64_t modified, int64_t size, bool regular);
    struct Entry {
        int64_t modified = 0;
        int64_t size = -1;
        GCICCProfileRef profile;
    };
    mutable std::mutex fLock;
    std::map<GPathName, Entry> fEntries;
};

// Whether a file is an ICC profile of the given colour type, as the cache reads it.
bool IsICCProfileFileValid(const GPathName& path, int32_t colorType);
