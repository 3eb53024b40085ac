// The check and fix topics of the PDF/X compliance item, one table of rows per topic. A row
// holds when its condition holds for the version (and, in topics 4 and 6 of the check run,
// for whether the item's fix will run); it then appends its visitors. Rows are appended in
// their order.
#include <memory>

#include "GContainers.h"
#include "GOContentPostScript.h"
#include "GOPDFXSupport.h"
#include "GOVAnnotAppearanceSelection.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckAccessControl.h"
#include "GOVCheckColorType.h"
#include "GOVCheckPDFXTrapnet.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVCompression.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDeviceNVisitors.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVDocEncryption.h"
#include "GOVDocInfoVisitors.h"
#include "GOVDocumentDates.h"
#include "GOVDocumentID.h"
#include "GOVDocumentProperties.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFieldAppearances.h"
#include "GOVFileStructureVisitors.h"
#include "GOVFontEmbedding.h"
#include "GOVFontKindChecks.h"
#include "GOVFontStandards.h"
#include "GOVFontVisitors.h"
#include "GOVICCStandardVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVImageAlternates.h"
#include "GOVImageCompression.h"
#include "GOVImageGeometry.h"
#include "GOVImageStandardVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVInteractiveStandardChecks.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVOPIVisitors.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVOptionalContent.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVPDFXVersionKey.h"
#include "GOVPageBoxLayoutVisitors.h"
#include "GOVPagePositionVisitors.h"
#include "GOVReportContext.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectInvisible.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotNameVisitors.h"
#include "GOVStandardRenderingVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GOVTrappedFlag.h"
#include "GOVXMPFileIdentifiers.h"
#include "GOVXMPSchemaVisitors.h"
#include "GpetPDFXCompliancy.h"
#include "GpetVisitorList.h"

// The rows and their helpers live in a namespace of their own (the library is built in unity
// batches, where the anonymous namespaces of its files meet).
namespace GpetPDFXTopics {

using CheckRun = GpetPDFXCompliancy::CheckTopicRun;
using FixRun = GpetPDFXCompliancy::FixTopicRun;

// When a row holds. X4 is the PDF/X-4 group (versions 4 and 5); every "not" condition also
// holds for versions outside 0 to 5.
enum class When {
    kAlways,
    kX4,
    kNotX4,
    kV0,           // version 0
    kV0Or2,        // the PDF/X-1a group
    kV1Or3,        // the PDF/X-3 group
    kNotV0Or2,     // every version outside the PDF/X-1a group
    kNotV0To3,     // every version outside the PDF/X-1a and PDF/X-3 groups
    kV1To3,        // versions 1, 2 and 3
    kV2To5,        // versions 2 to 5
    kV4Or5Or7,     // the PDF/X-4 group and the parent of the later PDF/A versions
    kNotV0Or1Or5,  // every version but 0, 1 and 5
    kNotV5,        // every version but 5
    kFixWontRun,   // the item's fix is off, or the profile does not turn fixing on
};

bool Holds(When when, long v, bool fixWillRun) {
    const bool x4 = v == 4 || v == 5;
    switch (when) {
        case When::kAlways:
            return true;
        case When::kX4:
            return x4;
        case When::kNotX4:
            return !x4;
        case When::kV0:
            return v == 0;
        case When::kV0Or2:
            return v == 0 || v == 2;
        case When::kV1Or3:
            return v == 1 || v == 3;
        case When::kNotV0Or2:
            return v != 0 && v != 2;
        case When::kNotV0To3:
            return v < 0 || v > 3;
        case When::kV1To3:
            return v >= 1 && v <= 3;
        case When::kV2To5:
            return v >= 2 && v <= 5;
        case When::kV4Or5Or7:
            return x4 || v == 7;
        case When::kNotV0Or1Or5:
            return v != 0 && v != 1 && v != 5;
        case When::kNotV5:
            return v != 5;
        case When::kFixWontRun:
            return !fixWillRun;
    }
    return false;
}

// The selections the rows of both kinds of topic append with; Run is the topic's run (its
// list, item and version).
template <class Run>
class SelectionAppender {
public:
    explicit SelectionAppender(const Run& run) : v(run.version), fRun(run) {}
    const long v;

    void Select(GOVSelect* select) { VisitorListAppendSelect(fRun.list, select); }
    void Operator(GOVSelectOperator::Operation operation) { Select(new GOVSelectOperator(operation)); }
    void SelectAll() { Operator(GOVSelectOperator::kNewSelectionOfAll); }
    // The annotation selection of the version.
    void AAS() { fRun.item.AddAnnotationSelection(fRun.list, v); }

protected:
    const Run& fRun;
};

// What the rows of a check topic append with.
class CheckAppender : public SelectionAppender<CheckRun> {
public:
    using SelectionAppender::SelectionAppender;
    // A check with the item's level, sign-off and shared check status.
    void Check(GOVDefaultCheck* check) { Append(check, fRun.level, fRun.signOff, true); }
    // A check whose findings are at most warnings and cannot be signed off. Its findings do not
    // keep the version key from being written, so it takes no part in the shared check status.
    void CappedCheck(GOVDefaultCheck* check) {
        Append(check, fRun.level < GrWarningLevel::eWarning ? fRun.level : GrWarningLevel::eWarning, false, false);
    }
    // A check that takes no part in the shared check status.
    void CheckWithoutSharedFlag(GOVDefaultCheck* check) { Append(check, fRun.level, fRun.signOff, false); }
    void Context(long contextID) { VisitorListAppendSetReportContext(fRun.list, new GOVSetReportContext(contextID)); }
    void ResetContext() { VisitorListAppendResetReportContext(fRun.list, new GOVResetReportContext); }

private:
    void Append(GOVDefaultCheck* check, GrWarningLevel::Type level, bool signOff, bool shared) {
        check->SetWarningLevel(level);
        check->SetAllowSignOff(signOff);
        if (shared)
            if (auto* partial = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(check))
                partial->SetSharedPDFXCheckStatus(fRun.item.GetSharedPDFXCheckStatus());
        VisitorListAppendCheck(fRun.list, check);
    }
};

// What the rows of a fix topic append with.
class FixAppender : public SelectionAppender<FixRun> {
public:
    using SelectionAppender::SelectionAppender;
    // A change or removal with the run's logging flag.
    void Change(GOVDefaultChange* change) {
        change->SetLogging(fRun.logging);
        VisitorListAppendChange(fRun.list, change);
    }
    void Remove(GOVDefaultRemoveBase* remove) {
        remove->SetLogging(fRun.logging);
        VisitorListAppendRemove(fRun.list, remove);
    }
    // The silent version-key change among the fixes: no logging, the shared version-change
    // status and no shared check status.
    void SilentVersionKeyChange() {
        auto* change = new GOVChangePDFXVersionKey(v);
        change->SetLogging(false);
        change->SetSharedLogVersionChangeStatus(fRun.item.GetSharedLogVersionChangeStatus());
        VisitorListAppendChange(fRun.list, change);
    }
    // The held fix of the kind appends its visitors; false when the item holds none.
    bool Fix(long kind) {
        GpetPDFStandardsFixesItem* fix = fRun.item.FindFix(kind);
        if (!fix) return false;
        fix->CreateFixVisitors(fRun.profile, fRun.logging, fRun.list);
        return true;
    }
};

struct CheckRow {
    When when;
    void (*append)(CheckAppender&);
};

struct FixRow {
    When when;
    void (*append)(FixAppender&);
};

template <size_t N>
void RunRows(const CheckRow (&rows)[N], const CheckRun& run) {
    CheckAppender appender(run);
    for (const CheckRow& row : rows)
        if (Holds(row.when, run.version, run.fixWillRun)) row.append(appender);
}

template <size_t N>
void RunRows(const FixRow (&rows)[N], const FixRun& run) {
    FixAppender appender(run);
    for (const FixRow& row : rows)
        if (Holds(row.when, run.version, false)) row.append(appender);
}

// Check topics ---------------------------------------------------------------------------------

const CheckRow kStructureChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckSeparatedPage); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckDocumentFlags(1, true)); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckComprObjStreams(false)); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckScalingFactor); }},
};

// One of the three overprint-mode runs of PDF/X-4: ICC-based CMYK colour (the pair 6, 4) in
// the fill, stroke or image position of the colour-space selection.
void OverprintRun(CheckAppender& a, long context, long position, bool images, bool fill, bool stroke) {
    long pairs[6] = {-1, -1, -1, -1, -1, -1};
    pairs[2 * position] = 6;
    pairs[2 * position + 1] = 4;
    a.Context(context);
    a.Select(new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK));
    a.Select(new GOVSelectByColorSpace(pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5]));
    a.Operator(GOVSelectOperator::kIntersection);
    if (images) {
        a.Select(new GOVSelectImageType(GOVSelectImageType::kAllButMasks));
        a.Operator(GOVSelectOperator::kIntersection);
    }
    a.AAS();
    a.Check(new GOVCheckOverprintMode(fill, stroke, 0));
    a.ResetContext();
}

const CheckRow kColorChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kAlways, [](CheckAppender& a) { a.AAS(); }},
    {When::kAlways,
     [](CheckAppender& a) {
         a.Check(new GOVCheckPDFXOutputIntent(a.v, false, false, GString(), GString(), GString(), nullptr));
     }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckDeviceNColorants); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckDeviceNProcessCS); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckSolidities); }},

    {When::kX4, [](CheckAppender& a) { a.Check(GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck()); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckPrintingOrder); }},
    {When::kX4,
     [](CheckAppender& a) {
         a.Check(new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::DeviceNType(2), GOVCheckDeviceNAttr::Attribute(32)));
     }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckNChannel); }},

    {When::kNotV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckDefaultColors(a.v)); }},
    {When::kNotV0To3, [](CheckAppender& a) { a.Check(new GOVCheckICCProfileVersion(4, -1, -1)); }},
    {When::kNotV0To3, [](CheckAppender& a) { OverprintRun(a, 4310990, 0, false, true, false); }},
    {When::kNotV0To3, [](CheckAppender& a) { OverprintRun(a, 4310991, 1, false, false, true); }},
    {When::kNotV0To3, [](CheckAppender& a) { OverprintRun(a, 4310992, 2, true, true, true); }},
    {When::kNotV0To3,
     [](CheckAppender& a) {
         a.Select(new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK));
         a.AAS();
     }},
    {When::kNotV0To3, [](CheckAppender& a) { a.Check(new GOVCheckICCDiffOutputIntent(true, true)); }},
    {When::kV1Or3, [](CheckAppender& a) { a.Check(new GOVCheckICCProfileVersion(2, -1, -1)); }},

    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckColorType(2, 0, true, true)); }},
    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckColorType(2, 7, true, true)); }},
    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckColorType(2, 8, true, true)); }},
    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckColorType(2, 9, true, true)); }},
    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckColorType(2, 10, true, true)); }},
    {When::kV0Or2, [](CheckAppender& a) { a.Check(new GOVCheckSpotAltSpace); }},
    {When::kNotX4,
     [](CheckAppender& a) {
         a.SelectAll();
         a.AAS();
     }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckBitsPerChannel(16)); }},
};

// Text that does not show, joined to the selection before it.
void WithInvisible(CheckAppender& a) {
    a.Select(new GOVSelectInvisible);
    a.Operator(GOVSelectOperator::kComplement);
    a.Operator(GOVSelectOperator::kIntersection);
}

const CheckRow kFontChecks[] = {
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckOpenTypeEmbedded(false)); }},
    {When::kAlways, [](CheckAppender& a) { a.Select(new GOVSelectFontEmbedded(false)); }},
    {When::kX4, WithInvisible},
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckFontEmbedded(true, false)); }},
    {When::kAlways, [](CheckAppender& a) { a.Select(new GOVSelectFontEmbedded(true)); }},
    {When::kX4, WithInvisible},
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckMissingCharacters(false)); }},
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckInvalidCharacters(true, true, true, true)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckFontWidths); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckPDFX4TrueTypeFont); }},
};

const CheckRow kExternalContentChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kFixWontRun, [](CheckAppender& a) { a.Check(new GOVCheckOPIType(0)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckExternalStreams); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckReferenceXObjects); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckFileSpecs(0, 1)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckFileSpecs(1, 1)); }},
    {When::kV1To3, [](CheckAppender& a) { a.Check(new GOVCheckFileSpecs(0, 2)); }},
    {When::kV1To3, [](CheckAppender& a) { a.Check(new GOVCheckFileSpecs(1, 2)); }},
};

const CheckRow kCompressionChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckPDFXStreamFilters(a.v)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckImageFilters(a.v == 4 || a.v == 5 ? 32 : 416, true)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckPDFXJPXImage); }},
};

// The metadata location of the version: the XMP packet for PDF/X-4, else the information
// dictionary.
long MetadataLocation(long v) {
    return v == 4 || v == 5 ? 1 : 2;
}

const CheckRow kMetadataChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kV0, [](CheckAppender& a) { a.Check(new GOVCheckPDFVersion(7, 2)); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckDocumentDates(MetadataLocation(a.v))); }},
    {When::kNotX4,
     [](CheckAppender& a) { a.Check(new GOVCheckInfoString(1, 3, false, GString(), MetadataLocation(a.v), false)); }},
    {When::kX4, [](CheckAppender& a) { a.CappedCheck(new GOVCheckMetadataFilter); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckMetadataWellFormed); }},
    {When::kX4, [](CheckAppender& a) { a.CappedCheck(new GOVCheckMetadataType); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckPDFX4XMPPrefixes); }},
    {When::kX4, [](CheckAppender& a) { a.CappedCheck(new GOVCheckDeprecatedXMPAttr); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckXMPFileIdentifiers); }},
    {When::kX4,
     [](CheckAppender& a) { a.Check(new GOVCheckInfoString(1, 3, false, GString(), MetadataLocation(a.v), false)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckDocumentDates(MetadataLocation(a.v))); }},
    {When::kX4, [](CheckAppender& a) { a.CappedCheck(new GOVCheckMetadataDate); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckMetadataConsistent(false, 0, false)); }},
    // Where the fix will run, the final check pass checks the version key instead.
    {When::kFixWontRun, [](CheckAppender& a) { a.CheckWithoutSharedFlag(new GOVCheckPDFXVersionKey(a.v)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckDocumentID); }},
};

const CheckRow kTrappedChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckTrappedFlag(1, MetadataLocation(a.v))); }},
};

const CheckRow kPageBoxChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckPageBoxLayout(kGOVLayoutSetTrimBox, a.v)); }},
};

const CheckRow kRenderingChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kX4, [](CheckAppender& a) { a.AAS(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckTransfer(a.v == 4 || a.v == 5 ? 4 : 3)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckHalftonePhase); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckPDFXHalftone); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckRenderingIntent(0x4FFC00, GBuffer(), 6973)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckBlendModes); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckTransparency(false, false, false)); }},
};

const CheckRow kSecurityChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckDocEncryption(0, GBuffer(), true)); }},
    {When::kV4Or5Or7, [](CheckAppender& a) { a.Check(new GOVCheckAccessControl(a.v == 7 ? 11 : 13)); }},
};

// The annotations kept out of the printed area: all but TrapNet; versions 2 to 5 check
// PrinterMark annotations against the TrimBox instead.
long InteractiveAnnotationMask(long v) {
    return v >= 2 && v <= 5 ? kGOVAnnotPDFX2003PrintedAreaTypes : kGOVAnnotPDFXPrintedAreaTypes;
}

const CheckRow kInteractiveChecks[] = {
    {When::kV2To5, [](CheckAppender& a) { a.Select(new GOVSelectAnnotation(kGOVAnnotPrinterMark)); }},
    {When::kV2To5, [](CheckAppender& a) { a.Check(new GOVCheckAnnotInArea(GOVCheckAnnotInArea::kTrimBox)); }},
    {When::kAlways, [](CheckAppender& a) { a.Select(new GOVSelectAnnotation(InteractiveAnnotationMask(a.v))); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckAnnotInArea(GOVCheckAnnotInArea::kPrintingArea)); }},
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckPDFXTrapnet(a.v)); }},
    {When::kAlways,
     [](CheckAppender& a) {
         GTable<GOActionTypes::Type> types;
         types.Add(GOActionTypes::Type(12));
         a.Check(new GOVCheckActions(types));
     }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckJavascript); }},
    {When::kNotV0Or1Or5, [](CheckAppender& a) { a.Check(new GOVCheckViewerPreferences); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckAltPresentations); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckXFAForm(false)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckImageAlternates(true)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckOptionalContent(120L)); }},
    {When::kNotX4, [](CheckAppender& a) { a.Check(new GOVCheckOptionalContent(false)); }},
};

const CheckRow kFileStructureChecks[] = {
    {When::kAlways, [](CheckAppender& a) { a.SelectAll(); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckNameEncoding(GOVCheckNameEncoding::kDictionaryKeys)); }},
    {When::kX4, [](CheckAppender& a) { a.Check(new GOVCheckNameEncoding(GOVCheckNameEncoding::kNameValues)); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckPS); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckUnknown); }},
    {When::kAlways, [](CheckAppender& a) { a.Check(new GOVCheckHeaderGarbage); }},
};

// Fix topics -----------------------------------------------------------------------------------

const FixRow kStructureFixes[] = {
    {When::kNotX4, [](FixAppender& f) { f.SelectAll(); }},
    {When::kNotX4, [](FixAppender& f) { f.Remove(new GOVRemoveComprObjStreams); }},
    {When::kNotX4, [](FixAppender& f) { f.Fix(5); }},  // page scaling
    // The fields' appearances written from their values where the form asks the viewer to
    // make them (NeedAppearances) or a widget has none: before the colour and font fixes, which then treat them
    // too, and before the move of annotations out of the printing area, which draws them
    // into the page.
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kAlways,
     [](FixAppender& f) {
         auto* appearances = new GOVChangeFieldAppearances;
         appearances->WriteMissingAppearances();
         f.Change(appearances);
     }},
};

const FixRow kAlternateImageFixes[] = {
    {When::kAlways, [](FixAppender& f) { f.Select(new GOVSelectImageAlternates(true)); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveAlternates(0)); }},
};

// The objects tagged with an ICC profile that differs from the output intent's (or equals
// it), in a document with a CMYK output intent.
void SelectICCAgainstOutputIntent(FixAppender& f, bool differs, bool equals) {
    f.Select(new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK));
    f.Select(new GOVSelectICCDiffOutputIntent(differs, equals));
    f.Operator(GOVSelectOperator::kIntersection);
    f.AAS();
}

const FixRow kColorFixes[] = {
    {When::kNotV5, [](FixAppender& f) { f.Fix(3); }},  // ICC profile of the output intent
    {When::kX4, [](FixAppender& f) { SelectICCAgainstOutputIntent(f, true, false); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::State(2))); }},
    {When::kX4, [](FixAppender& f) { SelectICCAgainstOutputIntent(f, false, true); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::State(3))); }},
    {When::kNotX4,
     [](FixAppender& f) {
         f.SelectAll();
         f.AAS();
     }},
    {When::kNotX4, [](FixAppender& f) { f.Change(new GOVChangeRemoveNChannel(4)); }},
    // The device-colour fix; without one, the item's own change of device colours (for
    // PDF/X version 0, as the fix passes it too).
    {When::kNotV0Or2,
     [](FixAppender& f) {
         if (f.Fix(2)) return;
         f.SelectAll();
         f.AAS();
         f.Change(new GOVChangePDFX3DeviceColors(nullptr, nullptr, nullptr, 0));
     }},
    {When::kV0Or2, [](FixAppender& f) { f.Fix(8); }},  // colour conversion
};

const FixRow kFontFixes[] = {
    {When::kX4, [](FixAppender& f) { f.SelectAll(); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeInvalidCharacters); }},
    {When::kX4, [](FixAppender& f) { f.AAS(); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeFontWidths); }},
    {When::kNotX4, [](FixAppender& f) { f.Select(new GOVSelectOpenTypeEmbedded(true)); }},
    {When::kNotX4, [](FixAppender& f) { f.Change(new GOVChangeStripOpenType); }},
    {When::kAlways, [](FixAppender& f) { f.Select(new GOVSelectFontEmbedded(false)); }},
    {When::kX4,
     [](FixAppender& f) {
         f.Select(new GOVSelectInvisible);
         f.Operator(GOVSelectOperator::kComplement);
         f.Operator(GOVSelectOperator::kIntersection);
     }},
    {When::kAlways,
     [](FixAppender& f) {
         f.Select(new GOVSelectParentContentObject);
         f.Operator(GOVSelectOperator::kUnion);
     }},
    {When::kX4, [](FixAppender& f) { f.AAS(); }},
    // Under PDF/X-4 a font embedded from an installed program does not keep the widths it had:
    // they are taken from the program now embedded, as the widths fix above takes those of
    // fonts embedded before (and a run over the written file would take them).
    {When::kAlways,
     [](FixAppender& f) {
         f.Change(new GOVChangeEmbedFont(0, true, GOPDFXSupport::IsPDFA(f.v), Holds(When::kX4, f.v, true)));
     }},
};

const FixRow kExternalContentFixes[] = {
    {When::kAlways, [](FixAppender& f) { f.Select(new GOVSelectObjectsWithOPI); }},
    {When::kX4, [](FixAppender& f) { f.AAS(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveOPI); }},
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kX4, [](FixAppender& f) { f.AAS(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveExternalStreams); }},
};

const FixRow kCompressionFixes[] = {
    {When::kAlways, [](FixAppender& f) { f.Fix(1); }},  // 1-bit image compression
    {When::kAlways, [](FixAppender& f) { f.Fix(0); }},  // image compression
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVCompressStreams(true, false, true, true)); }},
};

const FixRow kMetadataFixes[] = {
    {When::kV0, [](FixAppender& f) { f.Fix(4); }},   // PDF version
    {When::kX4, [](FixAppender& f) { f.Fix(15); }},  // object metadata
    {When::kX4, [](FixAppender& f) { f.Select(new GOVSelectPDFX4XMPPrefixes); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangePDFX4XMPPrefixes); }},
    {When::kX4, [](FixAppender& f) { f.Fix(13); }},  // XMP file identifiers
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeDocumentDates); }},
    {When::kAlways, [](FixAppender& f) { f.Fix(7); }},  // document title
    {When::kX4, [](FixAppender& f) { f.Select(new GOVSelectMetadataConsistent(false, 0, false)); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeMetadataConsistent(false)); }},
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    // The version key, written silently so that the checks after the fixes see it; the
    // final fix pass writes it again and logs the change.
    {When::kAlways, [](FixAppender& f) { f.SilentVersionKeyChange(); }},
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeDocumentID); }},
};

const FixRow kTrappedFixes[] = {
    {When::kAlways, [](FixAppender& f) { f.Fix(11); }},  // trapped flag
};

const FixRow kPageBoxFixes[] = {
    // The trim-box fix; without one, the item's own arrangement of the page boxes.
    {When::kAlways,
     [](FixAppender& f) {
         if (f.Fix(10)) return;
         f.SelectAll();
         f.Change(new GOVChangePageBoxLayout(kGOVLayoutSetTrimBox, f.v, false, 0.0, 0.0, 0.0, 0.0));
     }},
};

const FixRow kRenderingFixes[] = {
    {When::kAlways, [](FixAppender& f) { f.Fix(6); }},  // transfer curves
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveHTP); }},
    {When::kAlways, [](FixAppender& f) { f.Select(new GOVSelectExtGState(1)); }},
    {When::kX4, [](FixAppender& f) { f.AAS(); }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveHT(0)); }},
    {When::kNotX4, [](FixAppender& f) { f.Fix(9); }},  // transparency removal
};

// Annotations of the mask that reach into the area are moved out of it: the printing area,
// or, with the trim box, the box itself as the selection's region.
void MoveAnnotationsOut(FixAppender& f, long mask, bool trimBox) {
    f.Select(new GOVSelectAnnotation(mask));
    auto* region = new GOVSelectInRegion(4, true, true, true, false);
    if (trimBox)
        region->SetUse(4);
    else
        region->SetPrintingArea();
    f.Select(region);
    f.Operator(GOVSelectOperator::kIntersection);
    auto* move = new GOVMoveObjectsInOutBox(4, false, true);
    move->SetPrintingArea();
    f.Change(move);
}

const FixRow kInteractiveFixes[] = {
    {When::kAlways, [](FixAppender& f) { MoveAnnotationsOut(f, InteractiveAnnotationMask(f.v), false); }},
    {When::kV2To5, [](FixAppender& f) { MoveAnnotationsOut(f, kGOVAnnotPrinterMark, true); }},
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kAlways,
     [](FixAppender& f) {
         GSet<GOActionTypes::Type> types(5);
         for (long type = 0; type <= 23; ++type) types.insert(GOActionTypes::Type(type));
         f.Change(new GOVChangeRemoveActions(types));
     }},
    {When::kAlways, [](FixAppender& f) { f.Change(new GOVChangeRemoveJavascript); }},
    {When::kNotV0Or1Or5, [](FixAppender& f) { f.Fix(12); }},  // viewer preferences
    {When::kAlways, [](FixAppender& f) { f.SelectAll(); }},
    {When::kX4, [](FixAppender& f) { f.Change(new GOVChangeOptionalContent(15)); }},
    {When::kNotX4, [](FixAppender& f) { f.Change(new GOVChangeOCFlatten(2, false)); }},
};

const FixRow kPostScriptFixes[] = {
    {When::kAlways,
     [](FixAppender& f) {
         GOObjectType types = GOPSXObject::GetClassType();
         types |= GOInlinePS::GetClassType();
         f.Select(new GOVSelectType(types));
     }},
    {When::kAlways, [](FixAppender& f) { f.Remove(new GOVRemovePSX); }},
};

}  // namespace GpetPDFXTopics

void GpetPDFXCompliancy::AddStructureChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kStructureChecks, run);
}
void GpetPDFXCompliancy::AddColorChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kColorChecks, run);
}
void GpetPDFXCompliancy::AddFontChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kFontChecks, run);
}
void GpetPDFXCompliancy::AddExternalContentChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kExternalContentChecks, run);
}
void GpetPDFXCompliancy::AddCompressionChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kCompressionChecks, run);
}
void GpetPDFXCompliancy::AddMetadataChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kMetadataChecks, run);
}
void GpetPDFXCompliancy::AddTrappedChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kTrappedChecks, run);
}
void GpetPDFXCompliancy::AddPageBoxChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kPageBoxChecks, run);
}
void GpetPDFXCompliancy::AddRenderingChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kRenderingChecks, run);
}
void GpetPDFXCompliancy::AddSecurityChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kSecurityChecks, run);
}
void GpetPDFXCompliancy::AddInteractiveChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kInteractiveChecks, run);
}
void GpetPDFXCompliancy::AddFileStructureChecks(const CheckTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kFileStructureChecks, run);
}

void GpetPDFXCompliancy::AddStructureFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kStructureFixes, run);
}
void GpetPDFXCompliancy::AddAlternateImageFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kAlternateImageFixes, run);
}
void GpetPDFXCompliancy::AddColorFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kColorFixes, run);
}
void GpetPDFXCompliancy::AddFontFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kFontFixes, run);
}
void GpetPDFXCompliancy::AddExternalContentFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kExternalContentFixes, run);
}
void GpetPDFXCompliancy::AddCompressionFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kCompressionFixes, run);
}
void GpetPDFXCompliancy::AddMetadataFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kMetadataFixes, run);
}
void GpetPDFXCompliancy::AddTrappedFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kTrappedFixes, run);
}
void GpetPDFXCompliancy::AddPageBoxFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kPageBoxFixes, run);
}
void GpetPDFXCompliancy::AddRenderingFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kRenderingFixes, run);
}
void GpetPDFXCompliancy::AddInteractiveFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kInteractiveFixes, run);
}
void GpetPDFXCompliancy::AddPostScriptFixes(const FixTopicRun& run) {
    GpetPDFXTopics::RunRows(GpetPDFXTopics::kPostScriptFixes, run);
}
