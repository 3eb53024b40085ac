#include "GADocOpenProbe.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {
std::mutex gLock;
GADocOpenLimits gLimits;

enum ChildExit { kChildPassed = 0, kChildFailed = 2, kChildMemory = 3 };
}

void GADocOpenProbe::SetLimits(const GADocOpenLimits& limits)
{
    std::lock_guard<std::mutex> lock(gLock);
    gLimits = limits;
}

GADocOpenLimits GADocOpenProbe::GetLimits()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gLimits;
}

GADocOpenProbe::Result GADocOpenProbe::Run(const std::function<void()>& read, std::string& detail)
{
    const GADocOpenLimits limits = GetLimits();
    const pid_t pid = fork();
    if (pid < 0) return kNotRun;
    if (pid == 0) {
        // The child: limits first, then the reading; it ends with _exit so that nothing
        // of the parent's state (files, atexit handlers) is touched.
#ifndef __SANITIZE_ADDRESS__
        // (An address-sanitised build needs its huge shadow mappings: no limit there.)
        struct rlimit mem;
        mem.rlim_cur = mem.rlim_max = static_cast<rlim_t>(limits.memoryBytes);
        setrlimit(RLIMIT_AS, &mem);
#endif
        struct rlimit core = {0, 0};
        setrlimit(RLIMIT_CORE, &core);
        int code = kChildPassed;
        try {
            read();
        } catch (const std::bad_alloc&) {
            code = kChildMemory;
        } catch (...) {
            code = kChildFailed;
        }
        _exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.timeoutSeconds);
    auto pause = std::chrono::milliseconds(1);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return kNotRun;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return kTimedOut;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case kChildPassed: return kPassed;
        case kChildMemory: return kOutOfMemory;
        default: return kFailedCleanly;
        }
    }
    if (WIFSIGNALED(status)) {
        detail = strsignal(WTERMSIG(status));
        // Running out of address space often ends in an abort inside the allocator.
        return kCrashed;
    }
    return kFailedCleanly;
}
