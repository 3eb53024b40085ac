/*
 * Checks the middleware client along two paths. With an empty address a call is answered without
 * the test starting a server: the file server reads a file's content, the colour server searches
 * the resources folder. With a loopback address the same Call travels as a packed frame over a
 * socket to a server object in the test process, and an exception raised there comes back by the
 * same road. Further tests speak to the transport directly, to send what a client would not send,
 * to trickle an answer and to unpack a very large one.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GFileSystemBase.h"
#include "LimitedChild.h"
#include "QXM_Exceptions.h"
#include "QXM_TClient.h"
#include "QXM_TServer.h"
#include "QXM_Transport.h"
#include "QX_TContainers.h"
#include "QX_TScalars.h"
#include "ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {
QXM_TClient Client(const std::string& address, const char* server) {
    QXM_TClient client;
    client.SetConnectionAddress(QX_TString(address), QX_TString(server), 0, 0);
    return client;
}

class LocalAnswerTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(fDir / "Resources" / "ICC" / "CMYK");
        std::ofstream(fDir / "Resources" / "ICC" / "CMYK" / "PressCoated.icc") << "icc";
        std::ofstream(fDir / "Resources" / "ICC" / "plain.icm") << "icc";
        // The special path is set through a static function, so it outlives this fixture object
        // until TearDown takes it back.
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName((fDir / "Resources").string()));
    }
    void TearDown() override {
        // Taken back before the base class tears down, the reverse of the order in SetUp.
        GFileSystemBase::RemoveSpecialPath(GFileSystemBase::kResourcesFolder);
        ScratchFolderTest::TearDown();
    }
};
}  // namespace

TEST_F(LocalAnswerTest, FileServerTellsTheTypeFromTheContent) {
    // The 200 spaces move the PDF mark away from the first byte, so a check at offset 0 alone
    // would miss it. The TIFF bytes need an explicit length of 4, since the NUL would otherwise
    // end the string after "II*". An empty type stands for content that is not recognised, an
    // empty file included.
    struct Case {
        std::string bytes;
        const char* type;
    } cases[] = {
        {"%PDF-1.7\n", "PDF"},
        {std::string(200, ' ') + "%PDF-1.4", "PDF"},
        {"%!PS-Adobe-3.0", "PS"},
        {"\xFF\xD8\xFF\xE0", "JPEG"},
        {"\x89PNG\r\n\x1a\n", "PNG"},
        {std::string("II*\0", 4), "TIFF"},
        {"hello", ""},
        {"", ""},
    };
    QXM_TClient client = Client("", "FileServer");
    for (const Case& c : cases) {
        // One neutral name serves every case, so the extension gives no hint of the type.
        fs::path file = fDir / "input.bin";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the call below reads the file.
        std::ofstream(file, std::ios::binary) << c.bytes;
        QX_TAny answer = client.Call(QX_TString("TrueType"), QX_TAny(QX_TURL::FromPath(file.string())));
        EXPECT_EQ(QX_DYNAMIC_CAST(QX_TString, answer).Get8Bit(), c.type) << c.bytes;
    }
    EXPECT_THROW(client.Call(QX_TString("TrueType"), QX_TAny(QX_TURL::FromPath((fDir / "none.pdf").string()))),
                 QXM_EException);
    // An argument of the wrong type surfaces as the cast exception, unlike the missing file above.
    EXPECT_THROW(client.Call(QX_TString("TrueType"), QX_TAny(QX_TInt32(1))), QX_EIllegalCast);
    // Caught by hand because the text matters too: it is the bare name of the method asked for.
    try {
        client.Call(QX_TString("Size"), QX_TAny(QX_TString("x")));
        FAIL();
    } catch (const QXM_ENoSuchServerMethod& e) {
        EXPECT_EQ(e.GetText().Get8Bit(), "Size");
    }
}

TEST_F(LocalAnswerTest, ColorServerFindsProfilesByNameOnly) {
    QXM_TClient client = Client("", "QXCMS");
    // The cast also checks the kind of answer: anything but a string raises and fails the test.
    auto path = [&](const char* name) {
        return QX_DYNAMIC_CAST(QX_TString, client.Call(QX_TString("GetICCProcessPath"), QX_TAny(QX_TString(name))))
            .Get8Bit();
    };
    EXPECT_EQ(path("PressCoated"), (fDir / "Resources/ICC/CMYK/PressCoated.icc").string());
    // Neither the case of the name nor a given extension gets in the way of the match.
    EXPECT_EQ(path("presscoated.ICC"), (fDir / "Resources/ICC/CMYK/PressCoated.icc").string());
    EXPECT_EQ(path("plain"), (fDir / "Resources/ICC/plain.icm").string());
    // A profile that is not found gives an empty string, not an exception.
    EXPECT_EQ(path("Unknown Profile"), "");
    EXPECT_EQ(path(""), "");
    // Joined to the ICC folder as a path this would reach the existing plain.icm; the empty answer
    // shows that the argument is matched as a name.
    EXPECT_EQ(path("../ICC/plain.icm"), "");
    EXPECT_THROW(Client("", "NoServer").Call(QX_TString("X"), QX_TAny()), QXM_EException);
}

TEST(LoopbackTransport, CallsReachTheServerAndExceptionsComeBack) {
    // Declared before the server, so it outlives the handler that holds a reference to it.
    std::vector<std::string> calls;
    QXM_TServer server([&](const std::string& s, const std::string& m, const QX_TAny& arg) -> QX_TAny {
        // Recorded before the handler answers or raises, so the failing call is listed too.
        calls.push_back(s + "/" + m + "(" + arg.Print() + ")");
        if (m == "TrueType") return QX_TAny(QX_TString("PDFSC"));
        if (m == "Echo") return arg;
        if (m == "Number") return QX_TAny(QX_TInt32(7));
        QX_THROW(QXM_ENoSuchServerMethod(QX_TString(m)));
    });
    QXM_TClient client = Client(server.GetAddress(), "FileServer");
    EXPECT_EQ(client.Call(QX_TString("TrueType"), QX_TAny(QX_TURL::FromPath("/x.pdf"))).Print(), "PDFSC");
    QX_TDict dict;
    // Echo sends the dictionary through packing in both directions, so a loss on either way would
    // show in the printed text.
    dict.Set(QX_TString("k"), QX_TAny(QX_TString("v")));
    EXPECT_EQ(client.Call(QX_TString("Echo"), QX_TAny(dict)).Print(), "{k: v}");
    EXPECT_EQ(QX_DYNAMIC_CAST(QX_TInt32, client.Call(QX_TString("Number"), QX_TAny())).Get(), 7);
    try {
        client.Call(QX_TString("Nope"), QX_TAny());
        FAIL();
    } catch (const QXM_ENoSuchServerMethod& e) {
        EXPECT_EQ(e.GetText().Get8Bit(), "Nope");
    }
    // Three answered calls and the one that raised: a failed call is counted as well.
    EXPECT_EQ(server.GetCallCount(), 4);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "FileServer/TrueType(file:///x.pdf)");
}

TEST(LoopbackTransport, ABrokenCallEndsOnlyItsConnection) {
    QXM_TServer server(
        [](const std::string&, const std::string&, const QX_TAny&) { return QX_TAny(QX_TString("ok")); });
    // Goes round the client, which would send a packed call.
    int fd = QXM_Transport::Connect(server.GetPort());
    // The frame itself is well formed; its content is what cannot be unpacked.
    QXM_Transport::WriteFrame(fd, "garbage that is no packed value");
    EXPECT_THROW(QXM_Transport::ReadFrame(fd), QXM_EException);
    ::close(fd);
    // A fresh connection is still answered, so the bad frame did not bring the server down.
    EXPECT_EQ(Client(server.GetAddress(), "QXCMS").Call(QX_TString("Any"), QX_TAny()).Print(), "ok");
}

TEST(LoopbackTransport, OnlyLoopbackAddressesAreUsed) {
    uint16_t port = 0;
    EXPECT_TRUE(QXM_Transport::ParseLoopbackAddress("127.0.0.1:8080", port));
    EXPECT_EQ(port, 8080);
    EXPECT_TRUE(QXM_Transport::ParseLoopbackAddress("localhost:1", port));
    // Each entry breaks one rule: a foreign host, a foreign name, no port, port 0, a port above
    // 65535, and a character after the digits. Cut to 16 bits, 70000 would pass as 4464, so the
    // range has to be checked on the wider number.
    for (const char* bad :
         {"10.0.0.1:80", "example.org:80", "127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:8x"})
        EXPECT_FALSE(QXM_Transport::ParseLoopbackAddress(bad, port)) << bad;
    EXPECT_THROW(Client("192.168.1.1:80", "FileServer").Call(QX_TString("TrueType"), QX_TAny()), QXM_EException);
}

TEST(LoopbackTransport, NoServerListeningIsAMiddlewareError) {
    std::string address;
    {
        // Started just to obtain a port and stopped at the end of the block, which leaves an
        // address where this server no longer listens. The address is kept in a string outside the
        // block.
        QXM_TServer stopped([](const std::string&, const std::string&, const QX_TAny&) { return QX_TAny(); });
        address = stopped.GetAddress();
    }
    EXPECT_THROW(Client(address, "QXCMS").Call(QX_TString("GetICCProcessPath"), QX_TAny(QX_TString("x"))),
                 QXM_EException);
}

TEST(QXMiddlewareModule, RefusesAServerAddressItCannotReach) {
    ::setenv("QX_SERVER", "server.example.org:4000", 1);
    // The three results differ within one process, so the variable is looked at on each
    // initialisation and not remembered from the first.
    EXPECT_FALSE(__QX_INITIALIZATION_FUNCTION_qxmiddleware__());
    ::setenv("QX_SERVER", "127.0.0.1:4000", 1);
    EXPECT_TRUE(__QX_INITIALIZATION_FUNCTION_qxmiddleware__());
    ::unsetenv("QX_SERVER");
    // Without the variable the module starts as well; removing it also keeps the setting from
    // later tests.
    EXPECT_TRUE(__QX_INITIALIZATION_FUNCTION_qxmiddleware__());
}

namespace {
// A fake host server on 127.0.0.1 that reads one call and then trickles an answer that
// claims a megabyte, one byte every 20 ms, for at most about ten seconds.
class TricklingServer {
public:
    // Port 0, left by the zeroed address, lets the kernel pick a free port, which getsockname then
    // reads back. fPort stays 0 if a step fails. Listening begins before the constructor returns,
    // so a client may connect at once even if the thread has not reached accept.
    TricklingServer() {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && ::listen(fListen, 1) == 0)
            fPort = ntohs(addr.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes an accept that is still waiting; without it the join would hang when no
    // client ever connected. The descriptor is closed after the join, so the thread cannot meet a
    // reused number.
    ~TricklingServer() {
        ::shutdown(fListen, SHUT_RDWR);
        fThread.join();
        ::close(fListen);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(fPort); }

private:
    void Serve() {
        // Negative when the destructor has shut the listening socket down; one connection is
        // served at most.
        const int fd = ::accept(fListen, nullptr, nullptr);
        if (fd < 0) return;
        // An exception leaving a thread's function ends the whole process, so a failed read is
        // swallowed here.
        try {
            QXM_Transport::ReadFrame(fd);
            // The frame's length comes first, in network byte order: 1 << 20 is 1048576 bytes, of
            // which the loop sends at most 500, so the frame is never complete.
            const uint32_t size = htonl(1u << 20);
            if (::send(fd, &size, sizeof size, MSG_NOSIGNAL) == sizeof size) {
                for (int i = 0; i < 500; ++i) {
                    // MSG_NOSIGNAL turns a client that has gone into a failed send, where SIGPIPE
                    // would end the test process.
                    if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        } catch (const QX_EException&) {
        }
        ::close(fd);
    }
    int fListen = -1;
    uint16_t fPort = 0;
    std::thread fThread;
};
}  // namespace

TEST(LoopbackTransport, ACallEndsAtItsDeadlineWhenTheServerTricklesItsAnswer) {
    TricklingServer server;
    QXM_TClient client = Client(server.Address(), "FileServer");
    // A byte comes about every 20 ms, some 15 within these 300 ms. A limit that started anew with
    // each byte would not run out, so the time has to be counted over the whole call.
    client.SetCallTimeout(std::chrono::milliseconds(300));
    try {
        client.Call(QX_TString("TrueType"), QX_TAny(QX_TURL::FromPath("/x.pdf")));
        FAIL() << "a trickled answer was taken";
    } catch (const QXM_EException& e) {
        // The text is checked because a refused or closed connection could also raise this class.
        EXPECT_NE(e.GetText().Get8Bit().find("time limit"), std::string::npos) << e.Print();
    }
}

TEST(LoopbackTransport, AnAnswerOfManyKeysUnpacksInLinearTime) {
    // An answer {"R": {k0: -, k1: -, ..., k499999: -, k0: 7}} written in the packed form by
    // hand (setting half a million keys one by one would itself be slow): a quadratic
    // unpacking takes many minutes, and the child is ended after two. The key that comes
    // again keeps its first place and takes the later value.
    const int32_t count = 500000;
    // The layout is a class name, the number of entries, then for each entry the key's bytes and
    // the packed value.
    QX_TPacker packer;
    packer.PutBytes(QX_TDict().GetClassName());
    packer.PutInt32(1);
    packer.PutBytes("R");
    packer.PutBytes(QX_TDict().GetClassName());
    // 500001 entries are announced and written, but k0 occurs twice, so 500000 keys remain after
    // unpacking.
    packer.PutInt32(count + 1);
    for (int32_t i = 0; i < count; ++i) {
        packer.PutBytes("k" + std::to_string(i));
        packer.PutObject(nullptr);
    }
    packer.PutBytes("k0");
    const QX_TInt32 seven(7);
    packer.PutObject(&seven);
    const std::string payload = packer.GetData();
    // The checks run in a child process, so they report through its exit code: 1 for a wrong
    // count, 2 for a wrong first entry, 3 for a wrong last one.
    const LimitedChildResult r = RunInLimitedChild(
        [&] {
            // What comes back is the value stored under "R", not the outer dictionary.
            const QX_TAny answer = QXM_Transport::UnpackAnswer(payload);
            const QX_TDict& dict = QX_DYNAMIC_CAST(QX_TDict, answer);
            if (dict.Count() != static_cast<size_t>(count)) return 1;
            if (dict.Entries().front().first != QX_TString("k0") || dict.Entries().front().second.Print() != "7")
                return 2;
            return dict.Entries().back().first == QX_TString("k499999") ? 0 : 3;
        },
        size_t(4) << 30, 120);
    EXPECT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0);
}
