/*
 * Appends the colour part of a PDF/A profile: output intent, DeviceN and NChannel, default colour
 * spaces, overprint mode, and ICC colour with bit depth, in that order. The appender carries the
 * lists, logging, level, sign-off and status, so most steps only name a visitor. Changes are added
 * only with fixesOn, whereas the checks do not depend on it. The parent of the requested version
 * decides between the part 2 checks and the simpler NChannel handling.
 */
#include "GpetPDFAColorChecks.h"

#include <memory>

#include "GCICCProfile.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDeviceNVisitors.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVICCStandardVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVImageGeometry.h"
#include "GOVImageVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVReportContext.h"
#include "GOVSpotNameVisitors.h"
#include "GOVStandardRenderingVisitors.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetLegacyKeys.h"
#include "GpetOutputIntentFix.h"
#include "GpetPDFASectionSupport.h"

namespace {
// Keys of the three default colour spaces (gray, RGB, CMYK) and of their ICC profiles.
constexpr long kPDFADefaultSpaceKeys[3] = {40210, 40211, 40212};
// Runs parallel to the keys above and to the spaces array below: index 2, for example, joins
// switch 40212, profile 40302 and the CMYK space. All three must keep the same order.
constexpr long kPDFADefaultSpaceICCKeys[3] = {40300, 40301, 40302};

// Indexed by the run of the overprint loop: fills, strokes, images.
constexpr long kPDFAOverprintContexts[3] = {4310990, 4310991, 4310992};

// An ICC colour space of the profile's entry at the key; none when the entry holds no
// readable profile.
std::shared_ptr<GOColorSpaceResource> PDFAICCSpace(const GmProfile& profile, long key,
                                                   std::shared_ptr<GCICCProfile>& icc) {
    // A null result is not an error for the callers; they pass it on to their change as "no colour
    // space".
    if (!GetLegacyICCProfile(profile, key, icc) || !icc) return nullptr;
    return GOColorSupport::CreateGOICCSpace(*icc, 0);
}
}  // namespace

void BuildPDFAColorChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                          bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFAVersion version,
                          const GSmartPtr<bool>& status) {
    const long parent = GOPDFXSupport::GetPDFAParentVersion(version);
    const bool part2 = parent == GOPDFXSupport::kPDFAPart2Rules;
    GpetPDFAAppender out(checks, fixes, logging, level, signOff, status);
    using Op = GOVSelectOperator;

    // Output intent.
    const bool conditionFlag = fixesOn && GetLegacyFlag(profile, kPDFAOutputIntentFixKey);
    // Either switch is enough to build the change. With only this one on, the three texts below
    // are not read from the profile and stay empty.
    const bool lastFlag = fixesOn && GetLegacyFlag(profile, kPDFAOutputIntentLastFlagKey);
    if (conditionFlag || lastFlag) {
        std::shared_ptr<GOColorSpaceResource> space;
        {
            // The profile object is needed only to create the colour space and is let go at the
            // end of this block.
            std::shared_ptr<GCICCProfile> icc;
            space = PDFAICCSpace(profile, kPDFAOutputIntentICCKey, icc);
        }
        GString identifier, registry, outputSpace;
        if (conditionFlag) {
            identifier = profile.GetString(kPDFAConditionIdentifierKey);
            registry = profile.GetString(kPDFARegistryNameKey);
            outputSpace = profile.GetString(kPDFAOutputColorSpaceKey);
        }
        // This is the selection that AddOutputIntentFix expects its caller to put in front of the
        // change, so the two calls belong together in this order.
        out.FixSelect(std::make_unique<GOVSelectPDFXOutputIntent>(parent, false, false, GString(), GString(), GString(),
                                                                  nullptr));
        // The profile flag is passed as set. If conditionFlag is clear because only the last flag
        // is on, the function therefore sets it and empties the texts, and the change names the
        // condition after the profile.
        AddOutputIntentFix(fixes, GOPDFXSupport::PDFXVersion(parent), conditionFlag, true, true, true, lastFlag,
                           identifier, registry, outputSpace, space.get(), logging);
    }
    out.Check(
        std::make_unique<GOVCheckPDFXOutputIntent>(parent, false, false, GString(), GString(), GString(), nullptr));

    // DeviceN and NChannel.
    if (part2) {
        out.Check(std::make_unique<GOVCheckDeviceNColorants>());
        out.Check(std::make_unique<GOVCheckDeviceNProcessCS>());
        out.Check(std::make_unique<GOVCheckSolidities>());
        // The function returns a plain pointer, which is wrapped at once so that the appender
        // receives an owned check like the others.
        out.Check(std::unique_ptr<GOVDefaultCheck>(GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck()));
        out.Check(std::make_unique<GOVCheckPrintingOrder>());
        out.Check(std::make_unique<GOVCheckDeviceNAttr>(GOVCheckDeviceNAttr::DeviceNType(2),
                                                        GOVCheckDeviceNAttr::Attribute(32)));
    } else {
        // Outside part 2 NChannel itself is reported, and with fixes on it is removed as well. The
        // check is appended in both cases.
        if (fixesOn) {
            out.FixOperator(Op::kNewSelectionOfAll);
            out.Fix(std::make_unique<GOVChangeRemoveNChannel>(4));
        }
        out.Check(std::make_unique<GOVCheckNChannel>());
    }

    // Device colours replaced by the default colour spaces the profile supplies.
    if (fixesOn) {
        // An entry stays null when its switch is off or its profile cannot be read. With only
        // 40211 on, the change gets null, the RGB space and null; it is appended even if all three
        // are null.
        std::shared_ptr<GOColorSpaceResource> spaces[3];
        {
            std::shared_ptr<GCICCProfile> icc;
            for (int i = 0; i < 3; ++i)
                if (GetLegacyFlag(profile, kPDFADefaultSpaceKeys[i]))
                    spaces[i] = PDFAICCSpace(profile, kPDFADefaultSpaceICCKeys[i], icc);
        }
        out.FixOperator(Op::kNewSelectionOfAll);
        out.Fix(std::make_unique<GOVChangePDFX3DeviceColors>(spaces[0].get(), spaces[1].get(), spaces[2].get(), 0));
    }
    out.Check(std::make_unique<GOVCheckDefaultColors>(parent));
    out.Check(std::make_unique<GOVCheckICCProfileVersion>(4, -1, -1));

    // Overprint mode of objects in the CMYK of the output intent: fills, strokes, then
    // images, each in a report context of its own.
    if (part2) {
        // A row holds three pairs of values, for fill, stroke and image, and -1 fills the pairs
        // that a run leaves out. Run 1 sets only the middle pair, checks with fill false and
        // stroke true, and reports under 4310991.
        const long pairs[3][6] = {{6, 4, -1, -1, -1, -1}, {-1, -1, 6, 4, -1, -1}, {-1, -1, -1, -1, 6, 4}};
        const bool fill[3] = {true, false, true}, stroke[3] = {false, true, true};
        for (int run = 0; run < 3; ++run) {
            const long* p = pairs[run];
            out.CheckSelect(std::make_unique<GOVSetReportContext>(kPDFAOverprintContexts[run]));
            out.CheckSelect(std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
            out.CheckSelect(std::make_unique<GOVSelectByColorSpace>(p[0], p[1], p[2], p[3], p[4], p[5]));
            out.CheckOperator(Op::kIntersection);
            // The image run adds one more selection and so needs a second intersection, which
            // narrows the result to images of that type.
            if (run == 2) {
                out.CheckSelect(std::make_unique<GOVSelectImageType>(4));
                out.CheckOperator(Op::kIntersection);
            }
            out.Check(std::make_unique<GOVCheckOverprintMode>(fill[run], stroke[run], 0));
            // Ends the context of this run, so that the next run and the checks after the loop do
            // not report under it.
            out.CheckSelect(std::make_unique<GOVResetReportContext>());
        }
    }

    // ICC-based colour against the output intent, and bits per channel.
    if (fixesOn) {
        // Two passes, because the two kinds of ICC difference get a different state in the change:
        // (true, false) goes with 2 and (false, true) with 3. The check below asks for both kinds
        // at once and needs only one pass.
        out.FixSelect(std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
        out.FixSelect(std::make_unique<GOVSelectICCDiffOutputIntent>(true, false));
        out.FixOperator(Op::kIntersection);
        out.Fix(std::make_unique<GOVChangeRemoveICCTagColor>(GOVChangeRemoveICCTagColor::State(2)));
        out.FixSelect(std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
        out.FixSelect(std::make_unique<GOVSelectICCDiffOutputIntent>(false, true));
        out.FixOperator(Op::kIntersection);
        out.Fix(std::make_unique<GOVChangeRemoveICCTagColor>(GOVChangeRemoveICCTagColor::State(3)));
    }
    out.CheckSelect(std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
    out.Check(std::make_unique<GOVCheckICCDiffOutputIntent>(true, true));
    // Bit depth concerns all objects, so the CMYK selection of the previous check is replaced
    // first; otherwise other colour spaces would be passed over.
    out.CheckOperator(Op::kNewSelectionOfAll);
    out.Check(std::make_unique<GOVCheckBitsPerChannel>(16));
}
