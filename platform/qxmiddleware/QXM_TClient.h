#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "QX_TAny.h"
#include "QX_TString.h"

// A client of a named host server ("FileServer", "QXCMS").
//
// With an address ("127.0.0.1:PORT" or "localhost:PORT") a call travels over the loopback
// transport (QXM_Transport) to the server listening there. With an empty address the
// client answers on its own, from this machine:
//   FileServer / TrueType (URL or path): the file's type from its first bytes: "PDF",
//       "PS", "JPEG", "PNG", "TIFF", or "" when unknown. No file is ever answered as a
//       normalized PDF ("PDFSC"): this machine has no normalizer whose mark it could read.
//   QXCMS / GetICCProcessPath (name): the native path of the ICC profile of that file name
//       (with or without ".icc"/".icm", letters in any case) in the resources folder's "ICC"
//       folder (special path 11) or /usr/share/color/icc, searched in that order; "" when
//       no such profile exists.
// Another method raises QXM_ENoSuchServerMethod, another server QXM_EException.
class QXM_TClient {
public:
    // address: see above; server: the server's name; port and mode: 0 (the port is part of
    // the address).
    void SetConnectionAddress(const QX_TString& address, const QX_TString& server, int32_t port, int32_t mode);
    const QX_TString& GetAddress() const { return fAddress; }
    const QX_TString& GetServer() const { return fServer; }

    // A call to a server is over within this time (30 seconds unless set): connecting,
    // sending and the whole answer; a server that is slower raises QXM_EException.
    void SetCallTimeout(std::chrono::milliseconds timeout) { fCallTimeout = timeout; }

    QX_TAny Call(const QX_TString& method, const QX_TAny& argument);

private:
    QX_TAny CallLocal(const QX_TString& method, const QX_TAny& argument) const;
    QX_TString fAddress;
    QX_TString fServer;
    std::chrono::milliseconds fCallTimeout{30000};
};

// The local answers, also usable by a server that serves them over the transport.
namespace QXM_LocalAnswers {
// "PDF", "PS", "JPEG", "PNG", "TIFF" or "" for the file at a native path; raises
// QXM_EException when the file cannot be read.
std::string FileTrueType(const std::string& path);
// The native path of an ICC profile by name, or "".
std::string ICCProcessPath(const std::string& name);
}  // namespace QXM_LocalAnswers

// The qxmiddleware module's initialisation: checks the server address in "QX_SERVER"
// (empty, or a loopback address) and fails for any other address.
extern "C" bool __QX_INITIALIZATION_FUNCTION_qxmiddleware__();
bool QXM_IsInitialized();
