/*
 * Appends the external content and compression parts of the PDF/X section to the check and fix
 * lists. The external part removes OPI information and external streams as fixes and picks its
 * file specification checks by version. The compression part turns profile keys into filters,
 * selects the images to recompress and then compresses streams in general. Selections are built
 * operands first and operator last, and each stays in force until the next one in its list, so the
 * calls can't be reordered freely.
 */
#include "GpetPDFXCompressionChecks.h"

#include <memory>

#include "GAFilter.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCompression.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFileStructureVisitors.h"
#include "GOVImageCompression.h"
#include "GOVImageStandardVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVOPIVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacySelections.h"
#include "GpetStandardCheckSettings.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace GpetPDFXCompressionDetail {

// Combines selections already in the list, so it must come after its operands.
void Operator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, std::make_unique<GOVSelectOperator>(operation));
}

// The DCT quality of key 37215: codes 0 to 4; any other code marks the profile invalid and
// gives the best quality.
long DCTQuality(const GmProfile& profile) {
    static const long kQualities[] = {100, 75, 50, 25, 5};
    const long code = GetLegacyInt(profile, 37215);
    // The range test also guards the array index below. Code 3 gives quality 25; code 5 or -1
    // marks the profile and gives 100.
    if (code < 0 || code > 4) {
        MarkLegacyProfileInvalid();
        return 100;
    }
    return kQualities[code];
}

// The filter of the 1-bit images (key 37217): 0 Flate, 1 CCITT; anything else marks the
// profile invalid and gives CCITT.
GAFilter OneBitFilter(const GmProfile& profile) {
    const long code = GetLegacyInt(profile, 37217);
    // Marking does not end the function: code 2 marks the profile invalid and then takes the CCITT
    // line, just as code 1 does without the mark.
    if (code != 0 && code != 1) MarkLegacyProfileInvalid();
    if (code != 0) return GACCITTFilter(0, false, false, 1728, 0, true, false, 0);
    return GAFlateFilter(1, 1, 1, 8);
}

// The filter of the other images (key 37214): 0 DCT at the quality of key 37215, 1 Flate;
// anything else marks the profile invalid and gives the empty filter.
GAFilter ImageFilter(const GmProfile& profile) {
    const long code = GetLegacyInt(profile, 37214);
    if (code == 1) return GAFlateFilter(1, 1, 1, 8);
    // The quality key is read only here, so a bad code at 37215 does not mark the profile invalid
    // when the images go to Flate.
    if (code == 0) return GADCTFilter(GDCTEnums::ColorTransform(-1), 0, 0, 1, DCTQuality(profile));
    MarkLegacyProfileInvalid();
    return GAFilter();
}

}  // namespace GpetPDFXCompressionDetail

void BuildPDFXExternalContentChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& /*profile*/,
                                    bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                    GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus) {
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    const long v = version;
    const bool x4 = IsPDFX4Version(v);
    AppendNewSelection(checks);
    if (x4) AddPDFXAnnotationSelection(checks, v);
    if (fixesOn) {
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectObjectsWithOPI>());
        if (x4) AddPDFXAnnotationSelection(fixes, v);
        AppendStandardChange(fixes, std::make_unique<GOVChangeRemoveOPI>(), logging);
        // Without a new selection the removal of external streams would stay limited to the
        // objects with OPI information selected above.
        AppendNewSelection(fixes);
        if (x4) AddPDFXAnnotationSelection(fixes, v);
        AppendStandardChange(fixes, std::make_unique<GOVChangeRemoveExternalStreams>(), logging);
    } else {
        // With fixes on the OPI information is removed instead of checked.
        AppendStandardCheck(checks, std::make_unique<GOVCheckOPIType>(0), settings);
    }
    // Unlike the OPI check, this one is added even when the matching fix is on.
    AppendStandardCheck(checks, std::make_unique<GOVCheckExternalStreams>(), settings);
    if (x4) {
        AppendStandardCheck(checks, std::make_unique<GOVCheckReferenceXObjects>(), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckFileSpecs>(0, 1), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckFileSpecs>(1, 1), settings);
    }
    // Versions 1 to 3 get the same two checks as PDF/X-4 but with 2 as the second argument instead
    // of 1. Version 0 gets neither pair from this test.
    if (v >= 1 && v <= 3) {
        AppendStandardCheck(checks, std::make_unique<GOVCheckFileSpecs>(0, 2), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckFileSpecs>(1, 2), settings);
    }
}

void BuildPDFXCompressionChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                                bool logging, GrWarningLevel::Type level, bool signOff,
                                GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus) {
    using namespace GpetPDFXCompressionDetail;
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    const long v = version;
    const bool x4 = IsPDFX4Version(v);
    // The checks at the end of the function work in this selection; everything selected in between
    // goes to the fix list.
    AppendNewSelection(checks);
    if (x4) AddPDFXAnnotationSelection(checks, v);

    if (fixesOn && GetLegacyFlag(profile, 37216)) {
        // 1-bit images of the filters to replace, beside text and paths.
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageByFilterType>(x4 ? 32 : 160, false));
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageType>(GOVSelectImageType::kOneBit));
        // The intersection must come before text and paths are added. Done after the union, it
        // would drop them again, as they are not 1-bit images.
        Operator(fixes, GOVSelectOperator::kIntersection);
        VisitorListAppendTextAndPathSelection(fixes);
        Operator(fixes, GOVSelectOperator::kUnion);
        if (x4) AddPDFXAnnotationSelection(fixes, v);
        const GAFilter oneBit = OneBitFilter(profile);
        // The filter in the third place goes with the third flag; the other filters are empty and
        // their flags false, so only the 1-bit setting is switched on.
        AppendStandardChange(fixes,
                             std::make_unique<GOVChangeImageCompression>(GAFilter(), GAFilter(), oneBit, GAFilter(),
                                                                         GAFilter(), false, false, true, false),
                             logging);
    }
    if (fixesOn && GetLegacyFlag(profile, 37213)) {
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageByFilterType>(x4 ? 32 : 416, false));
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageType>(GOVSelectImageType::kColor));
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageType>(GOVSelectImageType::kGray));
        // The two operators work from the inside out: colour or gray first, then that result
        // together with the filter selection. Swapping them would let colour images in whatever
        // their filter.
        Operator(fixes, GOVSelectOperator::kUnion);
        Operator(fixes, GOVSelectOperator::kIntersection);
        if (x4) AddPDFXAnnotationSelection(fixes, v);
        const GAFilter image = ImageFilter(profile);
        // Colour and gray images share one filter, in the first two places with the first two
        // flags. An invalid key 37214 puts the empty filter there, and the fix is still added.
        AppendStandardChange(fixes,
                             std::make_unique<GOVChangeImageCompression>(image, image, GAFilter(), GAFilter(),
                                                                         GAFilter(), true, true, false, false),
                             logging);
    }
    // Stream compression depends on no key of its own. It needs a new selection because the image
    // fixes above may have left theirs in force.
    if (fixesOn) {
        AppendNewSelection(fixes);
        AppendStandardChange(fixes, std::make_unique<GOVCompressStreams>(true, false, true, true), logging);
    }
    AppendStandardCheck(checks, std::make_unique<GOVCheckPDFXStreamFilters>(v), settings);
    // Takes the same values as the selection of the colour and gray fix, 32 or 416, so that the
    // check looks for the filters which that fix replaces. Keep the two in step.
    AppendStandardCheck(checks, std::make_unique<GOVCheckImageFilters>(x4 ? 32 : 416, false), settings);
    if (x4) AppendStandardCheck(checks, std::make_unique<GOVCheckPDFXJPXImage>(), settings);
}
