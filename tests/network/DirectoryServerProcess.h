/*
 * Runs a private slapd for as long as the object lives. The constructor does the whole start in a
 * fixed order: it writes the configuration, fills the database with slapadd, picks the ports,
 * spawns the server and waits until it listens. It does not throw for a server that fails to
 * start, but leaves the port at 0, so callers must check GetPort before they connect. The
 * destructor stops the process, and the folder remains for the caller to remove.
 */
#pragma once
// A real directory server (slapd) on 127.0.0.1 for the directory tests: its configuration
// and database live in a folder of the test's own, filled by slapadd from
// tests/network/data/directory/directory.ldif; stopped by its pid.
#include "ServerProcessSupport.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class DirectoryServerProcess {
public:
    struct Options {
        bool withRootDefaultNamingContext = true;  // the root entry names the naming context
        bool withTLS = false;                      // StartTLS and an ldaps listener
    };

    DirectoryServerProcess(const std::filesystem::path& folder, Options options) : fFolder(folder) {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(TARVEX_NET_TEST_DATA) / "directory";
        fs::create_directories(folder / "db");
        std::ofstream conf(folder / "slapd.conf");
        conf << "include /etc/ldap/schema/core.schema\n"
             << "include /etc/ldap/schema/cosine.schema\n"
             << "include /etc/ldap/schema/inetorgperson.schema\n"
             << "include " << (data / "directory.schema").string() << "\n"
             << "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
             << "pidfile " << (folder / "slapd.pid").string() << "\n";
        if (options.withRootDefaultNamingContext) conf << "rootDSE " << (data / "rootdse.ldif").string() << "\n";
        if (options.withTLS)
            conf << "TLSCertificateFile " << (data / "server.pem").string() << "\n"
                 << "TLSCertificateKeyFile " << (data / "server.key").string() << "\n";
        conf << "database mdb\nmaxsize 16777216\nsuffix \"dc=corp,dc=lan\"\n"
             << "rootdn \"cn=admin,dc=corp,dc=lan\"\nrootpw admin-pass\n"
             << "directory " << (folder / "db").string() << "\n"
             << "access to attrs=userPassword by anonymous auth by * none\n"
             << "access to * by * read\n";
        // Flushes the buffered text; slapadd reads this file next and could otherwise find it
        // incomplete.
        conf.close();
        const std::string confPath = (folder / "slapd.conf").string();
        // slapadd has to finish before the server opens the same database. On failure the
        // constructor returns with fPort still 0 and no server process.
        if (Run({"/usr/sbin/slapadd", "-q", "-f", confPath, "-l", (data / "directory.ldif").string()}) != 0) return;
        fPort = FreePort();
        std::string urls = "ldap://127.0.0.1:" + std::to_string(fPort) + "/";
        if (options.withTLS) {
            fTLSPort = FreePort();
            urls += " ldaps://127.0.0.1:" + std::to_string(fTLSPort) + "/";
        }
        // With a debug level given, even 0, slapd stays in the foreground, so the spawned pid is
        // the server's own and the destructor can stop it.
        fPid = Spawn({"/usr/sbin/slapd", "-f", confPath, "-h", urls, "-d", "0"}, folder / "slapd.log");
        // One value reports each kind of failure: a TLS listener that does not come up also sets
        // fPort to 0. Without TLS fTLSPort is 0 and is not waited for.
        if (fPid <= 0 || !WaitUntilListening(fPort) || (fTLSPort && !WaitUntilListening(fTLSPort))) fPort = 0;
    }
    ~DirectoryServerProcess() { netproc::StopProcess(fPid); }
    int GetPort() const { return fPort; }
    int GetTLSPort() const { return fTLSPort; }

    static int FreePort() { return netproc::FreeLoopbackPort(); }

private:
    static pid_t Spawn(std::vector<std::string> args, const std::filesystem::path& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // The actions run in the order they were added, so descriptor 1 is already the log when 2
        // is copied from it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const pid_t pid = netproc::SpawnProgram(std::move(args), &actions);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int Run(std::vector<std::string> args) {
        return netproc::WaitForExit(Spawn(std::move(args), fFolder / "slapadd.log"));
    }
    bool WaitUntilListening(int port) { return netproc::WaitUntilListening(&fPid, port); }

    std::filesystem::path fFolder;
    pid_t fPid = -1;
    int fPort = 0;
    int fTLSPort = 0;
};
