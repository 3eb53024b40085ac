/*
 * Passes errors and status to a task's log as lines of text, turns URLs into file specifications
 * and records that the module was initialised.
 */
#include "HL_ServerGlue.h"

#include "TW_TTask.h"

namespace {
bool gInitialized = false;
}

CVS_TFileSpec HL_URLToFileSpec(const QX_TURL& url) {
    return CVS_FileSpecFromURL(url);
}

void HL_TTaskErrorReporter::ReportError(const std::string& text) {
    // Counts for the base class's GetErrorCount.
    ++fCount;
    fTask.Log(QX_TDataBlock("Error: " + text + "\n"));
}

void HL_TTaskStatusReporter::ReportStatus(const std::string& text, int percent) {
    fTask.Log(QX_TDataBlock("Status: " + text + " (" + std::to_string(percent) + "%)\n"));
}

bool __QX_INITIALIZATION_FUNCTION_hostlink__() {
    gInitialized = true;
    return true;
}

bool HL_IsInitialized() {
    return gInitialized;
}
