/*
 * Builds checks and fixes for the resolution, alternates, bit depth and placement of images. The
 * resolution part runs one routine over a table of two image groups; it reads the limits, collects
 * visitors in scratch lists and then appends the group's selection followed by copies of them. A
 * group can have a main and a second limit on each side, and the warning level of the gate key
 * decides how the two are used. Checks and fixes go to separate lists, so each list gets its own
 * selection. The placement checks are gathered in the same way behind one selection of images.
 */
#include "GpetImageResolutionBuilders.h"

#include <memory>

#include "GOImage.h"
#include "GOVImageAlternates.h"
#include "GOVImageGeometry.h"
#include "GOVImageResolution.h"
#include "GOVImageVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVisitorList.h"

namespace {

// The keys of one resolution group.
struct ImageResolutionGroup {
    long imageType;  // passed to the resolution checks
    long aboveGate;  // the check with comparator 2 (above the limit)
    long aboveLimit;
    // The second limit counts only while this flag is on. It is expected to lie under aboveLimit,
    // as the two are passed as a low and a high bound.
    long aboveSecondFlag;
    long aboveSecondLimit;
    long belowGate;  // the check with comparator 0 (below the limit)
    long belowLimit;
    // On this side the second limit is expected to lie over belowLimit, the reverse of the above
    // side.
    long belowSecondFlag;
    long belowSecondLimit;
    // Takes effect only with aboveGate on as well; belowGate alone leads to no resampling.
    long fixKey;
    long targetResolution;
    long methodKey;
    // Value 0 picks the second limit for the fix, provided aboveSecondFlag is on; other values
    // keep aboveLimit.
    long fixLimitChoice;
    bool classSelection;  // the group's selection: by image class (else by image type)
};

// 1-bit images first, then colour and greyscale images.
const ImageResolutionGroup kImageResolutionGroups[] = {
    {GOVCheckImageResolution::kOneBitImages, 25006, 25007, 38077, 38078, 25004, 25005, 38075, 38076, 25203, 25204,
     40000, 38079, false},
    {GOVCheckImageResolution::kColorAndGray, 25002, 25003, 38072, 38073, 25000, 25001, 38070, 38071, 25200, 25201,
     40001, 38074, true},
};

// The resample method of a method code; codes 0 and 1 trade places, unknown codes give 0.
long ImageResampleMethod(int32_t code) {
    switch (code) {
        case 0:
            return 1;
        case 2:
        case 3:
        case 4:
            return code;
        // Code 1 lands here too, which completes the swap with code 0. An unknown code such as 7
        // also gives 0, and the profile is not marked invalid.
        default:
            return 0;
    }
}

void ImageGroupSelection(GpetVisitorList& list, const ImageResolutionGroup& group) {
    if (group.classSelection)
        AddImageClassSelection(list, true);
    else
        AddImageTypeSelection(list, true);
}

// Takes the level and sign-off as values instead of a check key, because the second-limit warnings
// use a fixed level 2 whatever the key holds. A high bound is given only with kOutside; the other
// calls pass 0.0.
std::unique_ptr<GOVCheckImageResolution> ImageResolutionCheck(long type, long comparator, double value, double high,
                                                              long level, bool signOff) {
    auto check = std::make_unique<GOVCheckImageResolution>(type, comparator, value, high);
    check->SetWarningLevel(static_cast<int32_t>(level));
    check->SetAllowSignOff(signOff);
    return check;
}

void AddImageResolutionGroup(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                             const ImageResolutionGroup& group) {
    const bool above = GetLegacyFlag(profile, group.aboveGate);
    const bool below = GetLegacyFlag(profile, group.belowGate);
    if (!above && !below) return;

    GpetVisitorList fixScratch;
    GpetVisitorList checkScratch;
    GpetVisitorList extraScratch;

    const double aboveLimit = GetLegacyReal(profile, group.aboveLimit);
    const bool aboveSecond = GetLegacyFlag(profile, group.aboveSecondFlag);
    const double aboveSecondLimit = GetLegacyReal(profile, group.aboveSecondLimit);
    const bool belowSecond = GetLegacyFlag(profile, group.belowSecondFlag);
    const double belowSecondLimit = GetLegacyReal(profile, group.belowSecondLimit);

    if (above && AreLegacyFixesOn(profile) && GetLegacyFlag(profile, group.fixKey)) {
        const int32_t choice = GetLegacyInt(profile, group.fixLimitChoice);
        const double target = GetLegacyReal(profile, group.targetResolution);
        const long method = ImageResampleMethod(GetLegacyInt(profile, group.methodKey));
        // With a limit of 450, a second limit of 300 and its flag on, choice 0 gives 300 and
        // choice 1 gives 450. With the flag off the result is 450 either way.
        const double fixLimit = aboveSecond && choice == 0 ? aboveSecondLimit : aboveLimit;
        auto change = std::make_unique<GOVChangeImageResolution>(method, target, true, fixLimit);
        SetLegacyFixLogging(*change, profile);
        VisitorListAppendChange(fixScratch, std::move(change));
    }

    if (above) {
        const long level = GetLegacyWarningLevel(profile, group.aboveGate);
        const bool signOff = IsLegacySignOffAllowed(profile, group.aboveGate);
        if (level == 3) {
            // An error above the limit, and a warning above the second limit below it.
            VisitorListAppendCheck(checkScratch, ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kAbove,
                                                                      aboveLimit, 0.0, 3, signOff));
            // For limits of 450 and 300 the error covers images above 450, and this warning the
            // range from 300 to 450. Its sign-off is fixed to false, whatever the gate key allows.
            if (aboveSecond)
                VisitorListAppendCheck(checkScratch,
                                       ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kOutside,
                                                            aboveSecondLimit, aboveLimit, 2, false));
        } else {
            // At other levels a single check does the work: the second limit, when on, replaces
            // the main one, so 300 is used rather than 450, and the key's own level applies.
            VisitorListAppendCheck(
                checkScratch, ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kAbove,
                                                   aboveSecond ? aboveSecondLimit : aboveLimit, 0.0, level, signOff));
        }
    }

    if (below) {
        const double belowLimit = GetLegacyReal(profile, group.belowLimit);
        const long level = GetLegacyWarningLevel(profile, group.belowGate);
        const bool signOff = IsLegacySignOffAllowed(profile, group.belowGate);
        if (level == 3) {
            VisitorListAppendCheck(checkScratch, ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kBelow,
                                                                      belowLimit, 0.0, 3, signOff));
            if (belowSecond) {
                // The main limit is the low bound here, unlike on the above side: with belowLimit
                // 150 and a second limit of 200, the error covers values below 150 and the warning
                // 150 to 200.
                auto second = ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kOutside, belowLimit,
                                                   belowSecondLimit, 2, false);
                if (!group.classSelection) {
                    VisitorListAppendCheck(checkScratch, std::move(second));
                } else {
                    // Its own selection of images and vector objects, behind the group's checks.
                    VisitorListAppendSelect(extraScratch, new GOVSelectType(GOImageInterface::GetClassType()));
                    AddImageTypeSelection(extraScratch, true);
                    // The complement turns the type selection, the kind that the 1-bit group uses,
                    // into what lies outside it, and the intersection then keeps the images among
                    // that.
                    VisitorListAppendSelect(extraScratch, new GOVSelectOperator(GOVSelectOperator::kComplement));
                    VisitorListAppendSelect(extraScratch, new GOVSelectOperator(GOVSelectOperator::kIntersection));
                    VisitorListAppendCheck(extraScratch, std::move(second));
                }
            }
        } else {
            VisitorListAppendCheck(
                checkScratch, ImageResolutionCheck(group.imageType, GOVCheckImageResolution::kBelow,
                                                   belowSecond ? belowSecondLimit : belowLimit, 0.0, level, signOff));
        }
    }

    if (VisitorListGetCount(checkScratch) > 0) {
        ImageGroupSelection(checks, group);
        VisitorListAppendClones(checks, checkScratch);
    }
    // This list brings its own selection, so the group's is not repeated. It must not come between
    // the group's selection and checks, since those would then work on the wrong objects.
    if (VisitorListGetCount(extraScratch) > 0) VisitorListAppendClones(checks, extraScratch);
    if (VisitorListGetCount(fixScratch) > 0) {
        ImageGroupSelection(fixes, group);
        VisitorListAppendClones(fixes, fixScratch);
    }
}

}  // namespace

void AddImageResolutionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile) {
    for (const ImageResolutionGroup& group : kImageResolutionGroups)
        AddImageResolutionGroup(checks, fixes, profile, group);

    if (GetLegacyFlag(profile, 25008)) {
        auto check = std::make_unique<GOVCheckImageAlternates>(GetLegacyFlag(profile, 31016));
        SetLegacyCheckLevel(*check, profile, 25008);
        VisitorListAppendCheck(checks, std::move(check));
    }
    if (GetLegacyFlag(profile, 33000)) {
        // The list can still end with a group's selection, which would limit this check, so
        // everything is selected anew.
        VisitorListAppendSelect(checks, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        auto check = std::make_unique<GOVCheckBitsPerChannel>(16);
        SetLegacyCheckLevel(*check, profile, 33000);
        VisitorListAppendCheck(checks, std::move(check));
    }
}

void AddImageAlternateFixes(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 25008) || !AreLegacyFixesOn(profile)) return;
    if (!GetLegacyFlag(profile, 25206)) return;
    // Flag 31016 also goes to the alternates check, so check and fix follow the same setting.
    VisitorListAppendSelect(fixes, new GOVSelectImageAlternates(GetLegacyFlag(profile, 31016)));
    // This default stays for code 1 and for unknown codes, which do not mark the profile invalid.
    long keep = GOVChangeRemoveAlternates::kKeepLargest;
    const int32_t code = GetLegacyInt(profile, 25207);
    if (code == 0)
        keep = GOVChangeRemoveAlternates::kKeepBase;
    else if (code == 2)
        keep = GOVChangeRemoveAlternates::kKeepPrinting;
    auto change = std::make_unique<GOVChangeRemoveAlternates>(keep);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

void AddImageTransformChecks(GpetVisitorList& checks, const GmProfile& profile) {
    GpetVisitorList scratch;
    // A check bracketed by a report context of its own.
    auto inContext = [&](long contextId, long checkKey, std::unique_ptr<GOVDefaultCheck> check) {
        SetLegacyCheckLevel(*check, profile, checkKey);
        // The set, check and reset visitors have to stay in this order, so that the context covers
        // this check and ends before the next one.
        VisitorListAppendSetReportContext(scratch, new GOVSetReportContext(contextId));
        VisitorListAppendCheck(scratch, std::move(check));
        VisitorListAppendResetReportContext(scratch, new GOVResetReportContext());
    };
    if (GetLegacyFlag(profile, 24000)) {
        const bool useLimit = GetLegacyFlag(profile, 24001);
        // The flag is passed along with the limit, which keeps a stored limit of 0 distinct from
        // no limit, since that is passed as 0 too.
        const long limit = useLimit ? GetLegacyInt(profile, 24002) : 0;
        inContext(4301118, 24000, std::make_unique<GOVCheckRotated>(limit, useLimit));
    }
    if (GetLegacyFlag(profile, 24003)) inContext(4301119, 24003, std::make_unique<GOVCheckSkewed>());
    if (GetLegacyFlag(profile, 24004)) inContext(4301120, 24004, std::make_unique<GOVCheckFlipped>());
    if (GetLegacyFlag(profile, 24005)) {
        // No flag is passed here, so 24006 off and a stored tolerance of 0 give the same check.
        const long tolerance = GetLegacyFlag(profile, 24006) ? GetLegacyInt(profile, 24007) : 0;
        auto check = std::make_unique<GOVCheckXYScalingDifference>(tolerance);
        SetLegacyCheckLevel(*check, profile, 24005);
        VisitorListAppendCheck(scratch, std::move(check));
    }
    // With all four gate keys off, the image selection is left out as well.
    if (VisitorListGetCount(scratch) == 0) return;
    VisitorListAppendSelect(checks, new GOVSelectType(GOImageInterface::GetClassType()));
    VisitorListAppendClones(checks, scratch);
}
