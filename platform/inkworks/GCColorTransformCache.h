#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "GCICCProfile.h"
#include "GNonCopyable.h"

// One colour transform of the colour engine (an lcms2 transform between two pixel formats).
// The engine keeps the state of a conversion per call, so one transform may convert in
// several threads at once; a holder keeps it alive after the cache has let it go.
class GCColorTransform : GNonCopyable {
public:
    // Takes ownership of the engine's handle (cmsHTRANSFORM).
    explicit GCColorTransform(void* handle);
    ~GCColorTransform();
    // Converts `pixels` pixels of the input format at `in` into the output format at `out`.
    void Apply(const void* in, void* out, size_t pixels) const;

private:
    void* fHandle;
};

using GCColorTransformRef = std::shared_ptr<const GCColorTransform>;

// One end of a transform: a profile of the library, the bytes of a profile that came with a
// document (an embedded profile), or the engine's built-in stand-in of a colour type (gray
// with gamma 2.2, sRGB or Lab), tried in that order.
struct GCColorTransformEnd {
    GCICCProfileRef profile;
    std::string profileData;
    int32_t builtIn = 0;

    static GCColorTransformEnd OfProfile(const GCICCProfileRef& p);
    static GCColorTransformEnd OfData(std::string data);
    static GCColorTransformEnd OfBuiltIn(int32_t colorType);
    // Whether the end names a profile at all (the built-in stand-ins exist for gray, RGB and Lab only).
    bool IsSet() const;
};

// The process-wide cache of colour transforms: a transform is built once per source and
// target profile, pixel formats, rendering intent and flags, and found again on later
// conversions. Entries are found by the profiles' identities (GCICCProfile::GetId), so a
// profile read again from a changed file gets new transforms. The cache holds a bounded
// number of transforms and lets the least recently used go first. Transforms that cannot be
// built are remembered as well (as null) so that a broken profile is not tried again and again.
//
// Every use of the profiles' engine handles happens under the cache's lock; the transforms
// it hands out are used without it.
class GCColorTransformCache : GNonCopyable {
public:
    static GCColorTransformCache& GetInstance();
    static constexpr size_t kDefaultCapacity = 64;

    // The transform between two ends (lcms2 pixel formats, intent and flags); null when the
    // engine cannot build it or an end names no profile.
    GCColorTransformRef GetTransform(const GCColorTransformEnd& source, uint32_t inFormat,
                                     const GCColorTransformEnd& target, uint32_t outFormat, uint32_t intent,
                                     uint32_t flags);

    // Lets go of every transform made with the profile of this identity.
    void ForgetProfile(uint64_t profileId);
    void Clear();
    size_t GetCount() const;
    // Transforms built since the process started (found ones are not counted).
    uint64_t GetBuildCount() const;
    // The most transforms kept (at least 1); entries beyond it go at once.
    void SetCapacity(size_t capacity);
    size_t GetCapacity() const;

private:
    GCColorTransformCache() = default;
    struct Key {
        uint64_t sourceId = 0, targetId = 0;
        int32_t sourceBuiltIn = 0, targetBuiltIn = 0;
        std::string sourceData, targetData;
        uint32_t inFormat = 0, outFormat = 0, intent = 0, flags = 0;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        GCColorTransformRef transform;
    };
    using Order = std::list<Entry>;  // most recently used first
    void Trim();

    mutable std::mutex fLock;
    Order fOrder;
    std::unordered_map<Key, Order::iterator, KeyHash> fIndex;
    size_t fCapacity = kDefaultCapacity;
    uint64_t fBuilt = 0;
};
