/*
 * Moves packed calls and answers over a stream socket. WriteFrame and ReadFrame put the length in
 * front of the payload and loop through SendAll and ReceiveAll, because one send or recv may move
 * just part of the bytes. Before each of these transfers AwaitReady checks the deadline, which is
 * a fixed moment and so covers the frame as a whole. The pack and unpack functions build and take
 * apart the dictionaries that travel inside the frames and do not touch a socket.
 */
#include "QXM_Transport.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "QXM_Exceptions.h"

namespace QXM_Transport {
namespace {
// Waits until the socket is ready for `events` or the deadline passes (which raises).
void AwaitReady(int socket, short events, Deadline deadline) {
    // Without a deadline there is no poll; the send or recv itself waits, limited by the timeout
    // options of the socket.
    if (deadline == kNoDeadline) return;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The rest is cut to whole milliseconds, so less than one millisecond left already counts
        // as over.
        if (left.count() <= 0)
            QX_THROW(QXM_EException(QX_TString("The server did not complete the call within its time limit")));
        pollfd p{socket, events, 0};
        // The cap of 60000 keeps the value within int. A poll that times out returns 0, and the
        // loop works out the remaining time again: with 90 seconds left it waits 60, then about
        // 30.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (n > 0) return;
        if (n < 0 && errno != EINTR)
            QX_THROW(QXM_EException(QX_TString(std::string("Cannot wait for the server: ") + std::strerror(errno))));
    }
}

void SendAll(int socket, const char* data, size_t size, Deadline deadline) {
    while (size > 0) {
        AwaitReady(socket, POLLOUT, deadline);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process.
        ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            QX_THROW(QXM_EException(QX_TString(std::string("Cannot send to the server: ") + std::strerror(errno))));
        // Advances past what was accepted: if 1000 of 1500 bytes went out, the next round sends
        // the last 500.
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void ReceiveAll(int socket, char* data, size_t size, Deadline deadline) {
    while (size > 0) {
        AwaitReady(socket, POLLIN, deadline);
        ssize_t n = ::recv(socket, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes from recv means the peer closed in an orderly way, and errno says nothing
        // then, hence a message of its own.
        if (n == 0) QX_THROW(QXM_EException(QX_TString("The connection closed before the whole message arrived")));
        if (n < 0)
            QX_THROW(
                QXM_EException(QX_TString(std::string("Cannot receive from the server: ") + std::strerror(errno))));
        data += n;
        size -= static_cast<size_t>(n);
    }
}
}  // namespace

void WriteFrame(int socket, const std::string& payload, Deadline deadline) {
    if (payload.size() > kMaxFrame) QX_THROW(QXM_EException(QX_TString("The message is too large to send")));
    // The limit of 67108864 bytes checked above fits in 32 bits, so the cast loses nothing. A
    // payload of 258 bytes gets the length bytes 00 00 01 02.
    uint32_t size = htonl(static_cast<uint32_t>(payload.size()));
    SendAll(socket, reinterpret_cast<const char*>(&size), sizeof size, deadline);
    SendAll(socket, payload.data(), payload.size(), deadline);
}

std::string ReadFrame(int socket, Deadline deadline) {
    uint32_t size = 0;
    ReceiveAll(socket, reinterpret_cast<char*>(&size), sizeof size, deadline);
    size = ntohl(size);
    // Checked before the string is allocated, so a wrong length cannot demand up to 4 GB of
    // memory.
    if (size > kMaxFrame) QX_THROW(QXM_EException(QX_TString("The server sent a message that is too large")));
    std::string payload(size, '\0');
    // A length of 0 is a valid frame and gives an empty string.
    if (size) ReceiveAll(socket, &payload[0], size, deadline);
    return payload;
}

bool ParseLoopbackAddress(const std::string& address, uint16_t& port) {
    size_t colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = address.substr(0, colon), digits = address.substr(colon + 1);
    if (host != "127.0.0.1" && host != "localhost") return false;
    // At most five digits keeps std::stoul far from overflow and rules out signs and spaces, which
    // it would otherwise accept.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long p = std::stoul(digits);
    // Five digits still allow up to 99999, so "localhost:65536" is refused here. The caller's port
    // is written only on success.
    if (p == 0 || p > 65535) return false;
    port = static_cast<uint16_t>(p);
    return true;
}

// The returned descriptor belongs to the caller, who must close it; on failure it is closed here
// before raising.
int Connect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) QX_THROW(QXM_EException(QX_TString(std::string("Cannot open a socket: ") + std::strerror(errno))));
    timeval tv{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Kept because close may overwrite errno before the message is built.
        int err = errno;
        ::close(fd);
        QX_THROW(QXM_EException(QX_TString("Cannot connect to the server at 127.0.0.1:" + std::to_string(port) + ": " +
                                           std::strerror(err))));
    }
    return fd;
}

std::string PackCall(const QX_TString& server, const QX_TString& method, const QX_TAny& argument) {
    QX_TDict call;
    call.Set(QX_TString("S"), QX_TAny(server));
    call.Set(QX_TString("M"), QX_TAny(method));
    call.Set(QX_TString("A"), argument);
    QX_TPacker packer;
    packer.PutObject(&call);
    return packer.GetData();
}

namespace {
// The packed form of a dictionary with one entry.
std::string PackOneEntry(const char* key, const QX_TAny& value) {
    QX_TDict answer;
    answer.Set(QX_TString(key), value);
    QX_TPacker packer;
    packer.PutObject(&answer);
    return packer.GetData();
}
}  // namespace

std::string PackAnswer(const QX_TAny& result) {
    return PackOneEntry("R", result);
}

std::string PackException(const QX_EException& exception) {
    return PackOneEntry("E", QX_TAny(exception));
}

// The try covers the unpacking alone. It turns unpacking errors into QXM_EException, while the
// server's own exception, raised further down, keeps its type.
QX_TAny UnpackAnswer(const std::string& payload) {
    std::unique_ptr<QX_TObject> object;
    try {
        QX_TUnpacker unpacker(payload);
        object = unpacker.GetObject();
    } catch (const QX_EException& e) {
        QX_THROW(QXM_EException(QX_TString("The server's answer is malformed: " + e.GetText().Get8Bit())));
    }
    const QX_TDict* answer = dynamic_cast<const QX_TDict*>(object.get());
    if (!answer) QX_THROW(QXM_EException(QX_TString("The server's answer is not a dictionary")));
    // "E" is looked up before "R", so an answer that held both would count as a failure.
    if (const QX_TAny* e = answer->Find(QX_TString("E"))) {
        if (const QX_EException* ex = dynamic_cast<const QX_EException*>(e->Get())) ex->Raise();
        QX_THROW(QXM_EException(QX_TString("The server's answer holds an exception of no known kind")));
    }
    const QX_TAny* r = answer->Find(QX_TString("R"));
    if (!r) QX_THROW(QXM_EException(QX_TString("The server's answer holds no result")));
    // Returned by value, since r points into the dictionary that is destroyed on return.
    return *r;
}
}  // namespace QXM_Transport
