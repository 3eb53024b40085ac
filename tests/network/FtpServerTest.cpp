// The FTP client against a real FTP server started by each test on 127.0.0.1 on a free port.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "GNException.h"
#include "NetworkTestSupport.h"
#include "GNFtpConnection.h"
#include "GNNetworkLayer.h"
#include "GProgress.h"
#include "FtpServerProcess.h"
#include "PureFtpdProcess.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

struct TrailLog : GNFtpConnectionLog {
    std::vector<std::string> lines;
    void LogLine(const char* text) override { lines.push_back(text); }
    // Joins the lines with line breaks, so a test can search for a command directly followed by
    // its reply, such as "REST 70000\n350".
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
};

using nettest::ErrorOf;
using nettest::ReadBytes;
using nettest::WriteBytes;

// Both kinds of server serve fRoot to "tester" / "pa55 word".
class FtpServerCommon : public ::testing::Test {
protected:
    // fKind has to be set before this runs, because it names the working folder. Clearing that
    // folder first removes anything an interrupted run left, so root and local start empty.
    void SetUp() override {
        fBase = fs::path(testing::TempDir()) / ("ftp-" + fKind);
        fs::remove_all(fBase);
        fs::create_directories(fRoot = fBase / "root");
        fs::create_directories(fLocal = fBase / "local");
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
    }
    // Undoes SetUp in reverse: the servers stop before the folder they serve is deleted, and the
    // library path is reset only after the network layer is finalized.
    void TearDown() override {
        fServer.reset();
        fPure.reset();
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
        fs::remove_all(fBase);
    }
    bool Pure() const { return fKind == "pure-ftpd"; }
    // The extra arguments reach only the Python server; for pure-ftpd they are ignored. Tests that
    // depend on them therefore use the PyFtpServer fixture.
    void StartServer(std::vector<std::string> extra = {}) {
        if (Pure()) {
            fPure = std::make_unique<PureFtpdProcess>(fRoot, fBase / "pureftpd");
            ASSERT_GT(fPure->GetPort(), 0);
            return;
        }
        fServer = std::make_unique<FtpServerProcess>(fRoot, std::move(extra));
        ASSERT_GT(fServer->GetPort(), 0);
    }
    // Valid only after StartServer, since it reads from whichever server object that call created.
    int Port() const { return Pure() ? fPure->GetPort() : fServer->GetPort(); }
    // Files the test put into the served folder after the start belong to the server's user.
    void Share() {
        if (Pure()) PureFtpdProcess::Share(fRoot);
    }
    // The listener is attached before Logon, so the trail also holds the login commands. A refused
    // login leaves as an exception, and the caller then gets no connection.
    std::unique_ptr<GNFtpConnection> Connect(TrailLog* log = nullptr, const char* password = "pa55 word") {
        auto c = std::make_unique<GNFtpConnection>(0);
        c->AllowPlainLogin(true);  // the test servers offer no TLS
        if (log) c->AddLogListener(log);
        c->Logon("127.0.0.1", "tester", password, 20, static_cast<uint16_t>(Port()));
        return c;
    }

    // The default serves tests that use the common fixture directly; derived fixtures replace it
    // before SetUp.
    std::string fKind = "pyftpdlib";
    fs::path fBase, fRoot, fLocal;
    std::unique_ptr<FtpServerProcess> fServer;
    std::unique_ptr<PureFtpdProcess> fPure;
};

// The cases that hold for every kind of server.
class FtpServer : public FtpServerCommon, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter must be stored first, because the base SetUp builds the folder name from
    // fKind.
    void SetUp() override {
        fKind = GetParam();
        FtpServerCommon::SetUp();
    }
};

// The cases that need the test server's own switches (its banner, a connection it drops).
using PyFtpServer = FtpServerCommon;

}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

TEST_P(FtpServer, LogsOnAndListsWithNamesWithSpacesAndHiddenEntries) {
    fs::create_directories(fRoot / "sub dir");
    WriteBytes(fRoot / "a.txt", "12345");
    WriteBytes(fRoot / "name with  spaces.txt", "xy");
    WriteBytes(fRoot / "._a.txt", "meta");
    WriteBytes(fRoot / "sub dir" / "inner.bin", std::string(1000, 'z'));
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    EXPECT_TRUE(c->IsLoggedOn());
    std::string folder;
    EXPECT_EQ(c->GetCurrentFolder(folder), "/");
    // The test server greets without a product name.
    EXPECT_EQ(c->GetServerType(), Pure() ? kGNFtpServerPureFtpd : kGNFtpServerUnknown);

    GTable<GNFtpItem> items;
    items.Append(GNFtpItem{false, "kept", "", 1});
    c->ListFolder("/", items);
    std::map<std::string, GNFtpItem> byName;
    // Starts at 1 to skip the row that was there before the call. The three names left show that
    // "._a.txt" was filtered out of the listing.
    for (size_t i = 1; i < items.GetCount(); ++i) byName[items[i].name] = items[i];
    EXPECT_EQ(items[0].name, "kept") << "the listing appends to the caller's table";
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["a.txt"].size, 5);
    EXPECT_EQ(byName["a.txt"].folder, "/");
    EXPECT_EQ(byName["name with  spaces.txt"].size, 2);
    EXPECT_TRUE(byName["sub dir"].isFolder);
    EXPECT_EQ(byName["sub dir"].size, 0);
    // The size includes the file inside "sub dir" but not the 4 bytes of the hidden "._a.txt",
    // which makes 1007.
    EXPECT_EQ(c->GetFolderSize("/"), 5 + 2 + 1000);

    EXPECT_TRUE(c->IsFile("a.txt"));
    EXPECT_TRUE(c->IsFolder("sub dir"));
    EXPECT_FALSE(c->IsFolderEmpty("sub dir"));
    EXPECT_TRUE(c->Exists("._a.txt")) << "hidden entries exist";
    EXPECT_FALSE(c->Exists("nothing.txt"));
    EXPECT_EQ(c->GetFileSize("sub dir/inner.bin"), 1000);
    // For a missing file the size is -1 and no exception is thrown.
    EXPECT_EQ(c->GetFileSize("missing.bin"), -1);

    // The trail shows the commands, never the password.
    std::string trail = log.All();
    EXPECT_NE(trail.find("USER tester"), std::string::npos) << trail;
    EXPECT_NE(trail.find("PASS ********"), std::string::npos) << trail;
    // Searches for the first part of the password only, so a partly masked one would be noticed
    // too.
    EXPECT_EQ(trail.find("pa55"), std::string::npos) << trail;
    EXPECT_NE(trail.find("OPTS UTF8 ON"), std::string::npos) << trail;
    c->Logoff();
    EXPECT_FALSE(c->IsLoggedOn());
}

TEST_P(FtpServer, UploadResumesAndDownloadReplacesOnlyWhenAsked) {
    std::string data(300000, '\0');
    // A fixed seed gives the same bytes on each run. With random content, a block resumed at the
    // wrong offset shows up as a difference, which repeated bytes could hide.
    std::mt19937 random(7);
    for (char& ch : data) ch = static_cast<char>(random());
    WriteBytes(fLocal / "big.bin", data);
    // An upload that broke off after 70000 bytes.
    WriteBytes(fRoot / "big.bin", data.substr(0, 70000));
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    // The last argument is the offset to resume from: the server already holds 70000 bytes, so the
    // remaining 230000 are sent.
    c->Upload("big.bin", GPathName(fLocal / "big.bin"), 70000);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 300000-byte strings on
    // failure.
    EXPECT_TRUE(ReadBytes(fRoot / "big.bin") == data) << "resumed upload differs";
    std::string trail = log.All();
    EXPECT_NE(trail.find("REST 70000\n350"), std::string::npos) << trail;
    // The restart position applies to the transfer command that follows it, so REST has to come
    // before STOR. The relative name has become "/big.bin" by then.
    EXPECT_LT(trail.find("REST 70000"), trail.find("STOR /big.bin")) << trail;
    // An offset beyond the local file is refused without touching the server's file.
    WriteBytes(fLocal / "small.bin", "abc");
    // The local file has 3 bytes, so an offset of 10 lies beyond its end.
    EXPECT_EQ(ErrorOf([&] { c->Upload("big.bin", GPathName(fLocal / "small.bin"), 10); }), 10111023);
    EXPECT_TRUE(ReadBytes(fRoot / "big.bin") == data);
    c->Upload("/whole.bin", GPathName(fLocal / "big.bin"), 0);
    EXPECT_TRUE(ReadBytes(fRoot / "whole.bin") == data);

    c->Download("whole.bin", GPathName(fLocal / "back.bin"), false);
    EXPECT_TRUE(ReadBytes(fLocal / "back.bin") == data);
    WriteBytes(fLocal / "old.bin", "old");
    // With false an existing local file is an error, not something to overwrite; the next check
    // shows that its content survives.
    EXPECT_EQ(ErrorOf([&] { c->Download("whole.bin", GPathName(fLocal / "old.bin"), false); }), 10111190);
    EXPECT_EQ(ReadBytes(fLocal / "old.bin"), "old");
    // A failed download keeps the file it would have replaced.
    EXPECT_EQ(ErrorOf([&] { c->Download("missing.bin", GPathName(fLocal / "old.bin"), true); }), 10111027);
    EXPECT_EQ(ReadBytes(fLocal / "old.bin"), "old");
    c->Download("whole.bin", GPathName(fLocal / "old.bin"), true);
    EXPECT_TRUE(ReadBytes(fLocal / "old.bin") == data);

    GPathName got;
    // The caller names only the folder. The path of the new file comes back in got, which the
    // checks below use to find it.
    c->DownloadToFolder("/whole.bin", GPathName(fLocal), got);
    EXPECT_EQ(got.Path().parent_path(), fLocal);
    EXPECT_TRUE(ReadBytes(got.Path()) == data);
    // Counts the entries first, so that any temporary file left by the failed download would show
    // as a difference.
    size_t before = std::distance(fs::directory_iterator(fLocal), fs::directory_iterator());
    EXPECT_EQ(ErrorOf([&] { c->DownloadToFolder("/missing.bin", GPathName(fLocal), got); }), 10111027);
    EXPECT_EQ(std::distance(fs::directory_iterator(fLocal), fs::directory_iterator()), (long)before)
        << "no file is left behind";
}

TEST_P(FtpServer, CreatesRenamesAndDeletesTrees) {
    WriteBytes(fRoot / "doc.pdf", "pdf");
    WriteBytes(fRoot / "._doc.pdf", "meta");
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    // Creates the missing parents as well; x and y did not exist before.
    c->CreateFolder("x/y/z");
    EXPECT_TRUE(fs::is_directory(fRoot / "x" / "y" / "z"));
    c->CreateFolder("x/y/z");  // an existing folder: nothing to do
    // From here relative paths start at /x, so "y/f.txt" below means /x/y/f.txt.
    c->ChangeFolder("x");
    WriteBytes(fRoot / "x" / "y" / "f.txt", "f");
    WriteBytes(fRoot / "x" / "y" / "z" / "._g.txt", "m");
    WriteBytes(fRoot / "x" / "y" / "z" / "g.txt", "g");
    Share();
    // The second argument is a bare name, not a path: the file stays in y and is not moved to the
    // current folder.
    ASSERT_EQ(ErrorOf([&] { c->Rename("y/f.txt", "renamed.txt"); }), 0) << log.All();
    EXPECT_TRUE(fs::exists(fRoot / "x" / "y" / "renamed.txt"));
    EXPECT_FALSE(fs::exists(fRoot / "x" / "y" / "f.txt"));

    // The tree contains "._g.txt", which an ordinary listing leaves out. It has to be deleted too,
    // or z would not be empty and could not be removed.
    ASSERT_EQ(ErrorOf([&] { c->DeleteFolder("/x", true); }), 0) << log.All();
    EXPECT_FALSE(fs::exists(fRoot / "x")) << "the whole tree is gone";
    // The flag asks for the companion with the "._" prefix to be deleted along with the file.
    c->Delete("/doc.pdf", true);
    EXPECT_FALSE(fs::exists(fRoot / "doc.pdf"));
    EXPECT_FALSE(fs::exists(fRoot / "._doc.pdf")) << "the companion goes with the file";
    EXPECT_EQ(ErrorOf([&] { c->DeleteFile("/none.txt", false); }), 10111027);
    EXPECT_EQ(ErrorOf([&] { c->ListFolder("/none", *std::make_unique<GNFtpItemTable>()); }), 10111027);
}

TEST_F(PyFtpServer, ErrorIds) {
    // The switch makes the server drop the connection on a download, which the transfer further
    // down relies on.
    StartServer({"--drop-on-retr"});
    // A wrong password.
    EXPECT_EQ(ErrorOf([&] { Connect(nullptr, "wrong"); }), 10111026);
    // A login in the clear that was not allowed: refused before the password is sent.
    {
        TrailLog log;
        // AllowPlainLogin is not called here, unlike in Connect. The trail must show that the
        // client asked for TLS with AUTH and stopped before PASS; the error id is the same as for
        // a wrong password.
        GNFtpConnection c(0);
        c.AddLogListener(&log);
        EXPECT_EQ(ErrorOf([&] { c.Logon("127.0.0.1", "tester", "pa55 word", 20, (uint16_t)fServer->GetPort()); }),
                  10111026);
        EXPECT_FALSE(c.IsLoggedOn());
        EXPECT_EQ(log.All().find("PASS"), std::string::npos) << log.All();
        EXPECT_NE(log.All().find("AUTH"), std::string::npos) << log.All();
    }
    // A connection the server drops in the middle of a transfer.
    WriteBytes(fRoot / "f.bin", "data");
    auto c = Connect();
    EXPECT_EQ(ErrorOf([&] { c->Download("f.bin", GPathName(fLocal / "f.bin"), false); }), 10111132);
    EXPECT_FALSE(fs::exists(fLocal / "f.bin"));

    // A port where nothing accepts: a socket bound to it but not listening.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind and getsockname reads it back.
    // Keeping the socket bound stops another process from listening there during the test.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    GNFtpConnection refused(0);
    refused.AllowPlainLogin(true);
    EXPECT_EQ(ErrorOf([&] { refused.Logon("127.0.0.1", "tester", "x", 20, ntohs(a.sin_port)); }), 10111088);
    close(s);
}

TEST_F(PyFtpServer, ServerKindFromTheGreeting) {
    struct Case {
        const char* banner;
        int32_t kind;
    } cases[] = {{"Welcome to Pure-FTPd [privsep]", kGNFtpServerPureFtpd},
                 {"Microsoft FTP Service", kGNFtpServerMicrosoft},
                 {"plain server ready", kGNFtpServerUnknown}};
    for (const Case& k : cases) {
        // The banner is passed as the server's extra argument, so each round starts a server with
        // a different greeting.
        StartServer({k.banner});
        auto c = Connect();
        EXPECT_EQ(c->GetServerType(), k.kind) << k.banner;
        c->Logoff();
        // Logging off forgets the kind, even one that had been recognized.
        EXPECT_EQ(c->GetServerType(), kGNFtpServerUnknown);
        // Stops this server before the next round starts its own.
        fServer.reset();
    }
}

// Aborts the connection as soon as the trail shows the given command.
struct AbortOnCommand : GNFtpConnectionLog {
    GNFtpConnection* connection = nullptr;
    std::string command;
    void LogLine(const char* text) override {
        // A prefix test: rfind from position 0 matches only at the start of the line. Clearing the
        // pointer afterwards makes the abort happen once, so later downloads on the same
        // connection are not aborted again.
        if (connection && std::string(text).rfind(command, 0) == 0) {
            connection->Abort();
            connection = nullptr;
        }
    }
};

TEST_P(FtpServer, AnAbortedTransferFailsUntilTheNextOperationStarts) {
    WriteBytes(fRoot / "f.bin", std::string(200000, 'a'));
    StartServer();
    auto c = Connect();
    AbortOnCommand abort;
    abort.connection = c.get();
    // The command appears in the trail while Download is running, so the abort arrives in the
    // middle of that call.
    abort.command = "RETR";
    c->AddLogListener(&abort);
    EXPECT_EQ(ErrorOf([&] { c->Download("f.bin", GPathName(fLocal / "f.bin"), false); }), 10111172);
    EXPECT_FALSE(fs::exists(fLocal / "f.bin"));
    GPathName got;
    // The abort is still pending, so this call fails with the same id although nothing aborts it
    // anew. The plain Download that follows clears the state and succeeds.
    EXPECT_EQ(ErrorOf([&] { c->DownloadToFolder("f.bin", GPathName(fLocal), got); }), 10111172)
        << "a download into a folder does not clear the abort";
    EXPECT_TRUE(fs::is_empty(fLocal));
    c->Download("f.bin", GPathName(fLocal / "f.bin"), false);
    EXPECT_EQ(fs::file_size(fLocal / "f.bin"), 200000u);
}

// Listing lines of files changed this year carry a time of day, older ones a year; either
// way the name is the rest of the line.
TEST_P(FtpServer, ListingDatesWithYearOrTime) {
    struct Case {
        const char* name;
        int64_t size;
        bool old;
    } cases[] = {{"recent.pdf", 3, false},
                 {"old.pdf", 4, true},
                 {"2020 report  final.pdf", 5, true},
                 {"12:30 lunch.txt", 6, false},
                 {"Jan 12 notes.txt", 7, true}};
    // Three years back is old enough for a listing to show the year in place of the time of day.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 3);
    for (const Case& k : cases) {
        WriteBytes(fRoot / k.name, std::string(static_cast<size_t>(k.size), 'x'));
        if (k.old) fs::last_write_time(fRoot / k.name, longAgo);
    }
    StartServer();
    auto c = Connect();
    GTable<GNFtpItem> items;
    // An empty path lists the current folder, which is the root right after the login.
    c->ListFolder("", items);
    std::map<std::string, int64_t> sizes;
    for (size_t i = 0; i < items.GetCount(); ++i) sizes[items[i].name] = items[i].size;
    EXPECT_EQ(sizes.size(), std::size(cases));
    for (const Case& k : cases) {
        // The count is checked before the size is read, because indexing the map would insert a
        // missing name.
        EXPECT_EQ(sizes.count(k.name), 1u) << k.name;
        EXPECT_EQ(sizes[k.name], k.size) << k.name;
        EXPECT_TRUE(c->IsFile(k.name)) << k.name;
    }
}

TEST_P(FtpServer, RefusedLogins) {
    StartServer();
    EXPECT_EQ(ErrorOf([&] { Connect(nullptr, "wrong"); }), 10111026);
    // An empty password is refused with the same id as a wrong one.
    EXPECT_EQ(ErrorOf([&] { Connect(nullptr, ""); }), 10111026);
    // A login in the clear that was not allowed: refused before the password is sent.
    TrailLog log;
    GNFtpConnection c(0);
    c.AddLogListener(&log);
    EXPECT_EQ(ErrorOf([&] { c.Logon("127.0.0.1", "tester", "pa55 word", 20, static_cast<uint16_t>(Port())); }),
              10111026);
    EXPECT_FALSE(c.IsLoggedOn());
    EXPECT_EQ(log.All().find("PASS"), std::string::npos) << log.All();
}

// Stops the server as soon as the trail shows the reply that opens a transfer.
struct StopServerOnReply : GNFtpConnectionLog {
    PureFtpdProcess* server = nullptr;
    void LogLine(const char* text) override {
        // Reply 150 announces that the data connection is about to be used, so the server
        // disappears while the download waits for data. The cleared pointer limits this to one
        // stop and later proves that the reply was seen.
        if (server && std::strncmp(text, "150", 3) == 0) {
            server->Stop();
            server = nullptr;
        }
    }
};

class PureFtpServer : public FtpServerCommon {
protected:
    // Set in the constructor, since the inherited SetUp already needs the kind.
    PureFtpServer() { fKind = "pure-ftpd"; }
};

TEST_F(PureFtpServer, AServerThatGoesAwayMidTransferIsADroppedConnection) {
    // Far more than the socket buffers hold, so the transfer cannot have ended.
    WriteBytes(fRoot / "big.bin", std::string(24 << 20, 'b'));
    StartServer();
    auto c = Connect();
    StopServerOnReply stop;
    stop.server = fPure.get();
    c->AddLogListener(&stop);
    // The same id as for the server that drops the connection on purpose in ErrorIds.
    EXPECT_EQ(ErrorOf([&] { c->Download("big.bin", GPathName(fLocal / "big.bin"), false); }), 10111132);
    EXPECT_EQ(stop.server, nullptr) << "the transfer was under way";
    EXPECT_FALSE(fs::exists(fLocal / "big.bin")) << "no partial file is left";
    c->RemoveLogListener(&stop);
    // Every later step fails the same way: nobody is there any more.
    EXPECT_NE(ErrorOf([&] { c->Download("big.bin", GPathName(fLocal / "big.bin"), false); }), 0);
}

// Keeps every count it is given.
struct CountRecorder : GProgressor {
    std::vector<int64_t> values;
    void ValueChanged(double) override { values.push_back(GetCurrentValue()); }
};

TEST_P(FtpServer, DownloadReportsTheBytesAndCompletes) {
    const std::string data(700000, 'd');
    WriteBytes(fRoot / "f.bin", data);
    StartServer();
    auto c = Connect();
    struct Case {
        // A value of -1 leaves that setting of the progressor untouched. In the last row the
        // counts rise from 5 to 700005, and completion then sets 2000000.
        int64_t value, maximum;  // before the download
        int64_t base, completed;
    } cases[] = {{-1, -1, 0, 2147483647}, {1000, -1, 1000, 2147483647}, {5, 2000000, 5, 2000000}};
    for (const Case& k : cases) {
        CountRecorder p;
        if (k.value != -1) p.SetCurrentValue(k.value);
        if (k.maximum != -1) p.SetMaximum(k.maximum);
        p.values.clear();
        // The progress download does not replace an existing file, so the copy from the previous
        // round has to go first.
        fs::remove(fLocal / "f.bin");
        c->DownloadWithProgress("f.bin", GPathName(fLocal / "f.bin"), &p);
        EXPECT_TRUE(ReadBytes(fLocal / "f.bin") == data);
        // At least one byte count and the final completion value; the range below, which leaves
        // out the last element, relies on this.
        ASSERT_GE(p.values.size(), 2u);
        EXPECT_EQ(p.GetMaximum(), k.completed);
        EXPECT_EQ(p.values.back(), k.completed) << "completed at the end";
        // Leaves out the completion value, which is a jump to the maximum and not a count of
        // bytes.
        std::vector<int64_t> counts(p.values.begin(), p.values.end() - 1);
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_GT(counts.front(), k.base);
        EXPECT_EQ(counts.back(), k.base + static_cast<int64_t>(data.size())) << "counted from the base";
        // Detached: a later transfer reports nothing to it.
        const size_t seen = p.values.size();
        // May replace, because the earlier rounds have already written again.bin. The last check
        // of this test needs that file to exist.
        c->Download("f.bin", GPathName(fLocal / "again.bin"), true);
        EXPECT_EQ(p.values.size(), seen);
    }
    // A failed download completes the progress too, and leaves no file.
    CountRecorder failed;
    EXPECT_EQ(ErrorOf([&] { c->DownloadWithProgress("missing.bin", GPathName(fLocal / "m.bin"), &failed); }), 10111027);
    // The progressor had no maximum, so completion after the failure sets the largest 32-bit
    // value, as it does after a success.
    EXPECT_EQ(failed.GetCurrentValue(), 2147483647);
    EXPECT_FALSE(fs::exists(fLocal / "m.bin"));
    // An existing local file is kept.
    CountRecorder kept;
    EXPECT_EQ(ErrorOf([&] { c->DownloadWithProgress("f.bin", GPathName(fLocal / "again.bin"), &kept); }), 10111190);
}

TEST_P(FtpServer, UploadToURLMakesTheFoldersAndReportsProgress) {
    const std::string data(500000, 'u');
    WriteBytes(fLocal / "up.bin", data);
    fs::create_directories(fRoot / "in");
    StartServer();
    auto c = Connect();
    struct Case {
        // Only the path of the URL is used: the second row names another host, yet its file
        // arrives on the connected server. In the first row "in" exists, while deep and er have to
        // be created.
        std::string url;
        fs::path served;
    } cases[] = {{"ftp://127.0.0.1:" + std::to_string(Port()) + "/in/deep/er/one.bin", fRoot / "in/deep/er/one.bin"},
                 {"ftp://elsewhere.example/two.bin", fRoot / "two.bin"},
                 {"127.0.0.1/in/three.bin", fRoot / "in/three.bin"}};
    for (const Case& k : cases) {
        CountRecorder p;
        c->UploadToURL(k.url, GPathName(fLocal / "up.bin"), &p);
        EXPECT_TRUE(ReadBytes(k.served) == data) << k.url;
        ASSERT_GE(p.values.size(), 2u) << k.url;
        EXPECT_EQ(p.values.back(), 2147483647) << k.url;
        // The value before the completion is the last byte count. A fresh progressor counts from
        // 0, so it equals the file size of 500000.
        EXPECT_EQ(p.values[p.values.size() - 2], static_cast<int64_t>(data.size())) << k.url;
    }
    // A local file that cannot be read: the error, and the progressor is detached untouched.
    CountRecorder p;
    // Unlike a failed download, this failure does not complete the progress: the value is still
    // the -1 of a fresh progressor.
    EXPECT_EQ(ErrorOf([&] { c->UploadToURL("ftp://127.0.0.1/in/four.bin", GPathName(fLocal / "none.bin"), &p); }),
              10111023);
    EXPECT_EQ(p.GetCurrentValue(), -1);
    // A later transfer on the same connection must not reach p any more.
    c->Download("in/three.bin", GPathName(fLocal / "back.bin"), false);
    EXPECT_EQ(p.GetCurrentValue(), -1) << "no longer attached";
}

TEST_P(FtpServer, ConnectsThroughAFirewall) {
    WriteBytes(fRoot / "f.txt", "through");
    StartServer();
    struct Case {
        uint8_t type;
        const char* script;
    } cases[] = {{1, "connect_proxy.py"}, {3, "socks5_proxy.py"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        // The proxy writes a line for each target it opens into this file, which shows later what
        // went through it.
        const fs::path targets = fBase / (std::string(k.script) + ".log");
        FtpServerProcess proxy({"/usr/bin/python3", std::string(TARVEX_NET_TEST_DATA) + "/" + k.script,
                                targets.string(), "proxy user", "proxy secret"});
        ASSERT_GT(proxy.GetPort(), 0);
        const auto proxyPort = static_cast<uint16_t>(proxy.GetPort());
        TrailLog log;
        // The firewall is set before Logon, because the control connection already has to go
        // through it. Each call makes a new connection, and the shared log is declared earlier so
        // that it outlives them.
        auto through = [&](uint8_t type, const char* password) {
            auto c = std::make_unique<GNFtpConnection>(0);
            c->AllowPlainLogin(true);
            c->AddLogListener(&log);
            c->SetFirewall(type, "127.0.0.1", "proxy user", password, proxyPort);
            c->Logon("127.0.0.1", "tester", "pa55 word", 20, static_cast<uint16_t>(Port()));
            return c;
        };

        auto c = through(k.type, "proxy secret");
        GTable<GNFtpItem> items;
        c->ListFolder("/", items);
        ASSERT_EQ(items.GetCount(), 1u);
        EXPECT_EQ(items[0].name, "f.txt");
        c->Download("f.txt", GPathName(fLocal / "f.txt"), true);
        EXPECT_EQ(ReadBytes(fLocal / "f.txt"), "through");
        c.reset();
        const std::string opened = ReadBytes(targets);
        EXPECT_NE(opened.find("127.0.0.1:" + std::to_string(Port()) + "\n"), std::string::npos) << opened;
        // One line for the control connection, one for the listing and one for the download.
        EXPECT_GE(std::count(opened.begin(), opened.end(), '\n'), 3) << "data connections go through it too";
        // Neither the firewall's password nor its encoded form reaches the trail.
        EXPECT_EQ(log.All().find("proxy secret"), std::string::npos) << log.All();
        EXPECT_EQ(log.All().find("cHJveHkgdXNlcjpwcm94eSBzZWNyZXQ"), std::string::npos) << log.All();
        // Only type 1 logs in with an HTTP header, so only there can the masked header appear in
        // the trail.
        if (k.type == 1) {
            EXPECT_NE(log.All().find("Proxy-Authorization: ********"), std::string::npos) << log.All();
        }

        // The firewall refuses the connection.
        EXPECT_EQ(ErrorOf([&] { through(k.type, "wrong"); }), 10111105);
        // Type 0 is no firewall: a direct connection.
        through(0, "proxy secret")->Logoff();
        // The file has not grown, so neither the refused login nor the direct connection opened a
        // target through the proxy.
        EXPECT_EQ(ReadBytes(targets), opened);
    }
    // A firewall type the component does not know, and a host that would bring a scheme or
    // credentials of its own.
    GNFtpConnection c(0);
    // These settings are rejected by SetFirewall itself, before any Logon, with the same id as a
    // refusal by the firewall.
    EXPECT_EQ(ErrorOf([&] { c.SetFirewall(7, "127.0.0.1", "", "", 1080); }), 10111105);
    EXPECT_EQ(ErrorOf([&] { c.SetFirewall(3, "socks4://127.0.0.1", "", "", 1080); }), 10111105);
    EXPECT_EQ(ErrorOf([&] { c.SetFirewall(1, "u:p@127.0.0.1", "", "", 1080); }), 10111105);
}

// Runs each FtpServer case once per kind of server. The parameter also becomes fKind, so its
// spelling has to match what Pure() compares with.
INSTANTIATE_TEST_SUITE_P(Servers, FtpServer, ::testing::Values("pyftpdlib", "pure-ftpd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so the hyphen has to go.
                             return std::string(info.param) == "pure-ftpd" ? std::string("pureftpd")
                                                                           : std::string(info.param);
                         });
