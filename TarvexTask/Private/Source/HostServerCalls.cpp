/*
 * Creates clients for the host's file and color servers and wraps two remote calls that return
 * text. Both factories go through MakeClient and differ only in the server name; both queries go
 * through CallForText and differ in method name and argument type.
 */
#include "HostServerCalls.h"

#include "QX_EException.h"
#include "TaskKeys.h"
#include "WidePath.h"

namespace {
std::unique_ptr<QXM_TClient> MakeClient(const QX_TString& address, const char* server) {
    QX_TString effective = address;
    // An explicit address wins; the environment is read only when the caller passes an empty one.
    if (effective.IsEmpty()) effective = QX_TString(getenv_utf8("QX_SERVER"));
    auto client = std::make_unique<QXM_TClient>();
    client->SetConnectionAddress(effective, QX_TString(server), 0, 0);
    return client;
}

// A remote call whose answer must be a text.
QX_TString CallForText(QXM_TClient& client, const char* method, const QX_TAny& argument) {
    QX_TAny answer = client.Call(QX_TString(method), argument);
    return QX_DYNAMIC_CAST(QX_TString, answer);
}
}  // namespace

std::unique_ptr<QXM_TClient> MakeFileServerClient(const QX_TString& address) {
    return MakeClient(address, TaskKeys::kFileServer);
}

std::unique_ptr<QXM_TClient> MakeColorServerClient(const QX_TString& address) {
    return MakeClient(address, TaskKeys::kColorServer);
}

QX_TString GetTrueType(QXM_TClient& client, const QX_TURL& file) {
    return CallForText(client, "TrueType", QX_TAny(file));
}

QX_TString GetICCProcessPath(QXM_TClient& client, const QX_TString& profileName) {
    return CallForText(client, "GetICCProcessPath", QX_TAny(profileName));
}
