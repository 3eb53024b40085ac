/*
 * Logs a fix's failure as an error-level finding, using one configuration that is made on the
 * first failure and then reused.
 */
#include "GOVFixFailures.h"

#include "GOVisitorBase.h"
#include "GrReportCategory.h"
#include "GrWarningLevel.h"

GrLoggedValues* GOVLogFixFailure(GOVisitorBase& visitor, GrRecordConfiguration*& configuration, int32_t stringID,
                                 const GrNamedValues& values) {
    if (!visitor.IsLoggingStarted()) return nullptr;
    if (!configuration) {
        // The level is raised only while the configuration is made, so the visitor's other
        // findings keep their own level.
        const GrWarningLevel::Type level = visitor.GetWarningLevel();
        visitor.SetWarningLevel(GrWarningLevel::eError);
        configuration = visitor.NewLoggingConfiguration(stringID, GrReportCategory::eFailure);
        visitor.SetWarningLevel(level);
    }
    // The previous setting is put back after this one finding.
    const bool logging = visitor.GetLogging();
    visitor.SetLogging(true);
    GrLoggedValues* logged = visitor.LogCurrentObject(values, configuration);
    visitor.SetLogging(logging);
    return logged;
}
