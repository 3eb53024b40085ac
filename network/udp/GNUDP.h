#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GContainers.h"
#include "GNonCopyable.h"
#include "GNetworkMessage.h"

// Request and answer over UDP in the datagram form of the network support, a ping of a host
// and the machine's own IPv4 addresses. The objects come from the network factory.

class GNUDPClient;

// Client side: receives each answer; true accepts it and ends the client's repeating.
class GNUDPDatagramHandler {
public:
    virtual ~GNUDPDatagramHandler() = default;
    virtual bool HandleDatagram(const GNetworkMessage& answer) = 0;
};

// Server side: receives each request and fills the answer; true sends the answer back to the
// request's sender.
class GNUDPRequestHandler {
public:
    virtual ~GNUDPRequestHandler() = default;
    virtual bool HandleRequest(const GNetworkMessage& request, GNetworkMessage& answer) = 0;
};

class GNUDPClientImp : GNonCopyable {
public:
    virtual ~GNUDPClientImp() = default;
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() = 0;
    // The component's result of sending the bytes to the remote host and port.
    virtual int Send(const void* bytes, int32_t length) = 0;
    // Waits briefly for answers and hands each to the datagram handler.
    virtual void ProcessEvents() = 0;
};

class GNUDPServerImp : GNonCopyable {
public:
    virtual ~GNUDPServerImp() = default;
    virtual bool Activate(int32_t localPort) = 0;
    virtual void Deactivate() = 0;
    // Waits briefly for requests and answers each through the request handler.
    virtual void ProcessEvents() = 0;
};

// Sends one request datagram once a second, on a thread of its own, until the handler
// accepts an answer, Stop is called or the duration has passed.
class GNUDPClient : GNonCopyable {
public:
    // Raises GNException when the network layer is not started or offers no UDP component.
    GNUDPClient(int32_t localPort, const char* remoteHost, int32_t remotePort, int32_t durationSeconds,
                GNUDPDatagramHandler* handler);
    virtual ~GNUDPClient();

    // Stores the message as the datagram to repeat and starts; false when the socket cannot
    // be opened. A run still in progress is stopped first.
    bool Send(const GNetworkMessage& message);
    // Starts again with the datagram already stored.
    bool Resend();
    // Ends the run. From the client's own thread (a handler accepting an answer) it only asks
    // the loop to end; from any other thread it also waits for the end.
    void Stop();
    bool IsRunning() const { return fRunning; }
    // Waits until the run has ended or `timeoutMs` passed; true when it has ended.
    bool WaitUntilIdle(int timeoutMs);
    // How many times the datagram has been sent in the current or last run.
    int32_t GetSendCount() const { return fSendCount; }
    GNUDPClientImp* GetImplementation() const { return fImp.get(); }

protected:
    virtual void Run();

private:
    bool Start();
    void JoinThread();

    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStop{false};
    std::string fDatagram;
    int32_t fDuration;
    int64_t fStartTime = 0;
    std::unique_ptr<GNUDPClientImp> fImp;
    std::atomic<int32_t> fSendCount{0};
    std::thread fThread;
    std::atomic<std::thread::id> fRunThread{};
    std::mutex fLock;
    std::condition_variable fEnded;
};

class GNPingImp : GNonCopyable {
public:
    virtual ~GNPingImp() = default;
    // One echo request: true when the host answered within `timeoutSeconds` (0: ten seconds)
    // to a request of `packetSize` data bytes.
    virtual bool PingHost(const char* host, int32_t timeoutSeconds, int32_t packetSize) = 0;
};

class GNNetworkConfigurationImp : GNonCopyable {
public:
    virtual ~GNNetworkConfigurationImp() = default;
    virtual bool GetLocalAddress(uint32_t& address) = 0;
    virtual bool GetLocalAddresses(GTable<long>& addresses) = 0;
    virtual bool IsLocalAddress(uint32_t address) = 0;
};

// Scans "a.b.c.d" (four decimal parts of at most three digits, each 0 to 255) and packs it as
// a << 24 | b << 16 | c << 8 | d; also returns the value. A text of another form gives 0.
uint32_t ParseIPv4Address(const char* text, uint32_t& value);
