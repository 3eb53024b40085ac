#include "GvVariablesModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "GException.h"
#include "GExecutableFolder.h"

namespace {
// Set by the implementation's static initialisation: a plain pointer, so that it is valid
// whichever static objects were made before.
GvVariablesModule* gModule = nullptr;
// Starts of each layer not yet matched by a stop, for the module loaded later.
int gLayerStarts[kGvVariablesLayerCount] = {};

std::recursive_mutex& LoadLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<void (*)()>& Hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

[[noreturn]] void ThrowModuleUnavailable(const std::string& what) {
    throw GException(kGErrUnknown, std::vector<GString>{GString("Library unavailable: ") + GString(what)});
}

// Loads the module from the program's folder (only that absolute file: a bare name would make
// the loader search the library path). Kept for the process.
void LoadModuleFile() {
    const std::string folder = GvModuleFolder();
    const std::string file = folder + "/" GV_VARIABLES_MODULE_FILE;
    if (folder.empty() || ::access(file.c_str(), F_OK) != 0)
        ThrowModuleUnavailable(GV_VARIABLES_MODULE_FILE " not found next to the program");
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        ThrowModuleUnavailable(error ? std::string(error) : file);
    }
    if (!gModule) {
        dlclose(handle);
        ThrowModuleUnavailable(file + " holds no variable engine");
    }
}
}  // namespace

std::string GvModuleFolder() {
    return GExecutableFolder().string();
}

void RegisterVariablesModule(GvVariablesModule* module) {
    gModule = module;
}

GvVariablesModule* LoadedVariablesModule() {
    return gModule;
}

GvVariablesModule& LoadVariablesModule() {
    std::lock_guard<std::recursive_mutex> lock(LoadLock());
    if (gModule) return *gModule;
    LoadModuleFile();
    // What was started before the module came is started in it now, in layer order (the
    // XML layers start the engine layer themselves, counted).
    for (int layer = 0; layer < kGvVariablesLayerCount; ++layer)
        for (int i = 0; i < gLayerStarts[layer]; ++i) gModule->StartLayer(static_cast<GvVariablesLayer>(layer));
    for (void (*hook)() : Hooks()) hook();
    return *gModule;
}

void StartVariablesLayer(GvVariablesLayer layer) {
    std::lock_guard<std::recursive_mutex> lock(LoadLock());
    ++gLayerStarts[layer];
    if (gModule) gModule->StartLayer(layer);
}

void StopVariablesLayer(GvVariablesLayer layer) {
    std::lock_guard<std::recursive_mutex> lock(LoadLock());
    // An unmatched stop leaves the count at 0, as the layers' own stops do.
    if (gLayerStarts[layer] > 0) --gLayerStarts[layer];
    if (gModule) gModule->StopLayer(layer);
}

void AddVariablesModuleHook(void (*hook)()) {
    std::lock_guard<std::recursive_mutex> lock(LoadLock());
    Hooks().push_back(hook);
    if (gModule) hook();
}
