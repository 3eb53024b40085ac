/*
 * Builds the visitors that find, and on request remove or change, rendering parameters of page
 * objects. Each entry point returns without appending when the profile pointer is null or its gate
 * keys are off. After that it may fill the fix list, if fixes are on in general and for this
 * parameter, and then fills the check list, which does not depend on the fixes. A scope value
 * picks the objects for transfer functions, halftones, under-colour removal and black generation,
 * while rendering intents are handled in two object groups plus a setting for everything.
 */
#include "GpetRenderingBuilders.h"

#include <memory>

#include "GBuffer.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVReportContext.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {
// Sub-paths have a class type of their own and are added to the mask, since a selection by GOPath
// alone would name only the one type.
GOObjectType RpPathTypes() {
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    return paths;
}

// The objects a scope value stands for: 0 text and line art, 1 images, anything else all.
struct RpScope {
    // The raw profile value. It is not range-checked: the three methods below each treat unknown
    // values as all objects, and they must agree, as selection and visitor are built from the same
    // scope.
    long value;
    // The visitors number their object groups differently from the profile: 0 becomes 1, 1 becomes
    // 2, and any other value becomes 0.
    long Purpose() const { return value == 0 ? 1 : value == 1 ? 2 : 0; }
    // GOVChangeApplyTR takes a bit mask in place of the purpose number, so text and line art are
    // two bits joined with an or.
    long ApplyMask() const {
        if (value == 0) return GOVChangeApplyTR::ePath | GOVChangeApplyTR::eText;
        if (value == 1) return GOVChangeApplyTR::eImage;
        return GOVChangeApplyTR::eAllObjects;
    }
    void AppendSelection(GpetVisitorList& list) const {
        if (value == 0) {
            VisitorListAppend(list, std::make_unique<GOVSelectType>(GOText::GetClassType()));
            VisitorListAppend(list, std::make_unique<GOVSelectType>(RpPathTypes()));
            // The operator comes after its two operands: it joins the text selection and the path
            // selection appended just before it. Moving it up would leave it without them.
            AppendLegacyOperator(list, GOVSelectOperator::kUnion);
        } else if (value == 1) {
            VisitorListAppend(list, std::make_unique<GOVSelectType>(GOImageInterface::GetClassType()));
        } else {
            AppendLegacyOperator(list, GOVSelectOperator::kNewSelectionOfAll);
        }
    }
};

// Intent names of the profile's intent codes: 0 absolute colorimetric, 2 perceptual,
// 3 saturation, anything else relative colorimetric (the change-intent fix's own mapping).
GBuffer RpIntentName(long code) {
    return GOVChangeRenderingIntent::TranslateToGBuffer(code);
}

// The halftone, under-colour removal and black generation builders differ only in their
// keys and visitors: the scope's selection is built once and cloned before the fix and the
// check.
template <class Fix, class Check>
void RpAddRemovableParameter(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, long gateKey,
                             long scopeKey, long fixKey) {
    // The gate key rules both parts: with it off, neither the fix nor the check is built, even if
    // the fix key is on.
    if (!GetLegacyFlag(profile, gateKey)) return;
    const RpScope scope{GetLegacyInt(profile, scopeKey)};
    // A local list, because the selection can be needed twice. It is cloned each time and stays
    // intact for the check after the fix has used it.
    GpetVisitorList selection;
    scope.AppendSelection(selection);
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, fixKey)) {
        VisitorListAppendClones(fixes, selection);
        auto fix = std::make_unique<Fix>(scope.Purpose());
        fix->SetLogging(IsLegacyFixLoggingOn(profile));
        VisitorListAppend(fixes, std::move(fix));
    }
    // Appended whether or not a fix was built, so switching the fix off does not silence the
    // check.
    VisitorListAppendClones(checks, selection);
    auto check = std::make_unique<Check>(scope.Purpose());
    SetLegacyCheckLevel(*check, profile, gateKey);
    VisitorListAppend(checks, std::move(check));
}

// One rendering-intent fix with its report context.
void RpAppendIntentFix(GpetVisitorList& fixes, std::unique_ptr<GOVChangeRenderingIntent> fix, long context,
                       bool logging) {
    fix->SetLogging(logging);
    // Set directly before the fix and reset directly after it, so the context covers this one
    // visitor and doesn't carry over to the following ones. All three must stay adjacent.
    VisitorListAppend(fixes, std::make_unique<GOVSetReportContext>(context));
    VisitorListAppend(fixes, std::move(fix));
    VisitorListAppend(fixes, std::make_unique<GOVResetReportContext>());
}

// One group of objects of the rendering-intent builder: its fix selects the objects with the
// chosen intent (and sets the target intent) or all objects of its kinds (and sets the
// chosen intent); its check reports objects with or without the chosen intent.
struct RpIntentGroup {
    bool on;
    // True when the choice key is 0. It swaps the role of name: when true, name is the intent to
    // look for; when false, it is the intent to set.
    bool selectByIntent;
    GBuffer name;
    long kinds;
    long gateKey;
    long fixKey;
    // Read only when selectByIntent is true, since otherwise name already is the target.
    long targetKey;
    long context;
    // Appends the selection for this group's kinds of object; called only when selectByIntent is
    // false, because a selection by intent is given the kinds itself.
    void (*selectObjects)(GpetVisitorList&);

    static RpIntentGroup Read(const GmProfile& p, long gateKey, long choiceKey, long nameKey, long kinds, long fixKey,
                              long targetKey, long context, void (*selectObjects)(GpetVisitorList&)) {
        // The values are matched to the fields by position, so a field moved or added above must
        // be moved or added here too.
        return {GetLegacyFlag(p, gateKey),
                GetLegacyInt(p, choiceKey) == 0,
                RpIntentName(GetLegacyInt(p, nameKey)),
                kinds,
                gateKey,
                fixKey,
                targetKey,
                context,
                selectObjects};
    }

    // Appends nothing unless both the gate and the fix key are on. The general switch for fixes is
    // not tested here; the caller does that.
    void AppendFix(GpetVisitorList& fixes, const GmProfile& p, bool logging) const {
        if (!on || !GetLegacyFlag(p, fixKey)) return;
        std::unique_ptr<GOVChangeRenderingIntent> fix;
        if (selectByIntent) {
            // With name code 2 and target code 0, for example, the objects marked perceptual are
            // selected and then set to absolute colorimetric. Objects with other intents are left
            // alone.
            VisitorListAppend(fixes, std::make_unique<GOVSelectByRenderingIntent>(name, kinds, kGOVIntentIsNamed));
            fix = std::make_unique<GOVChangeRenderingIntent>(RpIntentName(GetLegacyInt(p, targetKey)));
        } else {
            // Here the present intent plays no part: every object of the group's types is selected
            // and given the chosen intent.
            selectObjects(fixes);
            fix = std::make_unique<GOVChangeRenderingIntent>(name);
        }
        RpAppendIntentFix(fixes, std::move(fix), context, logging);
    }

    void AppendCheck(GpetVisitorList& scratch, const GmProfile& p) const {
        if (!on) return;
        // The relation is the one objects should satisfy, hence the reverse of the fix's
        // selection: where the fix picks objects that have the name, the check is given the
        // is-not-named relation. Without selection by intent, the fix sets the name and the check
        // is given is-named.
        auto check = std::make_unique<GOVCheckRenderingIntent>(
            kinds, name, selectByIntent ? kGOVIntentIsNotNamed : kGOVIntentIsNamed);
        SetLegacyCheckLevel(*check, p, gateKey);
        // No selection is added here; the caller puts one in front of the collected checks.
        VisitorListAppend(scratch, std::move(check));
    }
};

// Has the signature RpIntentGroup::selectObjects needs. The two selections come first and the
// union joins them, as in RpScope::AppendSelection.
void RpSelectPathsAndText(GpetVisitorList& fixes) {
    VisitorListAppend(fixes, std::make_unique<GOVSelectType>(RpPathTypes()));
    VisitorListAppend(fixes, std::make_unique<GOVSelectType>(GOText::GetClassType()));
    AppendLegacyOperator(fixes, GOVSelectOperator::kUnion);
}

void RpSelectImages(GpetVisitorList& fixes) {
    VisitorListAppend(fixes, std::make_unique<GOVSelectType>(GOImageInterface::GetClassType()));
}

}  // namespace

void AddTransferFunctionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    if (!GetLegacyFlag(p, 16000)) return;
    const RpScope scope{GetLegacyInt(p, 16001)};
    const bool logging = IsLegacyFixLoggingOn(p);
    if (AreLegacyFixesOn(p)) {
        // Applying comes before removing. With both keys on, the functions are first worked into
        // the objects and only then taken away; in the reverse order there would be nothing left
        // to apply.
        if (GetLegacyFlag(p, 16201)) {
            scope.AppendSelection(fixes);
            AppendLegacyFix(fixes,
                            std::make_unique<GOVChangeApplyTR>(scope.ApplyMask(), GOVPrepressSupport::kSpotThroughGray),
                            logging);
        }
        if (GetLegacyFlag(p, 16200)) {
            // Selects again, so that the removal works on the full scope even when the apply fix
            // ran before it, and also works when that fix is off.
            scope.AppendSelection(fixes);
            AppendLegacyFix(fixes, std::make_unique<GOVChangeRemoveTR>(scope.Purpose()), logging);
        }
    }
    // The check uses the same scope as the fixes: with 16001 at 1 it selects images and passes
    // purpose 2.
    scope.AppendSelection(checks);
    auto check = std::make_unique<GOVCheckTransfer>(scope.Purpose());
    SetLegacyCheckLevel(*check, p, 16000);
    VisitorListAppend(checks, std::move(check));
}

void AddHalftoneVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (profile)
        RpAddRemovableParameter<GOVChangeRemoveHT, GOVCheckHalftone>(checks, fixes, *profile, 16002, 16003, 16202);
}

void AddUnderColorRemovalVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (profile)
        RpAddRemovableParameter<GOVChangeRemoveUCR, GOVCheckUnderColorRemoval>(checks, fixes, *profile, 16004, 16005,
                                                                               16203);
}

void AddBlackGenerationVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (profile)
        RpAddRemovableParameter<GOVChangeRemoveBG, GOVCheckBlackGeneration>(checks, fixes, *profile, 16006, 16007,
                                                                            16204);
}

void AddRenderingIntentVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    const bool pathsAndText = GetLegacyFlag(p, 16008);
    const bool images = GetLegacyFlag(p, 16011);
    const bool all = GetLegacyFlag(p, 16014);
    // Any one of the three gates is enough to go on; the groups test their own gate again before
    // appending.
    if (!pathsAndText && !images && !all) return;

    // Paths and text, then images: each with its own keys, kinds and report context.
    const RpIntentGroup textAndPaths = RpIntentGroup::Read(p, 16008, 16009, 16010, kGOVIntentTextAndPaths, 16205, 16206,
                                                           4309772, RpSelectPathsAndText);
    // Both groups are read even if only one is on, as a group that is off appends nothing.
    const RpIntentGroup imageGroup =
        RpIntentGroup::Read(p, 16011, 16012, 16013, kGOVIntentImages, 16207, 16208, 4309773, RpSelectImages);

    if (AreLegacyFixesOn(p)) {
        const bool logging = IsLegacyFixLoggingOn(p);
        // Needs the gate 16014 as well as its fix key. If 16014 is on but 16209 is off, the group
        // fixes are still built.
        if (all && GetLegacyFlag(p, 16209)) {
            // Resetting every intent leaves nothing for the two fixes below.
            AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
            AppendLegacyFix(fixes, std::make_unique<GOVChangeRenderingIntent>(GBuffer::cEmptyBuffer), logging);
        } else {
            textAndPaths.AppendFix(fixes, p, logging);
            imageGroup.AppendFix(fixes, p, logging);
        }
    }

    // The checks are collected first so that one selection of everything can stand in front of
    // them all. With 16008 and 16014 on, the check list receives the selection followed by two
    // checks.
    GpetVisitorList scratch;
    textAndPaths.AppendCheck(scratch, p);
    imageGroup.AppendCheck(scratch, p);
    if (all) {
        // Independent of the groups: it can be built next to their checks and takes its warning
        // level from 16014.
        auto check = std::make_unique<GOVCheckRenderingIntent>(kGOVIntentAllObjects, GBuffer("RelativeColorimetric"),
                                                               kGOVIntentNotDefault);
        SetLegacyCheckLevel(*check, p, 16014);
        VisitorListAppend(scratch, std::move(check));
    }
    if (VisitorListGetCount(scratch) == 0) return;
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppendClones(checks, scratch);
}

void AddHalftonePhaseVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    // There is no scope key for this parameter, so both the fix and the check select everything.
    if (!GetLegacyFlag(p, 16015)) return;
    if (AreLegacyFixesOn(p) && GetLegacyFlag(p, 16210)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        auto fix = std::make_unique<GOVChangeRemoveHTP>();
        fix->SetLogging(IsLegacyFixLoggingOn(p));
        VisitorListAppend(fixes, std::move(fix));
    }
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    auto check = std::make_unique<GOVCheckHalftonePhase>();
    SetLegacyCheckLevel(*check, p, 16015);
    VisitorListAppend(checks, std::move(check));
}
