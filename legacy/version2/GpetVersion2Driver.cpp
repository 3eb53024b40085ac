/*
 * Turns a version-2 profile into visitors for a GOVTable. BuildVersion2Visitors lets the builders
 * fill four owning lists, mostly gated by category keys, and moves the lists into the table at the
 * very end. The inform functions append straight to the table instead. Both paths report through
 * LegacyProfileValid, which they set to true at the start and which MarkLegacyProfileInvalid
 * clears along the way. As this state is global and has no lock, builds must not overlap.
 */
#include "GpetVersion2Driver.h"

#include "GpetActionLists.h"
#include "GpetColorConversionBuilders.h"
#include "GpetColorManagementBuilder.h"
#include "GpetColorSetBuilders.h"
#include "GpetICCTagBuilders.h"
#include "GpetAnnotationBuilders.h"
#include "GpetFontBuilders.h"
#include "GpetImageCompressionBuilders.h"
#include "GpetImageResolutionBuilders.h"
#include "GpetPageBoxBuilders.h"
#include "GpetPageBuilders.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyProfiles.h"
#include "GpetLegacyServices.h"
#include "GpetPDFXStandard.h"
#include "GpetPDFAStandardBuilder.h"
#include "GpetRenderingBuilders.h"
#include "GpetSpotColorBuilders.h"
#include "GpetTransparencyBuilders.h"
#include "GpetDocumentBuilders.h"
#include "GpetDocumentInfoBuilders.h"
#include "GpetLineArtBuilders.h"
#include "GpetPDFXBasicsBuilders.h"
#include "GpetSecurityBuilders.h"
#include "GpetSmallCategoryBuilders.h"
#include "GpetTextBuilders.h"
#include "GpetVariableBinding.h"
#include "GpetVisitorList.h"

#include "GOVInformFilterFormatCompr.h"
#include "GOVInformInventory.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GmActionList.h"
#include "GmProfile.h"

// Neither build function here resets this flag, so it outlasts the build that set it, whereas
// LegacyProfileValid starts anew each time.
bool LegacySyntaxError = false;
bool LegacyProfileValid = true;

void MarkLegacyProfileInvalid() {
    LegacySyntaxError = true;
    LegacyProfileValid = false;
}

namespace {

// The four lists of one build; until the hand-over they own their visitors, so an exception
// on the way deletes everything built so far and nothing reaches the table.
struct Version2Lists {
    GpetVisitorList fixes;
    GpetVisitorList checks;
    // In this build only the PDF/X and PDF/A standard builders are given the two final lists, so
    // they stay empty when neither of those runs.
    GpetVisitorList finalFixes;
    GpetVisitorList finalChecks;
};

// Appends the visitors of the usable action lists of one section to the fix list. False
// when one of them could not be turned into visitors (nothing of that list is used).
bool AppendActionListVisitors(GmProfile& profile, long section, GpetVariableContext* context, GpetVisitorList& fixes,
                              bool adjustLogging, bool logFixes) {
    bool complete = true;
    const long count = profile.GetNumberOfActionLists(section);
    for (long index = 0; index < count; ++index) {
        GmActionList* list = profile.GetActionList(section, index);
        // An empty slot is passed over and does not make the result incomplete.
        if (!list) continue;
        GTable<GOVisitorBase*> visitors;
        long result = CreateActionListVisitors(*list, context, visitors);
        if (result != 0) {
            // The table holds plain pointers, so whatever a failed conversion left in it has to be
            // deleted here. The loop then goes on, and one unusable list does not keep the others
            // from being added.
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i) delete visitors[i];
            MarkLegacyProfileInvalid();
            complete = false;
            continue;
        }
        // The list takes every visitor before anything else can fail.
        for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
            VisitorListAppend(fixes, std::unique_ptr<GOVisitorBase>(visitors[i]));
        // The pointers are still good, since the fix list now owns the same objects. Logging is
        // only ever narrowed: with logFixes off all of them fall silent, with it on each keeps its
        // own setting.
        if (adjustLogging)
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
                visitors[i]->SetLogging(logFixes && visitors[i]->GetLogging());
    }
    return complete;
}

// Empties the list into the table and passes ownership along, so this belongs after the last step
// that may throw while building.
void HandOver(GpetVisitorList& list, GOVTable& table) {
    table.Append(VisitorListRelease(list));
}

}  // namespace

long BuildVersion2Visitors(GOVTable& table, GmProfile& profile) {
    Version2Lists lists;
    // Has to precede the version test, which may clear the flag again.
    LegacyProfileValid = true;
    bool complete = true;
    // An unsupported version does not stop the build: the visitors are still made and handed over,
    // and the caller learns of it from the result 1.
    if (!IsLegacyVersionSupported(profile)) {
        MarkLegacyProfileInvalid();
        complete = false;
    }
    // Shared by both action list sections and therefore kept alive for the whole function.
    GpetScopedVariableContext context(false);

    // Colour management comes first, for every profile, before any other key is read.
    AddColorManagementVisitors(lists.checks, lists.fixes, &profile);

    const bool fixesOff = GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logFixes = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);

    // This section is skipped when fixes are off, and its visitors log only if kLogFixes is on
    // too. The operator &= does not short-circuit, so the lists are processed even when complete
    // is already false.
    if (!fixesOff && GetLegacyFlag(profile, GpetVersion2ActionListKey::kCategory))
        complete &= AppendActionListVisitors(profile, GpetVersion2ActionListKey::kBeforeSection, context.Get(),
                                             lists.fixes, true, logFixes);

    // The category builders in their fixed order, each when its category key is on (a key is
    // read anew at every step that names it; 1003, 1004, 1006 and 1027 are never read). The
    // PDF/X standard builder, when it runs, replaces the PDF/X basics and output-intent steps.
    bool pdfxStandardRan = false;

    // Both keys are required. With 37000 off, 1028 leads to the PDF/X basics step further down
    // instead.
    if (GetLegacyFlag(profile, 1028) && GetLegacyFlag(profile, 37000)) {
        BuildPDFXVisitors(lists.checks, lists.fixes, lists.finalFixes, lists.finalChecks, profile);
        pdfxStandardRan = true;
    }

    if (GetLegacyFlag(profile, 1035) && GetLegacyFlag(profile, 40200))
        BuildPDFAVisitors(lists.checks, lists.fixes, lists.finalFixes, lists.finalChecks, profile);

    // Several categories, such as 1033, 1020 and 1019, appear twice: their fixes are added here
    // and their checks later. Fixes and checks go to separate lists, so what counts is the order
    // of calls that feed the same list.
    if (GetLegacyFlag(profile, 1033)) AddPageEdgeFixes(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1020)) AddInvisibleLineArtFixes(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1019)) AddInvisibleTextFixes(lists.fixes, profile);

    // Has no category key at this level; the builder is called for every profile and gets the
    // profile to decide for itself.
    AddPageVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1005)) {
        AddObjectsOutsideBoxVisitors(lists.checks, lists.fixes, profile);
        AddSafeTypeZoneCheck(lists.checks, profile);
    }

    if (GetLegacyFlag(profile, 1033)) AddPageEdgeChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1016)) AddFontNameVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1018)) AddFontEmbeddingVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1017)) AddArtificialFontStyleChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1015)) AddFontTypeChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1024)) AddOPIVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1022)) AddImageAlternateFixes(lists.fixes, profile);

    // From here to the transparency step, the colour fixes are added as 1012, 1009, 1010, 1011,
    // 1032, 1008, 1007 and 1014. Reordering these calls reorders the visitors in the fix list.
    if (GetLegacyFlag(profile, 1012)) AddSpotRemapFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1009)) AddSpotColorFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1010)) AddICCTagFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1011)) AddColorSetFix(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1032)) AddNChannelRemovalFix(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1008)) AddColorConversionFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1007)) AddColorSpaceRemapFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1014)) AddTransparencyFixes(lists.fixes, &profile);

    if (GetLegacyFlag(profile, 1019)) {
        AddSmallTextChecks(lists.checks, profile);
        AddSmallMultiPlateTextChecks(lists.checks, profile);
        AddBlackTextOverprintVisitors(lists.checks, lists.fixes, profile);
        AddWhiteTextOverprintVisitors(lists.checks, lists.fixes, profile);
        AddInvisibleTextChecks(lists.checks, profile);
    }

    if (GetLegacyFlag(profile, 1020)) {
        AddLineWidthVisitors(lists.checks, lists.fixes, profile);
        AddPathLengthChecks(lists.checks, profile);
        AddFlatnessVisitors(lists.checks, lists.fixes, profile);
        AddInvisibleLineArtChecks(lists.checks, profile);
    }

    // The colour checks follow another order than the fixes: 1008 and 1007 lead here, while among
    // the fixes they come after 1012, 1009, 1010, 1011 and 1032.
    if (GetLegacyFlag(profile, 1008)) AddColorConversionChecks(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1007)) AddColorSpaceChecks(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1012)) AddSpotRemapChecks(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1009)) AddSpotColorChecks(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1010)) AddICCTagChecks(lists.checks, &profile);

    // Called whatever the category keys say, like the page visitors above.
    AddDefaultColorSpaceCheck(lists.checks, profile);

    if (GetLegacyFlag(profile, 1014)) AddTransparencyChecks(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1011)) AddColorSetCheck(lists.checks, &profile);

    if (GetLegacyFlag(profile, 1032)) AddNChannelCheck(lists.checks, profile);

    if (GetLegacyFlag(profile, 1025)) AddAnnotationFixes(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1026)) AddActionFixes(lists.fixes, profile);

    // Not tied to pdfxStandardRan: a profile with 1028 and 37000 on gets this fix in addition to
    // the visitors of the standard builder.
    if (GetLegacyFlag(profile, 1028)) AddAnnotationsOutsidePrintingAreaFix(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1025)) AddAnnotationChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1026)) AddActionChecks(lists.checks, profile);

    // The compression fixes of 1023 go in ahead of the resolution visitors of 1022; the checks of
    // 1023 follow much later, after the document visitors of 1000.
    if (GetLegacyFlag(profile, 1023)) {
        AddImageCompressionFixes(lists.fixes, profile);
        AddMonochromeImageCompressionFixes(lists.fixes, profile);
    }

    if (GetLegacyFlag(profile, 1022)) AddImageResolutionVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1021)) AddImageTransformChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1013)) {
        AddTransferFunctionVisitors(lists.checks, lists.fixes, &profile);
        AddHalftoneVisitors(lists.checks, lists.fixes, &profile);
        AddUnderColorRemovalVisitors(lists.checks, lists.fixes, &profile);
        AddBlackGenerationVisitors(lists.checks, lists.fixes, &profile);
        AddRenderingIntentVisitors(lists.checks, lists.fixes, &profile);
        AddHalftonePhaseVisitors(lists.checks, lists.fixes, &profile);
    }

    if (GetLegacyFlag(profile, 1000)) {
        AddPDFVersionVisitors(lists.checks, lists.fixes, profile);
        AddCompressionVisitors(lists.checks, lists.fixes, profile);
        AddDataFormatVisitors(lists.checks, lists.fixes, profile);
        AddFastWebViewCheck(lists.checks, profile);
        AddDamagedDocumentCheck(lists.checks, profile);
        AddBindingVisitors(lists.checks, lists.fixes, profile);
        AddTrappedFlagVisitors(lists.checks, lists.fixes, profile);
        AddPostScript3Check(lists.checks, profile);
    }

    if (GetLegacyFlag(profile, 1023)) {
        AddImageFilterChecks(lists.checks, profile);
        AddMonochromeImageFilterChecks(lists.checks, profile);
        AddImageCompressionCheck(lists.checks, profile);
    }

    // With 1028 and 37000 on, this step and the next are both skipped, so 1029 adds no
    // output-intent visitors even though its key is on. With 37000 off, each depends on its own
    // category key alone.
    if (!pdfxStandardRan && GetLegacyFlag(profile, 1028)) AddPDFXBasicsVisitors(lists.checks, lists.fixes, profile);

    if (!pdfxStandardRan && GetLegacyFlag(profile, 1029)) AddOutputIntentVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1001)) {
        AddTitleInfoVisitors(lists.checks, lists.fixes, profile);
        AddSubjectInfoVisitors(lists.checks, lists.fixes, profile);
        AddAuthorInfoVisitors(lists.checks, lists.fixes, profile);
        AddKeywordsInfoVisitors(lists.checks, lists.fixes, profile);
        AddProducerInfoVisitors(lists.checks, lists.fixes, profile);
        AddCreatorInfoVisitors(lists.checks, lists.fixes, profile);
        AddDocumentDatesVisitors(lists.checks, lists.fixes, profile);
    }

    if (GetLegacyFlag(profile, 1002)) {
        AddEncryptionChecks(lists.checks, profile);
        AddPrintingPermissionChecks(lists.checks, profile);
        AddContentEditingPermissionCheck(lists.checks, profile);
        AddContentCopyingPermissionCheck(lists.checks, profile);
        AddAnnotationEditingPermissionCheck(lists.checks, profile);
        AddFormFillingPermissionCheck(lists.checks, profile);
        AddAccessibilityPermissionCheck(lists.checks, profile);
        AddAssemblyPermissionCheck(lists.checks, profile);
    }

    if (GetLegacyFlag(profile, 1030)) AddObjectStreamVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1031)) AddOptionalContentCheck(lists.checks, profile);

    // Unlike the section before the builders, this one does not ask whether fixes are off, and its
    // visitors keep the logging they were created with.
    if (GetLegacyFlag(profile, GpetVersion2ActionListKey::kCategory))
        complete &= AppendActionListVisitors(profile, GpetVersion2ActionListKey::kAfterSection, context.Get(),
                                             lists.fixes, false, logFixes);

    // The order of these four calls fixes the order in the table: ordinary fixes, checks, final
    // fixes, final checks.
    HandOver(lists.fixes, table);
    HandOver(lists.checks, table);
    HandOver(lists.finalFixes, table);
    HandOver(lists.finalChecks, table);

    // Incomplete outranks invalid. A failed action list also clears LegacyProfileValid, yet yields
    // 1; 2 remains for a build that is complete except for a key value that could not be mapped.
    if (!complete) return 1;
    return LegacyProfileValid ? 0 : 2;
}

namespace {

template <class Visitor>
void AppendLoggingInform(GOVTable& table) {
    table.Append(std::make_unique<Visitor>());
    // The table owns the visitor by now, so it is reached through the last slot. Nothing may be
    // appended between these two lines.
    table.GetVisitors()[table.GetVisitors().GetCount() - 1]->SetLogging(true);
}

}  // namespace

// The page and filter informs are added for every profile; the rest depend on keys. The selection
// of everything must stand in front of them, because AddVersion2DocumentInforms adds no selection
// of its own.
bool AddVersion2InformVisitors(GOVTable& table, GmProfile& profile) {
    table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    AppendLoggingInform<GOVInformPages>(table);
    AppendLoggingInform<GOVInformFilterFormatCompr>(table);
    return AddVersion2DocumentInforms(table, profile);
}

// An unsupported version does not suppress the informs: those whose keys are on are still
// appended, and only the result turns false. Callers should therefore not take false to mean an
// unchanged table.
bool AddVersion2DocumentInforms(GOVTable& table, GmProfile& profile) {
    LegacyProfileValid = true;
    if (!IsLegacyVersionSupported(profile)) MarkLegacyProfileInvalid();
    if (GetLegacyFlag(profile, 2002)) AppendLoggingInform<GOVInformFonts>(table);
    // Colours come before images although their key is numbered after the image key.
    if (GetLegacyFlag(profile, 2004)) AppendLoggingInform<GOVInformColors>(table);
    if (GetLegacyFlag(profile, 2003)) AppendLoggingInform<GOVInformImages>(table);
    if (GetLegacyFlag(profile, 2005)) AppendLoggingInform<GOVInformOPI>(table);
    if (GetLegacyFlag(profile, 38010)) AppendLoggingInform<GOVInformPageBoxes>(table);
    if (GetLegacyFlag(profile, 38011)) AppendLoggingInform<GOVInformOutputIntent>(table);
    return LegacyProfileValid;
}
