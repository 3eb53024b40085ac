/*
 * Keeps a configuration's variable and grouping names as short lists without duplicates, and works
 * out its report category and action id from its named constants.
 */
#include "GrRecordConfiguration.h"

#include <algorithm>

#include "GrReportCategory.h"
#include "GrReportDatabase.h"

const GName GrRecordConstants::cCategory("Category");
const GName GrRecordConstants::cActionID("ActionID");

GTable<GName> GrRecordConfiguration::GetConstantNames() const {
    GTable<GName> names;
    for (const auto& c : fConstants) names.Add(c.name);
    return names;
}

GTable<GName> GrRecordConfiguration::GetVariableNames() const {
    GTable<GName> names;
    for (const auto& n : fVariableNames) names.Add(n);
    return names;
}

void GrRecordConfiguration::AddVariableName(const GName& name) {
    // GrRecord::Log passes the name for each value it logs, so a repeat must change nothing;
    // appending new names at the end keeps first-logged order.
    if (std::find(fVariableNames.begin(), fVariableNames.end(), name) == fVariableNames.end())
        fVariableNames.push_back(name);
}

void GrRecordConfiguration::AddGroupingName(const GName& name) {
    if (std::find(fGroupingNames.begin(), fGroupingNames.end(), name) == fGroupingNames.end())
        fGroupingNames.push_back(name);
}

int32_t GrRecordConfiguration::GetReportCategory() const {
    const GrValue* v = GetConstant(GrRecordConstants::cCategory);
    if (!v) return GrReportCategory::eCheck;
    // A numeric category is handed back as it stands, with no range check.
    if (v->GetType() == GrValue::eInt) return static_cast<int32_t>(v->GetInt());
    int32_t type = GrReportCategory::NameToCategoryType(v->GetName());
    // For example, "Check" gives 3, while an unknown name gives -1 from the look-up and so eCustom
    // (0).
    return type < 0 ? GrReportCategory::eCustom : type;
}

int64_t GrRecordConfiguration::GetActionID() const {
    const GrValue* v = GetConstant(GrRecordConstants::cActionID);
    return v ? v->GetInt() : -1;
}

GrRecordConfiguration* GrRecordConfigMgr::GetNewConfiguration(GrWarningLevel::Type level, bool allowSignOff) {
    return fDatabase->NewConfiguration(level, allowSignOff);
}
