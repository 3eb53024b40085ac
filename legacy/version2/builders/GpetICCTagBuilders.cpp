/*
 * Translates the ICC tagging keys of a profile into visitors on a fix list and a check list. Order
 * matters in both: a group's selection goes in first, and the fixes or checks behind it work on
 * that selection. Both entry points test gate keys and pass a group, either text with paths or
 * images, to shared helpers. The tagging fixes and the comparing checks take their profiles from
 * the same lookup, so a check compares against the profile that the matching fix would assign.
 */
#include "GpetICCTagBuilders.h"

#include <memory>

#include "GCICCProfile.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetColorManagementBuilder.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {
// Gray, RGB, CMYK and Lab: the offset of their colour-management profile keys and the
// colour space type of the tagging visitor.
struct ItFamily {
    long offset;
    long spaceType;
};
// The offsets go up by two because source and target keys alternate: for CMYK text, offset 4 gives
// source key 9304 and target key 9305.
constexpr ItFamily kItFamilies[] = {{0, 0}, {2, 1}, {4, 2}, {6, 5}};

enum class ItGroup { kTextAndPaths, kImages };

void ItAppendSelection(GpetVisitorList& list, ItGroup group) {
    if (group == ItGroup::kImages) {
        VisitorListAppend(list, std::make_unique<GOVSelectType>(GOImageInterface::GetClassType()));
        return;
    }
    VisitorListAppend(list, std::make_unique<GOVSelectType>(GOText::GetClassType()));
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    VisitorListAppend(list, std::make_unique<GOVSelectType>(paths));
    // Operands come before their operator, so the union joins the two selections just appended.
    AppendLegacyOperator(list, GOVSelectOperator::kUnion);
}

bool ItColorManagementOn(GmProfile& profile, ItGroup group) {
    return GetLegacyFlag(profile, group == ItGroup::kImages ? ResolveLegacyColorManagementKey(&profile, 9398) : 9298);
}

// The profile a family is tagged with: the target of the colour-management settings (the
// source when the targets are the sources), else the source; empty when neither is stored.
GCICCProfileRef ItFamilyProfile(GmProfile& profile, ItGroup group, long offset) {
    GCICCProfileRef icc;
    if (group == ItGroup::kTextAndPaths) {
        if (!GetLegacyICCProfile(profile, ResolveLegacyColorManagementKey(&profile, 9301 + offset), icc))
            GetLegacyICCProfile(profile, 9300 + offset, icc);
    } else {
        if (!GetLegacyICCProfile(profile, ResolveLegacyColorManagementKey(&profile, 9401 + offset), icc))
            GetLegacyICCProfile(profile, ResolveLegacyColorManagementKey(&profile, 9400 + offset), icc);
    }
    return icc;
}

// Steps 1 and 3 of the fixes: four tagging fixes behind the group's selection.
void ItAddTagFixes(GpetVisitorList& fixes, GmProfile& profile, ItGroup group, long compareKey, bool logging) {
    if (!ItColorManagementOn(profile, group)) {
        // With colour management off the helper stops before the selection, so the list gets
        // neither a selection nor a fix.
        MarkLegacyProfileInvalid();
        return;
    }
    GpetVisitorList tags;
    const bool compare = GetLegacyInt(profile, compareKey) == 1;
    for (const ItFamily& family : kItFamilies) {
        auto fix = std::make_unique<GOVChangeICCTagColor>(compare, GOVChangeICCTagColor::kChange);
        // The fix is built even when the lookup gives an empty reference, so there are four fixes,
        // one per family, in either case.
        fix->CreateColorSpace(ItFamilyProfile(profile, group, family.offset), family.spaceType);
        fix->SetLogging(logging);
        VisitorListAppend(tags, std::move(fix));
    }
    ItAppendSelection(fixes, group);
    // Releasing hands the fixes themselves to the list, so tags no longer owns them when it goes
    // out of scope.
    VisitorListAppendTable(fixes, VisitorListRelease(tags));
}

void ItAddRemoveFix(GpetVisitorList& fixes, ItGroup group, bool logging) {
    ItAppendSelection(fixes, group);
    AppendLegacyFix(fixes, std::make_unique<GOVChangeRemoveICCTagColor>(GOVChangeRemoveICCTagColor::kRemove), logging);
}

// Steps 1 and 3 of the checks.
void ItAddTagChecks(GpetVisitorList& checks, GmProfile& profile, ItGroup group, long checkKey, long typeKey) {
    GpetVisitorList scratch;
    // The value 1 asks for a comparison with the family profiles, one check for each of the four
    // families. Other values need no profile and give a single check for damaged tags.
    if (GetLegacyInt(profile, typeKey) == 1) {
        if (!ItColorManagementOn(profile, group)) {
            MarkLegacyProfileInvalid();
            return;
        }
        for (const ItFamily& family : kItFamilies) {
            auto check = std::make_unique<GOVCheckICCTag>(GOVCheckICCTag::kNotReference,
                                                          ItFamilyProfile(profile, group, family.offset));
            SetLegacyCheckLevel(*check, profile, checkKey);
            VisitorListAppend(scratch, std::move(check));
        }
    } else {
        auto check = std::make_unique<GOVCheckICCTag>(GOVCheckICCTag::kDamaged, nullptr);
        SetLegacyCheckLevel(*check, profile, checkKey);
        VisitorListAppend(scratch, std::move(check));
    }
    ItAppendSelection(checks, group);
    VisitorListAppendClones(checks, scratch);
}

void ItAddAnyTagCheck(GpetVisitorList& checks, GmProfile& profile, ItGroup group, long checkKey) {
    ItAppendSelection(checks, group);
    auto check = std::make_unique<GOVCheckICCTag>(GOVCheckICCTag::kAnyTag, nullptr);
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppend(checks, std::move(check));
}

}  // namespace

void AddICCTagFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile || !AreLegacyFixesOn(*profile)) return;
    GmProfile& p = *profile;
    const bool logging = IsLegacyFixLoggingOn(p);
    // Each fix needs two keys, the one that also gates the check and its own fix key: 13000 on
    // with 13200 off appends nothing here.
    if (GetLegacyFlag(p, 13000) && GetLegacyFlag(p, 13200))
        ItAddTagFixes(fixes, p, ItGroup::kTextAndPaths, 13001, logging);
    if (GetLegacyFlag(p, 13004) && GetLegacyFlag(p, 13202)) ItAddRemoveFix(fixes, ItGroup::kTextAndPaths, logging);
    if (GetLegacyFlag(p, 13002) && GetLegacyFlag(p, 13201)) ItAddTagFixes(fixes, p, ItGroup::kImages, 13003, logging);
    if (GetLegacyFlag(p, 13005) && GetLegacyFlag(p, 13203)) ItAddRemoveFix(fixes, ItGroup::kImages, logging);
    if (GetLegacyFlag(p, 35001) && GetLegacyFlag(p, 35003)) {
        // The list may end in a text or image selection at this point. Selecting everything anew
        // keeps that from limiting the default colour fix.
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeDefaultColors>(nullptr, nullptr, nullptr), logging);
    }
}

void AddICCTagChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    GmProfile& p = *profile;
    // The gate key also supplies the warning level. Neither the fix switch nor the fix keys are
    // looked at, so a check is added even where a fix is added too.
    if (GetLegacyFlag(p, 13000)) ItAddTagChecks(checks, p, ItGroup::kTextAndPaths, 13000, 13001);
    if (GetLegacyFlag(p, 13004)) ItAddAnyTagCheck(checks, p, ItGroup::kTextAndPaths, 13004);
    if (GetLegacyFlag(p, 13002)) ItAddTagChecks(checks, p, ItGroup::kImages, 13002, 13003);
    if (GetLegacyFlag(p, 13005)) ItAddAnyTagCheck(checks, p, ItGroup::kImages, 13005);
}
