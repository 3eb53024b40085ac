/*
 * Appends the colour selections, fixes and checks of the PDF/X section to two visitor lists and
 * runs none of them itself. The version code steers the path: PDF/X-4 gets the DeviceN checks and
 * the others the NChannel pair, while versions 0 and 2 get colour types and remapping and the rest
 * get device colours and ICC profile checks. A selection stays in force for what is appended after
 * it to the same list until another one follows, so the order of the calls is part of the result.
 * All checks are given the same settings and so share one status flag.
 */
#include "GpetPDFXColorChecks.h"

#include <memory>

#include "GCICCProfile.h"
#include "GOColorSupport.h"
#include "GOVCheckColorType.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVColorRemapData.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDeviceNVisitors.h"
#include "GOVICCStandardVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVImageGeometry.h"
#include "GOVImageVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSpotNameVisitors.h"
#include "GOVStandardRenderingVisitors.h"
#include "GString.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacySelections.h"
#include "GpetOutputIntentFix.h"
#include "GpetStandardCheckSettings.h"
#include "GpetVisitorList.h"

namespace GpetPDFXColorDetail {

// The ICC space of the profile stored at the key; null when the key holds none.
std::shared_ptr<GOColorSpaceResource> LegacyICCSpace(const GmProfile& profile, long key) {
    std::shared_ptr<GCICCProfile> icc;
    // Both the return value and the pointer are tested because the next line dereferences icc. The
    // callers pass a null result on, so a key without a profile leaves the fix in place but
    // without that space.
    if (!GetLegacyICCProfile(profile, key, icc) || !icc) return nullptr;
    return GOColorSupport::CreateGOICCSpace(*icc, 0);
}

// The remap entries until the remap fix takes them; whatever is left is deleted.
struct RemapTable {
    GTable<GOVColorRemapData*> entries;
    // The table owns raw pointers, so this also frees the entries when an exception ends the
    // PDF/X-1a branch early. An entry the fix has taken must be out of the table by then, or it
    // would be deleted twice.
    ~RemapTable() {
        for (GOVColorRemapData* entry : entries) delete entry;
    }
    // A remap of the device-dependent space to CMYK.
    void Add(long fromSpace) {
        auto entry = std::make_unique<GOVColorRemapData>();
        entry->SetFrom(1000);
        entry->SetFromSpace(fromSpace);
        entry->SetTo(2002);
        entry->SetToSpace(3);
        // The table gets the pointer before the unique_ptr lets go of it, so an exception in Add
        // still frees the entry. With the two steps reversed it would leak.
        entries.Add(entry.get());
        entry.release();
    }
};

// An operator works on selections already in the list, so its operands are appended first: A, B,
// kIntersection leaves what is in both A and B.
void Operator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, std::make_unique<GOVSelectOperator>(operation));
}

// One of the three overprint-mode runs of PDF/X-4, in a report context of its own: objects
// with ICC-based CMYK colour (the pair 6, 4) in the fill, stroke or image position, in a
// document whose output intent is CMYK.
void AddOverprintModeRun(GpetVisitorList& checks, long context, int position, bool images, bool fill, bool stroke,
                         long version, const GpetStandardCheckSettings& settings) {
    // Each position owns two neighbouring slots, and -1 fills the slots not used. Position 1 gives
    // -1, -1, 6, 4, -1, -1. The position must be 0, 1 or 2, since a larger one would write past
    // the six slots.
    long pairs[6] = {-1, -1, -1, -1, -1, -1};
    pairs[2 * position] = 6;
    pairs[2 * position + 1] = 4;
    // Opened before the check and reset as the last step, so that only this run reports under the
    // context. The two calls must stay paired.
    VisitorListAppendSetReportContext(checks, std::make_unique<GOVSetReportContext>(context));
    VisitorListAppendSelect(checks, std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
    VisitorListAppendSelect(
        checks, std::make_unique<GOVSelectByColorSpace>(pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5]));
    Operator(checks, GOVSelectOperator::kIntersection);
    if (images) {
        // Only the image run takes this further step, which drops masks from the selection; the
        // fill and stroke runs keep the selection as it stands.
        VisitorListAppendSelect(checks, std::make_unique<GOVSelectImageType>(GOVSelectImageType::kAllButMasks));
        Operator(checks, GOVSelectOperator::kIntersection);
    }
    AddPDFXAnnotationSelection(checks, version);
    AppendStandardCheck(checks, std::make_unique<GOVCheckOverprintMode>(fill, stroke, 0), settings);
    VisitorListAppendResetReportContext(checks, std::make_unique<GOVResetReportContext>());
}

// The ICC-tagged objects of a document with a CMYK output intent whose profile differs from
// the output intent's (or equals it) lose their tag.
void AddICCTagRemoval(GpetVisitorList& fixes, bool differs, bool equals, GOVChangeRemoveICCTagColor::State state,
                      long version, bool logging) {
    VisitorListAppendSelect(fixes, std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
    VisitorListAppendSelect(fixes, std::make_unique<GOVSelectICCDiffOutputIntent>(differs, equals));
    Operator(fixes, GOVSelectOperator::kIntersection);
    AddPDFXAnnotationSelection(fixes, version);
    AppendStandardChange(fixes, std::make_unique<GOVChangeRemoveICCTagColor>(state), logging);
}

}  // namespace GpetPDFXColorDetail

void BuildPDFXColorChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                          bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                          const GSmartPtr<bool>& checkStatus) {
    using namespace GpetPDFXColorDetail;
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    const long v = version;
    // The two flags split the versions independently. The x1a test masks out the bit of value 2:
    // versions 0 and 2 both give 0, while 3 gives 1 and 4 gives 4.
    const bool x4 = IsPDFX4Version(v);
    // Versions 0 and 2 (PDF/X-1a): CMYK and spot colours only.
    const bool x1a = (v & ~2L) == 0;

    // The output intent.
    const bool conditionFlag = fixesOn && GetLegacyFlag(profile, 37201);
    const bool profileFlag = fixesOn && GetLegacyFlag(profile, 37203);
    // This selection serves the output intent check and the checks after it, up to the overprint
    // runs where the version has them.
    AppendNewSelection(checks);
    AddPDFXAnnotationSelection(checks, v);
    // Either key alone is enough for the fix. Version 5 gets no output intent fix whatever the
    // keys say, only the check below.
    if ((conditionFlag || profileFlag) && v != 5) {
        GString identifier, registry, colorSpace;
        if (conditionFlag) {
            identifier = profile.GetString(37204);
            registry = profile.GetString(37205);
            colorSpace = profile.GetString(37206);
        }
        std::shared_ptr<GOColorSpaceResource> space;
        // The space stays null when key 37202 holds no profile. The fix is then still added, with
        // profileFlag true.
        if (profileFlag) space = LegacyICCSpace(profile, 37202);
        // The selection takes the same arguments as the check below, so fix and check look at the
        // output intent by the same criteria; change both together.
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectPDFXOutputIntent>(v, false, false, GString(),
                                                                                   GString(), GString(), nullptr));
        AddOutputIntentFix(fixes, version, conditionFlag, true, profileFlag, true, false, identifier, registry,
                           colorSpace, space.get(), logging);
    }
    AppendStandardCheck(
        checks, std::make_unique<GOVCheckPDFXOutputIntent>(v, false, false, GString(), GString(), GString(), nullptr),
        settings);

    // DeviceN and NChannel.
    if (x4) {
        AppendStandardCheck(checks, std::make_unique<GOVCheckDeviceNColorants>(), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckDeviceNProcessCS>(), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckSolidities>(), settings);
        AppendStandardCheck(checks, std::unique_ptr<GOVDefaultCheck>(GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck()),
                            settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckPrintingOrder>(), settings);
        AppendStandardCheck(checks,
                            std::make_unique<GOVCheckDeviceNAttr>(GOVCheckDeviceNAttr::DeviceNType(2),
                                                                  GOVCheckDeviceNAttr::Attribute(32)),
                            settings);
    } else {
        if (fixesOn) {
            AppendNewSelection(fixes);
            AddPDFXAnnotationSelection(fixes, v);
            AppendStandardChange(fixes, std::make_unique<GOVChangeRemoveNChannel>(4), logging);
        }
        AppendStandardCheck(checks, std::make_unique<GOVCheckNChannel>(), settings);
    }

    // Device colours, ICC versions and overprint mode, for the versions with managed colour.
    if (!x1a) {
        if (fixesOn) {
            // Slot i pairs two keys: for i = 1, key 37208 is the switch and key 37248 holds the
            // profile. A slot stays null when its switch is off or no profile is stored, and the
            // fix is added even with all three null.
            std::shared_ptr<GOColorSpaceResource> defaults[3];
            for (int i = 0; i < 3; ++i)
                if (GetLegacyFlag(profile, 37207 + i)) defaults[i] = LegacyICCSpace(profile, 37247 + i);
            AppendNewSelection(fixes);
            AddPDFXAnnotationSelection(fixes, v);
            // The device-colour fix always works for version 0, whatever the profile's.
            AppendStandardChange(
                fixes,
                std::make_unique<GOVChangePDFX3DeviceColors>(defaults[0].get(), defaults[1].get(), defaults[2].get(),
                                                             GOPDFXSupport::kPDFX1a2001),
                logging);
        }
        AppendStandardCheck(checks, std::make_unique<GOVCheckDefaultColors>(v), settings);
        // Versions 1 and 3 skip this block and get the ICC version check with 2 instead of 4
        // further down.
        if (v != 1 && v != 3) {
            AppendStandardCheck(checks, std::make_unique<GOVCheckICCProfileVersion>(4, -1, -1), settings);
            // The runs cover positions 0 to 2 in turn: fill, stroke, image. Each appends
            // selections of its own, so the one opened at the top no longer holds afterwards and
            // the check after them has to select again.
            AddOverprintModeRun(checks, 4310990, 0, false, true, false, v, settings);
            AddOverprintModeRun(checks, 4310991, 1, false, false, true, v, settings);
            AddOverprintModeRun(checks, 4310992, 2, true, true, true, v, settings);
            if (fixesOn) {
                // Differing and equal profiles are two fixes because each needs its own state, 2
                // or 3. The check below passes true for both cases and so covers them in one
                // visitor.
                AddICCTagRemoval(fixes, true, false, GOVChangeRemoveICCTagColor::State(2), v, logging);
                AddICCTagRemoval(fixes, false, true, GOVChangeRemoveICCTagColor::State(3), v, logging);
            }
            VisitorListAppendSelect(checks,
                                    std::make_unique<GOVSelectByOutputIntentCS>(GOPDFXSupport::kOutputIntentCMYK));
            AddPDFXAnnotationSelection(checks, v);
            AppendStandardCheck(checks, std::make_unique<GOVCheckICCDiffOutputIntent>(true, true), settings);
        }
        if (v == 1 || v == 3)
            AppendStandardCheck(checks, std::make_unique<GOVCheckICCProfileVersion>(2, -1, -1), settings);
    } else {
        // Colour types and their conversion, for PDF/X-1a.
        RemapTable remap;
        // With fixes off the table stays empty and no remap fix follows. Key 37235 adds two
        // entries, so with 37234 and 37235 on the table holds the spaces 2, 5 and 4.
        if (fixesOn) {
            if (GetLegacyFlag(profile, 37234)) remap.Add(2);
            if (GetLegacyFlag(profile, 37235)) {
                remap.Add(5);
                remap.Add(4);
            }
            if (GetLegacyFlag(profile, 37236)) remap.Add(6);
            if (GetLegacyFlag(profile, 37237)) remap.Add(7);
        }
        if (!remap.entries.IsEmpty()) {
            AppendNewSelection(fixes);
            AddPDFXAnnotationSelection(fixes, v);
            AddLegacyColorRemapFix(remap.entries, fixes, logging);
        }
        if (fixesOn && GetLegacyFlag(profile, 37238)) {
            AppendNewSelection(fixes);
            AddPDFXAnnotationSelection(fixes, v);
            AppendStandardChange(fixes, std::make_unique<GOVChangeConvertAltToCMYK>(true), logging);
        }
        // One visitor for each kind. They work in the selection opened at the top, as the PDF/X-1a
        // path has appended no other to the checks.
        for (long kind : {0L, 7L, 8L, 9L, 10L})
            AppendStandardCheck(checks, std::make_unique<GOVCheckColorType>(2, kind, true, true), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckSpotAltSpace>(), settings);
    }

    // Bits per channel, except for PDF/X-4.
    if (!x4) {
        // A new selection is needed for a version outside 0 to 3, where the block above leaves the
        // checks limited to documents with a CMYK output intent.
        AppendNewSelection(checks);
        AddPDFXAnnotationSelection(checks, v);
        AppendStandardCheck(checks, std::make_unique<GOVCheckBitsPerChannel>(16), settings);
    }
}
