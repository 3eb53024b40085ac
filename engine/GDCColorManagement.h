#pragma once
#include <cstdint>
#include <memory>

#include "GPathName.h"

// One set of ICC profile paths: gray, RGB, CMYK and Lab.
class GDCICCProfiles {
public:
    virtual ~GDCICCProfiles() = default;
    virtual std::unique_ptr<GDCICCProfiles> Clone() const { return std::make_unique<GDCICCProfiles>(*this); }
    void SetGrayProfile(const GPathName& p) { fGray = p; }
    void SetRGBProfile(const GPathName& p) { fRGB = p; }
    void SetCMYKProfile(const GPathName& p) { fCMYK = p; }
    void SetLabProfile(const GPathName& p) { fLab = p; }
    const GPathName& GetGrayProfile() const { return fGray; }
    const GPathName& GetRGBProfile() const { return fRGB; }
    const GPathName& GetCMYKProfile() const { return fCMYK; }
    const GPathName& GetLabProfile() const { return fLab; }
    // The path of a colour type (2, 3, 4, 8); empty for any other type.
    GPathName GetProfile(int32_t colorType) const;

private:
    GPathName fGray, fRGB, fCMYK, fLab;
};

// The colour-management setting of one colour category: on or off, the rendering intent
// and the source and target ICC profiles.
class GDCColorManagement {
public:
    GDCColorManagement() = default;
    GDCColorManagement(const GDCColorManagement& other);
    GDCColorManagement& operator=(const GDCColorManagement& other);
    virtual ~GDCColorManagement() = default;

    virtual std::unique_ptr<GDCColorManagement> Clone() const { return std::make_unique<GDCColorManagement>(*this); }
    // The profile sets, made empty on first use (owned by the setting).
    virtual GDCICCProfiles* GetSourceProfiles();
    virtual GDCICCProfiles* GetTargetProfiles();
    bool HasSourceProfiles() const { return fSource != nullptr; }
    bool HasTargetProfiles() const { return fTarget != nullptr; }

    void SetEnabled(bool on) { fEnabled = on ? 1 : 0; }
    bool IsEnabled() const { return fEnabled != 0; }
    // When set, the source profiles and the source override state also serve as target.
    void SetTargetSameAsSource(bool same) { fTargetSameAsSource = same ? 1 : 0; }
    bool IsTargetSameAsSource() const { return fTargetSameAsSource != 0; }
    // Intent 0 (the object's own intent) is stored and adds library warning 1013.
    void SetRenderingIntent(int32_t intent);
    int32_t GetRenderingIntent() const { return fIntent; }
    // 1 when the override flag is set, else 2. No setter exists: the flags stay off.
    int32_t GetOverrideSourceState() const { return fOverrideSource ? 1 : 2; }
    int32_t GetOverrideTargetState() const { return fOverrideTarget ? 1 : 2; }

private:
    int32_t fEnabled = 0;
    std::unique_ptr<GDCICCProfiles> fSource;
    int32_t fTargetSameAsSource = 1;
    std::unique_ptr<GDCICCProfiles> fTarget;
    int32_t fIntent = 0;
    bool fOverrideSource = false;
    bool fOverrideTarget = false;
};

// Applies a setting (or none: colour management off) to a category of the colour library's
// current level. Raises GDCException 2018, 2014 or 2015 for a bad profile; what was applied
// before stays.
void ApplyColorManagement(GDCColorManagement* setting, int32_t category);
// Sets one profile slot of the current level (an empty path: no profile, state 1 all the same).
void ApplyICCProfile(int32_t colorType, const GPathName& path, bool source, int32_t category);
