#pragma once
#include <string>
#include <vector>

#include "GNComponentABIUdp.h"
#include "GNComponentHandle.h"
#include "GNUDP.h"

// The UDP port component with its data event.
class GNComponentUDPPort {
public:
    GNComponentUDPPort();
    virtual ~GNComponentUDPPort() = default;
    // The local port in use while active.
    int32_t GetLocalPort();

protected:
    virtual int OnDataIn(const NetCompUdpDataIn& record) = 0;
    bool IsPortActive();
    // Opens the port unless it is open; true when it is open.
    bool ActivatePort();
    void DeactivatePort();
    void ProcessPortEvents();
    GNComponentHandle fPort;

private:
    static int Sink(void* owner, int eventId, void* record);
};

class GNComponentUDPClientImp : public GNUDPClientImp, public GNComponentUDPPort {
public:
    // Sets the local port, remote host and remote port and shares the local port.
    GNComponentUDPClientImp(GNUDPClient* owner, int32_t localPort, const char* remoteHost, int32_t remotePort,
                            GNUDPDatagramHandler* handler);
    bool Activate() override;
    void Deactivate() override;
    bool IsActive() override;
    int Send(const void* bytes, int32_t length) override;
    void ProcessEvents() override;
    using GNComponentUDPPort::GetLocalPort;

protected:
    int OnDataIn(const NetCompUdpDataIn& record) override;

private:
    GNUDPClient* fOwner;
    GNUDPDatagramHandler* fHandler;
};

class GNComponentUDPServerImp : public GNUDPServerImp, public GNComponentUDPPort {
public:
    explicit GNComponentUDPServerImp(GNUDPRequestHandler* handler);
    bool Activate(int32_t localPort) override;
    void Deactivate() override;
    void ProcessEvents() override;
    using GNComponentUDPPort::GetLocalPort;

protected:
    int OnDataIn(const NetCompUdpDataIn& record) override;

private:
    GNUDPRequestHandler* fHandler;
};

// Each ping makes and destroys its own ping component.
class GNComponentPingImp : public GNPingImp {
public:
    bool PingHost(const char* host, int32_t timeoutSeconds, int32_t packetSize) override;
    // The ping component's code of the last PingHost (0 after an answer).
    int GetLastResult() const { return fLastResult; }

private:
    int fLastResult = 0;
};

// Each call asks a new address information component about the machine's own name.
class PNComponentNetworkConfigImp : public GNNetworkConfigurationImp {
public:
    bool GetLocalAddress(uint32_t& address) override;
    bool GetLocalAddresses(GTable<long>& addresses) override;
    bool IsLocalAddress(uint32_t address) override;
};
