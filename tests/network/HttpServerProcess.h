#pragma once
// HTTP servers for the HTTP client tests, each on 127.0.0.1 on a port of its own and
// stopped by its pid:
// - LighttpdProcess: static files, WebDAV under /dav/, redirects; it takes over a listening
//   socket the test made (socket activation), so it is reachable as soon as it runs.
// - EchoServerProcess: tests/network/data/http_echo_server.py (POST and multipart echo,
//   status codes, a stalled body), plain or https; its first output line is its port.
#include "ServerProcessSupport.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace httptest {

inline pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
    return netproc::SpawnProgram(std::move(args), actions);
}

inline void Stop(pid_t pid) {
    netproc::StopProcess(pid);
}

class LighttpdProcess {
public:
    // `folder` holds the configuration, the log and the document root "root".
    explicit LighttpdProcess(const std::filesystem::path& folder) : fRoot(folder / "root") {
        std::filesystem::create_directories(fRoot / "dav");
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(sock, 64) != 0 ||
            getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (sock >= 0) close(sock);
            return;
        }
        fPort = ntohs(addr.sin_port);
        std::filesystem::path conf = folder / "lighttpd.conf";
        std::ofstream out(conf);
        out << "server.document-root = \"" << fRoot.string() << "\"\n"
            << "server.bind = \"127.0.0.1\"\nserver.port = " << fPort << "\n"
            << "server.systemd-socket-activation = \"enable\"\n"
            << "server.errorlog = \"" << (folder / "error.log").string() << "\"\n"
            << "server.modules = (\"mod_redirect\", \"mod_webdav\")\n"
            << "mimetype.assign = (\"\" => \"application/octet-stream\")\n"
            << "$HTTP[\"url\"] =~ \"^/dav/\" { webdav.activate = \"enable\" }\n"
            << "url.redirect = (\"^/moved$\" => \"/small.txt\", \"^/loop$\" => \"/loop\"";
        // A chain: /hopN goes to /hop(N-1), /hop0 to /small.txt.
        for (int n = 1; n <= 12; ++n) out << ", \"^/hop" << n << "$\" => \"/hop" << n - 1 << "\"";
        out << ", \"^/hop0$\" => \"/small.txt\")\n";
        out.close();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, sock, 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The shell's own pid is lighttpd's after exec: the activation names it.
        fPid =
            Spawn({"/bin/sh", "-c", "LISTEN_PID=$$ LISTEN_FDS=1 exec /usr/sbin/lighttpd -D -f \"$0\"", conf.string()},
                  &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(sock);  // when the server ends, connections fail at once
    }
    ~LighttpdProcess() { Stop(fPid); }
    int GetPort() const { return fPid > 0 ? fPort : 0; }
    const std::filesystem::path& GetRoot() const { return fRoot; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }

private:
    std::filesystem::path fRoot;
    pid_t fPid = -1;
    int fPort = 0;
};

class EchoServerProcess {
public:
    // With a certificate and key file the server speaks https.
    explicit EchoServerProcess(const std::string& cert = std::string(), const std::string& key = std::string()) {
        std::vector<std::string> args{"/usr/bin/python3", std::string(TARVEX_NET_TEST_DATA) + "/http_echo_server.py"};
        if (!cert.empty()) {
            args.push_back(cert);
            args.push_back(key);
        }
        fPid = netproc::SpawnReadingPort(std::move(args), &fOutput, &fPort);
        fHttps = !cert.empty();
    }
    ~EchoServerProcess() {
        Stop(fPid);
        if (fOutput) fclose(fOutput);
    }
    int GetPort() const { return fPort; }
    std::string URL(const std::string& path) const {
        return std::string(fHttps ? "https" : "http") + "://127.0.0.1:" + std::to_string(fPort) + path;
    }

private:
    pid_t fPid = -1;
    FILE* fOutput = nullptr;
    int fPort = 0;
    bool fHttps = false;
};

}  // namespace httptest
