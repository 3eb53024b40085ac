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
#include "GpetVisitorList.h"

void GpetColorImpureGray::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto check = std::make_unique<GOVCheckColorType>(GOVCheckColorType::kScopeContent, GOVCheckColorType::kImpureGray,
                                                     true, true);
    check->SetSpecialColorRangeIncludesICC(true);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetColorImpureGray::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    using D = GOVColorRemapData;
    VisitorListAppendSettings(list, new GOVPushCMMLevel);
    auto cmm = std::make_unique<GOVChangeColorManagement>();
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
    GpetRemap::SpecialToSpace(a, D::kImpureGray, D::kSeparation)->SetToColor(GOColorSpec(tempGray));
    GpetRemap::SpaceToSpace(a, D::kSeparation, D::kDeviceCMYK);
    AddColorRemapFix(a, list, logging);

    GTable<GOVColorRemapData*> b;
    GpetRemap::Space(b, D::kDeviceCMYK);
    GpetRemap::SpecialToSpace(b, D::kImpureGray, D::kDeviceGray);
    AddColorRemapFix(b, list, logging);

    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
    VisitorListAppendSettings(list, new GOVPopCMMLevel);
}

const GpetParameterTable& GpetColorImpureGray::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)}, GpetMissingKey::kZero);
    return table;
}

long GpetColorImpureGray::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1008, 11010, {11010, 11204}, [&] {
        SetParameter(kFixOn, GValue(profile.GetString(11204).GetInt32() != 0));
    });
}

void GpetColorImpureGray::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201460));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201446));
}
