#include "GADocOpenProbe.h"

#include "GGuardedValue.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace {
GGuardedValue<GADocOpenLimits> gOpenLimits{GADocOpenProbe::DefaultLimits()};

enum ChildExit { kChildPassed = 0, kChildRepaired = 1, kChildFailed = 2, kChildMemory = 3 };

// The address space this process has mapped now (0 when it cannot be told).
uint64_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Waits for the child until the deadline; true when it ended (status filled in).
bool WaitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
#ifdef SYS_pidfd_open
    // A descriptor of the child wakes the wait the moment the child ends.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            struct pollfd p = {fd, POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (r > 0 || (r < 0 && errno != EINTR)) break;
        }
        close(fd);
        return waitpid(pid, &status, WNOHANG) == pid;
    }
#endif
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
}
}  // namespace

GADocOpenLimits GADocOpenProbe::DefaultLimits() {
    GADocOpenLimits limits;
    if (const char* value = std::getenv("TARVEX_OPEN_PROBE")) {
        std::string v(value);
        std::transform(v.begin(), v.end(), v.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (v == "0" || v == "off" || v == "no" || v == "false") limits.probe = false;
    }
    return limits;
}

void GADocOpenProbe::SetLimits(const GADocOpenLimits& limits) {
    gOpenLimits.Set(limits);
}

GADocOpenLimits GADocOpenProbe::GetLimits() {
    return gOpenLimits.Get();
}

uint64_t GADocOpenProbe::ChildAddressLimit(const GADocOpenLimits& limits) {
    // The child inherits the mappings of this process: its allowance comes on top of them.
    return MappedBytes() + limits.memoryBytes;
}

void GADocOpenProbe::LimitChild(uint64_t addressLimit) {
#ifndef __SANITIZE_ADDRESS__
    // (An address-sanitised build needs its huge shadow mappings: no limit there.)
    struct rlimit mem;
    mem.rlim_cur = mem.rlim_max = static_cast<rlim_t>(addressLimit);
    setrlimit(RLIMIT_AS, &mem);
#else
    (void)addressLimit;
#endif
    struct rlimit core = {0, 0};
    setrlimit(RLIMIT_CORE, &core);
}

GADocOpenProbe::Result GADocOpenProbe::Run(const std::function<void()>& read, std::string& detail) {
    return RunRead(
        [&] {
            read();
            return true;
        },
        detail);
}

GADocOpenProbe::Result GADocOpenProbe::RunRead(const std::function<bool()>& read, std::string& detail) {
    const GADocOpenLimits limits = GetLimits();
    const uint64_t addressLimit = ChildAddressLimit(limits);
    const pid_t pid = fork();
    if (pid < 0) return kNotRun;
    if (pid == 0) {
        // The child: limits first, then the reading; it ends with _exit so that nothing
        // of the parent's state (files, atexit handlers) is touched.
        LimitChild(addressLimit);
        int code = kChildPassed;
        try {
            if (!read()) code = kChildRepaired;
        } catch (const std::bad_alloc&) {
            code = kChildMemory;
        } catch (...) {
            code = kChildFailed;
        }
        _exit(code);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(limits.timeoutSeconds));
    int status = 0;
    if (!WaitForChild(pid, deadline, status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return kTimedOut;
    }
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
            case kChildPassed:
                return kPassed;
            case kChildRepaired:
                return kPassedWithRepairs;
            case kChildMemory:
                return kOutOfMemory;
            default:
                return kFailedCleanly;
        }
    }
    if (WIFSIGNALED(status)) {
        detail = strsignal(WTERMSIG(status));
        // Running out of address space often ends in an abort inside the allocator.
        return kCrashed;
    }
    return kFailedCleanly;
}
