#include "GCICCSupport.h"

#include <iterator>

#include "GCColorManipulationEnums.h"

namespace {

const char* const kRegistryName = "http://www.color.org";

struct OutputCondition {
    const char* identifier;
    int32_t colorType;
};

// The characterized printing conditions: North American publication printing first, then
// commercial offset on positive and on negative plates for the four paper types.
const OutputCondition kConditions[] = {
    {"CGATS TR 001", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-PO-P1-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-PO-P2-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-PO-P3-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-PO-P4-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-NE-P1-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-NE-P2-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-NE-P3-F60", GCColorManipulationEnums::kColorCMYK},
    {"OF-COM-NE-P4-F60", GCColorManipulationEnums::kColorCMYK},
};

const OutputCondition* ConditionAt(long index) {
    if (index < 0 || index >= GCICCSupport::GetOutputConditionCount()) return nullptr;
    return &kConditions[index];
}

}  // namespace

long GCICCSupport::GetOutputConditionCount() {
    return long(std::size(kConditions));
}

GString GCICCSupport::GetOutputConditionIDForIndex(long index) {
    const OutputCondition* c = ConditionAt(index);
    return c ? GString(c->identifier) : GString();
}

GString GCICCSupport::GetOutputRegistryForIndex(long index) {
    return ConditionAt(index) ? GString(kRegistryName) : GString();
}

GString GCICCSupport::GetOutputColorSpaceStringForIndex(long index) {
    const OutputCondition* c = ConditionAt(index);
    return c ? GetColorSpaceString(c->colorType) : GString();
}

long GCICCSupport::FindOutputConditionID(const GString& identifier) {
    for (long i = 0; i < GetOutputConditionCount(); ++i)
        if (identifier == GString(kConditions[i].identifier)) return i;
    return -1;
}

GString GCICCSupport::GetColorSpaceString(int32_t colorType) {
    switch (colorType) {
        case GCColorManipulationEnums::kColorGray:
            return GString("Gray");
        case GCColorManipulationEnums::kColorRGB:
            return GString("RGB");
        case GCColorManipulationEnums::kColorCMYK:
            return GString("CMYK");
        case GCColorManipulationEnums::kColorLab:
            return GString("Lab");
        case GCColorManipulationEnums::kColorXYZ:
            return GString("XYZ");
        default:
            return GString();
    }
}
