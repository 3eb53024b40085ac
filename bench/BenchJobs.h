#pragma once
// What the benchmarks of whole jobs share: running commands (the worker, the reference
// tools) as child processes with their wall time and peak memory, measuring a reference and
// a job side by side (alternating, medians), the goals with their verdicts, the tickets of
// the jobs and generating inputs in a child process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"

namespace bench {

// The wall time of a list of commands, the largest peak resident size (KiB) of any of them
// and whether every one exited with 0.
struct Timing {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs the commands one after the other (standard output and error to /dev/null; the first
// argument is the program's path, no shell).
inline Timing RunCommands(const std::vector<std::vector<std::string>>& commands) {
    Timing t;
    t.ok = true;
    const Clock::time_point start = Clock::now();
    for (const auto& args : commands) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
            t.ok = false;
            continue;
        }
        t.peakKiB = std::max(t.peakKiB, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.ok = false;
    }
    t.seconds = Seconds(start, Clock::now());
    return t;
}

// The medians of the runs of a command list.
struct Measured {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = true;
};

// The most pairs SideBySide takes to fill its least time.
constexpr int kMostPairs = 41;

// Runs the reference and the job alternately `runs` times (beforeJob before each job), and on
// until the pairs have taken leastSeconds together or kMostPairs pairs were run; their medians.
// (A pair of one-page jobs takes some 10 ms: three of them are at the mercy of one slow moment
// of the machine, while 41 of them still take less than half a second.)
inline std::pair<Measured, Measured> SideBySide(const std::vector<std::vector<std::string>>& reference,
                                                const std::vector<std::vector<std::string>>& job, int runs,
                                                const std::function<void()>& beforeJob, double leastSeconds = 0) {
    std::vector<double> rt, rm, jt, jm;
    Measured r, j;
    double spent = 0;
    for (int i = 0; i < runs || (spent < leastSeconds && i < kMostPairs); ++i) {
        const Timing a = RunCommands(reference);
        beforeJob();
        const Timing b = RunCommands(job);
        spent += a.seconds + b.seconds;
        rt.push_back(a.seconds);
        rm.push_back(static_cast<double>(a.peakKiB));
        jt.push_back(b.seconds);
        jm.push_back(static_cast<double>(b.peakKiB));
        r.ok = r.ok && a.ok;
        j.ok = j.ok && b.ok;
    }
    r.seconds = Median(rt);
    r.peakKiB = static_cast<long>(Median(rm));
    j.seconds = Median(jt);
    j.peakKiB = static_cast<long>(Median(jm));
    return {r, j};
}

// The goals of a benchmark run: each is printed with its figure and PASS, MISSED (missed by
// less than half the goal) or FAIL (missed by far: more than 1.5 times what the goal allows).
class Goals {
public:
    void Goal(const std::string& what, double figure, double limit, const char* unit) {
        const char* verdict = figure <= limit ? "PASS" : figure <= limit * 1.5 ? "MISSED" : "FAIL";
        if (figure > limit * 1.5) ++fFailures;
        std::printf("  goal %-44s %10.3f %-4s (limit %.3f) %s\n", what.c_str(), figure, unit, limit, verdict);
    }
    // Something that must hold for the figures to mean anything (a job that ran through).
    void Check(bool ok, const std::string& what) {
        if (ok) return;
        ++fFailures;
        std::printf("  ERROR: %s\n", what.c_str());
    }
    // Prints the summary; the exit status of the benchmark.
    int Finish() const {
        std::printf("%s\n", fFailures ? "FAIL: a goal is missed by far or a job failed" : "no goal missed by far");
        return fFailures ? 1 : 0;
    }

private:
    int fFailures = 0;
};

// Writes the ticket of a job of the inputs with the profile, its outputs in `out`; with
// xmlReport, the job writes an XML report (out/report.xml) as well.
inline void WriteTicket(const std::filesystem::path& path, const std::vector<std::filesystem::path>& inputs,
                        const std::filesystem::path& profile, const std::filesystem::path& out, bool xmlReport = false) {
    std::ofstream t(path);
    t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Bench\" alternate=\"\"/><Inputs>";
    for (const std::filesystem::path& input : inputs) t << "<Input>" << input.string() << "</Input>";
    t << "</Inputs><Output folder=\"" << out.string() << "\"/><Parameters><Parameter key=\"TarvexTask.Profile\"><URL>"
      << profile.string() << "</URL></Parameter>";
    if (xmlReport)
        t << "<Parameter key=\"TarvexTask.GenerateReport\"><Bool>true</Bool></Parameter>"
             "<Parameter key=\"TarvexTask.Report\"><URL>"
          << (out / "report").string()
          << "</URL></Parameter><Parameter key=\"TarvexTask.Report.Type\"><String>XML</String></Parameter>";
    t << "</Parameters></Ticket>\n";
    if (!t) throw std::runtime_error("cannot write the ticket " + path.string());
}

// Runs the generator in a child process, so that this process stays small: a child
// process's peak resident size counts what it had before its program started, which is
// this process's size at the fork.
inline void GenerateInChild(const std::function<void()>& write) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            write();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generating failed: %s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a benchmark input could not be generated");
}

inline double MB(const std::filesystem::path& p) {
    return static_cast<double>(std::filesystem::file_size(p)) / 1e6;
}

}  // namespace bench
