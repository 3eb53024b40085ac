/*
 * Runs a small call server on one background thread. The constructor binds and listens before it
 * starts the thread, so the port is known and clients can connect as soon as it returns. Serve
 * then takes connections one after another: read a frame, unpack the call, run the handler, write
 * the answer, close. The destructor ends the loop by shutting the listening socket down, which
 * makes accept fail.
 */
#include "QXM_TServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "QXM_Exceptions.h"
#include "QXM_Transport.h"
#include "QX_TContainers.h"

QXM_TServer::QXM_TServer(Handler handler) : fHandler(std::move(handler)) {
    fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fListen < 0) QX_THROW(QXM_EException(QX_TString(std::string("Cannot open a socket: ") + std::strerror(errno))));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so the system picks a free one; getsockname writes the chosen
    // port back into addr for fPort.
    if (::bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::listen(fListen, 8) != 0) {
        // Saved before close, which may change errno. The socket is closed by hand because the
        // destructor does not run when the constructor throws.
        int err = errno;
        ::close(fListen);
        QX_THROW(
            QXM_EException(QX_TString(std::string("Cannot listen on the loopback interface: ") + std::strerror(err))));
    }
    fPort = ntohs(addr.sin_port);
    // Started last, once the members Serve uses are set.
    fThread = std::thread([this] { Serve(); });
}

QXM_TServer::~QXM_TServer() {
    ::shutdown(fListen, SHUT_RDWR);
    ::close(fListen);
    // Needed before the members go away: Serve uses them, and destroying a joinable std::thread
    // ends the process.
    fThread.join();
}

void QXM_TServer::Serve() {
    for (;;) {
        int fd = ::accept(fListen, nullptr, nullptr);
        if (fd < 0) {
            // A signal merely interrupts the wait; other failures, including the shutdown by the
            // destructor, end the thread.
            if (errno == EINTR) continue;
            return;
        }
        timeval tv{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // A caller that trickles its call holds the server for 30 seconds at most.
        const QXM_Transport::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        try {
            const std::string payload = QXM_Transport::ReadFrame(fd, deadline);
            QX_TUnpacker unpacker(payload);
            std::unique_ptr<QX_TObject> object = unpacker.GetObject();
            const QX_TDict& call = QX_DYNAMIC_CAST(QX_TDict, *object);
            // Counted once the call is unpacked and before the handler runs, so calls whose
            // handler raises are included.
            ++fCalls;
            std::string answer;
            // The inner try turns a framework exception from the handler, or from packing its
            // result, into an answer. Failures of the connection itself go to the outer catch.
            try {
                answer =
                    QXM_Transport::PackAnswer(fHandler(call.Get("S").Print(), call.Get("M").Print(), call.Get("A")));
            } catch (const QX_EException& e) {
                answer = QXM_Transport::PackException(e);
            }
            QXM_Transport::WriteFrame(fd, answer, deadline);
        } catch (const QX_EException&) {
            // A broken call ends its connection; the server goes on.
        }
        ::close(fd);
    }
}
