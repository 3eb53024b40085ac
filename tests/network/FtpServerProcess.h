#pragma once
// A real FTP server (tests/network/data/ftp_server.py) on 127.0.0.1 on a free port, serving
// one folder to the user "tester" with the password "pa55 word"; stopped by its pid.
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
        netproc::StopProcess(fPid);
        if (fOutput) fclose(fOutput);
    }
    int GetPort() const { return fPort; }

private:
    void Start(std::vector<std::string> args) { fPid = netproc::SpawnReadingPort(std::move(args), &fOutput, &fPort); }

    pid_t fPid = -1;
    FILE* fOutput = nullptr;
    int fPort = 0;
};
