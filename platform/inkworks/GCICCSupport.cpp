/*
 * Answers questions about a fixed table of printing conditions by index, and loads a condition's
 * profile through GCICCProfileCache. FindOutputConditionID turns an identifier into the index that
 * the getters take. They look it up through ConditionAt, so an index outside the table gives an
 * empty string or false.
 */
#include "GCICCSupport.h"

#include <iterator>

#include "GCColorManipulationEnums.h"
#include "GCICCProfileCache.h"
#include "GFileSystemBase.h"
#include "GLookupTable.h"

namespace {

const char* const kRegistryName = "http://www.color.org";

// A row's position in kConditions is the index callers pass, so moving rows changes what an index
// they hold means.
struct OutputCondition {
    const char* identifier;
    // Gives the colour space text and is also what the loaded profile's own colour space must
    // equal.
    int32_t colorType;
    // The file of the condition's characterization profile in the resources folder "ICC"
    // (null: none ships).
    const char* profileFile;
};

// The characterized printing conditions: North American publication printing first, then
// commercial offset on positive and on negative plates for the four paper types.
const OutputCondition kConditions[] = {
    {"CGATS TR 001", GCColorManipulationEnums::kColorCMYK, "default_cmyk.icc"},
    {"OF-COM-PO-P1-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-PO-P2-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-PO-P3-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-PO-P4-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-NE-P1-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-NE-P2-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-NE-P3-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
    {"OF-COM-NE-P4-F60", GCColorManipulationEnums::kColorCMYK, nullptr},
};

// With nine rows, 0 to 8 are valid; the -1 of a failed FindOutputConditionID gives null.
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

// The index is only checked for range, as all rows share one registry.
GString GCICCSupport::GetOutputRegistryForIndex(long index) {
    return ConditionAt(index) ? GString(kRegistryName) : GString();
}

GString GCICCSupport::GetOutputColorSpaceStringForIndex(long index) {
    const OutputCondition* c = ConditionAt(index);
    return c ? GetColorSpaceString(c->colorType) : GString();
}

GString GCICCSupport::GetOutputConditionProfileName(long index) {
    const OutputCondition* c = ConditionAt(index);
    return c && c->profileFile ? GString(c->profileFile) : GString();
}

bool GCICCSupport::GetOutputConditionProfile(long index, GCICCProfileRef& profile, GString& name) {
    // Both outputs are cleared first, so a false return never leaves a caller's earlier profile or
    // name in place.
    profile.reset();
    name = GString();
    const OutputCondition* c = ConditionAt(index);
    const GPathName resources = GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
    if (!c || !c->profileFile || resources.IsEmpty()) return false;
    const GPathName path = resources.Child("ICC").Child(GString(c->profileFile));
    if (!GFileSystemBase::TryFileExists(path)) return false;
    GCICCProfileRef p = GCICCProfileCache::GetInstance().GetProfile(path);
    // The cache returns an object even for a broken file, hence the IsValid test. An RGB profile
    // (3) stored under the CMYK row's file name fails against 4.
    if (!p || !p->IsValid() || p->GetICCColorSpace() != c->colorType) return false;
    profile = p;
    name = p->GetDescription();
    // A profile without a description is named after its file, such as default_cmyk.icc.
    if (name.IsEmpty()) name = GString(c->profileFile);
    return true;
}

// Compares with each identifier in table order and returns the first match, or -1 when there is
// none.
long GCICCSupport::FindOutputConditionID(const GString& identifier) {
    for (long i = 0; i < GetOutputConditionCount(); ++i)
        if (identifier == GString(kConditions[i].identifier)) return i;
    return -1;
}

GString GCICCSupport::GetColorSpaceString(int32_t colorType) {
    using E = GCColorManipulationEnums;
    static const std::pair<int32_t, const char*> kNames[] = {
        {E::kColorGray, "Gray"}, {E::kColorRGB, "RGB"}, {E::kColorCMYK, "CMYK"},
        {E::kColorLab, "Lab"},   {E::kColorXYZ, "XYZ"},
    };
    // A type without a row, such as kColorOther, gives an empty string.
    const auto* row = GLookupRow(kNames, colorType);
    return row ? GString(row->second) : GString();
}
