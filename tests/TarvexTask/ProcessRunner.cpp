/*
 * Starts programs as child processes and collects their exit code, stdout and stderr for tests.
 * The plain route sends output to temporary files, and the wait reaps the child, reads the files
 * and deletes them. Two further routes hold a program at a chosen moment: one gives it a stdout
 * pipe that is already full, the other exchanges messages with the worker through named pipes. A
 * blocked start must be followed by its release, which drains the pipe and reaps the child.
 */
#include "ProcessRunner.h"
#include "ScratchFolderTest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <chrono>
#include <unistd.h>

extern char** environ;

namespace {
std::string Slurp(const std::string& path) {
    return ReadWholeFile(path);
}
}  // namespace

// Blank lines are kept and a last line without a newline still counts: "a\n\nb" gives "a", "" and
// "b", while empty stderr gives no lines.
std::vector<std::string> ProcessResult::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string WorkerPath() {
    return std::string(TARVEX_BINARY_DIR) + "/bin/tarvextask";
}

RunningProcess StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::optional<std::string>>& env) {
    char outName[] = "/tmp/run_outXXXXXX";
    char errName[] = "/tmp/run_errXXXXXX";
    // With files instead of pipes, the child can write any amount before anyone waits for it, and
    // the caller has nothing to drain.
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    std::vector<std::string> envStrings;
    // Inherited variables named in env are dropped here. The next loop adds back those with a
    // value, so an entry holding nullopt removes its variable from the child.
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!env.count(kv.substr(0, kv.find('=')))) envStrings.push_back(kv);
    }
    for (const auto& kv : env)
        if (kv.second) envStrings.push_back(kv.first + "=" + *kv.second);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // These pointers refer into envStrings, which must not change from here until the child has
    // called execve.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, and the caller sees exit code 127.
        _exit(127);
    }
    close(outFd);
    close(errFd);
    return RunningProcess{pid, outName, errName};
}

ProcessResult WaitForProgram(const RunningProcess& process) {
    ProcessResult result;
    int status = 0;
    waitpid(process.pid, &status, 0);
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(process.outFile);
    result.err = Slurp(process.errFile);
    // The output files go away here, so a RunningProcess can be waited for only once.
    unlink(process.outFile.c_str());
    unlink(process.errFile.c_str());
    return result;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::optional<std::string>>& env) {
    return WaitForProgram(StartProgram(program, args, env));
}

BlockedProcess StartProgramWithBlockedOutput(const std::string& program, const std::vector<std::string>& args,
                                             const std::string& readyPath) {
    BlockedProcess process;
    int fds[2];
    if (pipe(fds) != 0) return process;
    // Non-blocking mode lets the filling loop end with a failed write once the pipe is full. The
    // flags belong to the open pipe end that the child inherits, so they are restored before the
    // fork; otherwise its writes would fail instead of block.
    const int flags = fcntl(fds[1], F_GETFL);
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string filling(4096, '#');
    for (ssize_t n; (n = write(fds[1], filling.data(), filling.size())) > 0;) process.filled += static_cast<size_t>(n);
    fcntl(fds[1], F_SETFL, flags);

    char errName[] = "/tmp/run_errXXXXXX";
    const int errFd = mkstemp(errName);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The signal mask survives execv, so a SIGINT or SIGTERM sent early stays pending until
        // the program unblocks or collects it.
        sigset_t cancel;
        sigemptyset(&cancel);
        sigaddset(&cancel, SIGINT);
        sigaddset(&cancel, SIGTERM);
        sigprocmask(SIG_BLOCK, &cancel, nullptr);
        dup2(fds[1], 1);
        dup2(errFd, 2);
        close(fds[0]);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, ReleaseBlockedOutput would never read end of file.
    close(fds[1]);
    close(errFd);
    process.pid = pid;
    process.outRead = fds[0];
    process.errFile = errName;
    // If the time runs out, the child is left running and ready is not set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (std::filesystem::exists(readyPath, ec)) {
            process.ready = true;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {  // ended without writing
            // The child is already reaped, so its wait status is kept as a negative number,
            // distinct from any real pid even for status 0. Exit code 127 is status 32512 on Linux
            // and is stored as -32513; ReleaseBlockedOutput reverses this.
            process.pid = -status - 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return process;
}

ProcessResult ReleaseBlockedOutput(BlockedProcess& process) {
    ProcessResult result;
    std::string out;
    char buffer[8192];
    // Draining comes before waitpid, because a child blocked on the full pipe could not exit.
    for (ssize_t n; (n = read(process.outRead, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(process.outRead);
    int status = 0;
    if (process.pid > 0)
        waitpid(process.pid, &status, 0);
    else
        status = -process.pid - 1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The first filled bytes are the '#' padding, not the program's output.
    result.out = out.size() >= process.filled ? out.substr(process.filled) : std::string();
    result.err = Slurp(process.errFile);
    unlink(process.errFile.c_str());
    return result;
}

PausedRun RunWithPause(const std::vector<std::string>& args, const std::string& point,
                       const std::filesystem::path& pipes,
                       const std::function<void(const std::vector<std::string>&, int)>& act,
                       const std::map<std::string, std::optional<std::string>>& env) {
    std::filesystem::create_directories(pipes);
    const std::string paused = (pipes / "paused").string(), resume = (pipes / "resume").string();
    // mkfifo fails on an existing name, so each run needs a pipes folder without these two
    // entries.
    EXPECT_EQ(::mkfifo(paused.c_str(), 0600), 0);
    EXPECT_EQ(::mkfifo(resume.c_str(), 0600), 0);
    // Opened for reading and writing, the pipe never blocks nor ends while the worker runs.
    const int in = ::open(paused.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The save pauses for the processed document only.
    std::map<std::string, std::optional<std::string>> environment = env;
    // Set after copying env, so these two values win over the caller's.
    environment["TARVEX_TEST_PAUSE"] = point + ":" + pipes.string();
    environment["TARVEX_TEST_PAUSE_NAME"] = "x.pdf";
    const RunningProcess process = StartProgram(WorkerPath(), args, environment);
    PausedRun run;
    std::string text;
    for (;;) {
        pollfd p{in, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
            // The message may arrive in pieces, so the end marker is looked for in all the text
            // gathered so far.
            if (text.size() >= 4 && text.compare(text.size() - 4, 4, "END\n") == 0) {
                run.paused = true;
                break;
            }
            continue;
        }
        // The worker ended without reaching the point.
        siginfo_t info{};
        // WNOWAIT leaves the ended child unreaped, so WaitForProgram can still collect its status.
        // With no child ended, waitid also returns 0, and si_pid stays 0.
        if (::waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == process.pid)
            break;
    }
    ::close(in);
    if (run.paused) {
        std::vector<std::string> lines;
        std::istringstream split(text);
        for (std::string line; std::getline(split, line) && line != "END";) lines.push_back(line);
        // act gets the lines before END and the worker's pid. Only afterwards is resume opened for
        // writing, which blocks until a reader has it open; closing it then gives that reader end
        // of file.
        act(lines, process.pid);
        ::close(::open(resume.c_str(), O_WRONLY | O_CLOEXEC));
    }
    run.result = WaitForProgram(process);
    return run;
}
