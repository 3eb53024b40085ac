/*
 * Exercises the network layer's UDP client and server over loopback, then its ping and its list of
 * local addresses. In an exchange the client sends a message, the server's own thread hands it to
 * EchoHandler, and the answer travels back to AnswerCollector, whose return value decides whether
 * the client stops or goes on. Both handlers run while the test thread may be reading, so what
 * they record is atomic or guarded by a mutex. The fixture starts the layer before a test makes
 * its objects; one test runs without it to see the constructor throw.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "GException.h"
#include "GNComponentABIPing.h"
#include "GNComponentUDP.h"
#include "GNNetworkLayer.h"
#include "GNUDP.h"
#include "GNetworkSupport.h"

namespace {

class UdpExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is set first, so it is in place when the layer starts; TearDown undoes the two
        // steps in reverse.
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
    }
    // Runs after the test body's locals are destroyed, so clients and servers are gone before the
    // layer ends.
    void TearDown() override {
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
    }
};

// Answers requests with id 3 by "pong:" and the request's data; counts every request.
class EchoHandler : public GNUDPRequestHandler {
public:
    explicit EchoHandler(bool answer) : fAnswer(answer) {}
    bool HandleRequest(const GNetworkMessage& request, GNetworkMessage& answer) override {
        ++fRequests;
        std::lock_guard<std::mutex> hold(fLock);
        fLastTag = request.GetTag();
        // Returning false leaves the answer unfilled and nothing is sent, though the request has
        // already been counted and its tag stored.
        if (!fAnswer || request.GetID() != 3) return false;
        // For example, id 3 with value 41 and data "ping" becomes id 4 with value 42 and data
        // "pong:ping".
        answer.SetIDAndValue(4, request.GetValue() + 1);
        answer.SetText(("pong:" + request.GetData()).c_str());
        return true;
    }
    std::atomic<int> fRequests{0};
    // Guards fLastTag, which the server's thread writes; a test reading it has to hold this too.
    std::mutex fLock;
    std::string fLastTag;

private:
    bool fAnswer;
};

// A server on a port of the kernel's choice, processing events on a thread of its own.
class ServerRunner {
public:
    explicit ServerRunner(GNUDPRequestHandler& handler) {
        fServer.reset(GetNetworkFactory()->CreateUDPServer(&handler));
        auto* component = dynamic_cast<GNComponentUDPServerImp*>(fServer.get());
        // On failure fPort stays 0 and no thread starts. Tests check the port for 0, and the
        // destructor copes with the unstarted thread.
        if (!fServer || !component || !fServer->Activate(0)) return;
        fPort = component->GetLocalPort();
        fThread = std::thread([this] {
            while (!fStop) fServer->ProcessEvents();
        });
    }
    // The flag must be set before the join, or the loop would not end. The join precedes
    // Deactivate so that the server is not shut down while ProcessEvents runs on it.
    ~ServerRunner() {
        fStop = true;
        if (fThread.joinable()) fThread.join();
        if (fServer) fServer->Deactivate();
    }
    int GetPort() const { return fPort; }

private:
    std::unique_ptr<GNUDPServerImp> fServer;
    std::atomic<bool> fStop{false};
    std::thread fThread;
    int fPort = 0;
};

// Keeps refused answers as well as accepted ones; fAccept affects only what the client is told.
class AnswerCollector : public GNUDPDatagramHandler {
public:
    explicit AnswerCollector(bool accept) : fAccept(accept) {}
    bool HandleDatagram(const GNetworkMessage& answer) override {
        std::lock_guard<std::mutex> hold(fLock);
        fAnswers.push_back(answer);
        return fAccept;
    }
    // Gives a copy made under the lock, so the caller can examine it while further answers arrive.
    std::vector<GNetworkMessage> Answers() {
        std::lock_guard<std::mutex> hold(fLock);
        return fAnswers;
    }

private:
    bool fAccept;
    std::mutex fLock;
    std::vector<GNetworkMessage> fAnswers;
};

// An echo server (answering or silent) on a free port and a client for it that runs for
// at most the given seconds, its answers going to a collector that accepts or refuses them.
struct EchoExchange {
    // Relies on the member order: the server needs the handler, and the client needs the server's
    // port and the collector. Destruction runs backwards, so the client goes before its collector,
    // and the server's thread is joined before the handler goes.
    EchoExchange(bool answer, bool accept, int seconds)
        : echo(answer),
          server(echo),
          collector(accept),
          client(0, "127.0.0.1", server.GetPort(), seconds, &collector) {}
    EchoHandler echo;
    ServerRunner server;
    AnswerCollector collector;
    GNUDPClient client;
};

}  // namespace

TEST_F(UdpExchange, TheServerAnswersAndTheClientStopsOnAcceptance) {
    EchoExchange exchange(true, true, 30);
    ASSERT_NE(exchange.server.GetPort(), 0);
    GNUDPClient& client = exchange.client;
    AnswerCollector& collector = exchange.collector;
    ASSERT_TRUE(client.Send(GNetworkMessage("ping", 3, 41)));
    ASSERT_TRUE(client.WaitUntilIdle(30000)) << "no accepted answer";
    EXPECT_FALSE(client.IsRunning());
    EXPECT_FALSE(client.GetImplementation()->IsActive()) << "deactivated at the end of the run";
    std::vector<GNetworkMessage> answers = collector.Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].GetID(), 4);
    EXPECT_EQ(answers[0].GetValue(), 42);
    EXPECT_EQ(answers[0].GetData(), "pong:ping");
    EXPECT_EQ(answers[0].GetTag(), "127.0.0.1");
    {
        std::lock_guard<std::mutex> hold(exchange.echo.fLock);
        EXPECT_EQ(exchange.echo.fLastTag, "127.0.0.1");
    }

    // Resend repeats the stored request.
    ASSERT_TRUE(client.Resend());
    ASSERT_TRUE(client.WaitUntilIdle(30000));
    answers = collector.Answers();
    // The collector is not emptied between runs: one answer from Send plus one from Resend.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].GetData(), "pong:ping");
}

TEST_F(UdpExchange, WithoutAnAnswerTheClientRepeatsOncePerSecondUntilItsDurationEnds) {
    EchoExchange exchange(false, true, 2);
    ASSERT_NE(exchange.server.GetPort(), 0);
    GNUDPClient& client = exchange.client;
    // The id is 3, so the silence comes from the handler's flag and not from an unknown id.
    ASSERT_TRUE(client.Send(GNetworkMessage("anyone?", 3, 1)));
    ASSERT_TRUE(client.WaitUntilIdle(30000));
    // Two whole seconds of the clock: the first pass and one or two changes of the second.
    EXPECT_GE(client.GetSendCount(), 2);
    EXPECT_LE(client.GetSendCount(), 3);
    EXPECT_TRUE(exchange.collector.Answers().empty()) << "a handler that answers false sends nothing";
    EXPECT_FALSE(client.GetImplementation()->IsActive());
}

TEST_F(UdpExchange, AnAnswerTheHandlerRefusesKeepsTheClientRunningUntilStopped) {
    // The duration of 600 seconds keeps the run from ending by itself during the test.
    EchoExchange exchange(true, false, 600);
    GNUDPClient& client = exchange.client;
    ASSERT_TRUE(client.Send(GNetworkMessage("x", 3, 0)));
    EXPECT_FALSE(client.WaitUntilIdle(0));
    // No wait follows, so Stop must have ended the run by the time it returns.
    client.Stop();
    EXPECT_FALSE(client.IsRunning());
    EXPECT_FALSE(client.GetImplementation()->IsActive());
}

TEST_F(UdpExchange, AClientDestroyedWhileRunningStopsItsThread) {
    AnswerCollector collector(true);
    // Nobody listens at the port: the client would repeat for ten minutes.
    auto client = std::make_unique<GNUDPClient>(0, "127.0.0.1", 9, 600, &collector);
    ASSERT_TRUE(client->Send(GNetworkMessage("x", 3, 0)));
    EXPECT_TRUE(client->IsRunning());
    // Has to end the run before returning, since the collector the client points to is destroyed
    // right after.
    client.reset();
}

TEST_F(UdpExchange, ARemoteHostThatCannotBeResolvedSendsNothing) {
    AnswerCollector collector(true);
    GNUDPClient client(0, "", 9, 1, &collector);
    auto* imp = client.GetImplementation();
    ASSERT_TRUE(imp->Activate());
    // Calls the implementation directly, without the client's repeating run; a result other than 0
    // means failure.
    EXPECT_NE(imp->Send("x", 1), 0);
    imp->Deactivate();
    EXPECT_NE(imp->Send("x", 1), 0) << "an inactive port sends nothing";
}

// Uses TEST rather than the fixture, so nothing here starts the layer, and the constructor itself
// is expected to throw.
TEST(UdpClientWithoutLayer, RaisesTheLayersError) {
    AnswerCollector collector(true);
    try {
        GNUDPClient client(0, "127.0.0.1", 9, 1, &collector);
        ADD_FAILURE() << "made a client without a started layer";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrInternal);
    }
}

TEST_F(UdpExchange, PingOfTheLoopbackAddress) {
    std::unique_ptr<GNPingImp> ping(GetNetworkFactory()->CreatePing());
    ASSERT_NE(ping, nullptr);
    auto* component = dynamic_cast<GNComponentPingImp*>(ping.get());
    ASSERT_NE(component, nullptr);

    EXPECT_FALSE(ping->PingHost("", 5, 32)) << "a refused host is not pinged";
    EXPECT_EQ(component->GetLastResult(), kNetCompPingNoHost);

    const bool answered = ping->PingHost("127.0.0.1", 10, 56);
    // Skips only when the ping failed for lack of access and CI is not set; with CI set, even to
    // an empty value, the same result fails the test.
    if (!answered && component->GetLastResult() == kNetCompPingAccessDenied && !std::getenv("CI"))
        GTEST_SKIP() << "this kernel lets the process open neither ICMP datagram nor raw sockets";
    EXPECT_TRUE(answered) << "result " << component->GetLastResult();
    EXPECT_EQ(component->GetLastResult(), 0);
}

TEST_F(UdpExchange, TheMachinesAddressesIncludeTheLoopbackOne) {
    std::unique_ptr<GNNetworkConfigurationImp> config(GetNetworkFactory()->CreateNetworkConfiguration());
    ASSERT_NE(config, nullptr);
    GTable<long> addresses;
    ASSERT_TRUE(config->GetLocalAddresses(addresses));
    uint32_t loopback = 0;
    ParseIPv4Address("127.0.0.1", loopback);
    // Find gives a position, so 0 counts as found.
    EXPECT_GE(addresses.Find(static_cast<long>(loopback)), 0);
    uint32_t first = 0;
    ASSERT_TRUE(config->GetLocalAddress(first));
    EXPECT_EQ(addresses[0], static_cast<long>(first)) << "the first address leads the list";
    EXPECT_TRUE(config->IsLocalAddress(loopback));
    uint32_t other = 0;
    ParseIPv4Address("127.0.0.2", other);
    EXPECT_FALSE(config->IsLocalAddress(other));
}
