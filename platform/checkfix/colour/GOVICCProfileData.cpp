#include "GOVICCProfileData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include <lcms2.h>

#include "GOVStreamData.h"

namespace {
// How many profiles opened from bytes are kept: a job's output profile, the default spaces'
// profiles and a document's own few.
constexpr size_t kKeptProfiles = 6;

struct OpenedProfile {
    std::shared_ptr<const std::string> bytes;
    GCICCProfileRef profile;
};

struct Kept {
    std::mutex lock;
    std::deque<OpenedProfile> profiles;  // most recent first
    // The profiles of the last stream decodes read (by the decoded bytes the store keeps, the
    // same object while the decode is kept): null where the bytes are no profile.
    std::deque<std::pair<std::shared_ptr<const std::string>, GCICCProfileRef>> readings;
    size_t opens = 0;
};

Kept& TheKept() {
    static Kept kept;
    return kept;
}

// The profile of the bytes, shared with earlier callers of equal bytes; `shared` (when
// given) holds the bytes already and is kept instead of a copy.
GCICCProfileRef ProfileOf(std::string_view bytes, std::shared_ptr<const std::string> shared) {
    if (bytes.empty()) return nullptr;
    Kept& kept = TheKept();
    if (shared) {
        // The very bytes a profile was opened from (a stream's kept decode): no comparison.
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.profiles.begin(); it != kept.profiles.end(); ++it)
            if (it->bytes == shared) {
                OpenedProfile found = *it;
                kept.profiles.erase(it);
                kept.profiles.push_front(found);
                return found.profile;
            }
    }
    {
        // Equal bytes by their size, then by the bytes (no hash: a profile is compared with
        // the few kept ones of its size only, and hashing it costs more than comparing it).
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.profiles.begin(); it != kept.profiles.end(); ++it)
            if (it->bytes->size() == bytes.size() &&
                (it->bytes->data() == bytes.data() ||
                 std::memcmp(it->bytes->data(), bytes.data(), bytes.size()) == 0)) {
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
        kept.profiles.push_front({std::move(shared), profile});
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
    try {
        reading.data = GOVDecodeStreamByContent(stream, qpdf_dl_generalized, GOVStreamCap::kICC);
    } catch (const std::exception&) {
        reading.data = nullptr;
    }
    if (!reading.data) return reading;
    // A kept decode read before gives its profile without a look at the bytes.
    Kept& kept = TheKept();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.readings.begin(); it != kept.readings.end(); ++it)
            if (it->first == reading.data) {
                auto found = *it;
                kept.readings.erase(it);
                kept.readings.push_front(found);
                reading.profile = found.second;
                return reading;
            }
    }
    reading.profile = ProfileOf(*reading.data, reading.data);
    std::lock_guard<std::mutex> guard(kept.lock);
    kept.readings.emplace_front(reading.data, reading.profile);
    if (kept.readings.size() > kKeptProfiles) kept.readings.pop_back();
    return reading;
}

void GOVICCReadings::Clear() {
    Kept& kept = TheKept();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        kept.profiles.clear();
        kept.readings.clear();
    }
    GOVDecodedStreams::ClearAll();
}

size_t GOVICCReadings::GetNumDecodes() {
    return GOVDecodedStreams::GetNumDecodes();
}

size_t GOVICCReadings::GetNumOpens() {
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return kept.opens;
}
