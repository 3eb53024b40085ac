/*
 * Builds lcms2 colour transforms between two profile ends and keeps them for reuse, least recently
 * used last. GetTransform reduces both ends, the pixel formats, the intent and the flags to a key;
 * a hit moves its entry to the front, while a miss opens the ends through EndHandle, builds the
 * transform and trims the list to its capacity. A list holds the entries and an index points into
 * it, so both must change together under the cache's one lock. Callers hold transforms by shared
 * reference, so one in use outlives its eviction.
 */
#include "GCColorTransformCache.h"

#include <lcms2.h>

#include <functional>

#include "GCColorManipulationEnums.h"
#include "GException.h"

using E = GCColorManipulationEnums;

namespace {
// The engine's profile of one end: borrowed from a library profile or made here.
class EndHandle {
public:
    // Precedence is library profile, then profile bytes, then built-in. If bytes cannot be opened
    // or the built-in type has no case, both handles stay null and GetTransform builds nothing.
    explicit EndHandle(const GCColorTransformEnd& end) {
        if (end.profile) {
            fBorrowed = static_cast<cmsHPROFILE>(end.profile->GetHandle());
        } else if (!end.profileData.empty()) {
            fOwn = cmsOpenProfileFromMem(end.profileData.data(), cmsUInt32Number(end.profileData.size()));
        } else {
            switch (end.builtIn) {
                case E::kColorLab:
                    fOwn = cmsCreateLab4Profile(nullptr);
                    break;
                case E::kColorRGB:
                    fOwn = cmsCreate_sRGBProfile();
                    break;
                case E::kColorGray: {
                    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
                    fOwn = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
                    // The gray profile holds its own copy of the curve, so this one must be freed
                    // here.
                    cmsFreeToneCurve(gamma);
                    break;
                }
                default:
                    break;
            }
        }
    }
    // Closes only what was opened here; a borrowed handle still belongs to the library profile.
    ~EndHandle() {
        if (fOwn) cmsCloseProfile(fOwn);
    }
    // A copy would close the same profile twice.
    EndHandle(const EndHandle&) = delete;
    EndHandle& operator=(const EndHandle&) = delete;
    cmsHPROFILE Get() const { return fOwn ? fOwn : fBorrowed; }

private:
    cmsHPROFILE fBorrowed = nullptr;
    cmsHPROFILE fOwn = nullptr;
};

// The shifts of the seed make the result depend on order, so swapping source and target normally
// gives another hash.
size_t Mix(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace

// Takes ownership of an lcms2 transform; the destructor deletes it.
GCColorTransform::GCColorTransform(void* handle) : fHandle(handle) {}

GCColorTransform::~GCColorTransform() {
    if (fHandle) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fHandle));
}

void GCColorTransform::Apply(const void* in, void* out, size_t pixels) const {
    // lcms2 counts pixels in 32 bits: very large runs go in parts.
    const size_t kChunk = size_t(1) << 30;
    cmsHTRANSFORM t = static_cast<cmsHTRANSFORM>(fHandle);
    const size_t inBytes = T_BYTES(cmsGetTransformInputFormat(t)), outBytes = T_BYTES(cmsGetTransformOutputFormat(t));
    // The byte field of an lcms2 format reads 0 for doubles, hence the 8. Three double channels
    // without extras give 8 * 3 = 24 bytes, 8-bit CMYK gives 1 * 4 = 4.
    const size_t inPixel =
        (inBytes ? inBytes : 8) * (T_CHANNELS(cmsGetTransformInputFormat(t)) + T_EXTRA(cmsGetTransformInputFormat(t)));
    const size_t outPixel = (outBytes ? outBytes : 8) *
                            (T_CHANNELS(cmsGetTransformOutputFormat(t)) + T_EXTRA(cmsGetTransformOutputFormat(t)));
    const auto* src = static_cast<const unsigned char*>(in);
    auto* dst = static_cast<unsigned char*>(out);
    while (pixels > 0) {
        const size_t n = pixels < kChunk ? pixels : kChunk;
        cmsDoTransform(t, src, dst, cmsUInt32Number(n));
        src += n * inPixel;
        dst += n * outPixel;
        pixels -= n;
    }
}

// A null or invalid profile gives an unset end, for which GetTransform returns null.
GCColorTransformEnd GCColorTransformEnd::OfProfile(const GCICCProfileRef& p) {
    GCColorTransformEnd end;
    if (p && p->IsValid()) end.profile = p;
    return end;
}

GCColorTransformEnd GCColorTransformEnd::OfData(std::string data) {
    GCColorTransformEnd end;
    end.profileData = std::move(data);
    return end;
}

// Types without a built-in, such as CMYK, leave the end unset.
GCColorTransformEnd GCColorTransformEnd::OfBuiltIn(int32_t colorType) {
    GCColorTransformEnd end;
    if (colorType == E::kColorGray || colorType == E::kColorRGB || colorType == E::kColorLab) end.builtIn = colorType;
    return end;
}

bool GCColorTransformEnd::IsSet() const {
    return profile || !profileData.empty() || builtIn != 0;
}

// Profile bytes are compared in full, so a hash collision cannot return another profile's
// transform; they come last because they cost most.
bool GCColorTransformCache::Key::operator==(const Key& o) const {
    return sourceId == o.sourceId && targetId == o.targetId && sourceBuiltIn == o.sourceBuiltIn &&
           targetBuiltIn == o.targetBuiltIn && inFormat == o.inFormat && outFormat == o.outFormat &&
           intent == o.intent && flags == o.flags && sourceData == o.sourceData && targetData == o.targetData;
}

size_t GCColorTransformCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<uint64_t>()(k.sourceId);
    h = Mix(h, std::hash<uint64_t>()(k.targetId));
    h = Mix(h, size_t(k.sourceBuiltIn) << 8 | size_t(k.targetBuiltIn));
    h = Mix(h, k.inFormat);
    h = Mix(h, k.outFormat);
    h = Mix(h, size_t(k.intent) << 32 | k.flags);
    if (!k.sourceData.empty()) h = Mix(h, std::hash<std::string>()(k.sourceData));
    if (!k.targetData.empty()) h = Mix(h, std::hash<std::string>()(k.targetData));
    return h;
}

GCColorTransformCache& GCColorTransformCache::GetInstance() {
    static GCColorTransformCache* cache = new GCColorTransformCache;  // lives until the process ends
    return *cache;
}

GCColorTransformRef GCColorTransformCache::GetTransform(const GCColorTransformEnd& source, uint32_t inFormat,
                                                        const GCColorTransformEnd& target, uint32_t outFormat,
                                                        uint32_t intent, uint32_t flags) {
    if (!source.IsSet() || !target.IsSet()) return nullptr;
    Key key;
    key.sourceId = source.profile ? source.profile->GetId() : 0;
    key.targetId = target.profile ? target.profile->GetId() : 0;
    // Follows the precedence of EndHandle, so fields it would ignore stay out of the key and
    // equivalent ends share one entry.
    if (!source.profile) {
        key.sourceData = source.profileData;
        key.sourceBuiltIn = source.profileData.empty() ? source.builtIn : 0;
    }
    if (!target.profile) {
        key.targetData = target.profileData;
        key.targetBuiltIn = target.profileData.empty() ? target.builtIn : 0;
    }
    key.inFormat = inFormat;
    key.outFormat = outFormat;
    key.intent = intent;
    key.flags = flags;

    // Held during the build too: threads asking for the same key build it once, and other callers
    // wait.
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fIndex.find(key);
    if (found != fIndex.end()) {
        // Splicing relinks the node without invalidating the iterator stored in the index.
        fOrder.splice(fOrder.begin(), fOrder, found->second);
        return found->second->transform;
    }
    GCColorTransformRef transform;
    {
        EndHandle src(source), dst(target);
        if (src.Get() && dst.Get()) {
            cmsHTRANSFORM t = cmsCreateTransform(src.Get(), inFormat, dst.Get(), outFormat, intent, flags);
            try {
                if (t) transform = std::make_shared<const GCColorTransform>(t);
            } catch (...) {
                // Reached when the wrapper could not be allocated, so nothing else owns the handle
                // yet.
                cmsDeleteTransform(t);
                GRethrowAsGException();
            }
        }
    }
    // Failed builds count and are stored as null, so the same request is not retried while its
    // entry remains.
    ++fBuilt;
    fOrder.push_front(Entry{key, transform});
    fIndex.emplace(std::move(key), fOrder.begin());
    Trim();
    return transform;
}

// Expects the lock to be held. The index entry goes first, because its key is read from the list
// node.
void GCColorTransformCache::Trim() {
    while (fOrder.size() > fCapacity) {
        fIndex.erase(fOrder.back().key);
        fOrder.pop_back();
    }
}

void GCColorTransformCache::ForgetProfile(uint64_t profileId) {
    // Keys carry 0 for ends without a library profile; matching it would drop unrelated entries.
    if (profileId == 0) return;
    std::lock_guard<std::mutex> guard(fLock);
    for (auto it = fOrder.begin(); it != fOrder.end();) {
        if (it->key.sourceId == profileId || it->key.targetId == profileId) {
            fIndex.erase(it->key);
            it = fOrder.erase(it);
        } else {
            ++it;
        }
    }
}

void GCColorTransformCache::Clear() {
    std::lock_guard<std::mutex> guard(fLock);
    fIndex.clear();
    fOrder.clear();
}

size_t GCColorTransformCache::GetCount() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fOrder.size();
}

// Counts misses since the start; Clear does not reset it.
uint64_t GCColorTransformCache::GetBuildCount() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fBuilt;
}

void GCColorTransformCache::SetCapacity(size_t capacity) {
    std::lock_guard<std::mutex> guard(fLock);
    // At least one entry is kept. Lowering the capacity evicts at once: with five entries, a
    // capacity of 2 drops the three least recently used.
    fCapacity = capacity ? capacity : 1;
    Trim();
}

size_t GCColorTransformCache::GetCapacity() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fCapacity;
}
