#pragma once
#include <cstdint>

#include "GBuffer.h"
#include "GString.h"

// The certification module: the preflight certificate data, the profile comparison file
// type and the certified-document check. Starts are counted; the first start registers the
// module's texts and brings up its services, the stop that balances it takes them down.
bool InitializeCertificationLayer();
void FinalizeCertificationLayer();
int32_t GetCertificationLayerStartCount();

// The settings of the online certification service. Host, server user and password are
// bytes in the platform encoding; they are credentials and are never written to a trace,
// a report or a file.
struct GsmSealmarkServiceSettings {
    GBuffer host;
    int32_t port = 21;
    GBuffer serverUser;
    GBuffer serverPassword;
    int32_t timeout = 0;
    GString userName;
    GString userEmail;
    // The key mixed into status file names (see MakeStatusFileKey); empty: the default key.
    GString statusFileKey;
    // The service login goes over TLS (with the server's certificate checked); a server that
    // offers no TLS is refused unless this allows a plain login, password in the clear.
    bool allowPlainLogin = false;
};

// Counted start of the online certification service support: starts the network layer
// (port 0) and registers the service's messages; the last stop stops the network layer.
bool InitializeSealmarkServiceLayer();
void FinalizeSealmarkServiceLayer();
int32_t GetSealmarkServiceLayerStartCount();
// The process-wide settings, made empty on first use.
GsmSealmarkServiceSettings& GetSealmarkServiceSettings();
void SetSealmarkServiceConnection(GsmSealmarkServiceSettings& settings, const GBuffer& host, int32_t port,
                                  const GBuffer& serverUser, const GBuffer& serverPassword, int32_t timeout);
void SetSealmarkServiceUserEmail(GsmSealmarkServiceSettings& settings, const GString& email);
