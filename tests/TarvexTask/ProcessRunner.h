#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs a program with arguments and changes to the environment (a value of nullopt
// removes the variable), and collects its exit code, standard output and standard error.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> ErrLines() const;
};

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::optional<std::string>>& env = {});

// The same in two steps, so that a test can act on the running process (signals).
struct RunningProcess {
    int pid = -1;
    std::string outFile;
    std::string errFile;
};
RunningProcess StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::optional<std::string>>& env = {});
ProcessResult WaitForProgram(const RunningProcess& process);

// Starts a program whose standard output is a pipe that is already full, so that its
// first write to standard output blocks, with SIGINT and SIGTERM blocked (a program that
// takes them unblocks them when it is ready for them; until then they wait). Returns once
// `readyPath` exists (something the program makes just before its first line) or the
// program ended. ReleaseBlockedOutput then reads the pipe to its end and waits for the
// program (the filling is not part of `out`). Lets a test signal the program around its
// first line; a signal sent early waits until the program takes it.
struct BlockedProcess {
    int pid = -1;
    int outRead = -1;
    size_t filled = 0;
    std::string errFile;
    bool ready = false;  // readyPath appeared while the program ran
};
BlockedProcess StartProgramWithBlockedOutput(const std::string& program, const std::vector<std::string>& args,
                                             const std::string& readyPath);
ProcessResult ReleaseBlockedOutput(BlockedProcess& process);

// The worker executable of this build.
std::string WorkerPath();

// Runs the worker held at one of its test pause points (for a file named "x.pdf" where the
// point names a file): `act` gets the lines the worker gave there and the worker's process
// id, and acts while it waits. Answers whether the worker paused, and its result.
struct PausedRun {
    bool paused = false;
    ProcessResult result;
};
PausedRun RunWithPause(const std::vector<std::string>& args, const std::string& point,
                       const std::filesystem::path& pipes,
                       const std::function<void(const std::vector<std::string>& lines, int workerPid)>& act,
                       const std::map<std::string, std::optional<std::string>>& env = {});
