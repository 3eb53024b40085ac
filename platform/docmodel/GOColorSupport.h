#pragma once
#include <memory>
#include <string>

#include "GBuffer.h"
#include "GString.h"

class GCICCProfile;
class GOColorSpaceResource;

// Colour spaces and ICC profiles: what an ICCBased space's profile says about itself, and
// ICCBased spaces made from profiles.
class GOColorSupport {
public:
    // The description of an ICCBased space's profile; false (description emptied) when the
    // space is no ICCBased space, or its profile cannot be read or has no description.
    static bool GetICCDescription(const GOColorSpaceResource& space, GString& description);
    // The device (or Lab) space that an ICCBased space's profile describes colours in;
    // null when the space is no ICCBased space or its profile cannot be read or is of
    // another colour space.
    static std::shared_ptr<GOColorSpaceResource> GetICCSpace(const GOColorSpaceResource& space);
    // An ICCBased space over the profile, in the process-wide scratch document (content
    // writers copy it into the document it is used in). colorType keeps the callers' form
    // (0 for every use); the number of components and the alternate space come from the
    // profile. Null when the profile is not valid or of no gray, RGB, CMYK or Lab space.
    // The space of a profile is made once and given to every caller of the same profile
    // object (spaces are not changed by their users).
    static std::shared_ptr<GOColorSpaceResource> CreateGOICCSpace(const GCICCProfile& profile, long colorType = 0);
    // The same from the bytes of a profile.
    static std::shared_ptr<GOColorSpaceResource> CreateGOICCSpace(const GBuffer& profileData, long colorType = 0);
    // The profile bytes of a space that CreateGOICCSpace(profile) made and still gives out
    // (the data of its ICC stream, shared without a copy); null for any other space.
    static std::shared_ptr<const std::string> GetMadeICCData(const GOColorSpaceResource& space);
};
