#pragma once
// A second kind of FTP server for the network tests: the pure-ftpd daemon on 127.0.0.1 on a
// free port, in the foreground in a process group of its own, with one virtual user
// "tester" / "pa55 word" (a puredb file in the test's folder) shut into the served folder.
// The virtual user works as "nobody": the served folder is handed to it with Share.
#include "ServerProcessSupport.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

class PureFtpdProcess {
public:
    static constexpr uid_t kUserId = 65534;
    // "pa55 word" (openssl passwd -6 -salt tarvexftp).
    static constexpr const char* kPasswordHash =
        "$6$tarvexftp$xXlzwDyj4SYOWGVO4IqlpzSNzmhvfdvAV..bshp84n0mNUfPPdZH4YoxGtA.Wp6.OXLOnziy2u8e0FrocAHb0/";

    // root: the served folder; work: a folder of the test for the user database.
    PureFtpdProcess(const std::filesystem::path& root, const std::filesystem::path& work) {
        std::filesystem::create_directories(work);
        const std::string passwd = (work / "pureftpd.passwd").string();
        const std::string db = (work / "pureftpd.pdb").string();
        // The user's line as pure-pw writes it, with a SHA-512 crypt hash of the password: the
        // hash pure-pw makes itself takes the daemon about two seconds at every login.
        {
            std::ofstream out(passwd, std::ios::trunc);
            out << "tester:" << kPasswordHash << ":" << kUserId << ":" << kUserId << "::" << root.string()
                << "/././::::::::::::\n";
            if (!out) return;
        }
        if (!RunWithInput({"/usr/bin/pure-pw", "mkdb", db, "-f", passwd}, std::string())) return;
        Share(root);
        // A port that was free a moment ago; when the daemon loses the race for it, try again.
        for (int attempt = 0; attempt < 5 && fPort == 0; ++attempt) {
            const int port = FreePort();
            if (port == 0) return;
            std::vector<std::string> args{"/usr/sbin/pure-ftpd",  "--bind=127.0.0.1," + std::to_string(port),
                                          "--login=puredb:" + db, "--noanonymous",
                                          "--chrooteveryone",     "--displaydotfiles",
                                          "--dontresolve",        "--pidfile=" + (work / "pureftpd.pid").string()};
            if (!Spawn(args)) return;
            if (WaitUntilListening(port))
                fPort = port;
            else
                Stop();
        }
    }
    ~PureFtpdProcess() { Stop(); }

    int GetPort() const { return fPort; }

    // Ends the daemon and every session it forked at once (a connection that breaks down).
    void Stop() {
        if (fPid <= 0) return;
        kill(-fPid, SIGKILL);
        int status = 0;
        waitpid(fPid, &status, 0);
        fPid = -1;
    }

    // Hands a folder and everything below it to the virtual user.
    static void Share(const std::filesystem::path& folder) {
        if (lchown(folder.c_str(), kUserId, kUserId) != 0) return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (lchown(entry.path().c_str(), kUserId, kUserId) != 0) return;
    }

private:
    static bool RunWithInput(std::vector<std::string> args, const std::string& input) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const pid_t pid = netproc::SpawnProgram(std::move(args), &actions);
        const bool started = pid > 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (started && write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
            // pure-pw reports the short read itself
        }
        close(fds[1]);
        return netproc::WaitForExit(pid) == 0;
    }

    bool Spawn(std::vector<std::string> args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        fPid = netproc::SpawnProgram(std::move(args), &actions, &attributes);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return fPid > 0;
    }

    static int FreePort() { return netproc::FreeLoopbackPort(); }

    bool WaitUntilListening(int port) { return netproc::WaitUntilListening(&fPid, port); }

    pid_t fPid = -1;
    int fPort = 0;
};
