#pragma once
#include <cstdint>
#include <memory>

#include "GContainers.h"
#include "GDCColorManagement.h"
#include "GPathName.h"
#include "GPrConfigPreflight.h"
#include "GString.h"

// One preflight configuration, owned by the configuration manager: the font folders, the
// font-service key, the colour settings and the embedded preflight configuration. While it
// is current, every setter applies its value to the process-wide services at once; while a
// run uses it, it is locked and every setter raises GDCException 2216.
class GPrConfig {
public:
    GPrConfig();
    GPrConfig(const GPrConfig& other);
    GPrConfig& operator=(const GPrConfig& other);
    virtual ~GPrConfig() = default;

    virtual std::unique_ptr<GPrConfig> Clone() const { return std::make_unique<GPrConfig>(*this); }

    bool IsLocked() const { return fLocked; }
    bool IsCurrent() const { return fPreflight.IsCurrent(); }
    void CheckNotLocked() const;

    // An absolute path of an existing folder (else 2020); kept once.
    void AddFontPath(const GPathName& folder);
    void RemoveFontPath(const GPathName& folder);
    void RemoveAllFontPaths();
    const GTable<GPathName>& GetFontPaths() const { return fFontPaths; }
    void SetFontServiceKey(const GString& key);
    const GString& GetFontServiceKey() const { return fFontServiceKey; }

    GPrConfigPreflight& GetPreflight() { return fPreflight; }
    const GPrConfigPreflight& GetPreflight() const { return fPreflight; }

    // Category 0 or 1 stores a clone for that category, 2 for both; applied at once when
    // current. Any other category stores nothing; the colour settings count as changed all the same.
    void SetColorManagement(int32_t category, const GDCColorManagement& setting);
    // Category 0 or 1: that setting or null; any other value: null.
    GDCColorManagement* GetColorManagement(int32_t category) const;
    void SetColorEngineType(int32_t type);
    int32_t GetColorEngineType() const { return fEngineType; }
    void SetBlackPointCompensation(bool on);
    bool GetBlackPointCompensation() const { return fBlackPoint; }
    bool AreColorSettingsChanged() const { return fColorSettingsChanged; }
    void ActivateColor();
    void DeactivateColor();
    // Whether every non-empty profile of the setting's source (or target) set names a valid
    // ICC profile of its colour type (RGB, CMYK, gray, Lab in that order).
    bool CheckICCProfiles(bool source, GDCColorManagement& setting) const;
    // The configuration's error ids (3608 font folder, 3609 colour settings), then the
    // preflight configuration's, written into ids (capacity count, -1 unlimited; null ids:
    // count only). count becomes the number of ids. Returns whether there is none.
    bool CheckConfiguration(int32_t* ids, int32_t& count, GPrMissingVariables* missing = nullptr);

    void Activate();
    void Deactivate();
    // Drops the profile and every action list (locked: 2216).
    void ClearProfileAndActionLists();
    void Lock();
    void Unlock();

protected:
    // Called last by Activate.
    virtual void OnActivated() {}

private:
    void CopyFrom(const GPrConfig& other);

    bool fLocked = false;
    GTable<GPathName> fFontPaths;
    GString fFontServiceKey;
    bool fColorSettingsChanged = true;
    bool fColorCheckFailed = false;
    std::unique_ptr<GDCColorManagement> fColor[2];
    int32_t fEngineType = -1;
    bool fBlackPoint = false;
    GPrConfigPreflight fPreflight;
};
