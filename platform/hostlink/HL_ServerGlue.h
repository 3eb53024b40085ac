#pragma once
#include <string>

#include "CVS_FileSpec.h"
#include "QX_TString.h"

class TW_TTask;

// The file specification of a framework URL.
CVS_TFileSpec HL_URLToFileSpec(const QX_TURL& url);

// Receives the errors of a server component (the document preparation, for instance).
class HL_TErrorReporter {
public:
    virtual ~HL_TErrorReporter() = default;
    virtual void ReportError(const std::string& text) = 0;
    int GetErrorCount() const { return fCount; }

protected:
    int fCount = 0;
};

// Receives the status of a server component's work: a text and a percentage.
class HL_TStatusReporter {
public:
    virtual ~HL_TStatusReporter() = default;
    virtual void ReportStatus(const std::string& text, int percent) = 0;
};

// The reporters of a task: errors and status lines go to the task log.
class HL_TTaskErrorReporter : public HL_TErrorReporter {
public:
    explicit HL_TTaskErrorReporter(TW_TTask& task) : fTask(task) {}
    void ReportError(const std::string& text) override;

private:
    TW_TTask& fTask;
};

class HL_TTaskStatusReporter : public HL_TStatusReporter {
public:
    explicit HL_TTaskStatusReporter(TW_TTask& task) : fTask(task) {}
    void ReportStatus(const std::string& text, int percent) override;

private:
    TW_TTask& fTask;
};

// The hostlink module's initialisation.
extern "C" bool __QX_INITIALIZATION_FUNCTION_hostlink__();
bool HL_IsInitialized();
