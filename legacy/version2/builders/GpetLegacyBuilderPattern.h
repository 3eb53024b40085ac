#pragma once
#include <cstdint>
#include <memory>

#include "GOVSelectOperators.h"
#include "GOVisitorBase.h"
#include "GpetLegacyKeys.h"
#include "GpetVisitorList.h"
#include "GrDefaultLogging.h"

class GmProfile;

// The steps of the common builder pattern that all builders of version-2 profiles share:
// check level and sign-off from the check key, fix logging from key 2001, fixes on while
// key 2000 is 0, appending operators, checks and fixes to a visitor list, and the legacy
// page-box codes.

// Gives a check the warning level and the sign-off permission of its check key.
inline void SetLegacyCheckLevel(GrDefaultLogging& visitor, const GmProfile& profile, long checkKey) {
    visitor.SetWarningLevel(static_cast<int32_t>(GetLegacyWarningLevel(profile, checkKey)));
    visitor.SetAllowSignOff(IsLegacySignOffAllowed(profile, checkKey));
}

// Fixes of the profile log what they change while key 2001 is on.
inline bool IsLegacyFixLoggingOn(const GmProfile& profile) {
    return GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
}

// Gives a fix the logging that key 2001 asks for.
inline void SetLegacyFixLogging(GrDefaultLogging& visitor, const GmProfile& profile) {
    visitor.SetLogging(IsLegacyFixLoggingOn(profile));
}

// Fixes are on while key 2000 is 0.
inline bool AreLegacyFixesOn(const GmProfile& profile) {
    return !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
}

// A selection operator of a code the builders use (1 new selection, 3 union, 4
// intersection, 5 complement, 8 duplicate).
inline std::unique_ptr<GOVSelectOperator> MakeLegacyOperator(GOVSelectOperator::Operation operation) {
    return std::make_unique<GOVSelectOperator>(operation);
}

// Appends a selection operator.
inline void AppendLegacyOperator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, MakeLegacyOperator(operation));
}

// Appends a new selection of everything.
inline void AppendLegacyNewSelection(GpetVisitorList& list) {
    AppendLegacyOperator(list, GOVSelectOperator::kNewSelectionOfAll);
}

// Appends a check with the warning level and sign-off of its check key.
inline void AppendLegacyCheck(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> check, const GmProfile& profile,
                              long checkKey) {
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppend(list, std::move(check));
}

// Appends a fix with the given logging.
inline void AppendLegacyFix(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> fix, bool logging) {
    fix->SetLogging(logging);
    VisitorListAppend(list, std::move(fix));
}

// Appends a fix with the logging of the profile's key 2001.
inline void AppendLegacyFix(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> fix, const GmProfile& profile) {
    AppendLegacyFix(list, std::move(fix), IsLegacyFixLoggingOn(profile));
}

// Appends a new selection of everything, then the check with the warning level and sign-off
// of its check key.
inline void AppendLegacyCheckOnAll(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> check,
                                   const GmProfile& profile, long checkKey) {
    SetLegacyCheckLevel(*check, profile, checkKey);
    AppendLegacyNewSelection(list);
    VisitorListAppend(list, std::move(check));
}

// Appends a new selection of everything, then the fix with the logging of key 2001.
inline void AppendLegacyFixOnAll(GpetVisitorList& list, std::unique_ptr<GOVisitorBase> fix, const GmProfile& profile) {
    fix->SetLogging(IsLegacyFixLoggingOn(profile));
    AppendLegacyNewSelection(list);
    VisitorListAppend(list, std::move(fix));
}

// Appends a new selection of everything and copies of the scratch list's visitors; nothing
// when the scratch list is empty. The scratch list keeps (and deletes) its own visitors.
inline void AppendLegacyScratch(GpetVisitorList& list, const GpetVisitorList& scratch) {
    if (VisitorListGetCount(scratch) == 0) return;
    AppendLegacyNewSelection(list);
    VisitorListAppendClones(list, scratch);
}

// The page box (GOPage::PageBoxType) of a key holding a legacy page-box code: 0, 1, 2, 3, 4
// stand for the media, crop, trim, art and bleed box. Any other value marks the profile
// invalid and gives the media box.
long GetLegacyPageBox(const GmProfile& profile, long key);
// The same without marking the profile invalid (the page-box layout fix reads its box order
// so).
long GetLegacyPageBoxOrMediaBox(const GmProfile& profile, long key);
