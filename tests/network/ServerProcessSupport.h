#pragma once
// Starting and stopping the servers the network tests run on 127.0.0.1: each is a process
// the test starts itself and stops by its pid.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace netproc {

// Binds the socket to a port of the kernel's choice on 127.0.0.1 and gives that port (0 when
// the socket could not be bound).
inline int BindToFreeLoopbackPort(int s) {
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        return ntohs(address.sin_port);
    return 0;
}

// A port on 127.0.0.1 that nothing uses at the moment (0 when none could be had): the kernel
// picks it for a socket of the type that is closed again.
inline int FreeLoopbackPort(int type = SOCK_STREAM) {
    int s = socket(AF_INET, type, 0);
    const int port = BindToFreeLoopbackPort(s);
    if (s >= 0) close(s);
    return port;
}

// Starts a program (args[0] an absolute path) with the file actions and attributes given
// (either may be null); gives its pid, -1 when it could not start.
inline pid_t SpawnProgram(std::vector<std::string> args, const posix_spawn_file_actions_t* actions,
                          const posix_spawnattr_t* attributes = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, attributes, argv.data(), environ) != 0) pid = -1;
    return pid;
}

// Starts a program with its standard output on a pipe and its error output discarded. Gives
// the pid (-1 when it could not start) and the read end of the pipe in *readEnd, which the
// caller closes (-1 when no pipe could be made; the program is then not started).
inline pid_t SpawnWithOutputPipe(std::vector<std::string> args, int* readEnd) {
    *readEnd = -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = SpawnProgram(std::move(args), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

// Starts a server script (args[0] an absolute path) whose first line of output is the port it
// listens on, written once it accepts connections; its error output is discarded. Gives the
// pid (-1 when it could not start), the pipe of its output (the caller closes it after the
// stop) and the port (0 when none came).
inline pid_t SpawnReadingPort(std::vector<std::string> args, FILE** output, int* port) {
    *output = nullptr;
    *port = 0;
    int readEnd = -1;
    const pid_t pid = SpawnWithOutputPipe(std::move(args), &readEnd);
    if (readEnd < 0) return -1;
    *output = fdopen(readEnd, "r");
    char line[64] = {};
    if (*output && fgets(line, sizeof line, *output)) *port = std::atoi(line);
    return pid;
}

// Polls the port until the server accepts connections; false when the process ended (its pid
// then becomes -1) or after a generous bound.
inline bool WaitUntilListening(pid_t* pid, int port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(*pid, &status, WNOHANG) == *pid) {
            *pid = -1;
            return false;
        }
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (connected) return true;
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Stops a process the test started and reaps it.
inline void StopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Waits for a started program to end; gives its exit code, -1 when it did not start or did
// not exit normally.
inline int WaitForExit(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace netproc
