/*
 * Appends the impure grey check and, as the fix, two remap passes enclosed by a pushed
 * colour-management level and a report context. The order of the list carries the meaning: level
 * and context are opened first, both passes run inside them, and the two are closed in reverse
 * order.
 */
#include "GpetColorImpureGray.h"

#include <memory>

#include "GADoc.h"
#include "GBuffer.h"
#include "GOColor.h"
#include "GOObjectFactory.h"
#include "GOVCheckColorType.h"
#include "GOVColorManagementSettings.h"
#include "GOVColorRemapData.h"
#include "GOVReportContext.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetColorRemapEntries.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

void GpetColorImpureGray::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto check = std::make_unique<GOVCheckColorType>(GOVCheckColorType::kScopeContent, GOVCheckColorType::kImpureGray,
                                                     true, true);
    check->SetSpecialColorRangeIncludesICC(true);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetColorImpureGray::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    using D = GOVColorRemapData;
    // Must stay paired with the pop at the end, or the switched-off state would outlast this
    // item's remaps and reach later visitors.
    VisitorListAppendSettings(list, new GOVPushCMMLevel);
    auto cmm = std::make_unique<GOVChangeColorManagement>();
    // Both categories have to be switched off: 1 is text and line art, 0 is images.
    cmm->SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::CategoryType(1));
    cmm->SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::CategoryType(0));
    VisitorListAppendSettings(list, std::move(cmm));
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(kReportContext));

    // Impure grey of RGB and spot colour becomes the darkness of a grey separation first,
    // then that separation becomes CMYK.
    GTable<GOVColorRemapData*> a;
    GpetRemap::Space(a, D::kDeviceRGB);
    GpetRemap::Space(a, D::kSeparation);
    const std::string name = "Temp Gray";
    const auto tempGray = GOObjectFactory::CreateSeparationSpace(GAScratchDoc::GetInstance(),
                                                                 GBuffer(name.data(), name.size()), 0, 0, 0, 1);
    // This entry must come before the next one, which picks up the separation that it produces.
    GpetRemap::SpecialToSpace(a, D::kImpureGray, D::kSeparation)->SetToColor(GOColorSpec(tempGray));
    GpetRemap::SpaceToSpace(a, D::kSeparation, D::kDeviceCMYK);
    AddColorRemapFix(a, list, logging);

    // The second pass handles impure grey in CMYK and sends it to device grey. It follows the
    // first pass, whose results are CMYK as well.
    GTable<GOVColorRemapData*> b;
    GpetRemap::Space(b, D::kDeviceCMYK);
    GpetRemap::SpecialToSpace(b, D::kImpureGray, D::kDeviceGray);
    AddColorRemapFix(b, list, logging);

    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
    VisitorListAppendSettings(list, new GOVPopCMMLevel);
}
