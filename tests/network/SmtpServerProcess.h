#pragma once
// A real SMTP server (tests/network/data/smtp_server.py) on 127.0.0.1 on a free port that
// stores every message it accepts in a folder; stopped by its pid.
#include "ServerProcessSupport.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// Runs a program and gives back its standard output (empty when it cannot be started); its
// error output is discarded.
inline std::string RunAndCapture(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return std::string();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return output;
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
