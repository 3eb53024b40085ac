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
    for (GPrConfig* config : fConfigs) delete config;
    fConfigs.clear();
    fCurrent = nullptr;
}

GPrConfig* GPrConfigurationManager::CreateConfig() {
    auto config = std::make_unique<GPrConfig>();
    fConfigs.insert(config.get());
    return config.release();
}

GPrConfig* GPrConfigurationManager::CreateConfigCopy(const GPrConfig& source) {
    std::unique_ptr<GPrConfig> config = source.Clone();
    fConfigs.insert(config.get());
    return config.release();
}

bool GPrConfigurationManager::Owns(const GPrConfig* config) const {
    return fConfigs.count(const_cast<GPrConfig*>(config)) != 0;
}

void GPrConfigurationManager::DeleteConfig(GPrConfig* config) {
    // Only configurations of this manager are destroyed here; anything else is not ours.
    if (!config || !Owns(config)) return;
    if (config->IsLocked()) throw GDCException(kDCErrorConfigurationInUse);
    fConfigs.erase(config);
    if (fCurrent == config) fCurrent = nullptr;
    delete config;
}

void GPrConfigurationManager::SetCurrentConfig(GPrConfig* config) {
    if (!config || !Owns(config)) throw GDCException(kDCErrorBadInput);
    if (config == fCurrent) return;
    if ((fCurrent && fCurrent->IsLocked()) || config->IsLocked()) throw GDCException(kDCErrorConfigurationLocked);
    if (fCurrent) fCurrent->Deactivate();
    fCurrent = config;
    config->Activate();
}

void GPrConfigurationManager::MarkAllConfigsChanged() {
    for (GPrConfig* config : fConfigs) config->GetPreflight().MarkInvalidated();
}
