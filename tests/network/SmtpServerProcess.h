#pragma once
// A real SMTP server (tests/network/data/smtp_server.py) on 127.0.0.1 on a free port that
// stores every message it accepts in a folder; stopped by its pid.
#include <gtest/gtest.h>

#include "ServerProcessSupport.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// Runs a program and gives back its standard output (empty when it cannot be started); its
// error output is discarded.
inline std::string RunAndCapture(std::vector<std::string> args) {
    int readEnd = -1;
    const pid_t pid = netproc::SpawnWithOutputPipe(std::move(args), &readEnd);
    if (readEnd < 0) return std::string();
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(readEnd, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(readEnd);
    netproc::WaitForExit(pid);
    return output;
}

// The fields data/check_mail.py (Python's email package) reports for a stored message: one
// "Name: value" line each; a line "Name:" is an empty field.
inline std::map<std::string, std::string> CheckMail(const std::filesystem::path& file) {
    std::string out = RunAndCapture({"/usr/bin/python3", std::string(TARVEX_NET_TEST_DATA) + "/check_mail.py", file});
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(": ");
        if (colon != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        else if (!line.empty() && line.back() == ':')
            fields[line.substr(0, line.size() - 1)] = "";
    }
    return fields;
}

// Expects each field that check_mail.py reports for the stored message to read as given.
inline void ExpectMailFields(const std::filesystem::path& file,
                             const std::vector<std::pair<std::string, std::string>>& expected) {
    std::map<std::string, std::string> fields = CheckMail(file);
    for (const auto& [name, value] : expected) EXPECT_EQ(fields[name], value) << name;
}

class SmtpServerProcess {
public:
    // `rejected`: recipient addresses the server refuses; `extra`: further options of the
    // server script ("--tls CERT KEY", "--auth USER PASSWORD").
    SmtpServerProcess(const std::filesystem::path& folder, const std::vector<std::string>& rejected,
                      const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"/usr/bin/python3", std::string(TARVEX_NET_TEST_DATA) + "/smtp_server.py",
                                      folder.string()};
        for (const std::string& r : rejected) {
            args.push_back("--reject");
            args.push_back(r);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        fPid = netproc::SpawnReadingPort(std::move(args), &fOutput, &fPort);
    }
    ~SmtpServerProcess() {
        netproc::StopProcess(fPid);
        if (fOutput) fclose(fOutput);
    }
    int GetPort() const { return fPort; }

private:
    pid_t fPid = -1;
    FILE* fOutput = nullptr;
    int fPort = 0;
};
