// The directory (LDAP) component of the network component library, over libldap. A bind
// opens the connection (TLS from the start, or StartTLS, with the server's certificate
// always verified); a search runs until its final result and reports every entry through the
// search-result event, during which the entry's attributes can be read by index.
#include "NetComponentSupport.h"
#include <ldap.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GNComponentABILdap.h"

namespace {

// State of one directory handle. `ld` can exist without a usable session, for instance after a
// bind that timed out, so `connected` is set only by a successful bind and a search asks for both.
struct NetLdap : NetCompHandle {
    ~NetLdap();
    LDAP* ld = nullptr;
    std::string server, dn, password, caFile;
    // `scope` is 0 for the base entry, 1 for one level, 2 for the subtree. `tlsMode` 0 chooses by
    // scheme and port and tries StartTLS otherwise, 1 starts TLS at once, 2 insists on StartTLS.
    int port = 389, version = 3, scope = 2, timeout = 60, tlsMode = 0, allowPlainBind = 0;
    int connected = 0;
    int lastErrorCode = 0;
    // Atomic because one thread raises it while another is inside the search loop.
    std::atomic<bool> interrupt{false};
    // The attributes of the entry being reported, flattened (name, value).
    std::vector<std::pair<std::string, std::string>> attributes;
};

void NetLdapEmitResult(NetLdap* c, int event, int code, const std::string& description) {
    if (!c->sink) return;
    // The record borrows the caller's string, so the sink may use the text only during the call.
    NetCompLdapResult rec{code, description.c_str()};
    c->sink(c->owner, event, &rec);
}

// Records a failure as the last error, reports it through the error event and returns it.
int NetLdapFail(NetLdap* c, int code, const std::string& text) {
    // Code and text are stored before the event goes out, so a handler that asks for the last
    // error already reads this one.
    c->lastErrorCode = code;
    c->lastError = text;
    if (c->sink) {
        NetCompLdapError rec{code, c->lastError.c_str()};
        c->sink(c->owner, kNetCompLdapError, &rec);
    }
    return code;
}

// The server's diagnostic text for the last operation, else the standard wording of the code.
std::string NetLdapDiagnostic(LDAP* ld, int code) {
    std::string text;
    char* diagnostic = nullptr;
    // The library allocates the diagnostic; it is copied and freed here, and an empty one counts
    // as none.
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS && diagnostic) {
        text = diagnostic;
        ldap_memfree(diagnostic);
    }
    if (text.empty()) text = ldap_err2string(code);
    return text;
}

// Works in any state. The pointer is nulled after the unbind, so a later close, from a new bind or
// the destructor, does not release the handle twice.
void NetLdapClose(NetLdap* c) {
    if (c->ld) ldap_unbind_ext_s(c->ld, nullptr, nullptr);
    c->ld = nullptr;
    c->connected = 0;
}

// A failure of the library (negative codes) as a component result code.
int NetLdapLibraryFailure(NetLdap* c, int rc, bool connecting) {
    // Read before the switch, because the diagnostic lives in the handle that some cases close.
    std::string text = NetLdapDiagnostic(c->ld, rc);
    std::string wording = ldap_err2string(rc);
    // Without a diagnostic both strings are equal and the wording stands alone; otherwise the
    // result is "wording: diagnostic".
    if (text != wording) text = wording + ": " + text;
    switch (rc) {
        // A lost server closes the handle, while a timeout or a filter error leaves it open, so an
        // established session can search again. During a bind `connected` is still 0, so a handle
        // left open there is refused by a search and closed by the next bind.
        case LDAP_SERVER_DOWN:
            NetLdapClose(c);
            return NetLdapFail(c, connecting ? kNetCompRefused : kNetCompDropped, text);
        case LDAP_TIMEOUT:
            return NetLdapFail(c, kNetCompTimeout, text);
        case LDAP_CONNECT_ERROR:
            // Raised when the TLS negotiation or the certificate check fails.
            NetLdapClose(c);
            return NetLdapFail(c, kNetCompTLSFailed, text);
        case LDAP_FILTER_ERROR:
            return NetLdapFail(c, kNetCompLdapFilterError, text);
        default:
            return NetLdapFail(c, kNetCompLdapProtocol, text);
    }
}

bool NetLdapIsHostChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' ||
           ch == '_';
}

bool NetLdapIsIPv6(const std::string& host) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

// True when a TCP connection to the server can be opened within the timeout: tells a
// failed TLS negotiation from a server that is not there.
bool NetLdapCanReach(const std::string& host, int port, int seconds) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    bool reached = false;
    for (addrinfo* a = found; a && !reached; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll bounds the wait.
        // The limit applies to each address in turn: two silent ones at 60 seconds take 120.
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            // A socket also becomes writable when its connection attempt fails, so SO_ERROR must
            // be 0 as well before the server counts as reached.
            reached = poll(&p, 1, seconds * 1000) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                      error == 0;
        }
        close(s);
    }
    freeaddrinfo(found);
    return reached;
}

// Splits the server name into the host and whether TLS starts at once; an "ldap://" or
// "ldaps://" URL may name a port. Only host names and addresses pass, so that nothing else
// can reach the URL handed to the library.
bool NetLdapParseServer(const std::string& server, std::string& host, int& port, bool& ldaps, bool& schemeGiven) {
    std::string rest = server;
    ldaps = schemeGiven = false;
    auto startsWith = [&](const char* prefix) { return rest.compare(0, std::strlen(prefix), prefix) == 0; };
    if (startsWith("ldaps://")) {
        ldaps = schemeGiven = true;
        rest = rest.substr(8);
    } else if (startsWith("ldap://")) {
        schemeGiven = true;
        rest = rest.substr(7);
    }
    // Just one closing slash is dropped; a path such as "host/x" keeps its slash and fails the
    // character check below.
    if (schemeGiven && !rest.empty() && rest.back() == '/') rest.pop_back();
    std::string portText;
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            // A port in the server name is accepted only together with a scheme; without one it
            // has to come from the port property.
            if (after[0] != ':' || !schemeGiven) return false;
            portText = after.substr(1);
        }
        if (!NetLdapIsIPv6(host)) return false;
    } else if (std::count(rest.begin(), rest.end(), ':') > 1) {
        host = rest;  // a bare IPv6 address
        // With several colons an address cannot be told from an address plus port, so a URL has to
        // put it in brackets.
        if (schemeGiven || !NetLdapIsIPv6(host)) return false;
    } else {
        size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            if (!schemeGiven) return false;
            portText = rest.substr(colon + 1);
        }
        for (char ch : host)
            if (!NetLdapIsHostChar(ch)) return false;
    }
    if (host.empty()) return false;
    if (!portText.empty()) {
        // At most five digits keeps stoi within int; the range check then rejects 0 and 65536 to
        // 99999.
        if (portText.size() > 5) return false;
        for (char ch : portText)
            if (ch < '0' || ch > '9') return false;
        port = std::stoi(portText);
        if (port <= 0 || port > 65535) return false;
    }
    return true;
}

// Opens a new connection in a fixed order: parse, resolve, create the handle, set its options,
// secure the channel, and only then send the password. It returns 0 once the server has answered,
// even with a refusal; the caller learns which from the result event or the connected property.
int NetLdapBind(NetLdap* c) {
    NetLdapClose(c);
    c->lastError.clear();
    c->lastErrorCode = 0;
    std::string host;
    int port = c->port;
    bool ldaps = false, schemeGiven = false;
    if (c->server.empty() || !NetLdapParseServer(c->server, host, port, ldaps, schemeGiven))
        return NetLdapFail(c, kNetCompLdapInvalidServer, "The server name is invalid");
    if (port <= 0 || port > 65535) return NetLdapFail(c, kNetCompLdapInvalidPort, "Invalid port");
    if (c->tlsMode == 1 || (c->tlsMode == 0 && !schemeGiven && port == 636)) ldaps = true;
    if (c->tlsMode == 2) ldaps = false;

    // A name that does not resolve is told apart from a server that does not answer.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return NetLdapFail(c, kNetCompHostNotFound, "Host not found: " + host);
    freeaddrinfo(found);

    // An IPv6 address gets its brackets back, since its colons would otherwise run into the port.
    std::string url = std::string(ldaps ? "ldaps://" : "ldap://") +
                      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) +
                      "/";
    // This only parses the URL and creates the handle; the network is first used by StartTLS or
    // the bind, so the options below are set in time.
    if (ldap_initialize(&c->ld, url.c_str()) != LDAP_SUCCESS || !c->ld) {
        c->ld = nullptr;
        return NetLdapFail(c, kNetCompLdapInvalidServer, "The server name is invalid");
    }
    int version = c->version == 2 ? LDAP_VERSION2 : LDAP_VERSION3;
    ldap_set_option(c->ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Keeps libldap from following referrals to other servers by itself.
    ldap_set_option(c->ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval limit{c->timeout > 0 ? c->timeout : 60, 0};
    ldap_set_option(c->ld, LDAP_OPT_NETWORK_TIMEOUT, &limit);
    ldap_set_option(c->ld, LDAP_OPT_TIMEOUT, &limit);
    // The server's certificate is always checked; a CA file adds trusted issuers for this
    // connection alone.
    int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(c->ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (!c->caFile.empty()) {
        ldap_set_option(c->ld, LDAP_OPT_X_TLS_CACERTFILE, c->caFile.c_str());
        // Zero asks for a client context. The context is built from the TLS options set so far, so
        // this must follow them, and a CA file that cannot be loaded shows up here, before
        // anything is sent.
        int isServer = 0;
        if (ldap_set_option(c->ld, LDAP_OPT_X_TLS_NEWCTX, &isServer) != LDAP_OPT_SUCCESS) {
            NetLdapClose(c);
            return NetLdapFail(c, kNetCompTLSFailed, "Cannot load the trusted certificates: " + c->caFile);
        }
    }

    bool secure = ldaps;
    if (!ldaps) {
        // A negative code comes from the library, such as a failed handshake or certificate check,
        // and ends the bind rather than falling back to clear text. A positive code is the
        // server's own refusal, which only mode 2 treats as fatal.
        int rc = ldap_start_tls_s(c->ld, nullptr, nullptr);
        if (rc == LDAP_SUCCESS) {
            secure = true;
        } else if (rc < 0) {
            return NetLdapLibraryFailure(c, rc, true);
        } else if (c->tlsMode == 2) {
            // The text is built before the close because the diagnostic is read from the handle.
            std::string text = "The server offers no TLS: " + NetLdapDiagnostic(c->ld, rc);
            NetLdapClose(c);
            return NetLdapFail(c, kNetCompTLSRequired, text);
        }
        // Otherwise the server declined StartTLS and the connection goes on in the clear.
    }
    // Must stay ahead of the bind, which is what sends the password. An empty password passes
    // because there is none to expose.
    if (!secure && !c->password.empty() && !c->allowPlainBind) {
        NetLdapClose(c);
        return NetLdapFail(c, kNetCompTLSRequired, "The server offers no TLS and a bind in the clear is not allowed");
    }

    // Points into the handle's own string without copying; the explicit length keeps any zero
    // bytes in the password.
    berval credentials{static_cast<ber_len_t>(c->password.size()), const_cast<char*>(c->password.data())};
    int rc = ldap_sasl_bind_s(c->ld, c->dn.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    if (rc == LDAP_SERVER_DOWN && ldaps && NetLdapCanReach(host, port, c->timeout > 0 ? c->timeout : 60)) {
        // The server answers but the TLS negotiation failed: most often its certificate.
        NetLdapClose(c);
        return NetLdapFail(c, kNetCompTLSFailed, "Unable to validate the server certificate or negotiate TLS");
    }
    if (rc < 0) return NetLdapLibraryFailure(c, rc, true);
    // A result from the server, success or refusal, goes to the result event.
    NetLdapEmitResult(c, kNetCompLdapResult, rc, rc == LDAP_SUCCESS ? std::string() : NetLdapDiagnostic(c->ld, rc));
    // Done after the event, so a search started from inside the result handler is still refused,
    // and the diagnostic was read while the handle existed.
    if (rc == LDAP_SUCCESS)
        c->connected = 1;
    else
        NetLdapClose(c);
    return 0;
}

// Flattens the entry to one row per value, with the name only on an attribute's first row. "cn"
// with values a and b, then "mail" without values, gives (cn, a), ("", b), (mail, "").
void NetLdapCollectAttributes(NetLdap* c, LDAPMessage* entry) {
    c->attributes.clear();
    BerElement* ber = nullptr;
    for (char* name = ldap_first_attribute(c->ld, entry, &ber); name; name = ldap_next_attribute(c->ld, entry, ber)) {
        berval** values = ldap_get_values_len(c->ld, entry, name);
        bool first = true;
        for (int k = 0; values && values[k]; ++k) {
            // Built from pointer and length, since values may be binary and contain zero bytes.
            c->attributes.emplace_back(first ? std::string(name) : std::string(),
                                       std::string(values[k]->bv_val, values[k]->bv_len));
            first = false;
        }
        // `first` is still true when there were no values, so the attribute keeps a row of its
        // own.
        if (first) c->attributes.emplace_back(std::string(name), std::string());
        if (values) ldap_value_free_len(values);
        ldap_memfree(name);
    }
    // The 0 frees only the cursor, not the buffer, which belongs to the message.
    if (ber) ber_free(ber, 0);
}

// Searches below the DN property, the same one the bind uses as its name, so a caller wanting
// another base changes it in between. Returns 0 when the server's final result arrives, whatever
// its code; failures on this side go through the error event.
int NetLdapSearch(NetLdap* c, const std::string& filter) {
    if (!c->ld || !c->connected) return NetLdapFail(c, kNetCompLdapNotConnected, "You need to connect first");
    c->lastError.clear();
    c->lastErrorCode = 0;
    int scope = c->scope == 0 ? LDAP_SCOPE_BASE : c->scope == 1 ? LDAP_SCOPE_ONELEVEL : LDAP_SCOPE_SUBTREE;
    int seconds = c->timeout > 0 ? c->timeout : 60;
    timeval limit{seconds, 0};
    int msgid = 0;
    // A null filter makes libldap match every object class, and the size limit of 0 asks for no
    // limit on entries.
    int rc = ldap_search_ext(c->ld, c->dn.c_str(), scope, filter.empty() ? nullptr : filter.c_str(), nullptr, 0,
                             nullptr, nullptr, &limit, 0, &msgid);
    if (rc != LDAP_SUCCESS) return NetLdapLibraryFailure(c, rc, false);
    // The answers are awaited in short steps so that an interrupt from another thread ends
    // the search promptly.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (c->interrupt.load()) {
            // Abandoning drops this request alone; the session stays bound and can search again.
            ldap_abandon_ext(c->ld, msgid, nullptr, nullptr);
            return NetLdapFail(c, kNetCompInterrupted, "Operation interrupted");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ldap_abandon_ext(c->ld, msgid, nullptr, nullptr);
            return NetLdapFail(c, kNetCompTimeout, "The operation has timed out");
        }
        // Waits at most 200 ms, which bounds how long an interrupt or the deadline goes unnoticed
        // while the server is silent.
        timeval step{0, 200000};
        LDAPMessage* message = nullptr;
        int type = ldap_result(c->ld, msgid, LDAP_MSG_ONE, &step, &message);
        if (type == 0) continue;
        if (type < 0) {
            // ldap_result signals only that it failed, so the cause is read from the handle. If
            // that is not a negative library code, the server is taken as lost, which closes the
            // connection.
            int error = LDAP_OTHER;
            ldap_get_option(c->ld, LDAP_OPT_RESULT_CODE, &error);
            return NetLdapLibraryFailure(c, error < 0 ? error : LDAP_SERVER_DOWN, false);
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            char* entryDN = ldap_get_dn(c->ld, message);
            // Copied so that the library's string can be freed before the event and the record can
            // point to this one.
            std::string dn = entryDN ? entryDN : "";
            if (entryDN) ldap_memfree(entryDN);
            NetLdapCollectAttributes(c, message);
            if (c->sink) {
                NetCompLdapSearchResult rec{dn.c_str()};
                c->sink(c->owner, kNetCompLdapSearchResult, &rec);
            }
            // Attribute rows exist only during the event; afterwards the count is 0 and reads by
            // index give empty texts.
            c->attributes.clear();
            ldap_msgfree(message);
            continue;
        }
        if (type == LDAP_RES_SEARCH_RESULT) {
            int code = LDAP_OTHER;
            char* diagnostic = nullptr;
            // The final 1 makes the call free the message, so this branch has no ldap_msgfree of
            // its own.
            int parsed = ldap_parse_result(c->ld, message, &code, nullptr, &diagnostic, nullptr, nullptr, 1);
            std::string text = diagnostic && *diagnostic ? diagnostic : "";
            if (diagnostic) ldap_memfree(diagnostic);
            if (parsed != LDAP_SUCCESS) return NetLdapLibraryFailure(c, parsed, false);
            // On success the text may stay empty; an error without a diagnostic gets the standard
            // wording.
            if (code != LDAP_SUCCESS && text.empty()) text = ldap_err2string(code);
            NetLdapEmitResult(c, kNetCompLdapSearchComplete, code, text);
            return 0;
        }
        // Referrals and other messages are not followed.
        ldap_msgfree(message);
    }
}

NetLdap::~NetLdap() {
    NetLdapClose(this);
}

// The properties stored as they are set, and those handed out as they are kept.
const NetCompField<NetLdap> kNetLdapSetFields[] = {
    {kLdapPropDN, &NetLdap::dn},
    {kLdapPropPassword, &NetLdap::password},
    {kLdapPropServerName, &NetLdap::server},
    {kLdapPropTimeout, &NetLdap::timeout},
    {kLdapPropCAFile, &NetLdap::caFile},
};
// Password and CA file are not listed, so asking for either answers null.
const NetCompField<NetLdap> kNetLdapGetFields[] = {
    {kLdapPropConnected, &NetLdap::connected}, {kLdapPropDN, &NetLdap::dn},
    {kLdapPropServerName, &NetLdap::server},   {kLdapPropServerPort, &NetLdap::port},
    {kLdapPropTimeout, &NetLdap::timeout},
};

// Server, port, version and TLS settings take effect at the next bind, while DN, scope and timeout
// are also read afresh by each search. A rejected value leaves the old one in place, and an
// unknown property is ignored with 0.
int NetLdapSet(NetLdap* c, int property, int index, const void* value, int length) {
    (void)index;
    if (NetCompSetField(kNetLdapSetFields, c, property, value, length)) return 0;
    // From here on the pointer itself carries the integer, so it must not be dereferenced.
    const int number = NetCompNumber(value);
    switch (property) {
        case kLdapPropLdapVersion:
            if (number != 2 && number != 3) return kNetCompLdapProtocol;
            c->version = number;
            return 0;
        case kLdapPropSearchScope:
            if (number < 0 || number > 2) return kNetCompLdapProtocol;
            c->scope = number;
            return 0;
        case kLdapPropServerPort:
            if (number <= 0 || number > 65535) return kNetCompLdapInvalidPort;
            c->port = number;
            return 0;
        case kLdapPropTLSMode:
            if (number < 0 || number > 2) return kNetCompLdapProtocol;
            c->tlsMode = number;
            return 0;
        case kLdapPropAllowPlainBind:
            c->allowPlainBind = number ? 1 : 0;
            return 0;
        default:
            return 0;
    }
}

void* NetLdapGet(NetLdap* c, int property, int index, int* length) {
    auto text = [&](const std::string& s) { return c->TextResult(s, length); };
    // The sign is tested before the cast, which would turn -1 into a huge index.
    const bool inRange = index >= 0 && static_cast<size_t>(index) < c->attributes.size();
    switch (property) {
        case kLdapPropAttrCount:
            return NetCompNumberResult((c->attributes.size()));
        case kLdapPropAttrType:
            return text(inRange ? c->attributes[index].first : std::string());
        case kLdapPropAttrValue:
            return text(inRange ? c->attributes[index].second : std::string());
        default:
            return NetCompGetField(kNetLdapGetFields, c, property, length);
    }
}

int NetLdapDo(NetLdap* c, int method, int count, void** values, int* lengths) {
    // Any method other than the interrupt clears the flag first, so an interrupt raised while idle
    // does not cancel the next search. Only the search loop reads the flag; a bind ends through
    // its own timeouts.
    if (NetCompInterrupt(c->interrupt, method == kLdapDoInterrupt)) return 0;
    switch (method) {
        case kLdapDoBind:
            return NetLdapBind(c);
        case kLdapDoSearch:
            return NetLdapSearch(c, NetCompParam(0, count, values, lengths));
        case kLdapDoUnbind:
            NetLdapClose(c);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

// Without a handle, set and do answer kNetCompLdapProtocol, the same code that an out-of-range
// version, scope or TLS mode gives.
NET_COMP_EXPORTS(LDAP, NetLdap, kNetCompLdapProtocol, NetLdapSet, NetLdapGet, NetLdapDo)
NET_COMP_EXPORT_ERROR_CODE(LDAP, NetLdap, lastErrorCode)
