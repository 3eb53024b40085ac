#pragma once
#include <memory>

#include "QXM_TClient.h"
#include "QX_TString.h"

// Clients of the host's servers. The address is the given one, else the value of
// "QX_SERVER", else empty (the client then answers locally).
std::unique_ptr<QXM_TClient> MakeFileServerClient(const QX_TString& address);
std::unique_ptr<QXM_TClient> MakeColorServerClient(const QX_TString& address);

// The true type of a file ("PDFSC" marks a normalized PDF).
QX_TString GetTrueType(QXM_TClient& client, const QX_TURL& file);
// The native path of an ICC profile by name; empty when the server does not know it.
QX_TString GetICCProcessPath(QXM_TClient& client, const QX_TString& profileName);
