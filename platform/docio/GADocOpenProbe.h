#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Limits of opening untrusted files. With the probe on, a file is first read completely
// (structure, every object, the page tree) in a child process with a time limit and an
// address-space limit; only a file that passes is opened in this process. A crash, a
// hang or runaway memory in the PDF library then costs the child, never the worker.
// (Builds with the address sanitiser cannot limit address space; there only the time limit holds.)
//
// The probe is on by default. The environment variable "TARVEX_OPEN_PROBE" set to "0",
// "off", "no" or "false" when the process starts turns it off (for test runs that need
// speed); SetLimits changes it at run time.
struct GADocOpenLimits {
    bool probe = true;
    double timeoutSeconds = 60;
    // Address space the child may take beyond what the process has mapped when it starts.
    uint64_t memoryBytes = 2ULL << 30;
    // Checked at every open, with or without the probe: documents with more indirect
    // objects or pages are refused (kGAErrOpenLimit).
    uint64_t maxObjects = 20000000;
    uint64_t maxPages = 1000000;
};

class GADocOpenProbe {
public:
    enum Result {
        kPassed = 0,
        kFailedCleanly = 1,  // the library reported an error (the normal open reports it)
        kTimedOut = 2,
        kOutOfMemory = 3,
        kCrashed = 4,
        kNotRun = 5,             // no child process could be made
        kPassedWithRepairs = 6,  // passed, but the read needed repairs or met warnings
    };

    static void SetLimits(const GADocOpenLimits& limits);
    static GADocOpenLimits GetLimits();
    // The limits of a new process: the defaults above with the environment's setting.
    static GADocOpenLimits DefaultLimits();

    // Runs `read` (which opens and reads the document, throwing on failure) in a child
    // process under the limits. detail names the signal of a crash.
    static Result Run(const std::function<void()>& read, std::string& detail);
    // The same with a read that returns false when it needed repairs (kPassedWithRepairs).
    static Result RunRead(const std::function<bool()>& read, std::string& detail);

    // For other children that work under the same limits: the address-space limit of a
    // child forked now (what this process has mapped plus the limits' allowance), and what
    // a child applies first (that limit, no core files).
    static uint64_t ChildAddressLimit(const GADocOpenLimits& limits);
    static void LimitChild(uint64_t addressLimit);
};
