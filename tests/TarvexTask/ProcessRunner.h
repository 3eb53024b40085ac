#pragma once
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

// The worker executable of this build.
std::string WorkerPath();
