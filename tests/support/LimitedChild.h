#pragma once
// Runs a piece of a test in a forked child with an address-space limit and a time limit,
// so that a runaway allocation or loop ends the child instead of the machine, and tells
// how the child ended and how much memory it used at its peak. Header only: tests of the
// low libraries use it without linking the PDF support.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <functional>

struct LimitedChildResult {
    bool exited = false;  // the child returned (false: a signal ended it, SIGALRM on time-out)
    int exitCode = -1;    // what the body returned, when it exited
    int signal = 0;       // the signal that ended it, otherwise
    long peakMiB = 0;     // peak resident size
};

// `body` runs in the child; its result (0 to 125) is the child's exit code; an exception
// that escapes it gives 126.
inline LimitedChildResult RunInLimitedChild(const std::function<int()>& body, size_t addressSpaceBytes,
                                            unsigned seconds) {
    LimitedChildResult result;
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = addressSpaceBytes;
        setrlimit(RLIMIT_AS, &limit);
        alarm(seconds);
        int code = 126;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peakMiB = usage.ru_maxrss / 1024;
    return result;
}
