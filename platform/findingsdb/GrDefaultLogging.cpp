/*
 * Carries a visitor's logging settings and, between StartLogging and StopLogging, binds them to
 * the database current on the thread. Starting with logging on makes configurations from the
 * settings of that moment; GrLog then adds occurrences to one of them and fills in the values. The
 * configuration pointers are borrowed from the database and are merely forgotten on stop. Outside
 * a run GrLog returns nullptr and logs nothing.
 */
#include "GrDefaultLogging.h"

#include "GrLocation.h"
#include "GrReportCustomiser.h"
#include "GrReportDatabase.h"

GrDefaultLogging::GrDefaultLogging(bool logging, GrWarningLevel::Type level, int32_t category)
    : fLogging(logging), fLevel(level), fCategory(category) {}

// A copy takes the settings only: it is not logging into the original's database and has
// no configurations of its own yet (the assignment's rule).
GrDefaultLogging::GrDefaultLogging(const GrDefaultLogging& o) {
    *this = o;
}

GrDefaultLogging& GrDefaultLogging::operator=(const GrDefaultLogging& o) {
    // Without this test a self-assignment would unbind a running logging and drop its
    // configurations.
    if (this != &o) {
        fLogging = o.fLogging;
        fLevel = o.fLevel;
        fCategory = o.fCategory;
        fAllowSignOff = o.fAllowSignOff;
        fExceptionLevel = o.fExceptionLevel;
        fStringID = o.fStringID;
        fActionID = o.fActionID;
        fCustomiser = o.fCustomiser;
        fDatabase = nullptr;
        fConfigurations.clear();
    }
    return *this;
}

GrDefaultLogging::~GrDefaultLogging() = default;

void GrDefaultLogging::StartLogging() {
    fConfigurations.clear();
    fDatabase = GrLocation::GetCurrentRDB();
    // The database is bound before this call because NewLoggingConfiguration returns nullptr
    // without one. With logging off it stays bound, but no configuration is made here.
    if (fDatabase && fLogging) LogConfiguration();
}

void GrDefaultLogging::StopLogging() {
    fDatabase = nullptr;
    fConfigurations.clear();
}

void GrDefaultLogging::LogConfiguration() {
    NewLoggingConfiguration(fStringID);
}

GrRecordConfiguration* GrDefaultLogging::NewLoggingConfiguration(int32_t stringID, int32_t category) {
    if (!fDatabase) return nullptr;
    GrRecordConfiguration* c = fDatabase->GetConfigMgr().GetNewConfiguration(fLevel, fAllowSignOff);
    c->GetContext().SetStringID(stringID);
    GString text;
    if (fCustomiser && fCustomiser->GetOverrideString(stringID, text)) c->GetContext().SetOverrideString(text);
    c->LogConstant(GrRecordConstants::cCategory,
                   GrValue(GrReportCategory::CategoryTypeToName(category < 0 ? fCategory : category)));
    c->LogConstant(GrRecordConstants::cActionID, GrValue(static_cast<long long>(fActionID)));
    fConfigurations.push_back(c);
    return c;
}

GrRecordConfiguration* GrDefaultLogging::GetLoggingConfiguration(size_t index) const {
    return index < fConfigurations.size() ? fConfigurations[index] : nullptr;
}

GrLoggedValues* GrDefaultLogging::GrLog(const GrObjectID& id, int32_t pageIndex, const GRect* bbox,
                                        const GrNamedValues& values) {
    // When no configuration was made, index 0 gives nullptr, which the overload below answers with
    // nullptr and no finding.
    return GrLog(GetLoggingConfiguration(0), id, pageIndex, bbox, values);
}

GrLoggedValues* GrDefaultLogging::GrLog(GrRecordConfiguration* configuration, const GrObjectID& id, int32_t pageIndex,
                                        const GRect* bbox, const GrNamedValues& values) {
    if (!fLogging || !fDatabase || !configuration) return nullptr;
    // Slice and report context are read anew for each finding, so they may change during a run,
    // whereas the database stays the one bound at the start.
    GrLoggedValues& logged = fDatabase->AddLog(*configuration, id, pageIndex, bbox, GrLocation::GetCurrentSliceID(),
                                               GrLocation::GetReportContext());
    for (const auto& v : values) configuration->AddVariableName(v.name);
    fDatabase->SetLogValues(logged, values);
    FindingLogged();
    return &logged;
}
