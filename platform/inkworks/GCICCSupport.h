#pragma once
#include <cstdint>

#include "GString.h"

// Texts of the colour library about colour spaces and output conditions. The output
// conditions are the characterized printing conditions of the ICC characterization data
// registry, in a fixed order: an output intent names its printing condition by such an
// identifier and the registry's name, and its colour space by the colour-space text.
// Entry 0 is the condition the library's default CMYK profile describes.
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
    // The index of a condition identifier (exact comparison), or -1.
    static long FindOutputConditionID(const GString& identifier);
    // The text of a colour type (GCColorManipulationEnums::ColorType): "Gray", "RGB",
    // "CMYK", "Lab", "XYZ"; empty for other types.
    static GString GetColorSpaceString(int32_t colorType);
};
