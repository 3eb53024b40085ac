#pragma once
#include <cstdint>

#include "GCICCProfile.h"
#include "GString.h"

// Texts of the colour library about colour spaces and output conditions. The output
// conditions are the characterized printing conditions of the ICC characterization data
// registry, in a fixed order: an output intent names its printing condition by such an
// identifier and the registry's name, and its colour space by the colour-space text.
// Entry 0 is the condition the library's default CMYK profile describes.
//
// A condition's profile is the characterization profile of the resources folder "ICC" that
// describes it. Only conditions whose profile ships with the resources have one: entry 0
// (the default CMYK profile, made for this printing condition); the commercial offset
// conditions have none, so an output intent for them names the condition without a
// destination profile.
class GCICCSupport {
public:
    static long GetOutputConditionCount();
    // The identifier of an output condition ("CGATS TR 001"); empty for an index outside
    // 0 to GetOutputConditionCount() - 1.
    static GString GetOutputConditionIDForIndex(long index);
    // The name of the registry that holds the condition; empty for an index outside.
    static GString GetOutputRegistryForIndex(long index);
    // The colour space of the condition ("CMYK"); empty for an index outside.
    static GString GetOutputColorSpaceStringForIndex(long index);
    // The file name of the condition's profile in the resources folder "ICC"; empty when the
    // condition has none or the index is outside.
    static GString GetOutputConditionProfileName(long index);
    // The condition's profile and its name (the profile's description), read from the
    // resources folder. False, with a null profile and an empty name, when the condition
    // has no profile, the file is missing or it is no valid profile of the condition's
    // colour space.
    static bool GetOutputConditionProfile(long index, GCICCProfileRef& profile, GString& name);
    // The index of a condition identifier (exact comparison), or -1.
    static long FindOutputConditionID(const GString& identifier);
    // The text of a colour type (GCColorManipulationEnums::ColorType): "Gray", "RGB",
    // "CMYK", "Lab", "XYZ"; empty for other types.
    static GString GetColorSpaceString(int32_t colorType);
};
