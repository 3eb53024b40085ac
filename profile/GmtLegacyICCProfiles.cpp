/*
 * Stores an ICC profile as a pair of entries, a description text and a data stream 20 keys above
 * it, and reads the pair back. The writer makes the stream first, so that the text is filled only
 * when there is a stream to go with it. Loading finds the stream and passes it to SharedProfileOf,
 * whose static table, guarded by a mutex, maps decoded bytes to profile objects in use.
 */
#include "GmtLegacyICCProfiles.h"

#include <map>
#include <mutex>

#include "GAStream.h"
#include "GCICCProfile.h"
#include "GException.h"
#include "GmProfile.h"
#include "GpetICCData.h"

namespace {

constexpr long kStreamOffset = 20;

// Profiles by their ICC data, so that equal data share one profile object while it is used.
std::shared_ptr<GCICCProfile> SharedProfileOf(const GAStream& stream) {
    static std::mutex lock;
    // Weak pointers keep no profile alive: after the last user lets go, lock() gives null and the
    // next request builds the profile again.
    static std::map<std::string, std::weak_ptr<GCICCProfile>> profiles;
    GBuffer data;
    try {
        data = stream.GetDecodedData(GAStream::kDecodeGeneralized);
    } catch (const GException&) {
        return nullptr;
    }
    // Built with an explicit size, since ICC data are binary and may contain zero bytes.
    const std::string key(data.GetData(), data.GetSize());
    // Held over both lookup and creation, so two threads asking for the same data cannot each
    // build a profile.
    std::lock_guard<std::mutex> guard(lock);
    if (std::shared_ptr<GCICCProfile> known = profiles[key].lock()) return known;
    std::shared_ptr<GCICCProfile> made = GpetReadICCStream(stream);
    if (made) profiles[key] = made;
    return made;
}

}  // namespace

void WriteLegacyICCProfile(GmProfile& profile, long key, const std::shared_ptr<GCICCProfile>& icc) {
    GAObject stream = icc && icc->IsValid() ? GpetMakeICCStream(profile.GetDoc(), *icc) : GAObject();
    if (!stream.IsStream()) {
        profile.Put(key, GString());
        profile.Remove(key + kStreamOffset);
        return;
    }
    profile.Put(key, icc->GetDescription());
    profile.Put(key + kStreamOffset, stream);
}

void CopyLegacyICCProfile(GmProfile& profile, long from, long to) {
    profile.Put(to, profile.GetString(from));
    if (profile.Has(from + kStreamOffset)) profile.Put(to + kStreamOffset, profile.Get(from + kStreamOffset));
}

bool ReadLegacyICCStream(const GmProfile& profile, long key, GAStream& out) {
    if (profile.GetString(key).IsEmpty()) return false;
    GAObject object = profile.Get(key + kStreamOffset);
    if (!object.IsStream()) return false;
    out = GAStream(object);
    return true;
}

std::shared_ptr<GCICCProfile> LoadLegacyICCProfile(const GmProfile& profile, long key) {
    GAStream stream;
    if (!ReadLegacyICCStream(profile, key, stream)) return nullptr;
    return SharedProfileOf(stream);
}

bool GetLegacyICCProfile(const GmProfile& profile, long key, std::shared_ptr<GCICCProfile>& out) {
    out = LoadLegacyICCProfile(profile, key);
    return out != nullptr;
}

bool ReadLegacyICCData(const GmProfile& profile, long key, GAStream& outStream, GString& outName) {
    outName = profile.GetString(key);
    if (outName.IsEmpty()) return false;
    GAObject object = profile.Get(key + kStreamOffset);
    if (!object.IsStream()) return false;
    outStream = GAStream(object);
    return true;
}

bool ReadLegacyICCProfile(const GmProfile& profile, long key, std::shared_ptr<GCICCProfile>& outProfile,
                          GString& outName) {
    GAStream stream;
    if (ReadLegacyICCData(profile, key, stream, outName)) {
        // May be null although the result is true; callers must test the profile too.
        outProfile = SharedProfileOf(stream);
        return true;
    }
    outProfile.reset();
    outName = GString();
    return false;
}
