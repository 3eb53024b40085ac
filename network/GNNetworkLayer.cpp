/*
 * Starts and stops the network layer, loads the component library and builds connection objects
 * over it. The first start installs a GNComponentFactory; its first create call loads the library
 * and binds every component's entry points into one shared table. Component handles read that
 * table through GetComponentEntries. Deleting the factory at the last stop unloads the library if
 * that factory loaded it, which sets the whole table back to null.
 */
#include "GNNetworkLayer.h"

#include <dlfcn.h>

#include <memory>
#include <utility>

#include "GCorekitLayer.h"
#include "GExecutableFolder.h"
#include "GNComponentFTP.h"
#include "GNComponentUDP.h"
#include "GNComponentLdap.h"
#include "GNComponentMail.h"
#include "GNComponentHTTP.h"
#include "GNException.h"
#include "GFileSystemBase.h"
#include "GNetworkSupport.h"
#include "GStringPool.h"

namespace {
// Starts not yet balanced by a stop; the layer is up while this is above 0.
int32_t gStartCount = 0;
GPathName& LibraryPath() {
    static GPathName path;
    return path;
}
std::unique_ptr<GNFactory>& Factory() {
    static std::unique_ptr<GNFactory> factory;
    return factory;
}
void* gModule = nullptr;

// Indexed by GNComponent, as is the name list below. The two orders must agree, or a component
// would be bound to another one's functions.
GNComponentEntries gEntries[kGNComponentCount];
const char* const kGNComponentNames[kGNComponentCount] = {"HTMLMailer", "HTTP",    "WebUpload", "WebForm", "FTP",
                                                          "LDAP",       "UDPPort", "IPInfo",    "Ping"};

template <typename F>
void BindEntry(F& entry, const char* component, const char* operation) {
    // The symbol name is put together from its parts, for example NetComp_FTP_Create. dlsym gives
    // null for a symbol the library lacks, and the entry then stays null.
    std::string name = std::string("NetComp_") + component + "_" + operation;
    entry = reinterpret_cast<F>(dlsym(gModule, name.c_str()));
}

void BindComponents() {
    for (int k = 0; k < kGNComponentCount; ++k) {
        GNComponentEntries& e = gEntries[k];
        const char* n = kGNComponentNames[k];
        BindEntry(e.create, n, "Create");
        BindEntry(e.destroy, n, "Destroy");
        BindEntry(e.set, n, "Set");
        BindEntry(e.get, n, "Get");
        BindEntry(e.perform, n, "Do");
        BindEntry(e.getLastError, n, "GetLastError");
        BindEntry(e.getLastErrorCode, n, "GetLastErrorCode");
    }
}

}  // namespace

GNComponentFactory::~GNComponentFactory() {
    // A factory that loaded nothing leaves the library alone.
    if (fLoaded) UnloadNetworkLibrary();
}

namespace {
// A component's implementation, once the library is loaded and offers the component.
template <typename Imp, typename... Args>
Imp* NewComponentImp(GNComponentFactory& factory, GNComponent component, Args&&... args) {
    // Loading has to come before the test: until the library is bound, the create entry of every
    // component is null.
    factory.EnsureLibraryLoaded();
    if (!GetComponentEntries(component).create) throw GNException(kGNErrInternal);
    // Gives null when memory runs out, whereas a missing library or component raises an exception.
    return new (std::nothrow) Imp(std::forward<Args>(args)...);
}
}  // namespace

GNFtpConnectionImp* GNComponentFactory::CreateFTPConnection() {
    return NewComponentImp<GNComponentFTPConnectionImp>(*this, kGNCompFTP);
}

GNUDPClientImp* GNComponentFactory::CreateUDPClient(GNUDPClient* owner, int32_t localPort, const char* remoteHost,
                                                    int32_t remotePort, GNUDPDatagramHandler* handler) {
    return NewComponentImp<GNComponentUDPClientImp>(*this, kGNCompUDPPort, owner, localPort, remoteHost, remotePort,
                                                    handler);
}

GNUDPServerImp* GNComponentFactory::CreateUDPServer(GNUDPRequestHandler* handler) {
    return NewComponentImp<GNComponentUDPServerImp>(*this, kGNCompUDPPort, handler);
}

GNPingImp* GNComponentFactory::CreatePing() {
    return NewComponentImp<GNComponentPingImp>(*this, kGNCompPing);
}

GNNetworkConfigurationImp* GNComponentFactory::CreateNetworkConfiguration() {
    return NewComponentImp<PNComponentNetworkConfigImp>(*this, kGNCompIPInfo);
}

GNLdapConnectionImp* GNComponentFactory::CreateLdapConnection() {
    return NewComponentImp<GNComponentLdapConnectionImp>(*this, kGNCompLDAP);
}

GNSendEmailImp* GNComponentFactory::CreateSendEmail() {
    EnsureLibraryLoaded();
    // The unique_ptr keeps the mailer until the sender exists. Releasing it only after that means
    // a failed allocation or a throwing constructor still frees the mailer.
    std::unique_ptr<GNComponentHTMLMailerImp> mailer(new (std::nothrow) GNComponentHTMLMailerImp());
    if (!mailer) return nullptr;
    auto* sender = new (std::nothrow) GNComponentSendEmailImp(mailer.get());
    if (sender) mailer.release();
    return sender;
}

GNHTTPImp* GNComponentFactory::CreateHTTP(bool multipart) {
    EnsureLibraryLoaded();
    std::unique_ptr<GNComponentBaseHTTPImp> http(new (std::nothrow) GNComponentDepHTTPImp());
    if (!http) return nullptr;
    if (!multipart) return new (std::nothrow) GNComponentHTTPNoMimeImp(http.release());
    std::unique_ptr<GNComponentBaseWebUploadImp> upload(new (std::nothrow) GNComponentWebUploadImp());
    if (!upload) return nullptr;
    // Both parts stay owned here until the wrapper has been made, and are released together
    // afterwards, so a failure on the way frees them both.
    GNHTTPImp* made = new (std::nothrow) GNComponentHTTPMimeImp(http.get(), upload.get());
    if (made) {
        http.release();
        upload.release();
    }
    return made;
}

const GNComponentEntries& GetComponentEntries(GNComponent component) {
    return gEntries[component];
}

void GNComponentFactory::EnsureLibraryLoaded() {
    if (fLoaded) return;
    LoadNetworkLibrary(fLibraryPath);
    // Set after the load, so an exception leaves it false and the next create call tries again.
    fLoaded = true;
}

void SetNetworkLibraryPath(const GPathName& path) {
    // Takes effect at the next first start, when the factory receives its own copy of the path; a
    // running factory keeps the path it has.
    LibraryPath() = path;
}
GPathName GetNetworkLibraryPath() {
    return LibraryPath();
}

bool InitializeNetworkLayer(int32_t port) {
    // Later starts merely count, and their port is ignored.
    if (gStartCount++ > 0) return true;
    GCorekitLayer::Initialize();
    SetNetworkFactory(new GNComponentFactory(LibraryPath()));
    RegisterNetworkMessages();
    RegisterMailMessages();
    // Port 0 (the worker's) starts no listener.
    StartNetworkSupport(port);
    return true;
}

void FinalizeNetworkLayer() {
    // A stop without a matching start is ignored, so the count cannot fall below 0.
    if (gStartCount == 0) return;
    if (--gStartCount > 0) return;
    StopNetworkSupport();
    // Deletes the factory, and with it the loaded library. Network support is stopped before this
    // and the base framework finalized after it, the reverse of the start order.
    SetNetworkFactory(nullptr);
    GCorekitLayer::Finalize();
}

void NetworkLayerIdle() {}

int32_t GetNetworkLayerStartCount() {
    return gStartCount;
}

void SetNetworkFactory(GNFactory* factory) {
    Factory().reset(factory);
}
GNFactory* GetNetworkFactory() {
    return Factory().get();
}

GPathName ResolveNetworkLibraryPath(const GPathName& path) {
    if (path.IsEmpty()) return GPathName(GExecutableFolder()).Child(kNetworkLibraryFileName);
    // With no file at /opt/net, that path becomes /opt/net/libnetcomponents.so. A mistyped file
    // name is extended in the same way, so the load error shows the longer path.
    if (!GFileSystemBase::TryFileExists(path)) return path.Child(kNetworkLibraryFileName);
    return path;
}

void LoadNetworkLibrary(const GPathName& path) {
    GPathName file = ResolveNetworkLibraryPath(path);
    // Only an absolute file is loaded: a bare name would make the loader search the library
    // path, and a relative one would be taken from the working folder. When the program's
    // own folder cannot be read, the path is relative and the load fails.
    void* module = file.Path().is_absolute() ? dlopen(file.Path().c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    // Thrown before the old library is touched, so a failed load leaves the earlier module and its
    // entries in use.
    if (!module) throw GNException(kGNErrLoadLibrary, GString(file.GetNativePath()), GString());
    // The new module is already open here. If it is the same file, the loader's reference count
    // keeps it in memory through this close.
    UnloadNetworkLibrary();
    gModule = module;
    BindComponents();
}

void UnloadNetworkLibrary() {
    // Does nothing when no module is loaded, so a repeated unload is harmless.
    if (gModule) dlclose(gModule);
    gModule = nullptr;
    // Entries of an unloaded module must never be called: every load binds all of them anew.
    for (GNComponentEntries& e : gEntries) e = GNComponentEntries();
}

bool IsNetworkLibraryLoaded() {
    return gModule != nullptr;
}
