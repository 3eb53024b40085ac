/*
 * Selects, reports and strips the /OPI information of image and form XObjects, read through
 * XAOpiInfo. The selection answers for every use of an XObject, while the check and the removal go
 * through ReadOnce, whose memory StartProcessing clears for a new run. The removal empties a
 * snapshot and lets WriteBack carry it into the stream, so a finding follows only a successful
 * write.
 */
#include "GOVOPIVisitors.h"

#include "GODocChange.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"
#include "XAOpiInfo.h"

// GOVSelectObjectsWithOPI ---------------------------------------------------------------

GOVSelectObjectsWithOPI::GOVSelectObjectsWithOPI()
    : GOVContentSelect(kGOVActionSelectObjectsWithOPI, 1, kStrTitleSelectObjectsWithOPI) {}

bool GOVSelectObjectsWithOPI::Select(GOContentObject& object) {
    QPDFObjectHandle stream = XAOpiInfo::XObjectStreamOf(object);
    XAOpiInfo info;
    return stream.isStream() && XAOpiInfo::Read(stream, info);
}

// GOVCheckOPIType -----------------------------------------------------------------------

GOVCheckOPIType::GOVCheckOPIType(long opiType)
    : GOVOPIOnce(kGOVActionCheckOPIType, kStrTitleCheckOPIType, "OpiType", opiType) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckOPIType, kStrOPIType, "OPIType", "OPIFileName")

void GOVCheckOPIType::Visit(GOContentObject& object) {
    QPDFObjectHandle stream;
    XAOpiInfo info;
    if (!ReadOnce(object, stream, info)) return;
    // A setting other than 0 must match exactly: with 1, an object that carries both versions
    // (type 3) is passed over.
    if (fSetting != XAOpiInfo::kAnyOpi && info.GetType() != fSetting) return;
    GrNamedValues values;
    GrSetNamedValue(values, "OPIType", GrValue(info.GetReportType()));
    GrSetNamedValue(values, "OPIFileName", GrValue(info.GetFileName()));
    LogCurrentObject(values);
}

// GOVChangeRemoveOPI --------------------------------------------------------------------

GOVChangeRemoveOPI::GOVChangeRemoveOPI()
    : GOVOPIOnce(kGOVActionChangeRemoveOPI, 1, kStrTitleChangeRemoveOPI, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveOPI, kStrOPIInfoRemoved, "OPIType", "OldFileName")

void GOVChangeRemoveOPI::Visit(GOContentObject& object) {
    QPDFObjectHandle stream;
    XAOpiInfo info;
    if (!ReadOnce(object, stream, info)) return;
    // Kept because RemoveAll clears the present flags, after which the file name would read as
    // empty and the type as 4300519.
    const XAOpiInfo before = info;
    info.RemoveAll();
    GrNamedValues values;
    if (WriteBack(stream, info, before, values)) LogCurrentObject(values);
}
