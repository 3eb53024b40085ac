#pragma once
#include "../../../engine/GPrProgressor.h"

class TW_TTask;

// The task's progress sink: engine phases become the host's stages, fractions its
// percentages. It never asks the engine to abort; a host cancel raised by the stage or
// progress call is reported as "TarvexTask.Message.Cancelled" and passed on.
class TaskProgressor : public GPrProgressor {
public:
    explicit TaskProgressor(TW_TTask& task) : fTask(task) {}
    bool Progress(double fraction, int32_t page, int32_t pageCount, int32_t phase) override;

    // The stage key of a phase code, nullptr for codes outside -8 to -1.
    static const char* StageForPhase(int32_t phase);
    // The fraction in percent, truncated toward zero; outside 0..1 (or not a number) it
    // is held to 0 or 100.
    static uint8_t PercentOf(double fraction);

private:
    TW_TTask& fTask;
};
