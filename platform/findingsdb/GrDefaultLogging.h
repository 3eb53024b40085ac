#pragma once
#include <cstdint>
#include <vector>

#include "GGeometry.h"
#include "GrReportCategory.h"
#include "GrValue.h"
#include "GrWarningLevel.h"

class GrLoggedValues;
class GrObjectID;
class GrRecordConfiguration;
class GrReportCustomiser;
class GrReportDatabase;

// The logging part of every visitor: its settings (warning level, sign-off permission,
// whether it logs at all, report category, message id, action id, exception level)
// and, while a run logs, its record configurations in the current database.
//
// Protocol of a run: StartLogging binds the logging to the thread's current database
// (GrLocation) and, when logging is on, calls LogConfiguration, which makes the
// configurations; GrLog then logs findings; StopLogging unbinds. The configurations
// belong to the database, so a visitor may be destroyed before its findings are read.
//
// Copies take the settings and none of the configurations.
class GrDefaultLogging {
public:
    explicit GrDefaultLogging(bool logging = true, GrWarningLevel::Type level = GrWarningLevel::eError,
                              int32_t category = GrReportCategory::eCheck);
    GrDefaultLogging(const GrDefaultLogging& other);
    GrDefaultLogging& operator=(const GrDefaultLogging& other);
    virtual ~GrDefaultLogging();

    void SetWarningLevel(GrWarningLevel::Type level) { fLevel = level; }
    // The level as a number (values outside 0..4 give eNone).
    void SetWarningLevel(int32_t level) { fLevel = GrWarningLevel::FromInt(level); }
    GrWarningLevel::Type GetWarningLevel() const { return fLevel; }
    void SetAllowSignOff(bool allow) { fAllowSignOff = allow; }
    bool GetAllowSignOff() const { return fAllowSignOff; }
    void SetLogging(bool on) { fLogging = on; }
    bool GetLogging() const { return fLogging; }
    // A threshold for checks that measure (as ink coverage): findings above it weigh as
    // exceptions. -1: none.
    void SetExceptionLevel(int32_t level) { fExceptionLevel = level; }
    int32_t GetExceptionLevel() const { return fExceptionLevel; }
    void SetReportCategory(int32_t category) { fCategory = category; }
    int32_t GetReportCategory() const { return fCategory; }
    void SetContextStringID(int32_t id) { fStringID = id; }
    int32_t GetContextStringID() const { return fStringID; }
    void SetLoggingActionID(int64_t id) { fActionID = id; }
    int64_t GetLoggingActionID() const { return fActionID; }
    // Message overrides applied to the configurations made (not owned; may be null).
    void SetReportCustomiser(const GrReportCustomiser* customiser) { fCustomiser = customiser; }
    const GrReportCustomiser* GetReportCustomiser() const { return fCustomiser; }

    void StartLogging();
    void StopLogging();
    bool IsLoggingStarted() const { return fDatabase != nullptr; }
    GrReportDatabase* GetLoggingDatabase() const { return fDatabase; }

    // Makes the configurations of a run; the default makes one from the settings.
    virtual void LogConfiguration();
    // A configuration with the given message id and the logging's settings (category -1:
    // the logging's own); nullptr when logging is not started.
    GrRecordConfiguration* NewLoggingConfiguration(int32_t stringID, int32_t category = -1);
    // The same with the logging's category; the first configuration made is the default.
    GrRecordConfiguration* LogContextStringID(int32_t stringID) { return NewLoggingConfiguration(stringID); }
    size_t GetNumLoggingConfigurations() const { return fConfigurations.size(); }
    GrRecordConfiguration* GetLoggingConfiguration(size_t index = 0) const;

    // Logs a finding for an object into the default (first) or the given configuration,
    // in the report context and document slice in force. Returns the occurrence, or
    // nullptr when logging is off or not started.
    GrLoggedValues* GrLog(const GrObjectID& id, int32_t pageIndex, const GRect* bbox = nullptr,
                          const GrNamedValues& values = GrNamedValues());
    GrLoggedValues* GrLog(GrRecordConfiguration* configuration, const GrObjectID& id, int32_t pageIndex,
                          const GRect* bbox = nullptr, const GrNamedValues& values = GrNamedValues());

protected:
    // Called after each finding GrLog logged (nothing by default).
    virtual void FindingLogged() {}

private:
    bool fLogging;
    GrWarningLevel::Type fLevel;
    int32_t fCategory;
    bool fAllowSignOff = false;
    int32_t fExceptionLevel = -1;
    int32_t fStringID = 0;
    int64_t fActionID = -1;
    const GrReportCustomiser* fCustomiser = nullptr;
    GrReportDatabase* fDatabase = nullptr;
    std::vector<GrRecordConfiguration*> fConfigurations;
};
