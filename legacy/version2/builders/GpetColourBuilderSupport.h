#pragma once
#include <memory>

#include "GOVSelectOperators.h"
#include "GpetLegacySelections.h"
#include "GpetLegacyKeys.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "GrDefaultLogging.h"

class GmProfile;

// Small helpers of the colour, transparency and rendering builders of version-2 profiles.
namespace GpetColourBuilding {

// A selection operator of a code the builders use (1 new selection, 3 union, 4
// intersection, 5 complement, 8 duplicate).
inline std::unique_ptr<GOVSelectOperator> Op(GOVSelectOperator::Operation operation) {
    return std::make_unique<GOVSelectOperator>(operation);
}
inline void AppendOp(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, Op(operation));
}

// The warning level and sign-off of a check key, on a check visitor.
inline void SetCheckLevel(GrDefaultLogging& visitor, const GmProfile& profile, long checkKey) {
    visitor.SetWarningLevel(static_cast<int32_t>(GetLegacyWarningLevel(profile, checkKey)));
    visitor.SetAllowSignOff(IsLegacySignOffAllowed(profile, checkKey));
}

// Fixes of the profile log what they change when key 2001 is on.
inline bool LogsFixes(const GmProfile& profile) {
    return GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
}
inline bool FixesOff(const GmProfile& profile) {
    return GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
}

// A legacy page-box code (0..4) of a key as the page-box type it stands for; any other
// value marks the profile invalid and stands for the media box.
inline long LegacyPageBoxOfKey(const GmProfile& profile, long key) {
    return GetLegacyPageBoxType(GetLegacyInt(profile, key));
}

}  // namespace GpetColourBuilding
