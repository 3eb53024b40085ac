#include "GOVICCProfileData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <tuple>

#include <lcms2.h>
#include <qpdf/Pipeline.hh>

#include "GAStreamLimits.h"
#include "GOVStreamData.h"

namespace {
// How many profiles opened from bytes, and how many stream readings, are kept: a job's
// output profile, the default spaces' profiles and a document's own few.
constexpr size_t kKeptProfiles = 6;
constexpr size_t kKeptReadings = 6;

struct OpenedProfile {
    std::shared_ptr<const std::string> bytes;
    size_t hash;
    GCICCProfileRef profile;
};

// What a stream reading depends on: the raw bytes (by their size and a hash taken as they
// are piped), the filters with their parameters, and the limits the decode runs under.
struct StreamKey {
    uint64_t rawSize = 0;
    uint64_t rawHash = 0;
    std::string filters;
    std::string parameters;
    uint64_t limits[3] = {0, 0, 0};
    bool operator==(const StreamKey& o) const {
        return std::tie(rawSize, rawHash, filters, parameters) ==
                   std::tie(o.rawSize, o.rawHash, o.filters, o.parameters) &&
               std::equal(std::begin(limits), std::end(limits), std::begin(o.limits));
    }
};

struct Kept {
    std::mutex lock;
    std::deque<OpenedProfile> profiles;                           // most recent first
    std::deque<std::pair<StreamKey, GOVICCStreamReading>> readings;  // most recent first
    size_t decodes = 0;
    size_t opens = 0;
};

Kept& TheKept() {
    static Kept kept;
    return kept;
}

size_t HashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// Hashes what is piped through it, chunk by chunk (equal bytes piped in other chunks only
// miss the kept reading).
class HashPipeline : public Pipeline {
public:
    HashPipeline() : Pipeline("ICC key", nullptr) {}
    void write(unsigned char const* data, size_t len) override {
        const size_t h = HashOf(std::string_view(reinterpret_cast<const char*>(data), len));
        fHash = (fHash ^ uint64_t(h)) * 0x9E3779B97F4A7C15ULL;
        fHash ^= fHash >> 29;
        fSize += len;
    }
    void finish() override {}
    uint64_t fHash = 0xcbf29ce484222325ULL;
    uint64_t fSize = 0;
};

bool KeyOf(QPDFObjectHandle stream, StreamKey& key) {
    try {
        HashPipeline hash;
        if (!stream.pipeStreamData(&hash, nullptr, 0, qpdf_dl_none, true, false)) return false;
        QPDFObjectHandle dict = stream.getDict();
        key.rawSize = hash.fSize;
        key.rawHash = hash.fHash;
        key.filters = dict.getKey("/Filter").unparse();
        key.parameters = dict.getKey("/DecodeParms").unparse();
        const GAStreamLimits limits = GAStreamLimits::Get();
        key.limits[0] = limits.maxBytes;
        key.limits[1] = limits.floorBytes;
        key.limits[2] = limits.maxExpansion;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The profile of the bytes, shared with earlier callers of equal bytes; `shared` (when
// given) holds the bytes already and is kept instead of a copy.
GCICCProfileRef ProfileOf(std::string_view bytes, std::shared_ptr<const std::string> shared) {
    if (bytes.empty()) return nullptr;
    const size_t hash = HashOf(bytes);
    Kept& kept = TheKept();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.profiles.begin(); it != kept.profiles.end(); ++it)
            if (it->hash == hash && it->bytes->size() == bytes.size() &&
                std::memcmp(it->bytes->data(), bytes.data(), bytes.size()) == 0) {
                OpenedProfile found = *it;
                kept.profiles.erase(it);
                kept.profiles.push_front(found);
                return found.profile;
            }
    }
    // lcms2 reads the profile from the kept bytes (it would copy bytes handed over otherwise).
    if (!shared) shared = std::make_shared<const std::string>(bytes);
    auto opened = std::make_shared<GCICCProfile>(shared);
    GCICCProfileRef profile = opened->IsValid() ? opened : nullptr;
    std::lock_guard<std::mutex> guard(kept.lock);
    ++kept.opens;
    // Only profiles are kept: bytes lcms2 cannot read are rare and small to fail on again.
    if (profile) {
        kept.profiles.push_front({std::move(shared), hash, profile});
        if (kept.profiles.size() > kKeptProfiles) kept.profiles.pop_back();
    }
    return profile;
}
}  // namespace

GBuffer GOVICCProfileBytes(const GCICCProfileRef& profile) {
    if (!profile || !profile->GetHandle()) return GBuffer();
    const std::shared_ptr<const std::string> bytes = profile->GetBytes();
    return bytes ? GBuffer(*bytes) : GBuffer();
}

GCICCProfileRef GOVICCProfileFromBytes(const GBuffer& data) {
    return ProfileOf(data.View(), nullptr);
}

GCICCProfileRef GOVICCProfileFromBytes(std::string_view data) {
    return ProfileOf(data, nullptr);
}

GCICCProfileRef GOVICCProfileFromBytes(const std::shared_ptr<const std::string>& data) {
    return data ? ProfileOf(*data, data) : nullptr;
}

GOVICCStreamReading GOVReadICCStream(QPDFObjectHandle stream) {
    GOVICCStreamReading reading;
    StreamKey key;
    const bool keyed = stream.isStream() && KeyOf(stream, key);
    Kept& kept = TheKept();
    if (keyed) {
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.readings.begin(); it != kept.readings.end(); ++it)
            if (it->first == key) {
                auto found = *it;
                kept.readings.erase(it);
                kept.readings.push_front(found);
                return found.second;
            }
    }
    // Decoded here rather than through the run's decodes: those are known by the stream's
    // dictionary, and the key above has just told that the content is new.
    try {
        std::string out;
        bool filtered = true;
        const bool complete = GADecodeStreamBounded(stream, qpdf_dl_generalized, out, &filtered, GOVStreamCap::kICC);
        if (complete && (filtered || stream.getDict().getKey("/Filter").isNull()))
            reading.data = std::make_shared<const std::string>(std::move(out));
    } catch (const std::exception&) {
        reading.data = nullptr;
    }
    if (reading.data) reading.profile = ProfileOf(*reading.data, reading.data);
    std::lock_guard<std::mutex> guard(kept.lock);
    ++kept.decodes;
    // Failures are kept as well: the same content fails the same way under the same limits.
    if (keyed) {
        kept.readings.push_front({key, reading});
        if (kept.readings.size() > kKeptReadings) kept.readings.pop_back();
    }
    return reading;
}

void GOVICCReadings::Clear() {
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    kept.profiles.clear();
    kept.readings.clear();
}

size_t GOVICCReadings::GetNumDecodes() {
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return kept.decodes;
}

size_t GOVICCReadings::GetNumOpens() {
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return kept.opens;
}
