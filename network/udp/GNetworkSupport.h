#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "GContainers.h"
#include "GString.h"
#include "GNetworkMessage.h"

// The network support: programs of the system exchange small messages over UDP on one port.
// A message goes out as one datagram "RRRRiiiiinnnggg,<id>,<value>,<data>"; the listener
// thread (only for a port other than 0) keeps the messages whose ids were registered (-1:
// every id) in the process-wide message store, where GetNetworkMessage takes them.

// The tag that begins every datagram.
constexpr const char* kGNDatagramTag = "RRRRiiiiinnnggg";
// The most the listener receives of one datagram.
constexpr size_t kGNListenerMaxDatagram = 4096;
// The most ids the registry holds.
constexpr int kGNMaxMessageIDs = 100;

// Port 0 starts nothing but the lock; another port starts the listener, bound to the port
// before this returns. Always true: a socket that cannot be opened or bound leaves the
// support without a listener.
bool StartNetworkSupport(int32_t port);
// Stops and joins the listener (a wake-up message with id 0 and a wait of at most one second
// for it to end first); afterwards no thread of the support runs.
void StopNetworkSupport();
// Sends the message as one datagram to the broadcast address at the support's port; the
// result of closing the socket (0), or -1 when no socket could be made.
int BroadcastNetworkMessage(const GNetworkMessage& message);
// The address broadcasts go to: "255.255.255.255" unless set otherwise (a test may keep its
// messages on the loopback address).
void SetNetworkBroadcastAddress(const std::string& dottedAddress);

void AddNetworkMessageID(int32_t id);
void RemoveNetworkMessageID(int32_t id);
// The index of the id in the registry, or -1.
int32_t FindNetworkMessageID(int32_t id);
// When true the listener also keeps messages sent from this machine.
void SetAcceptOwnMessages(bool accept);
// Starts the listener again on the support's port after it ended.
void RestartNetworkListener();

// The support's state as text: sockets, port, the host's addresses and the own-address
// tracking.
void GetNetworkSupportStatus(GString& text);
// Whether the machine has a network connection and the URL's host (a leading "http://" and
// any path or port removed) resolves.
bool IsInternetHostReachable(const char* url);
// The hardware addresses of the machine's network interfaces (the loopback one left out);
// true when there is one at least.
bool GetEtherAddresses(GTable<GString>& addresses);

// Parses a datagram into the message (id, value, data) with the sender's address text as its
// tag; false when the datagram does not begin with the tag or lacks one of its commas.
bool ParseNetworkDatagram(const char* bytes, size_t length, const char* sender, GNetworkMessage& message);
// The message as a datagram.
void FormatNetworkDatagram(const GNetworkMessage& message, std::string& datagram);

// State of the support, for callers that wait for it.
int32_t GetNetworkSupportPort();
bool IsNetworkListenerRunning();
// Whether a listener thread exists that the support has not joined yet.
bool HasNetworkListenerThread();
bool HasOwnAddressChanged();
// Datagrams the listener has handled (kept or dropped) since the process started; a caller
// waits until the count reaches `count` or `timeoutMs` passed, and learns which happened.
uint64_t GetNetworkListenerDatagramCount();
bool WaitForNetworkListenerDatagrams(uint64_t count, int timeoutMs);

// The firewall helpers. This platform offers no firewall programming interface, so
// IsFirewallAPIAvailable answers false, the support opens nothing, and each helper writes its
// diagnostic line and answers the "class not registered" result.
using GNFirewallProfile = void*;
constexpr long kGNFirewallNotAvailable = static_cast<long>(0x80040154L);
constexpr long kGNFirewallNoProfile = static_cast<long>(0x80004003L);
constexpr int32_t kGNFirewallProtocolUDP = 17;
constexpr const char* kGNFirewallPortName = "Brenmoor Port";

bool IsFirewallAPIAvailable();
long OpenFirewallPort(int32_t port);
long GetCurrentFirewallProfile(GNFirewallProfile& profile);
long AddFirewallPort(GNFirewallProfile profile, int32_t port, int32_t protocol, const char* name);
long IsFirewallPortOpen(GNFirewallProfile profile, int32_t port, int32_t protocol, bool& open);
long IsFirewallOn(GNFirewallProfile profile, bool& on);
long TurnFirewallOn(GNFirewallProfile profile);
long TurnFirewallOff(GNFirewallProfile profile);
long IsApplicationAuthorized(GNFirewallProfile profile, const char* imagePath, bool& authorized);
long AuthorizeApplication(GNFirewallProfile profile, const char* imagePath, const char* name);
