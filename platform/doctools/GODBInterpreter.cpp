#include "GODBInterpreter.h"

#include <atomic>
#include <mutex>

#include "GStringPool.h"

namespace {
std::atomic<GODBInterpreter*> gCurrent{nullptr};
}

GODBInterpreter::GODBInterpreter() {
    static std::once_flag once;
    std::call_once(once, &GODBInterpreter::AddRowTexts);
}

void GODBInterpreter::AddRowTexts() {
    static const GStringPoolEntry kTexts[] = {
        {kFix, "Fix"},
        {kWarning, "Warning"},
        {kError, "Error"},
        {kTextProcessingIncomplete, "The document could not be processed completely"},
        {kTextPreflightCancelled, "The preflight was cancelled before it ended"},
        {308301, "The document structure could not be read completely"},
        {308302, "Fonts could not be read completely"},
        {308303, "Images could not be read completely"},
        {308304, "Colour spaces could not be read completely"},
        {308305, "Page contents could not be read completely"},
        {308306, "Annotations or form fields could not be read completely"},
        {kTextNameTitle, "%1 (%2)"},
        {kTextNameTitlePages, "%1 (%2) on page %3"},
        {kTextNamePages, "%1 on page %2"},
        {kTextName, "%1"},
        {kTextUnknownProblem, "Unknown problem"},
    };
    GStringPoolSupport::AddStringPoolData("enUS", "WinAnsiEncoding", kTexts, sizeof(kTexts) / sizeof(kTexts[0]));
}

GODBInterpreter* GODBInterpreter::GetInstance() {
    return gCurrent.load();
}
void GODBInterpreter::SetInstance(GODBInterpreter* interpreter) {
    gCurrent.store(interpreter);
}
GODBInterpreter* GODBInterpreter::SwapInstance(GODBInterpreter* interpreter) {
    return gCurrent.exchange(interpreter);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, const GString& text, ObjectCountEnum kind) {
    WriteErrorRowText(severity, text, kind);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind) {
    WriteErrorRowCount(severity, text, count, kind);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, int32_t textID, ObjectCountEnum kind) {
    WriteErrorRowText(severity, GStringPool::GetInstance().GetString(textID), kind);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, int32_t textID, int32_t count, ObjectCountEnum kind) {
    WriteErrorRowCount(severity, GStringPool::GetInstance().GetString(textID), count, kind);
}
