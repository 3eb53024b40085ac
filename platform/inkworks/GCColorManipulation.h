#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <vector>

#include "GBuffer.h"
#include "GCColorManipulationEnums.h"
#include "GCColorTransformCache.h"
#include "GCICCProfile.h"
#include "GNonCopyable.h"

// The colour library's process-wide settings, kept as a stack of levels. A caller that
// needs its own colour settings pushes a level (a copy of the level below it), sets what it
// needs and pops the level when it is done; conversions use the top level.
//
// Per level and per category (GCColorManipulationEnums::CategoryType 0 and 1): colour
// management on or off, the rendering intent, whether the configured source or target
// profiles override profiles embedded in the document, and per colour type (gray, RGB, CMYK,
// Lab) a source and a target profile with a state (1: the profile slot is set, whether or
// not it holds a profile; 2: not set, the default profile applies). Per level: the colour
// engine and black-point compensation.
class GCColorManipulation : GNonCopyable {
public:
    static GCColorManipulation& GetInstance();

    // The engines that can be chosen (GCColorManipulationEnums::EngineType), in order of preference.
    std::vector<int32_t> GetAvailableEngineTypes() const;

    void PushLevel();
    // Removes the top level; popping with no level pushed does nothing.
    void PopLevel();
    size_t GetLevelCount() const;

    // The profile connection space used for absolute conversions (an XYZ profile).
    void SetXYZICCProfile(const GCICCProfileRef& profile);
    GCICCProfileRef GetXYZICCProfile() const;

    // Setters of the top level; with no level pushed they raise GException kGCErrNoLevel.
    // A category of 2 sets both categories.
    void SetLevelEngineType(int32_t engineType);
    void SetLevelBlackPointCompensation(bool on);
    void SetLevelCMMEnabled(int32_t state, int32_t category);
    void SetLevelRenderingIntent(int32_t intent, int32_t category);
    void SetLevelOverrideSourceProfiles(int32_t state, int32_t category);
    void SetLevelOverrideTargetProfiles(int32_t state, int32_t category);
    void SetLevelICCProfile(int32_t colorType, const GCICCProfileRef& profile, bool source, int32_t category);
    void SetLevelICCProfileState(int32_t colorType, bool source, int32_t state, int32_t category);

    // Getters of the top level (the library's defaults when no level is pushed).
    int32_t GetLevelEngineType() const;
    bool GetLevelBlackPointCompensation() const;
    int32_t GetLevelCMMEnabled(int32_t category) const;
    int32_t GetLevelRenderingIntent(int32_t category) const;
    int32_t GetLevelOverrideSourceProfiles(int32_t category) const;
    int32_t GetLevelOverrideTargetProfiles(int32_t category) const;
    GCICCProfileRef GetLevelICCProfile(int32_t colorType, bool source, int32_t category) const;
    int32_t GetLevelICCProfileState(int32_t colorType, bool source, int32_t category) const;

    // Converts one colour of type `from` (components 0..1, Lab as L 0..100, a and b -128..127)
    // to type `to` with the top level's settings of the category: the source profile of `from`
    // and the target profile of `to` (the default profiles where a slot holds none), its
    // intent (0 counts as perceptual) and black-point compensation. An installed
    // GFunctor<GCCallbackChangeColor> may change the colour first. With colour management
    // off or engine 4, plain device formulas are used. Raises GException on bad types.
    std::vector<double> ConvertColor(int32_t from, const std::vector<double>& values, int32_t to,
                                     int32_t category = 0) const;
    // Converts interleaved 8-bit samples (count pixels) in the same way, pixel by pixel, with
    // exactly the results of single colours.
    std::vector<uint8_t> ConvertSamples(int32_t from, const std::vector<uint8_t>& samples, int32_t to,
                                        int32_t category = 0) const;
    // Converts `pixels` interleaved 8-bit pixels of type `from` (Lab as the engine's 8-bit Lab:
    // L 0..255 for 0..100, a and b offset by 128) into type `to` at `out` in one colour
    // transform of the engine with the top level's settings of the category: the source
    // profile of `from` (or `sourceProfile`, the bytes of a profile that came with the
    // samples, when given), the target profile of `to`, the default profiles or the engine's
    // built-in stand-ins where a slot holds none. Faster than ConvertSamples and within a
    // few steps of it. False, with `out` untouched, when colour management is off for the
    // category, the engine converts without profiles, a colour callback is installed (it
    // must see every colour), a profile is missing (no CMYK stand-in) or the engine cannot
    // convert with the profiles; the caller then converts colour by colour.
    bool ConvertSamplesInOneTransform(int32_t from, const uint8_t* samples, size_t pixels, int32_t to, uint8_t* out,
                                      int32_t category, const GBuffer* sourceProfile = nullptr) const;

    // The library's default profile of a colour type (gray, RGB, CMYK, Lab: the profiles of
    // the resources folder "ICC" that conversions fall back to) and its name (the profile's
    // description, or its file name when it has none). False, with a null profile and an
    // empty name, for another colour type or when the file is missing or no valid profile.
    bool GetDefaultICCProfile(int32_t colorType, GCICCProfileRef& profile, GString& name) const;

    // Drops cached transforms and the profile cache's entries. Conversions look up their
    // profiles once per settings: a profile file changed on disk while the settings stay as
    // they are is read again after this call (or after any change of the settings).
    void ClearCache();
    // Removes every level and the XYZ profile (the layer's last stop).
    void Reset();

    static int32_t ComponentCount(int32_t colorType);

private:
    GCColorManipulation() = default;
    struct Slot {
        GCICCProfileRef profile;
        int32_t state = GCColorManipulationEnums::kStateOff;
    };
    struct CategorySettings {
        int32_t cmm = GCColorManipulationEnums::kStateOff;
        int32_t intent = GCColorManipulationEnums::kIntentObject;
        int32_t overrideSource = GCColorManipulationEnums::kStateOff;
        int32_t overrideTarget = GCColorManipulationEnums::kStateOff;
        Slot source[4];
        Slot target[4];
    };
    struct Level {
        int32_t engine = GCColorManipulationEnums::kEngineDefault;
        bool blackPoint = false;
        CategorySettings categories[GCColorManipulationEnums::kNumCategories];
    };
    Level& Top();
    const Level* TopOrNull() const;
    template <class F>
    void ForCategories(int32_t category, F&& f);
    static int SlotIndex(int32_t colorType);
    GCICCProfileRef ProfileFor(const Level& level, int32_t colorType, bool source, int32_t category) const;
    const Level& CurrentLevel(Level& defaults) const;
    GCColorTransformEnd EndFor(const Level& level, int32_t colorType, bool source, int32_t category,
                               bool managed) const;

    // One step of a conversion: through a transform of the engine, or by the device
    // formulas where there is none.
    struct Step {
        int32_t from;
        int32_t to;
        GCColorTransformRef transform;
    };
    // The steps converting colours of `from` into `to` with the top level's settings (none
    // when the types are the same), kept until the settings change. Resolved under the lock;
    // the steps are used without it.
    std::vector<Step> Route(int32_t from, int32_t to, int32_t category) const;
    std::vector<Step> ResolveRoute(int32_t from, int32_t to, int32_t category) const;
    // Called under fLock whenever the settings change.
    void SettingsChanged();
    static std::vector<double> Apply(const std::vector<Step>& steps, std::vector<double> values);

    mutable std::recursive_mutex fLock;
    std::vector<Level> fLevels;
    GCICCProfileRef fXYZ;
    // Routes by (from, to, category), valid for one state of the settings and of the special
    // paths (the default profiles live in the resources folder). Found under their own lock
    // alone; built and dropped under fLock as well (fLock first).
    mutable std::shared_mutex fRoutesLock;
    mutable uint64_t fRoutesPathsVersion = 0;
    mutable std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<Step>> fRoutes;
};
