#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "GBuffer.h"
#include "GDateTime.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GString.h"

// One ICC profile read from a file. A file that cannot be read or is no ICC profile gives
// a profile that is not valid; nothing raises.
class GCICCProfile : GNonCopyable {
public:
    explicit GCICCProfile(const GPathName& path);
    // The same, for a caller that has just looked at the file: `regularFile` says whether
    // it is a regular file (only those are opened).
    GCICCProfile(const GPathName& path, bool regularFile);
    // A profile made in memory; takes ownership of the colour engine's handle.
    GCICCProfile(void* handle, const GString& name);
    // A profile read from bytes the caller shares with it: the colour engine reads its tags
    // from them as it needs them, without a copy of its own. Not valid when the bytes are
    // no ICC profile.
    explicit GCICCProfile(std::shared_ptr<const std::string> bytes);
    ~GCICCProfile();

    bool IsValid() const { return fHandle != nullptr; }
    // The profile's data colour space as a GCColorManipulationEnums::ColorType
    // (2 gray, 3 RGB, 4 CMYK, 8 Lab, 15 XYZ, 16 any other); 0 when not valid.
    int32_t GetICCColorSpace() const;
    // The profile connection space (8 Lab or 15 XYZ); 0 when not valid.
    int32_t GetConnectionSpace() const;
    // The device class signature as four characters ("mntr", "prtr", "scnr", "spac", …).
    GBuffer GetDeviceClass() const;
    // The profile's description text (empty when it has none).
    GString GetDescription() const;
    // Version as major * 100 + minor (e.g. 430, 210).
    int32_t GetVersion() const;
    const GPathName& GetPathName() const { return fPath; }
    // An identity no other profile of this process has, not even one read later from the
    // same file: colour transforms made with the profile are found by it.
    uint64_t GetId() const { return fId; }
    // The colour engine's handle (cmsHPROFILE), null when not valid.
    void* GetHandle() const { return fHandle; }
    // The profile's bytes (null when not valid or not writable): those of the file or buffer it
    // was read from, or, for a profile made in memory, the profile as the colour engine writes
    // it; read or written on first use and kept: every ICC stream made of the profile gets them.
    std::shared_ptr<const std::string> GetBytes() const;

    // Maps an lcms2 colour-space signature to a colour type.
    static int32_t ColorTypeOfSignature(uint32_t signature);

private:
    GPathName fPath;
    void* fHandle = nullptr;
    uint64_t fId;
    mutable std::once_flag fWritten;
    mutable std::shared_ptr<const std::string> fBytes;
};

using GCICCProfileRef = std::shared_ptr<GCICCProfile>;
