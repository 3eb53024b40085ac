#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "QX_TAny.h"

// The server side of the loopback transport: listens on 127.0.0.1 (a free port chosen by
// the system) and answers each call with a handler, on a thread of its own, one
// connection per call. A framework exception of the handler travels back to the caller,
// who raises it again. Used where this machine plays the host's servers.
class QXM_TServer {
public:
    using Handler =
        std::function<QX_TAny(const std::string& server, const std::string& method, const QX_TAny& argument)>;

    // Raises QXM_EException when no socket can be opened.
    explicit QXM_TServer(Handler handler);
    // Stops listening and waits for the call in progress.
    ~QXM_TServer();
    QXM_TServer(const QXM_TServer&) = delete;
    QXM_TServer& operator=(const QXM_TServer&) = delete;

    uint16_t GetPort() const { return fPort; }
    // "127.0.0.1:PORT", the address clients are given.
    std::string GetAddress() const { return "127.0.0.1:" + std::to_string(fPort); }
    int GetCallCount() const { return fCalls; }

private:
    void Serve();
    Handler fHandler;
    int fListen = -1;
    uint16_t fPort = 0;
    std::atomic<int> fCalls{0};
    std::thread fThread;
};
