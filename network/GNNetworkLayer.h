#pragma once
#include <cstdint>

#include "GNComponentABI.h"
#include "GNonCopyable.h"
#include "GPathName.h"

class GNFtpConnectionImp;
class GNUDPClient;
class GNUDPClientImp;
class GNUDPServerImp;
class GNUDPDatagramHandler;
class GNUDPRequestHandler;
class GNPingImp;
class GNNetworkConfigurationImp;
class GNLdapConnectionImp;
class GNSendEmailImp;
class GNHTTPImp;

// The network layer: a process-wide factory of network connections over the network
// component library, a shared library loaded when the first connection is made.
//
// Starts are counted: only the first start does the work (base framework, factory over the
// library path set at that moment, the layer's messages, the network support with its
// listener when a port other than 0 is given) and only the stop that balances it undoes it.
// With port 0 nothing listens and no connection is made until a connection is asked for.

// The factory of connection objects. Each kind of connection adds its create operation.
class GNFactory : GNonCopyable {
public:
    virtual ~GNFactory() = default;
    // A new FTP connection the caller owns.
    virtual GNFtpConnectionImp* CreateFTPConnection() = 0;
    // UDP request client and server, ping and the machine's addresses; the handlers and the
    // owner stay the caller's.
    virtual GNUDPClientImp* CreateUDPClient(GNUDPClient* owner, int32_t localPort, const char* remoteHost,
                                            int32_t remotePort, GNUDPDatagramHandler* handler) = 0;
    virtual GNUDPServerImp* CreateUDPServer(GNUDPRequestHandler* handler) = 0;
    virtual GNPingImp* CreatePing() = 0;
    virtual GNNetworkConfigurationImp* CreateNetworkConfiguration() = 0;
    // A new directory connection the caller owns.
    virtual GNLdapConnectionImp* CreateLdapConnection() = 0;
    // A new e-mail sender the caller owns.
    virtual GNSendEmailImp* CreateSendEmail() = 0;
    // A new HTTP request object the caller owns: with multipart, form posts are multipart
    // uploads; without, one url-encoded body.
    virtual GNHTTPImp* CreateHTTP(bool multipart) = 0;
};

// The factory over the network component library.
class GNComponentFactory : public GNFactory {
public:
    explicit GNComponentFactory(const GPathName& libraryPath) : fLibraryPath(libraryPath) {}
    ~GNComponentFactory() override;
    GNFtpConnectionImp* CreateFTPConnection() override;
    GNUDPClientImp* CreateUDPClient(GNUDPClient* owner, int32_t localPort, const char* remoteHost, int32_t remotePort,
                                    GNUDPDatagramHandler* handler) override;
    GNUDPServerImp* CreateUDPServer(GNUDPRequestHandler* handler) override;
    GNPingImp* CreatePing() override;
    GNNetworkConfigurationImp* CreateNetworkConfiguration() override;
    GNLdapConnectionImp* CreateLdapConnection() override;
    GNSendEmailImp* CreateSendEmail() override;
    GNHTTPImp* CreateHTTP(bool multipart) override;
    // Loads the library when it is not loaded yet; raises GNException kGNErrLoadLibrary on
    // failure (the next call tries again).
    void EnsureLibraryLoaded();
    bool IsLoaded() const { return fLoaded; }
    const GPathName& GetLibraryPath() const { return fLibraryPath; }

private:
    GPathName fLibraryPath;
    bool fLoaded = false;
};

// The file name of the network component library.
constexpr const char* kNetworkLibraryFileName = "libnetcomponents.so";

enum GNNetworkErrors : int32_t {
    kGNErrInternal = 10111001,
    kGNErrLoadLibrary = 10111147,  // %1 path
    kGNErrUnsupportedServerType = 10111173,
};

// The components of the library, in the order they are bound.
enum GNComponent : int {
    kGNCompMailer,
    kGNCompHTTP,
    kGNCompWebUpload,
    kGNCompWebForm,
    kGNCompFTP,
    kGNCompLDAP,
    kGNCompUDPPort,
    kGNCompIPInfo,
    kGNCompPing,
    kGNComponentCount
};

// The bound entry points of one component; an entry the library lacks stays null.
struct GNComponentEntries {
    NetCompCreateFn create = nullptr;
    NetCompDestroyFn destroy = nullptr;
    NetCompSetFn set = nullptr;
    NetCompGetFn get = nullptr;
    NetCompDoFn perform = nullptr;
    NetCompGetLastErrorFn getLastError = nullptr;
    NetCompGetLastErrorCodeFn getLastErrorCode = nullptr;
};
const GNComponentEntries& GetComponentEntries(GNComponent component);

void SetNetworkLibraryPath(const GPathName& path);
GPathName GetNetworkLibraryPath();
bool InitializeNetworkLayer(int32_t port);
void FinalizeNetworkLayer();
void NetworkLayerIdle();
int32_t GetNetworkLayerStartCount();
// The process-wide factory (none before the first start and after the last stop).
// SetNetworkFactory deletes the previous one.
void SetNetworkFactory(GNFactory* factory);
GNFactory* GetNetworkFactory();

// Loading the library: an empty path means the library next to the running program; a path
// that names no file is taken as a folder holding the library. Raises kGNErrLoadLibrary.
void LoadNetworkLibrary(const GPathName& path);
void UnloadNetworkLibrary();
bool IsNetworkLibraryLoaded();
// The file that LoadNetworkLibrary would load for a path.
GPathName ResolveNetworkLibraryPath(const GPathName& path);
