/*
 * Builds the checks and fixes of several small profile categories. Most builders test one gate key
 * and pass a single visitor to a helper that also takes the profile and, for checks, the key of
 * the warning level. The fixes further need the general fix switch and their own key, and their
 * check key must be on too. The check and the change for objects near the page edge are created
 * from one settings structure, and the default-colour check at the end merges the levels of two
 * other checks.
 */
#include "GpetSmallCategoryBuilders.h"

#include <algorithm>
#include <memory>

#include "GOVChangeRemoveNChannel.h"
#include "GOVCheckColorType.h"
#include "GOVCompression.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDocumentProperties.h"
#include "GOVPageEdgeVisitors.h"
#include "GOVPagePositionVisitors.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetVisitorList.h"

namespace GpetSmallCategoryBuild {

// The twelve settings shared by the check and the change of objects close to the page edge.
struct PageEdgeSettings {
    // Distances for the four sides, passed on as stored; nothing here converts or checks them. The
    // bleed values below have the same order.
    double nearLeft, nearRight, nearTop, nearBottom;
    bool nearSame;
    long boxType;
    double bleedLeft, bleedRight, bleedTop, bleedBottom;
    bool bleedSame;
    bool bleedOnly;
};

// Both the check and the change call this, so they can't end up with different limits. A further
// setting has to be added here, in the structure and in MakePageEdgeVisitor.
PageEdgeSettings ReadPageEdgeSettings(const GmProfile& profile) {
    PageEdgeSettings s;
    s.nearLeft = GetLegacyReal(profile, 38021);
    s.nearRight = GetLegacyReal(profile, 38022);
    s.nearTop = GetLegacyReal(profile, 38023);
    s.nearBottom = GetLegacyReal(profile, 38024);
    s.nearSame = GetLegacyFlag(profile, 38025);
    // 1 names the art box; any other value the trim box.
    s.boxType = GetLegacyInt(profile, 38026) == 1 ? 5 : 4;
    s.bleedLeft = GetLegacyReal(profile, 38027);
    s.bleedRight = GetLegacyReal(profile, 38028);
    s.bleedTop = GetLegacyReal(profile, 38029);
    s.bleedBottom = GetLegacyReal(profile, 38030);
    s.bleedSame = GetLegacyFlag(profile, 38031);
    s.bleedOnly = GetLegacyFlag(profile, 38034);
    return s;
}

// Works for a visitor class whose constructor takes the settings in exactly this order. The result
// is a base pointer, so the check and the change can be handed on the same way.
template <class Visitor>
std::unique_ptr<GOVisitorBase> MakePageEdgeVisitor(const PageEdgeSettings& s) {
    return std::make_unique<Visitor>(s.nearLeft, s.nearRight, s.nearTop, s.nearBottom, s.nearSame, s.boxType,
                                     s.bleedLeft, s.bleedRight, s.bleedTop, s.bleedBottom, s.bleedSame, s.bleedOnly);
}

}  // namespace GpetSmallCategoryBuild

void AddObjectStreamVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 33002)) return;
    // The fix is placed only when 33002 is on as well, because of the return above; the check
    // follows in either case.
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 33103))
        AppendLegacyFixOnAll(fixes, std::make_unique<GOVRemoveComprObjStreams>(), profile);
    AppendLegacyCheckOnAll(checks, std::make_unique<GOVCheckComprObjStreams>(false), profile, 33002);
}

void AddOptionalContentCheck(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 33003)) return;
    AppendLegacyCheckOnAll(checks, std::make_unique<GOVCheckOptionalContent>(false), profile, 33003);
}

void AddNChannelCheck(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 34002)) return;
    AppendLegacyCheckOnAll(checks, std::make_unique<GOVCheckColorType>(2, 15, true, true), profile, 34002);
}

void AddNChannelRemovalFix(GpetVisitorList& fixes, GmProfile& profile) {
    // Three switches have to be on: fixes in general, the check 34002 and the removal 34200. With
    // the check off, the removal is not built even if it is asked for.
    if (!AreLegacyFixesOn(profile) || !GetLegacyFlag(profile, 34002) || !GetLegacyFlag(profile, 34200)) return;
    AppendLegacyFixOnAll(fixes, std::make_unique<GOVChangeRemoveNChannel>(6), profile);
}

void AddPageEdgeChecks(GpetVisitorList& checks, GmProfile& profile) {
    // The two checks are independent: each has its own gate and its own warning level, and either
    // can be built without the other.
    if (GetLegacyFlag(profile, 34003))
        AppendLegacyCheckOnAll(checks, std::make_unique<GOVCheckScalingFactor>(), profile, 34003);
    if (GetLegacyFlag(profile, 38020))
        AppendLegacyCheckOnAll(checks,
                               GpetSmallCategoryBuild::MakePageEdgeVisitor<GOVCheckCloseToPageEdge>(
                                   GpetSmallCategoryBuild::ReadPageEdgeSettings(profile)),
                               profile, 38020);
}

void AddPageEdgeFixes(GpetVisitorList& fixes, GmProfile& profile) {
    if (!AreLegacyFixesOn(profile)) return;
    // 34202 is turned into a flag: 0 passes true, any other value false.
    if (GetLegacyFlag(profile, 34003) && GetLegacyFlag(profile, 34201))
        AppendLegacyFixOnAll(fixes, std::make_unique<GOVRemoveScalingFactor>(GetLegacyInt(profile, 34202) == 0),
                             profile);
    // 38020 gates the check as well, so a change is not made for a condition the profile doesn't
    // report.
    if (GetLegacyFlag(profile, 38020) && GetLegacyFlag(profile, 38033))
        AppendLegacyFixOnAll(fixes,
                             GpetSmallCategoryBuild::MakePageEdgeVisitor<GOVChangeCloseToPageEdge>(
                                 GpetSmallCategoryBuild::ReadPageEdgeSettings(profile)),
                             profile);
}

void AddDefaultColorSpaceCheck(GpetVisitorList& checks, GmProfile& profile) {
    // Level 1 stands for no check wanted and is the lowest starting point for the maximum below.
    // Sign-off starts as false, so if only the second check is active it stays false whatever
    // 35001 allows.
    long level = 1;
    bool signOff = false;
    // Both the category key and the check key must be on for a level to count; the same holds for
    // the second pair.
    if (GetLegacyFlag(profile, 1008) && GetLegacyFlag(profile, 11003)) {
        level = GetLegacyWarningLevel(profile, 11003);
        signOff = IsLegacySignOffAllowed(profile, 11003);
    }
    if (GetLegacyFlag(profile, 1010) && GetLegacyFlag(profile, 35001)) {
        // The higher level wins and sign-off needs both. With level 3 and sign-off allowed at
        // 11003, and level 2 without sign-off at 35001, the result is level 3 without sign-off.
        level = std::max(level, GetLegacyWarningLevel(profile, 35001));
        signOff = signOff && IsLegacySignOffAllowed(profile, 35001);
    }
    // Reached with 1 when neither check is active, and also when the active ones are themselves
    // set to level 1. In both cases nothing is appended, not even the selection.
    if (level == 1) return;
    VisitorListAppend(checks, std::make_unique<GOVSelectByColorSpace>(6, 6, 6));
    auto check = std::make_unique<GOVCheckDefaultColors>();
    // Set directly on the check, since the level is merged from two keys and can't be taken from a
    // single one.
    check->SetWarningLevel(static_cast<int32_t>(level));
    check->SetAllowSignOff(signOff);
    VisitorListAppend(checks, std::move(check));
}
