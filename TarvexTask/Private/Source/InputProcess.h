#pragma once
#include <cstdint>
#include <functional>
#include <string>

class TW_TTask;

// One input's whole processing (open, preflight, save, reports) in a child process forked
// from the worker once the job is configured. The child relays every host call to the
// worker through a pipe, where it is carried out as it comes (stage, progress, messages,
// task log); the child's last record is the result of its work. A crash, a runaway in
// time or memory anywhere in the processing ends the child alone; the file is read once,
// in the child; the worker's memory stays what it was before the input.
//
// The isolation follows the open limits (GADocOpenLimits: "TARVEX_OPEN_PROBE" turns both
// off; the child's address space gets the same allowance). Inside the child the open
// probe is off: the child is the probe. An input may take at most the time limit
// ("TARVEX_INPUT_TIME_LIMIT", seconds, default one hour).
//
// A cancellation of the job is handed to the child (SIGTERM), whose next stage or
// progress call raises it as it would in the worker.
class InputProcess {
public:
    enum class End {
        kReported,  // the child sent its result
        kExited,    // the child ended the process on purpose (exit code) without a result
        kCrashed,   // ended by a signal (detail names it)
        kTimedOut,  // stopped at the time limit
        kNotRun,    // no child could be made: the caller does the work itself
    };
    struct Outcome {
        End end = End::kNotRun;
        std::string result;
        std::string detail;
        int exitCode = 0;
    };

    // True when inputs are processed in children (the open limits' probe is on).
    static bool IsOn();
    static double TimeLimitSeconds();
    // Runs work in a child; work returns the bytes of its result. Run returns once the result
    // is in: a child that sent it counts as reported, and its end (the process giving back its
    // memory) goes on while the worker goes on.
    static Outcome Run(TW_TTask& task, const std::function<std::string()>& work);
    // Waits until every child that sent its result has ended (the next Run and the end of
    // the process do).
    static void AwaitEnded();
};
