// The FTP client against a real FTP server started by each test on 127.0.0.1 on a free port.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "GNException.h"
#include "GNFtpConnection.h"
#include "GNNetworkLayer.h"
#include "FtpServerProcess.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

struct TrailLog : GNFtpConnectionLog {
    std::vector<std::string> lines;
    void LogLine(const char* text) override { lines.push_back(text); }
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GNException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

class FtpServer : public ::testing::Test {
protected:
    void SetUp() override {
        fBase = fs::path(testing::TempDir()) / "ftp";
        fs::create_directories(fRoot = fBase / "root");
        fs::create_directories(fLocal = fBase / "local");
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
    }
    void TearDown() override {
        fServer.reset();
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
        fs::remove_all(fBase);
    }
    void StartServer(std::vector<std::string> extra = {}) {
        fServer = std::make_unique<FtpServerProcess>(fRoot, std::move(extra));
        ASSERT_GT(fServer->GetPort(), 0);
    }
    std::unique_ptr<GNFtpConnection> Connect(TrailLog* log = nullptr, const char* password = "pa55 word") {
        auto c = std::make_unique<GNFtpConnection>(0);
        c->AllowPlainLogin(true);  // the test server offers no TLS
        if (log) c->AddLogListener(log);
        c->Logon("127.0.0.1", "tester", password, 20, static_cast<uint16_t>(fServer->GetPort()));
        return c;
    }

    fs::path fBase, fRoot, fLocal;
    std::unique_ptr<FtpServerProcess> fServer;
};

}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

TEST_F(FtpServer, LogsOnAndListsWithNamesWithSpacesAndHiddenEntries) {
    fs::create_directories(fRoot / "sub dir");
    WriteAll(fRoot / "a.txt", "12345");
    WriteAll(fRoot / "name with  spaces.txt", "xy");
    WriteAll(fRoot / "._a.txt", "meta");
    WriteAll(fRoot / "sub dir" / "inner.bin", std::string(1000, 'z'));
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    EXPECT_TRUE(c->IsLoggedOn());
    std::string folder;
    EXPECT_EQ(c->GetCurrentFolder(folder), "/");
    EXPECT_EQ(c->GetServerType(), kGNFtpServerUnknown);

    GTable<GNFtpItem> items;
    items.Append(GNFtpItem{false, "kept", "", 1});
    c->ListFolder("/", items);
    std::map<std::string, GNFtpItem> byName;
    for (size_t i = 1; i < items.GetCount(); ++i) byName[items[i].name] = items[i];
    EXPECT_EQ(items[0].name, "kept") << "the listing appends to the caller's table";
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["a.txt"].size, 5);
    EXPECT_EQ(byName["a.txt"].folder, "/");
    EXPECT_EQ(byName["name with  spaces.txt"].size, 2);
    EXPECT_TRUE(byName["sub dir"].isFolder);
    EXPECT_EQ(byName["sub dir"].size, 0);
    EXPECT_EQ(c->GetFolderSize("/"), 5 + 2 + 1000);

    EXPECT_TRUE(c->IsFile("a.txt"));
    EXPECT_TRUE(c->IsFolder("sub dir"));
    EXPECT_FALSE(c->IsFolderEmpty("sub dir"));
    EXPECT_TRUE(c->Exists("._a.txt")) << "hidden entries exist";
    EXPECT_FALSE(c->Exists("nothing.txt"));
    EXPECT_EQ(c->GetFileSize("sub dir/inner.bin"), 1000);
    EXPECT_EQ(c->GetFileSize("missing.bin"), -1);

    // The trail shows the commands, never the password.
    std::string trail = log.All();
    EXPECT_NE(trail.find("USER tester"), std::string::npos) << trail;
    EXPECT_NE(trail.find("PASS ********"), std::string::npos) << trail;
    EXPECT_EQ(trail.find("pa55"), std::string::npos) << trail;
    EXPECT_NE(trail.find("OPTS UTF8 ON"), std::string::npos) << trail;
    c->Logoff();
    EXPECT_FALSE(c->IsLoggedOn());
}

TEST_F(FtpServer, UploadResumesAndDownloadReplacesOnlyWhenAsked) {
    std::string data(300000, '\0');
    std::mt19937 random(7);
    for (char& ch : data) ch = static_cast<char>(random());
    WriteAll(fLocal / "big.bin", data);
    // An upload that broke off after 70000 bytes.
    WriteAll(fRoot / "big.bin", data.substr(0, 70000));
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    c->Upload("big.bin", GPathName(fLocal / "big.bin"), 70000);
    EXPECT_TRUE(ReadAll(fRoot / "big.bin") == data) << "resumed upload differs";
    std::string trail = log.All();
    EXPECT_NE(trail.find("REST 70000\n350"), std::string::npos) << trail;
    EXPECT_LT(trail.find("REST 70000"), trail.find("STOR /big.bin")) << trail;
    // An offset beyond the local file is refused without touching the server's file.
    WriteAll(fLocal / "small.bin", "abc");
    EXPECT_EQ(ErrorOf([&] { c->Upload("big.bin", GPathName(fLocal / "small.bin"), 10); }), 10111023);
    EXPECT_TRUE(ReadAll(fRoot / "big.bin") == data);
    c->Upload("/whole.bin", GPathName(fLocal / "big.bin"), 0);
    EXPECT_TRUE(ReadAll(fRoot / "whole.bin") == data);

    c->Download("whole.bin", GPathName(fLocal / "back.bin"), false);
    EXPECT_TRUE(ReadAll(fLocal / "back.bin") == data);
    WriteAll(fLocal / "old.bin", "old");
    EXPECT_EQ(ErrorOf([&] { c->Download("whole.bin", GPathName(fLocal / "old.bin"), false); }), 10111190);
    EXPECT_EQ(ReadAll(fLocal / "old.bin"), "old");
    // A failed download keeps the file it would have replaced.
    EXPECT_EQ(ErrorOf([&] { c->Download("missing.bin", GPathName(fLocal / "old.bin"), true); }), 10111027);
    EXPECT_EQ(ReadAll(fLocal / "old.bin"), "old");
    c->Download("whole.bin", GPathName(fLocal / "old.bin"), true);
    EXPECT_TRUE(ReadAll(fLocal / "old.bin") == data);

    GPathName got;
    c->DownloadToFolder("/whole.bin", GPathName(fLocal), got);
    EXPECT_EQ(got.Path().parent_path(), fLocal);
    EXPECT_TRUE(ReadAll(got.Path()) == data);
    size_t before = std::distance(fs::directory_iterator(fLocal), fs::directory_iterator());
    EXPECT_EQ(ErrorOf([&] { c->DownloadToFolder("/missing.bin", GPathName(fLocal), got); }), 10111027);
    EXPECT_EQ(std::distance(fs::directory_iterator(fLocal), fs::directory_iterator()), (long)before)
        << "no file is left behind";
}

TEST_F(FtpServer, CreatesRenamesAndDeletesTrees) {
    WriteAll(fRoot / "doc.pdf", "pdf");
    WriteAll(fRoot / "._doc.pdf", "meta");
    StartServer();
    TrailLog log;
    auto c = Connect(&log);
    c->CreateFolder("x/y/z");
    EXPECT_TRUE(fs::is_directory(fRoot / "x" / "y" / "z"));
    c->CreateFolder("x/y/z");  // an existing folder: nothing to do
    c->ChangeFolder("x");
    WriteAll(fRoot / "x" / "y" / "f.txt", "f");
    WriteAll(fRoot / "x" / "y" / "z" / "._g.txt", "m");
    WriteAll(fRoot / "x" / "y" / "z" / "g.txt", "g");
    ASSERT_EQ(ErrorOf([&] { c->Rename("y/f.txt", "renamed.txt"); }), 0) << log.All();
    EXPECT_TRUE(fs::exists(fRoot / "x" / "y" / "renamed.txt"));
    EXPECT_FALSE(fs::exists(fRoot / "x" / "y" / "f.txt"));

    ASSERT_EQ(ErrorOf([&] { c->DeleteFolder("/x", true); }), 0) << log.All();
    EXPECT_FALSE(fs::exists(fRoot / "x")) << "the whole tree is gone";
    c->Delete("/doc.pdf", true);
    EXPECT_FALSE(fs::exists(fRoot / "doc.pdf"));
    EXPECT_FALSE(fs::exists(fRoot / "._doc.pdf")) << "the companion goes with the file";
    EXPECT_EQ(ErrorOf([&] { c->DeleteFile("/none.txt", false); }), 10111027);
    EXPECT_EQ(ErrorOf([&] { c->ListFolder("/none", *std::make_unique<GNFtpItemTable>()); }), 10111027);
}

TEST_F(FtpServer, ErrorIds) {
    StartServer({"--drop-on-retr"});
    // A wrong password.
    EXPECT_EQ(ErrorOf([&] { Connect(nullptr, "wrong"); }), 10111026);
    // A login in the clear that was not allowed: refused before the password is sent.
    {
        TrailLog log;
        GNFtpConnection c(0);
        c.AddLogListener(&log);
        EXPECT_EQ(ErrorOf([&] { c.Logon("127.0.0.1", "tester", "pa55 word", 20, (uint16_t)fServer->GetPort()); }),
                  10111026);
        EXPECT_FALSE(c.IsLoggedOn());
        EXPECT_EQ(log.All().find("PASS"), std::string::npos) << log.All();
        EXPECT_NE(log.All().find("AUTH"), std::string::npos) << log.All();
    }
    // A connection the server drops in the middle of a transfer.
    WriteAll(fRoot / "f.bin", "data");
    auto c = Connect();
    EXPECT_EQ(ErrorOf([&] { c->Download("f.bin", GPathName(fLocal / "f.bin"), false); }), 10111132);
    EXPECT_FALSE(fs::exists(fLocal / "f.bin"));

    // A port where nothing accepts: a socket bound to it but not listening.
    int s = socket(AF_INET, SOCK_STREAM, 0);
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

TEST_F(FtpServer, ServerKindFromTheGreeting) {
    struct Case {
        const char* banner;
        int32_t kind;
    } cases[] = {{"Welcome to Pure-FTPd [privsep]", kGNFtpServerPureFtpd},
                 {"Microsoft FTP Service", kGNFtpServerMicrosoft},
                 {"plain server ready", kGNFtpServerUnknown}};
    for (const Case& k : cases) {
        StartServer({k.banner});
        auto c = Connect();
        EXPECT_EQ(c->GetServerType(), k.kind) << k.banner;
        c->Logoff();
        EXPECT_EQ(c->GetServerType(), kGNFtpServerUnknown);
        fServer.reset();
    }
}

// Aborts the connection as soon as the trail shows the given command.
struct AbortOnCommand : GNFtpConnectionLog {
    GNFtpConnection* connection = nullptr;
    std::string command;
    void LogLine(const char* text) override {
        if (connection && std::string(text).rfind(command, 0) == 0) {
            connection->Abort();
            connection = nullptr;
        }
    }
};

TEST_F(FtpServer, AnAbortedTransferFailsUntilTheNextOperationStarts) {
    WriteAll(fRoot / "f.bin", std::string(200000, 'a'));
    StartServer();
    auto c = Connect();
    AbortOnCommand abort;
    abort.connection = c.get();
    abort.command = "RETR";
    c->AddLogListener(&abort);
    EXPECT_EQ(ErrorOf([&] { c->Download("f.bin", GPathName(fLocal / "f.bin"), false); }), 10111172);
    EXPECT_FALSE(fs::exists(fLocal / "f.bin"));
    GPathName got;
    EXPECT_EQ(ErrorOf([&] { c->DownloadToFolder("f.bin", GPathName(fLocal), got); }), 10111172)
        << "a download into a folder does not clear the abort";
    EXPECT_TRUE(fs::is_empty(fLocal));
    c->Download("f.bin", GPathName(fLocal / "f.bin"), false);
    EXPECT_EQ(fs::file_size(fLocal / "f.bin"), 200000u);
}
