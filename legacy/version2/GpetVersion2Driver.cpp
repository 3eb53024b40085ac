#include "GpetVersion2Driver.h"

#include "GpetActionLists.h"
#include "GpetAnnotationBuilders.h"
#include "GpetFontBuilders.h"
#include "GpetImageCompressionBuilders.h"
#include "GpetImageResolutionBuilders.h"
#include "GpetPageBoxBuilders.h"
#include "GpetPageBuilders.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyProfiles.h"
#include "GpetVariableBinding.h"
#include "GpetVisitorList.h"

#include "GOVInformFilterFormatCompr.h"
#include "GOVInformInventory.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GmActionList.h"
#include "GmProfile.h"

bool LegacySyntaxError = false;
bool LegacyProfileValid = true;

void MarkLegacyProfileInvalid() {
    LegacySyntaxError = true;
    LegacyProfileValid = false;
}

namespace {

constexpr long kSectionBeforeBuilders = 36100;
constexpr long kSectionAfterBuilders = 36101;
constexpr long kActionListsCategory = 1034;

// The four lists of one build; until the hand-over they own their visitors, so an exception
// on the way deletes everything built so far and nothing reaches the table.
struct Version2Lists {
    GpetVisitorList fixes;
    GpetVisitorList checks;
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
        if (!list) continue;
        GTable<GOVisitorBase*> visitors;
        long result = CreateActionListVisitors(*list, context, visitors);
        if (result != 0) {
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i) delete visitors[i];
            MarkLegacyProfileInvalid();
            complete = false;
            continue;
        }
        // The list takes every visitor before anything else can fail.
        for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
            VisitorListAppend(fixes, std::unique_ptr<GOVisitorBase>(visitors[i]));
        if (adjustLogging)
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
                visitors[i]->SetLogging(logFixes && visitors[i]->GetLogging());
    }
    return complete;
}

void HandOver(GpetVisitorList& list, GOVTable& table) {
    table.Append(VisitorListRelease(list));
}

}  // namespace

long BuildVersion2Visitors(GOVTable& table, GmProfile& profile) {
    Version2Lists lists;
    LegacyProfileValid = true;
    bool complete = true;
    if (!IsLegacyVersionSupported(profile)) {
        MarkLegacyProfileInvalid();
        complete = false;
    }
    GpetScopedVariableContext context(false);

    // Colour management comes first, for every profile, before any other key is read.
    // TODO(colour-management builder): AddColorManagementVisitors(lists.checks, lists.fixes, profile);

    const bool fixesOff = GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logFixes = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);

    if (!fixesOff && GetLegacyFlag(profile, kActionListsCategory))
        complete &=
            AppendActionListVisitors(profile, kSectionBeforeBuilders, context.Get(), lists.fixes, true, logFixes);

    // The category builders in their fixed order, each when its category key is on (a key is
    // read anew at every step that names it; 1003, 1004, 1006 and 1027 are never read).
    // Each line below names the step's condition and builders; a line is replaced by its
    // call when the builders are there.
    bool pdfxStandardRan = false;
    (void)pdfxStandardRan;

    // step 01 [1028 && 37000]: BuildPDFXVisitors (check, fix, final fix, final check); remember that it ran

    // step 02 [1035 && 40200]: BuildPDFAVisitors (check, fix, final fix, final check)

    // step 03 [1033]: AddPageEdgeFixes (fix)

    // step 04 [1020]: AddInvisibleLineArtFixes (fix)

    // step 05 [1019]: AddInvisibleTextFixes (fix)

    AddPageVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1005)) {
        AddObjectsOutsideBoxVisitors(lists.checks, lists.fixes, profile);
        AddSafeTypeZoneCheck(lists.checks, profile);
    }

    // step 08 [1033]: AddPageEdgeChecks (check)

    if (GetLegacyFlag(profile, 1016)) AddFontNameVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1018)) AddFontEmbeddingVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1017)) AddArtificialFontStyleChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1015)) AddFontTypeChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1024)) AddOPIVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1022)) AddImageAlternateFixes(lists.fixes, profile);

    // step 15 [1012]: AddSpotRemapFixes (fix)

    // step 16 [1009]: AddSpotColorFixes (fix)

    // step 17 [1010]: AddICCTagFixes (fix)

    // step 18 [1011]: AddColorSetFix (fix)

    // step 19 [1032]: AddNChannelRemovalFix (fix)

    // step 20 [1008]: AddColorConversionFixes (fix)

    // step 21 [1007]: AddColorSpaceRemapFixes (fix)

    // step 22 [1014]: AddTransparencyFixes (fix)

    // step 23 [1019]: AddSmallTextChecks, AddSmallMultiPlateTextChecks, AddBlackTextOverprintVisitors,
    // AddWhiteTextOverprintVisitors, AddInvisibleTextChecks

    // step 24 [1020]: AddLineWidthVisitors, AddPathLengthChecks, AddFlatnessVisitors, AddInvisibleLineArtChecks

    // step 25 [1008]: AddColorConversionChecks (check)

    // step 26 [1007]: AddColorSpaceChecks (check)

    // step 27 [1012]: AddSpotRemapChecks (check)

    // step 28 [1009]: AddSpotColorChecks (check)

    // step 29 [1010]: AddICCTagChecks (check)

    // step 30 [always]: AddDefaultColorSpaceCheck (check)

    // step 31 [1014]: AddTransparencyChecks (check)

    // step 32 [1011]: AddColorSetCheck (check)

    // step 33 [1032]: AddNChannelCheck (check)

    if (GetLegacyFlag(profile, 1025)) AddAnnotationFixes(lists.fixes, profile);

    if (GetLegacyFlag(profile, 1026)) AddActionFixes(lists.fixes, profile);

    // step 36 [1028]: AddAnnotationsOutsidePrintingAreaFix (fix)

    if (GetLegacyFlag(profile, 1025)) AddAnnotationChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1026)) AddActionChecks(lists.checks, profile);

    if (GetLegacyFlag(profile, 1023)) {
        AddImageCompressionFixes(lists.fixes, profile);
        AddMonochromeImageCompressionFixes(lists.fixes, profile);
    }

    if (GetLegacyFlag(profile, 1022)) AddImageResolutionVisitors(lists.checks, lists.fixes, profile);

    if (GetLegacyFlag(profile, 1021)) AddImageTransformChecks(lists.checks, profile);

    // step 42 [1013]: AddTransferFunctionVisitors, AddHalftoneVisitors, AddUnderColorRemovalVisitors,
    // AddBlackGenerationVisitors, AddRenderingIntentVisitors, AddHalftonePhaseVisitors (check, fix each)

    // step 43 [1000]: AddPDFVersionVisitors, AddCompressionVisitors, AddDataFormatVisitors, AddFastWebViewCheck,
    // AddDamagedDocumentCheck, AddBindingVisitors, AddTrappedFlagVisitors, AddPostScript3Check

    if (GetLegacyFlag(profile, 1023)) {
        AddImageFilterChecks(lists.checks, profile);
        AddMonochromeImageFilterChecks(lists.checks, profile);
        AddImageCompressionCheck(lists.checks, profile);
    }

    // step 45 [!pdfx && 1028]: AddPDFXBasicsVisitors (check, fix)

    // step 46 [!pdfx && 1029]: AddOutputIntentVisitors (check, fix)

    // step 47 [1001]: AddTitleInfoVisitors, AddSubjectInfoVisitors, AddAuthorInfoVisitors, AddKeywordsInfoVisitors,
    // AddProducerInfoVisitors, AddCreatorInfoVisitors, AddDocumentDatesVisitors

    // step 48 [1002]: AddEncryptionChecks, AddPrintingPermissionChecks, AddContentEditingPermissionCheck,
    // AddContentCopyingPermissionCheck, AddAnnotationEditingPermissionCheck, AddFormFillingPermissionCheck,
    // AddAccessibilityPermissionCheck, AddAssemblyPermissionCheck (check)

    // step 49 [1030]: AddObjectStreamVisitors (check, fix)

    // step 50 [1031]: AddOptionalContentCheck (check)

    if (GetLegacyFlag(profile, kActionListsCategory))
        complete &=
            AppendActionListVisitors(profile, kSectionAfterBuilders, context.Get(), lists.fixes, false, logFixes);

    HandOver(lists.fixes, table);
    HandOver(lists.checks, table);
    HandOver(lists.finalFixes, table);
    HandOver(lists.finalChecks, table);

    if (!complete) return 1;
    return LegacyProfileValid ? 0 : 2;
}

namespace {

template <class Visitor>
void AppendLoggingInform(GOVTable& table) {
    table.Append(std::make_unique<Visitor>());
    table.GetVisitors()[table.GetVisitors().GetCount() - 1]->SetLogging(true);
}

}  // namespace

bool AddVersion2InformVisitors(GOVTable& table, GmProfile& profile) {
    table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    AppendLoggingInform<GOVInformPages>(table);
    AppendLoggingInform<GOVInformFilterFormatCompr>(table);
    return AddVersion2DocumentInforms(table, profile);
}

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
