#include "GODBInterpreter.h"

#include <atomic>

#include "GStringPool.h"

namespace {
std::atomic<GODBInterpreter*> gCurrent{nullptr};
}

GODBInterpreter* GODBInterpreter::GetInstance() { return gCurrent.load(); }
void GODBInterpreter::SetInstance(GODBInterpreter* interpreter) { gCurrent.store(interpreter); }
GODBInterpreter* GODBInterpreter::SwapInstance(GODBInterpreter* interpreter) { return gCurrent.exchange(interpreter); }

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
