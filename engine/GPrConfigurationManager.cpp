/*
 * Keeps one process-wide manager that owns configurations in a map keyed by their address, so the
 * raw pointer a caller holds is also the lookup key. Deletion and selection check that key before
 * they touch the configuration. DestroyInstance also destroys the remaining configurations, which
 * ends every handle.
 */
#include "GPrConfigurationManager.h"

#include "GDCException.h"

namespace {
GPrConfigurationManager*& Instance() {
    static GPrConfigurationManager* instance = nullptr;
    return instance;
}
}  // namespace

void GPrConfigurationManager::CreateInstance() {
    if (!Instance()) Instance() = new GPrConfigurationManager;
}

void GPrConfigurationManager::DestroyInstance() {
    delete Instance();
    Instance() = nullptr;
}

GPrConfigurationManager* GPrConfigurationManager::GetInstance() {
    return Instance();
}

GPrConfigurationManager::~GPrConfigurationManager() {
    for (auto& entry : fConfigs) entry.second.reset();  // one by one, in address order
    fConfigs.clear();
    fCurrent = nullptr;
}

GPrConfig* GPrConfigurationManager::CreateConfig() {
    auto config = std::make_unique<GPrConfig>();
    // Taken before the move below, which leaves config null.
    GPrConfig* handle = config.get();
    fConfigs.emplace(handle, std::move(config));
    return handle;
}

GPrConfig* GPrConfigurationManager::CreateConfigCopy(const GPrConfig& source) {
    std::unique_ptr<GPrConfig> config = source.Clone();
    GPrConfig* handle = config.get();
    fConfigs.emplace(handle, std::move(config));
    return handle;
}

bool GPrConfigurationManager::Owns(const GPrConfig* config) const {
    return fConfigs.count(config) != 0;
}

void GPrConfigurationManager::DeleteConfig(GPrConfig* config) {
    // Only configurations of this manager are destroyed here; anything else is not ours.
    if (!config || !Owns(config)) return;
    if (config->IsLocked()) throw GDCException(kDCErrorConfigurationInUse);
    // Cleared before the erase so that fCurrent never points to a destroyed configuration.
    if (fCurrent == config) fCurrent = nullptr;
    fConfigs.erase(config);  // destroys it
}

void GPrConfigurationManager::SetCurrentConfig(GPrConfig* config) {
    if (!config || !Owns(config)) throw GDCException(kDCErrorBadInput);
    // Selecting the current configuration again succeeds even while it is locked, and does not
    // activate it twice.
    if (config == fCurrent) return;
    // Both locks are tested before Deactivate, so a refusal leaves the current configuration
    // active.
    if ((fCurrent && fCurrent->IsLocked()) || config->IsLocked()) throw GDCException(kDCErrorConfigurationLocked);
    if (fCurrent) fCurrent->Deactivate();
    fCurrent = config;
    config->Activate();
}

void GPrConfigurationManager::MarkAllConfigsChanged() {
    for (auto& entry : fConfigs) entry.second->GetPreflight().MarkInvalidated();
}
