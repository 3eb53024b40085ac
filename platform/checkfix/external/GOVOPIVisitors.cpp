#include "GOVOPIVisitors.h"

#include "GODocChange.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"
#include "XAOpiInfo.h"

namespace {

// The OPI information of an object seen for the first time in this run.
bool ReadOnce(GOContentObject& object, std::set<QPDFObjGen>& seen, QPDFObjectHandle& stream, XAOpiInfo& info) {
    stream = XAOpiInfo::XObjectStreamOf(object);
    if (!stream.isStream() || !XAOpiInfo::Read(stream, info)) return false;
    return seen.insert(stream.getObjGen()).second;
}
}  // namespace

// GOVSelectObjectsWithOPI ---------------------------------------------------------------

GOVSelectObjectsWithOPI::GOVSelectObjectsWithOPI()
    : GOVDefaultSelect(kGOVActionSelectObjectsWithOPI, 1, kStrTitleSelectObjectsWithOPI) {}

bool GOVSelectObjectsWithOPI::Select(GOContentObject& object) {
    QPDFObjectHandle stream = XAOpiInfo::XObjectStreamOf(object);
    XAOpiInfo info;
    return stream.isStream() && XAOpiInfo::Read(stream, info);
}

// GOVCheckOPIType -----------------------------------------------------------------------

GOVCheckOPIType::GOVCheckOPIType(long opiType)
    : GOVSettingVisitor(kGOVActionCheckOPIType, kStrTitleCheckOPIType, "OpiType", opiType) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckOPIType::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrOPIType)) {
        c->AddVariableName("OPIType");
        c->AddVariableName("OPIFileName");
    }
}

void GOVCheckOPIType::Visit(GOContentObject& object) {
    QPDFObjectHandle stream;
    XAOpiInfo info;
    if (!ReadOnce(object, fSeen, stream, info)) return;
    if (fSetting != XAOpiInfo::kAnyOpi && info.GetType() != fSetting) return;
    GrNamedValues values;
    GrSetNamedValue(values, "OPIType", GrValue(info.GetReportType()));
    GrSetNamedValue(values, "OPIFileName", GrValue(info.GetFileName()));
    LogCurrentObject(values);
}

// GOVChangeRemoveOPI --------------------------------------------------------------------

GOVChangeRemoveOPI::GOVChangeRemoveOPI() : GOVDefaultChange(kGOVActionChangeRemoveOPI, 1, kStrTitleChangeRemoveOPI) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVChangeRemoveOPI::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrOPIInfoRemoved)) {
        c->AddVariableName("OPIType");
        c->AddVariableName("OldFileName");
    }
}

void GOVChangeRemoveOPI::Visit(GOContentObject& object) {
    QPDFObjectHandle stream;
    XAOpiInfo info;
    if (!ReadOnce(object, fSeen, stream, info)) return;
    const XAOpiInfo before = info;
    info.RemoveAll();
    if (!info.WriteTo(stream)) return;
    GOMarkChanged(stream);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OPIType", GrValue(before.GetReportType()));
    GrSetNamedValue(values, "OldFileName", GrValue(before.GetFileName()));
    LogCurrentObject(values);
}
