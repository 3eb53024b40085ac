#pragma once
#include <map>
#include <memory>

#include "GNonCopyable.h"
#include "GPrConfig.h"

// Owns every configuration of an engine start and knows which one is current. Making a
// configuration current applies all its settings to the process-wide services.
class GPrConfigurationManager : GNonCopyable {
public:
    static void CreateInstance();
    static void DestroyInstance();
    // The instance, or null outside an engine start.
    static GPrConfigurationManager* GetInstance();

    virtual ~GPrConfigurationManager();
    virtual GPrConfig* CreateConfig();
    GPrConfig* CreateConfigCopy(const GPrConfig& source);
    // Locked: GDCException 3601, nothing changes. A configuration not owned here is ignored.
    void DeleteConfig(GPrConfig* config);
    GPrConfig* GetCurrentConfig() const { return fCurrent; }
    // Raises 2216 when the current or the given configuration is locked.
    void SetCurrentConfig(GPrConfig* config);
    void MarkAllConfigsChanged();
    size_t GetConfigCount() const { return fConfigs.size(); }
    bool Owns(const GPrConfig* config) const;

private:
    GPrConfigurationManager() = default;
    // The configurations this manager owns, by their address (the handles callers hold).
    std::map<const GPrConfig*, std::unique_ptr<GPrConfig>> fConfigs;
    GPrConfig* fCurrent = nullptr;
};
