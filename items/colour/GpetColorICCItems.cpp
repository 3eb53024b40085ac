#include "GpetColorICCItems.h"

#include <memory>

#include "GOVCheckColorType.h"
#include "GOVColorRemapData.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {
// The default-colour check after its selection of ICC-based colour.
void AppendDefaultColorCheck(GrWarningLevel level, bool signOff, GpetVisitorList& list) {
    constexpr long kICC = GOVSelectByColorSpace::kICCBased;
    VisitorListAppendSelect(list, new GOVSelectByColorSpace(kICC, kICC, kICC));
    auto check = std::make_unique<GOVCheckDefaultColors>();
    check->SetWarningLevel(level.GetType());
    check->SetAllowSignOff(signOff);
    VisitorListAppendCheck(list, std::move(check));
}

// The shared import of the two items' older settings: section, check key with its
// severity, and the fix key.
long ImportLegacy(GpetProfileItem& item, GmProfile& profile, long section, long checkKey, long fixKey,
                  long fixParameter) {
    long result = 0;
    if (profile.GetString(section).GetInt32() != 0 && profile.GetString(checkKey).GetInt32() != 0) {
        item.SetParameter(100004, GValue(item.ImportLegacySeverity(profile, checkKey, true)));
        item.SetParameter(fixParameter, GValue(profile.GetString(fixKey).GetInt32() != 0));
        result = 1;
    }
    profile.Remove(checkKey);
    profile.Remove(fixKey);
    return result;
}
}  // namespace

// GpetColorICCBased -------------------------------------------------------------------------

void GpetColorICCBased::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    for (long scope : {long(GOVCheckColorType::kScopeContent), long(GOVCheckColorType::kScopeAnnotations)}) {
        auto check = std::make_unique<GOVCheckColorType>(scope, GOVCheckColorType::kICCBased, true, true);
        check->SetWarningLevel(level.GetType());
        check->SetAllowSignOff(signOff);
        VisitorListAppendCheck(list, std::move(check));
    }
    GpetOwnedItems defaults(FindProfileItems(kCategory, GpetColorICCDefaultColorSpaces::kTypeID, profile));
    if (defaults.items.IsEmpty() && level.GetType() != GrWarningLevel::eInfo)
        AppendDefaultColorCheck(level, signOff, list);
}

void GpetColorICCBased::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GTable<GOVColorRemapData*> table;
    auto* entry = new GOVColorRemapData;
    entry->SetFrom(1000);
    entry->SetFromSpace(GOVColorRemapData::kICCBased);
    entry->SetTo(2002);
    entry->SetToSpace(GOVColorRemapData::kDeviceCMYK);
    table.Add(entry);
    AddColorRemapFix(table, list, logging);
}

const GpetParameterTable& GpetColorICCBased::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)}, GpetMissingKey::kZero);
    return table;
}

long GpetColorICCBased::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportLegacy(*this, profile, 1008, 11003, 11203, kFixOn);
}

void GpetColorICCBased::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201413));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201440));
}

// GpetColorICCDefaultColorSpaces ------------------------------------------------------------

void GpetColorICCDefaultColorSpaces::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    GrWarningLevel otherLevel(GrWarningLevel::eInfo);
    bool otherSignOff = false;
    GpetOwnedItems icc(FindProfileItems(kCategory, GpetColorICCBased::kTypeID, profile));
    if (!icc.items.IsEmpty() && icc.items[0]) icc.items[0]->GetSeverityLevel(otherLevel, otherSignOff);
    const GrWarningLevel checkLevel = otherLevel.GetType() > level.GetType() ? otherLevel : level;
    if (checkLevel.GetType() == GrWarningLevel::eInfo) return;
    AppendDefaultColorCheck(checkLevel, signOff && otherSignOff, list);
}

void GpetColorICCDefaultColorSpaces::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeDefaultColors>(nullptr, nullptr, nullptr));
}

const GpetParameterTable& GpetColorICCDefaultColorSpaces::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)}, GpetMissingKey::kZero);
    return table;
}

long GpetColorICCDefaultColorSpaces::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportLegacy(*this, profile, 1010, 35001, 35003, kFixOn);
}

void GpetColorICCDefaultColorSpaces::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201718));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201733));
}
