#include "GNNetworkLayer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <memory>

#include "GCorekitLayer.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GStringPool.h"

namespace {
int32_t gStartCount = 0;
int32_t gListenerPort = 0;
GPathName& LibraryPath() {
    static GPathName path;
    return path;
}
std::unique_ptr<GNFactory>& Factory() {
    static std::unique_ptr<GNFactory> factory;
    return factory;
}
void* gModule = nullptr;

const GStringPoolEntry kNetworkStrings[] = {
    {kGNErrLoadLibrary, "Failed to load the network component library %1."},
};

GPathName ProgramFolder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return GPathName();
    buffer[n] = 0;
    return GPathName(buffer).GetBranch();
}
}  // namespace

GNComponentFactory::~GNComponentFactory() {
    if (fLoaded) UnloadNetworkLibrary();
}

void GNComponentFactory::EnsureLibraryLoaded() {
    if (fLoaded) return;
    LoadNetworkLibrary(fLibraryPath);
    fLoaded = true;
}

void SetNetworkLibraryPath(const GPathName& path) {
    LibraryPath() = path;
}
GPathName GetNetworkLibraryPath() {
    return LibraryPath();
}

bool InitializeNetworkLayer(int32_t port) {
    if (gStartCount++ > 0) return true;
    GCorekitLayer::Initialize();
    SetNetworkFactory(new GNComponentFactory(LibraryPath()));
    GStringPoolSupport::AddStringPoolData("enUS", "UTF-8", kNetworkStrings,
                                          sizeof kNetworkStrings / sizeof kNetworkStrings[0]);
    // The worker never listens: a port other than 0 is remembered for the network support,
    // which starts its listener when it is part of the build.
    gListenerPort = port;
    return true;
}

void FinalizeNetworkLayer() {
    if (gStartCount == 0) return;
    if (--gStartCount > 0) return;
    gListenerPort = 0;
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
    if (path.IsEmpty()) return ProgramFolder().Child(kNetworkLibraryFileName);
    if (!GFileSystemBase::TryFileExists(path)) return path.Child(kNetworkLibraryFileName);
    return path;
}

void LoadNetworkLibrary(const GPathName& path) {
    GPathName file = ResolveNetworkLibraryPath(path);
    // Always an absolute file: a bare name would make the loader search the library path.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file.Path(), ec);
    void* module = ec ? nullptr : dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw GException(kGNErrLoadLibrary, {file.GetNativeString()});
    UnloadNetworkLibrary();
    gModule = module;
}

void UnloadNetworkLibrary() {
    if (gModule) dlclose(gModule);
    gModule = nullptr;
}

bool IsNetworkLibraryLoaded() {
    return gModule != nullptr;
}
