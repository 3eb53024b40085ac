#pragma once
// A real FTP server (tests/network/data/ftp_server.py) on 127.0.0.1 on a free port, serving
// one folder to the user "tester" with the password "pa55 word"; stopped by its pid.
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

// The server process; its first line of output is the port it listens on, written once it
// accepts connections.
class FtpServerProcess {
public:
    FtpServerProcess(const std::filesystem::path& root, std::vector<std::string> extra) {
        std::vector<std::string> args{"/usr/bin/python3", std::string(TARVEX_NET_TEST_DATA) + "/ftp_server.py",
                                      root.string(), "tester", "pa55 word"};
        args.insert(args.end(), extra.begin(), extra.end());
        Start(std::move(args));
    }
    // Another helper of the same kind: its first line of output is the port it listens on.
    explicit FtpServerProcess(std::vector<std::string> args) { Start(std::move(args)); }
    ~FtpServerProcess() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            int status = 0;
            waitpid(fPid, &status, 0);
        }
        if (fOutput) fclose(fOutput);
    }
    int GetPort() const { return fPort; }

private:
    void Start(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fOutput = fdopen(fds[0], "r");
        char line[64] = {};
        if (fOutput && fgets(line, sizeof line, fOutput)) fPort = std::atoi(line);
    }

    pid_t fPid = -1;
    FILE* fOutput = nullptr;
    int fPort = 0;
};
