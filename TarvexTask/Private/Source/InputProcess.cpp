#include "InputProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ChildHeap.h"
#include "GADocOpenProbe.h"
#include "TW_HostRelay.h"
#include "TW_TTask.h"

namespace {
// The kind of the child's last record: the result of its work.
constexpr char kResult = 'R';
// The child's exit code after it sent its result, and when it could not send it.
constexpr int kChildDone = 0;
constexpr int kChildLost = 125;

constexpr double kDefaultTimeLimit = 3600;

// The worker takes the child's records when the child ends its work or the process, and
// between those at least this often: waiting for each record woke the worker at every
// stage and percentage the child passed, about a hundred times for a one-page file.
constexpr int kRelayIntervalMs = 50;
// While the child is young the worker looks sooner: a quarter of the child's age, from this
// much on. A small input's records (its stages, messages and log lines) are then carried out
// beside its child, on another core, instead of all after it; the child of a large input
// settles at the interval above after a fifth of a second.
constexpr int kFirstRelayMs = 2;

int RelayWaitMs(std::chrono::steady_clock::time_point started) {
    const long long age =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    return static_cast<int>(std::clamp<long long>(age / 4, kFirstRelayMs, kRelayIntervalMs));
}
// Records come faster than those reads take them when one read finds this much: the worker
// then waits for the data themselves until a read finds less. It does so as well while a
// record is incomplete (the child is in the middle of writing it).
constexpr size_t kStreamingRead = 64u << 10;
// At most this much is read before the records read are carried out.
constexpr size_t kMostReadAtOnce = 1u << 20;
// The pipe holds this much if the system allows it (records are then written without
// waiting for the worker's next read).
constexpr int kPipeBytes = 1 << 20;

// Children that sent their result and were left to end beside the worker's next steps.
std::vector<pid_t>& EndingChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};
}  // namespace

bool InputProcess::IsOn() {
    return GADocOpenProbe::GetLimits().probe;
}

double InputProcess::TimeLimitSeconds() {
    if (const char* value = std::getenv("TARVEX_INPUT_TIME_LIMIT")) {
        char* end = nullptr;
        const double seconds = std::strtod(value, &end);
        if (end != value && seconds > 0) return seconds;
    }
    return kDefaultTimeLimit;
}

void InputProcess::AwaitEnded() {
    std::vector<pid_t>& pids = EndingChildren();
    for (const pid_t pid : pids)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    pids.clear();
}

InputProcess::Outcome InputProcess::Run(TW_TTask& task, const std::function<std::string()>& work) {
    Outcome outcome;
    // The previous input's child is gone before the next one is made.
    AwaitEnded();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return outcome;
    Descriptor readEnd{fds[0]}, writeEnd{fds[1]};
    ::fcntl(writeEnd.fd, F_SETPIPE_SZ, kPipeBytes);
    GADocOpenLimits limits = GADocOpenProbe::GetLimits();
    const uint64_t addressLimit = GADocOpenProbe::ChildAddressLimit(limits);
    // Nothing buffered may be written twice (by the child as well).
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        // The child: it goes when the worker goes, under the limits, and ends with _exit
        // so that nothing of the worker's state (files, atexit handlers) is touched.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(kChildDone);
        // What the child allocates anew comes from huge pages.
        ChildHeap::UseHugePages();
        readEnd.Close();
        GADocOpenProbe::LimitChild(addressLimit);
        TW_TTask::TakeCancelSignalsInChild();
        task.RelayHostCalls(writeEnd.fd);
        limits.probe = false;
        GADocOpenProbe::SetLimits(limits);
        // The pipe is closed before the process ends: that tells the worker at once that
        // everything is written, before the child gives back its memory.
        try {
            const std::string result = work();
            TW_HostRelay::Write(writeEnd.fd, kResult, result);
        } catch (...) {
            writeEnd.Close();
            ::_exit(kChildLost);
        }
        writeEnd.Close();
        ::_exit(kChildDone);
    }
    writeEnd.Close();
    const int flags = ::fcntl(readEnd.fd, F_GETFL);
    if (flags < 0 || ::fcntl(readEnd.fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return outcome;
    }

    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(TimeLimitSeconds()));
    bool haveResult = false, timedOut = false, cancelForwarded = false;
    std::string buffer;
    size_t taken = 0;
    char chunk[65536];
    // Whether the worker waits for data or only for the end of the pipe.
    bool streaming = false;
    try {
        for (;;) {
            if (!cancelForwarded && TW_TTask::IsCancelRequested()) {
                ::kill(pid, SIGTERM);
                cancelForwarded = true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            // Without POLLIN the poll ends when the child closes the pipe (or ends) or at the
            // interval; the records written meanwhile are read below all at once.
            struct pollfd p = {readEnd.fd, static_cast<short>(streaming ? POLLIN : 0), 0};
            const int r = ::poll(
                &p, 1, static_cast<int>(std::min<long long>(left.count(), streaming ? 250 : RelayWaitMs(started))));
            if (r < 0 && errno != EINTR) break;
            size_t got = 0;
            bool ended = false;
            while (got < kMostReadAtOnce) {
                const ssize_t n = ::read(readEnd.fd, chunk, sizeof chunk);
                if (n > 0) {
                    buffer.append(chunk, static_cast<size_t>(n));
                    got += static_cast<size_t>(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    // Nothing more for now (EAGAIN), or the pipe is at its end.
                    ended = n == 0 || errno != EAGAIN;
                    break;
                }
            }
            char kind = 0;
            std::string payload;
            while (TW_HostRelay::Take(buffer, taken, kind, payload)) {
                if (kind == kResult) {
                    outcome.result = std::move(payload);
                    haveResult = true;
                } else {
                    task.ReplayHostCall(kind, payload);
                }
            }
            buffer.erase(0, taken);
            taken = 0;
            // The result is the child's last record: what is left of it is its _exit.
            if (haveResult || ended) break;
            streaming = !buffer.empty() || got >= kStreamingRead;
        }
    } catch (...) {
        // The worker cannot carry out what the child relays: the child ends with it.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw;
    }
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    if (haveResult && !timedOut) {
        // A child that sent its result has done its work and ends at once; giving back its
        // memory is left to go on beside the worker's next steps (the worker waits for its end
        // before it makes the next child and before it ends itself).
        pid_t ended = 0;
        while ((ended = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (ended == 0) {
            EndingChildren().push_back(pid);
            outcome.end = End::kReported;
            return outcome;
        }
    } else {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (timedOut) {
        outcome.end = End::kTimedOut;
        outcome.detail = std::to_string(static_cast<long long>(TimeLimitSeconds())) + " s";
    } else if (WIFSIGNALED(status)) {
        outcome.end = End::kCrashed;
        outcome.detail = ::strsignal(WTERMSIG(status));
    } else if (haveResult && WIFEXITED(status) && WEXITSTATUS(status) == kChildDone) {
        outcome.end = End::kReported;
    } else if (WIFEXITED(status) && !haveResult && WEXITSTATUS(status) != kChildLost) {
        outcome.end = End::kExited;
        outcome.exitCode = WEXITSTATUS(status);
    } else {
        outcome.end = End::kCrashed;
        outcome.detail = "the processing ended without its result";
    }
    return outcome;
}
