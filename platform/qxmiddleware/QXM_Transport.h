#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "QX_EException.h"
#include "QX_TAny.h"
#include "QX_TContainers.h"

// The middleware's wire form over TCP: each message is a frame of a 4-byte big-endian
// length followed by that many bytes of a packed framework value. A call is a packed
// QX_TDict {"S": server, "M": method, "A": argument}; the answer a packed QX_TDict with
// "R" (the result) or "E" (the exception the server raised).
namespace QXM_Transport {
constexpr uint32_t kMaxFrame = 64u * 1024u * 1024u;

// The moment by which a transfer must be over; kNoDeadline: none but the socket's own
// timeout for each transfer.
using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// Reads and writes whole frames on a connected socket; failures raise QXM_EException, also
// when the deadline passes before the whole frame went through (a peer that trickles its
// bytes cannot hold the caller longer).
void WriteFrame(int socket, const std::string& payload, Deadline deadline = kNoDeadline);
std::string ReadFrame(int socket, Deadline deadline = kNoDeadline);

// A loopback address "127.0.0.1:PORT" or "localhost:PORT". False for anything else (the
// middleware talks only to servers on this machine).
bool ParseLoopbackAddress(const std::string& address, uint16_t& port);

// Opens a connection to 127.0.0.1:port (timeouts of 30 seconds for each transfer).
int Connect(uint16_t port);

std::string PackCall(const QX_TString& server, const QX_TString& method, const QX_TAny& argument);
std::string PackAnswer(const QX_TAny& result);
std::string PackException(const QX_EException& exception);
// The result of a packed answer; a packed exception is raised again.
QX_TAny UnpackAnswer(const std::string& payload);
}  // namespace QXM_Transport
