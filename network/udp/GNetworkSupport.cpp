/*
 * Runs a background thread that turns UDP datagrams into stored messages, and sends messages as
 * broadcasts from a short-lived socket per call. A datagram passes from ListenerMain to
 * HandleDatagram, which checks the sender, parses the text, looks the id up in the registry and
 * adds the message to the store. Everything shares the one SupportState behind State(): lock
 * guards the ids and the broadcast address, endLock guards the listener's end and its count.
 * StartNetworkSupport with a port other than 0 comes first; stopping and restarting do nothing
 * while the port is 0.
 */
#include "GNetworkSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {
namespace TARVEX_UNITY_ID {

// The listener thread reaches this state at the same time as the callers, so what both use is
// atomic or guarded by one of the mutexes. The thread handle, wakeFd and socketsInitialized have
// no guard: start, stop and restart change them and must not overlap.
struct SupportState {
    // Guards the id registry; the listener holds it while it checks the registry and stores.
    std::mutex lock;
    std::vector<int32_t> ids;
    std::atomic<int32_t> port{0};
    bool socketsInitialized = false;
    std::atomic<bool> listenerRunning{false};
    std::atomic<bool> acceptOwn{false};
    // Latches: once set it stays true, also across a stop and a new start.
    std::atomic<bool> addressChanged{false};
    // 0 means that no address has been remembered yet, so the first one found does not count as a
    // change.
    std::atomic<uint32_t> rememberedAddress{0};  // network byte order
    std::string broadcastAddress = "255.255.255.255";
    std::thread listener;
    // An eventfd that makes the listener's poll return at a stop; -1 while there is no listener.
    int wakeFd = -1;
    // The listener's end and its count of handled datagrams, for those who wait for them.
    std::mutex endLock;
    std::condition_variable endSignal;
    // True from the start, so that a stop without a launched listener does not wait.
    bool listenerEnded = true;
    uint64_t handled = 0;
};

// Built on first use and destroyed at process exit. The listener must be joined by then, because
// destroying a joinable std::thread terminates the program.
SupportState& State() {
    static SupportState state;
    return state;
}

// Returns the distinct IPv4 addresses of a name in the resolver's order, or an empty list when the
// lookup fails. The AF_INET hint is what makes the cast to sockaddr_in valid.
std::vector<uint32_t> ResolveAddresses(const char* name) {
    std::vector<uint32_t> result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return result;
    for (addrinfo* a = found; a; a = a->ai_next) {
        uint32_t address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        if (std::find(result.begin(), result.end(), address) == result.end()) result.push_back(address);
    }
    freeaddrinfo(found);
    return result;
}

bool ReadHostName(std::string& name) {
    // One byte more than gethostname may fill, and zeroed, so the name is terminated even when it
    // was cut.
    char buffer[257] = {};
    if (gethostname(buffer, 256) != 0) return false;
    name = buffer;
    return true;
}

// The IPv4 addresses of the machine's interfaces that are up.
std::vector<uint32_t> InterfaceAddresses() {
    std::vector<uint32_t> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    // An interface without an address has a null ifa_addr, so that is tested before the family.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && (a->ifa_flags & IFF_UP))
            result.push_back(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    freeifaddrs(list);
    return result;
}

// Four bytes in network order read as one little-endian signed 32-bit number.
long AddressAsNumber(uint32_t networkOrder) {
    // Reading single bytes gives the same number on any host byte order. The bytes 127, 0, 0, 1
    // give 0x0100007F, which is 16777343; a last byte of 128 or more gives a negative number, as
    // 10, 0, 0, 200 gives -939524086.
    const auto* b = reinterpret_cast<const unsigned char*>(&networkOrder);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Tracks the own address and tells whether the sender is this machine. The host name's
// addresses decide as well as the addresses of the interfaces: a host name often resolves to
// a loopback address while the machine's own messages arrive from an interface address.
bool IsOwnSender(SupportState& s, const std::string& hostName, uint32_t sender) {
    // Resolved anew for each datagram, which is how a changed address gets noticed; a slow lookup
    // holds up the listener for as long.
    std::vector<uint32_t> addresses = ResolveAddresses(hostName.c_str());
    bool own = std::find(addresses.begin(), addresses.end(), sender) != addresses.end();
    const uint32_t remembered = s.rememberedAddress.load();
    // The address counts as changed only when the remembered one has left the list: with A
    // remembered, the list B, A changes nothing, while the list B sets the flag and remembers B. A
    // failed lookup keeps the old address.
    if (!addresses.empty() && std::find(addresses.begin(), addresses.end(), remembered) == addresses.end()) {
        if (remembered != 0) s.addressChanged = true;
        s.rememberedAddress = addresses.front();
    }
    if (!own) {
        std::vector<uint32_t> interfaces = InterfaceAddresses();
        own = std::find(interfaces.begin(), interfaces.end(), sender) != interfaces.end();
    }
    return own;
}

void HandleDatagram(SupportState& s, const std::string& hostName, const char* bytes, size_t length,
                    const sockaddr_in& from) {
    // IsOwnSender stands first because it also updates the remembered address; with the operands
    // swapped, accepting own messages would switch that tracking off.
    if (IsOwnSender(s, hostName, from.sin_addr.s_addr) && !s.acceptOwn) return;
    // The address is in network order, so its bytes in memory are already the dotted parts from
    // left to right.
    const auto* a = reinterpret_cast<const unsigned char*>(&from.sin_addr.s_addr);
    char sender[32];
    std::snprintf(sender, sizeof sender, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    GNetworkMessage message(-1, 0);
    // Id 0 is the stop's wake-up message and is dropped here. A datagram whose id is not a number
    // is dropped too, since atoi turns it into 0.
    if (!ParseNetworkDatagram(bytes, length, sender, message) || message.GetID() == 0) return;
    // Held over both the check and the Add, so once RemoveNetworkMessageID has returned, no
    // message accepted through the removed entry is still on its way to the store.
    std::lock_guard<std::mutex> hold(s.lock);
    if (FindNetworkMessageID(-1) >= 0 || FindNetworkMessageID(message.GetID()) >= 0)
        GetNetworkMessageStore().Add(message);
}

// The thread owns socketFd and closes it; wakeFd stays with the support, which closes it after the
// join. Without a host name the thread ends at once, and RestartNetworkListener can then try
// again.
void ListenerMain(int socketFd, int wakeFd) {
    SupportState& s = State();
    std::string hostName;
    if (ReadHostName(hostName)) {
        std::vector<char> buffer(kGNListenerMaxDatagram);
        while (s.listenerRunning) {
            pollfd waits[2] = {{socketFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            // A signal can interrupt poll; going round again checks listenerRunning first.
            if (poll(waits, 2, -1) < 0) continue;
            // Checked before the socket, so a stop goes ahead of datagrams that are still queued.
            if (waits[1].revents) break;  // the stop's wake-up
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // poll can report a datagram that the kernel then discards, for instance for a bad
            // checksum. Without MSG_DONTWAIT the thread would block here, where the wake-up cannot
            // reach it.
            ssize_t n = recvfrom(socketFd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) continue;
            HandleDatagram(s, hostName, buffer.data(), static_cast<size_t>(n), from);
            // Counted only after the handling, so a waiter that sees the new count finds a kept
            // message already in the store. Dropped datagrams count as well.
            std::lock_guard<std::mutex> hold(s.endLock);
            ++s.handled;
            s.endSignal.notify_all();
        }
    }
    close(socketFd);
    // Comes after the close, so whoever sees listenerEnded can rely on the thread having given up
    // its socket.
    std::lock_guard<std::mutex> hold(s.endLock);
    s.listenerEnded = true;
    s.endSignal.notify_all();
}

// Opens the listener's socket bound to the port (address reuse allowed); -1 on failure.
int OpenListenerSocket(int32_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    // Must precede bind to have an effect; it lets several programs on one machine bind the same
    // UDP port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the listener thread on a freshly bound socket; nothing runs when that fails.
void LaunchListener(SupportState& s) {
    // A thread that has ended but was not joined is still joinable, so a restart has to join it
    // before coming here.
    if (s.listener.joinable()) return;
    int fd = OpenListenerSocket(s.port);
    // The counter starts at 0, so poll does not see the eventfd as readable until StopListener
    // writes to it. A failed socket and a failed eventfd both end in the branch below.
    int wake = fd >= 0 ? eventfd(0, EFD_CLOEXEC) : -1;
    if (wake < 0) {
        if (fd >= 0) close(fd);
        s.listenerRunning = false;
        return;
    }
    s.wakeFd = wake;
    {
        // Cleared before the thread exists; done later, it could overwrite the end of a thread
        // that finished at once.
        std::lock_guard<std::mutex> hold(s.endLock);
        s.listenerEnded = false;
    }
    // Also set before the thread exists, since the loop would otherwise see false and end
    // immediately.
    s.listenerRunning = true;
    try {
        // From here on the thread owns fd. If the constructor throws, no thread took it over, so
        // both descriptors are closed and the state goes back to having no listener.
        s.listener = std::thread(ListenerMain, fd, wake);
    } catch (const std::system_error&) {
        close(fd);
        close(wake);
        s.wakeFd = -1;
        s.listenerRunning = false;
        std::lock_guard<std::mutex> hold(s.endLock);
        s.listenerEnded = true;
    }
}

void StopListener(SupportState& s) {
    s.listenerRunning = false;
    // Needs the port, which StopNetworkSupport therefore resets only afterwards. The eventfd below
    // wakes the listener even when this datagram does not arrive.
    BroadcastNetworkMessage(GNetworkMessage(0, 0));
    if (s.wakeFd >= 0) {
        // An eventfd takes writes of eight bytes; adding 1 makes it readable.
        uint64_t one = 1;
        if (write(s.wakeFd, &one, sizeof one) < 0) {
            // The eventfd cannot be full after one write; the wait below still bounds the stop.
        }
    }
    {
        std::unique_lock<std::mutex> hold(s.endLock);
        // The predicate is tested before waiting, so an end that has already happened is not
        // missed. The join follows whether or not the second ran out.
        s.endSignal.wait_for(hold, std::chrono::milliseconds(1000), [&] { return s.listenerEnded; });
    }
    if (s.listener.joinable()) s.listener.join();
    // Closed only after the join, because the thread polls this descriptor until it ends.
    if (s.wakeFd >= 0) close(s.wakeFd);
    s.wakeFd = -1;
}

// Prints one diagnostic line and hands the result back, so that a helper can fail in a single
// return. The format must hold one conversion for an unsigned long; the mask keeps a sign-extended
// code to eight hex digits.
long FirewallFailure(const char* format, long result) {
    std::printf(format, static_cast<unsigned long>(result) & 0xFFFFFFFFUL);
    std::fflush(stdout);
    return result;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

bool StartNetworkSupport(int32_t port) {
    SupportState& s = State();
    s.port = port;
    if (port != 0 && port != 8000) OpenFirewallPort(port);
    // A repeated start while the support is initialized launches no second listener.
    if (port == 0 || s.socketsInitialized) return true;
    // Set even if the launch then fails, which is what allows RestartNetworkListener to try again
    // later.
    s.socketsInitialized = true;
    LaunchListener(s);
    return true;
}

// A second stop finds port 0 and returns. The registered ids, the broadcast address and the
// datagram count survive a stop.
void StopNetworkSupport() {
    SupportState& s = State();
    if (s.port == 0) return;
    if (s.socketsInitialized) StopListener(s);
    s.socketsInitialized = false;
    s.port = 0;
}

void RestartNetworkListener() {
    SupportState& s = State();
    if (s.port == 0 || !s.socketsInitialized) return;
    // No joinable thread means that the last launch failed, so there is nothing to clean up before
    // the next one.
    if (s.listener.joinable()) {
        std::unique_lock<std::mutex> hold(s.endLock);
        if (!s.listenerEnded) return;  // still running
        hold.unlock();
        s.listener.join();
        if (s.wakeFd >= 0) close(s.wakeFd);
        s.wakeFd = -1;
    }
    LaunchListener(s);
}

// Works without a listener. The result is that of close, so 0 does not say that the datagram was
// sent.
int BroadcastNetworkMessage(const GNetworkMessage& message) {
    SupportState& s = State();
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    // The local port stays 0, so the system picks a free one and the send does not compete for the
    // listener's port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Sending to a broadcast address is refused on a socket without SO_BROADCAST.
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
        std::string datagram;
        FormatNetworkDatagram(message, datagram);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(s.port.load()));
        std::string target;
        {
            // The address is copied so that the lock is not held during the send.
            std::lock_guard<std::mutex> hold(s.lock);
            target = s.broadcastAddress;
        }
        // Only dotted IPv4 text is accepted; with a host name or malformed text nothing is sent.
        if (inet_pton(AF_INET, target.c_str(), &to.sin_addr) == 1)
            sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    return close(fd);
}

void SetNetworkBroadcastAddress(const std::string& dottedAddress) {
    SupportState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.broadcastAddress = dottedAddress;
}

// An id beyond the limit is ignored without notice. Duplicates are kept and use up room, so an id
// added twice must be removed twice.
void AddNetworkMessageID(int32_t id) {
    SupportState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (static_cast<int>(s.ids.size()) < kGNMaxMessageIDs) s.ids.push_back(id);
}

void RemoveNetworkMessageID(int32_t id) {
    SupportState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = std::find(s.ids.begin(), s.ids.end(), id);
    // Later entries move down by one, so an index from FindNetworkMessageID holds only until the
    // next removal.
    if (it != s.ids.end()) s.ids.erase(it);
}

// Takes no lock: the listener calls it while it holds the support's lock.
int32_t FindNetworkMessageID(int32_t id) {
    const std::vector<int32_t>& ids = State().ids;
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int32_t>(it - ids.begin());
}

void SetAcceptOwnMessages(bool accept) {
    State().acceptOwn = accept;
}

// Looks the host name up again, so the call can block, but leaves the remembered address alone.
void GetNetworkSupportStatus(GString& text) {
    SupportState& s = State();
    std::string out = "\nNetworkSupport";
    out += "\n\tSocketsInitialized = ";
    out += s.socketsInitialized ? "true" : "false";
    out += "\n\tPortNumber = " + std::to_string(s.port.load());
    std::string hostName;
    if (!ReadHostName(hostName)) {
        out += "\n\tError retrieving hostname.";
    } else {
        std::vector<uint32_t> addresses = ResolveAddresses(hostName.c_str());
        if (!addresses.empty()) {
            out += "\n\tNo error while getting gethostbyname.";
            for (uint32_t a : addresses) out += "\n\tIP address = " + std::to_string(AddressAsNumber(a));
        } else {
            out += "\n\tError while getting gethostbyname.";
        }
    }
    out += "\n\tOurIPAddressHasChanged = ";
    out += s.addressChanged ? "true" : "false";
    out += "\n\tOurIPAddressRemembered = " + std::to_string(AddressAsNumber(s.rememberedAddress.load()));
    text = GString(out);
}

bool IsInternetHostReachable(const char* url) {
    // Connected: an interface other than the loopback one is up and running with an address.
    bool connected = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a && !connected; a = a->ifa_next)
            connected = a->ifa_addr && a->ifa_addr->sa_family == AF_INET && (a->ifa_flags & IFF_UP) &&
                        (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
        freeifaddrs(list);
    }
    if (!connected || !url) return false;
    std::string host = url;
    if (host.compare(0, 7, "http://") == 0) host.erase(0, 7);
    // Cuts at the first slash or colon, so host:8080/a gives host; with neither present the whole
    // text stays.
    host = host.substr(0, host.find_first_of("/:"));
    if (host.empty()) return false;
    // Only the name is resolved; nothing is sent to the host.
    return !ResolveAddresses(host.c_str()).empty();
}

bool GetEtherAddresses(GTable<GString>& addresses) {
    std::vector<std::string> names;
    if (DIR* dir = opendir("/sys/class/net")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && std::string(entry->d_name) != "lo") names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives no fixed order, so sorting keeps the result stable between calls.
    std::sort(names.begin(), names.end());
    bool any = false;
    for (const std::string& name : names) {
        std::ifstream file("/sys/class/net/" + name + "/address");
        std::string address;
        // Interfaces without a hardware address show an empty or all-zero one and are skipped.
        if (!std::getline(file, address) || address.empty() || address == "00:00:00:00:00:00") continue;
        addresses.Append(GString(address));
        any = true;
    }
    return any;
}

// Leaves the message untouched when it returns false. The tag has 15 characters, so the id starts
// at 16: after the tag, ",7,42,hi" gives id 7, value 42 and the data "hi". Only two commas are
// searched for, so the data may contain more.
bool ParseNetworkDatagram(const char* bytes, size_t length, const char* sender, GNetworkMessage& message) {
    const size_t tagLength = std::char_traits<char>::length(kGNDatagramTag);
    // The length test comes first so that the comparison stays inside the received bytes, which
    // have no terminator.
    if (!bytes || length <= tagLength || std::char_traits<char>::compare(bytes, kGNDatagramTag, tagLength) != 0)
        return false;
    const std::string text(bytes, length);
    size_t start = tagLength + 1;
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) return false;
    const int32_t id = std::atoi(text.substr(start, comma - start).c_str());
    start = comma + 1;
    comma = text.find(',', start);
    if (comma == std::string::npos) return false;
    const int32_t value = std::atoi(text.substr(start, comma - start).c_str());
    message.SetIDAndValue(id, value);
    message.SetData(bytes + comma + 1, length - comma - 1);
    message.SetTag(sender ? sender : "");
    return true;
}

void FormatNetworkDatagram(const GNetworkMessage& message, std::string& datagram) {
    char head[64];
    // The head needs at most 41 bytes: 15 for the tag, 3 commas, two numbers of up to 11
    // characters and the terminator.
    std::snprintf(head, sizeof head, "%s,%i,%i,", kGNDatagramTag, message.GetID(), message.GetValue());
    datagram = head;
    datagram += message.GetData();
}

int32_t GetNetworkSupportPort() {
    return State().port;
}
// Reads listenerEnded because listenerRunning turns false as soon as a stop begins, while the
// thread may still be working.
bool IsNetworkListenerRunning() {
    SupportState& s = State();
    std::lock_guard<std::mutex> hold(s.endLock);
    return !s.listenerEnded;
}
bool HasNetworkListenerThread() {
    return State().listener.joinable();
}
bool HasOwnAddressChanged() {
    return State().addressChanged;
}
uint64_t GetNetworkListenerDatagramCount() {
    SupportState& s = State();
    std::lock_guard<std::mutex> hold(s.endLock);
    return s.handled;
}
// Since the count is not reset, take it before sending and wait for a higher one. A listener that
// ends does not satisfy the wait, which then lasts until the timeout.
bool WaitForNetworkListenerDatagrams(uint64_t count, int timeoutMs) {
    SupportState& s = State();
    std::unique_lock<std::mutex> hold(s.endLock);
    return s.endSignal.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return s.handled >= count; });
}

// ---- firewall ----

bool IsFirewallAPIAvailable() {
    return false;
}

long OpenFirewallPort(int32_t port) {
    // Returns 0 without printing, so callers see success although no port was opened.
    if (!IsFirewallAPIAvailable()) return 0;
    GNFirewallProfile profile = nullptr;
    long result = GetCurrentFirewallProfile(profile);
    if (result == 0) result = AddFirewallPort(profile, port, kGNFirewallProtocolUDP, kGNFirewallPortName);
    return result;
}

long GetCurrentFirewallProfile(GNFirewallProfile& profile) {
    profile = nullptr;
    return FirewallFailure("CoCreateInstance failed: 0x%08lx\n", kGNFirewallNotAvailable);
}

long AddFirewallPort(GNFirewallProfile profile, int32_t port, int32_t protocol, const char* name) {
    (void)profile;
    (void)port;
    (void)protocol;
    (void)name;
    return FirewallFailure("get_GloballyOpenPorts failed: 0x%08lx\n", kGNFirewallNoProfile);
}

long IsFirewallPortOpen(GNFirewallProfile profile, int32_t port, int32_t protocol, bool& open) {
    (void)profile;
    (void)port;
    (void)protocol;
    // The output is set before failing, so the caller does not read an uninitialized value.
    open = false;
    return FirewallFailure("get_GloballyOpenPorts failed: 0x%08lx\n", kGNFirewallNoProfile);
}

long IsFirewallOn(GNFirewallProfile profile, bool& on) {
    (void)profile;
    on = false;
    return FirewallFailure("get_FirewallEnabled failed: 0x%08lx\n", kGNFirewallNoProfile);
}

// Writes two diagnostic lines, one from IsFirewallOn and one of its own, both with the same code.
long TurnFirewallOn(GNFirewallProfile profile) {
    bool on = false;
    long result = IsFirewallOn(profile, on);
    return FirewallFailure("WindowsFirewallIsOn failed: 0x%08lx\n", result);
}

long TurnFirewallOff(GNFirewallProfile profile) {
    bool on = false;
    long result = IsFirewallOn(profile, on);
    return FirewallFailure("WindowsFirewallIsOn failed: 0x%08lx\n", result);
}

long IsApplicationAuthorized(GNFirewallProfile profile, const char* imagePath, bool& authorized) {
    (void)profile;
    (void)imagePath;
    authorized = false;
    return FirewallFailure("get_AuthorizedApplications failed: 0x%08lx\n", kGNFirewallNoProfile);
}

long AuthorizeApplication(GNFirewallProfile profile, const char* imagePath, const char* name) {
    (void)name;
    bool authorized = false;
    long result = IsApplicationAuthorized(profile, imagePath, authorized);
    return FirewallFailure("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", result);
}
