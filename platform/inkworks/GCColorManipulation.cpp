#include "GCColorManipulation.h"

#include <lcms2.h>

#include <algorithm>

#include "GCCallbackChangeColor.h"
#include "GCDefaultProfileNames.h"
#include "GCICCProfileCache.h"
#include "GCInkworksLayer.h"
#include "GException.h"
#include "GFunctor.h"

using E = GCColorManipulationEnums;

namespace {
// A profile handle for a conversion: either borrowed from a GCICCProfile or made here.
struct ProfileHandle {
    GCICCProfileRef ref;
    cmsHPROFILE own = nullptr;
    ~ProfileHandle()
    {
        if (own) cmsCloseProfile(own);
    }
    cmsHPROFILE Get() const { return ref ? static_cast<cmsHPROFILE>(ref->GetHandle()) : own; }
};

cmsUInt32Number FormatOf(int32_t colorType, bool bytes)
{
    switch (colorType) {
    case E::kColorGray: return bytes ? TYPE_GRAY_8 : TYPE_GRAY_DBL;
    case E::kColorRGB: return bytes ? TYPE_RGB_8 : TYPE_RGB_DBL;
    case E::kColorCMYK: return bytes ? TYPE_CMYK_8 : TYPE_CMYK_DBL;
    case E::kColorLab: return bytes ? TYPE_Lab_8 : TYPE_Lab_DBL;
    default: return 0;
    }
}

cmsUInt32Number IntentOf(int32_t intent)
{
    switch (intent) {
    case E::kIntentRelativeColorimetric: return INTENT_RELATIVE_COLORIMETRIC;
    case E::kIntentSaturation: return INTENT_SATURATION;
    case E::kIntentAbsoluteColorimetric: return INTENT_ABSOLUTE_COLORIMETRIC;
    default: return INTENT_PERCEPTUAL;   // perceptual, and the object's own intent when none is set
    }
}

// Device formulas used without colour management (values 0..1; Lab as L*, a*, b*).
std::vector<double> ToRGB(int32_t from, const std::vector<double>& v)
{
    switch (from) {
    case E::kColorGray: return {v[0], v[0], v[0]};
    case E::kColorRGB: return v;
    case E::kColorCMYK:
        return {(1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3])};
    default: return {0, 0, 0};
    }
}

std::vector<double> FromRGB(int32_t to, const std::vector<double>& rgb)
{
    switch (to) {
    case E::kColorGray: return {0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]};
    case E::kColorRGB: return rgb;
    case E::kColorCMYK: {
        double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
        if (k >= 1) return {0, 0, 0, 1};
        return {(1 - rgb[0] - k) / (1 - k), (1 - rgb[1] - k) / (1 - k), (1 - rgb[2] - k) / (1 - k), k};
    }
    default: return {};
    }
}
}

GCColorManipulation& GCColorManipulation::GetInstance()
{
    static GCColorManipulation* instance = new GCColorManipulation;   // lives until the process ends
    return *instance;
}

std::vector<int32_t> GCColorManipulation::GetAvailableEngineTypes() const
{
    return {E::kEngineDefault, E::kEngineLittleCMS, E::kEngineLittleCMSPrecise, E::kEngineNoConversion};
}

void GCColorManipulation::PushLevel()
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    fLevels.push_back(fLevels.empty() ? Level() : fLevels.back());
}

void GCColorManipulation::PopLevel()
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    if (!fLevels.empty()) fLevels.pop_back();
}

size_t GCColorManipulation::GetLevelCount() const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    return fLevels.size();
}

void GCColorManipulation::SetXYZICCProfile(const GCICCProfileRef& profile)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    fXYZ = profile;
}

GCICCProfileRef GCColorManipulation::GetXYZICCProfile() const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    return fXYZ;
}

GCColorManipulation::Level& GCColorManipulation::Top()
{
    if (fLevels.empty()) throw GException(kGCErrNoLevel);
    return fLevels.back();
}

const GCColorManipulation::Level* GCColorManipulation::TopOrNull() const
{
    return fLevels.empty() ? nullptr : &fLevels.back();
}

template <class F> void GCColorManipulation::ForCategories(int32_t category, F&& f)
{
    Level& level = Top();
    if (category == E::kCategoryBoth) {
        for (auto& c : level.categories) f(c);
    } else if (category == E::kCategoryContent || category == E::kCategoryImages) {
        f(level.categories[category]);
    } else {
        throw GException(kGErrBadArgument, {GString("category"), GString(static_cast<long>(category))});
    }
}

int GCColorManipulation::SlotIndex(int32_t colorType)
{
    switch (colorType) {
    case E::kColorGray: return 0;
    case E::kColorRGB: return 1;
    case E::kColorCMYK: return 2;
    case E::kColorLab: return 3;
    default: throw GException(kGCErrBadColorType, {GString(static_cast<long>(colorType))});
    }
}

void GCColorManipulation::SetLevelEngineType(int32_t engineType)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    Top().engine = engineType;
}

void GCColorManipulation::SetLevelBlackPointCompensation(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    Top().blackPoint = on;
}

void GCColorManipulation::SetLevelCMMEnabled(int32_t state, int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    ForCategories(category, [&](CategorySettings& c) { c.cmm = state; });
}

void GCColorManipulation::SetLevelRenderingIntent(int32_t intent, int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    ForCategories(category, [&](CategorySettings& c) { c.intent = intent; });
}

void GCColorManipulation::SetLevelOverrideSourceProfiles(int32_t state, int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    ForCategories(category, [&](CategorySettings& c) { c.overrideSource = state; });
}

void GCColorManipulation::SetLevelOverrideTargetProfiles(int32_t state, int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    ForCategories(category, [&](CategorySettings& c) { c.overrideTarget = state; });
}

void GCColorManipulation::SetLevelICCProfile(int32_t colorType, const GCICCProfileRef& profile, bool source,
                                             int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    int index = SlotIndex(colorType);
    ForCategories(category, [&](CategorySettings& c) { (source ? c.source : c.target)[index].profile = profile; });
}

void GCColorManipulation::SetLevelICCProfileState(int32_t colorType, bool source, int32_t state, int32_t category)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    int index = SlotIndex(colorType);
    ForCategories(category, [&](CategorySettings& c) { (source ? c.source : c.target)[index].state = state; });
}

int32_t GCColorManipulation::GetLevelEngineType() const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    return l ? l->engine : E::kEngineDefault;
}

bool GCColorManipulation::GetLevelBlackPointCompensation() const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    return l && l->blackPoint;
}

#define G_CATEGORY_GETTER(Name, field, fallback)                                    \
    int32_t GCColorManipulation::Name(int32_t category) const                       \
    {                                                                               \
        std::lock_guard<std::recursive_mutex> guard(fLock);                         \
        const Level* l = TopOrNull();                                               \
        if (!l || category < 0 || category >= E::kNumCategories) return fallback;   \
        return l->categories[category].field;                                       \
    }
G_CATEGORY_GETTER(GetLevelCMMEnabled, cmm, E::kStateOff)
G_CATEGORY_GETTER(GetLevelRenderingIntent, intent, E::kIntentObject)
G_CATEGORY_GETTER(GetLevelOverrideSourceProfiles, overrideSource, E::kStateOff)
G_CATEGORY_GETTER(GetLevelOverrideTargetProfiles, overrideTarget, E::kStateOff)
#undef G_CATEGORY_GETTER

GCICCProfileRef GCColorManipulation::GetLevelICCProfile(int32_t colorType, bool source, int32_t category) const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    if (!l || category < 0 || category >= E::kNumCategories) return nullptr;
    const CategorySettings& c = l->categories[category];
    return (source ? c.source : c.target)[SlotIndex(colorType)].profile;
}

int32_t GCColorManipulation::GetLevelICCProfileState(int32_t colorType, bool source, int32_t category) const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    if (!l || category < 0 || category >= E::kNumCategories) return E::kStateOff;
    const CategorySettings& c = l->categories[category];
    return (source ? c.source : c.target)[SlotIndex(colorType)].state;
}

int32_t GCColorManipulation::ComponentCount(int32_t colorType)
{
    switch (colorType) {
    case E::kColorGray: return 1;
    case E::kColorRGB: return 3;
    case E::kColorLab: return 3;
    case E::kColorCMYK: return 4;
    default: return 0;
    }
}

GCICCProfileRef GCColorManipulation::ProfileFor(const Level& level, int32_t colorType, bool source,
                                                int32_t category) const
{
    const CategorySettings& c = level.categories[category];
    GCICCProfileRef p = (source ? c.source : c.target)[SlotIndex(colorType)].profile;
    if (p && p->IsValid()) return p;
    GPathName fallback = GCDefaultProfileNames::GetDefaultProfilePath(colorType);
    if (fallback.IsEmpty()) return nullptr;
    p = GCICCProfileCache::GetInstance().GetProfile(fallback);
    return p->IsValid() ? p : nullptr;
}

std::vector<double> GCColorManipulation::ConvertColor(int32_t from, const std::vector<double>& values, int32_t to,
                                                      int32_t category) const
{
    int nIn = ComponentCount(from), nOut = ComponentCount(to);
    if (nIn == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(from))});
    if (nOut == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(to))});
    if (static_cast<int>(values.size()) < nIn) throw GException(kGErrBadArgument, {GString("values")});
    if (category < 0 || category >= E::kNumCategories) throw GException(kGErrBadArgument, {GString("category")});
    std::vector<double> in(values.begin(), values.begin() + nIn);
    // A host's colour callback sees the colour first and may change it.
    if (GCCallbackChangeColor* callback = GFunctor<GCCallbackChangeColor>::GetFunctor())
        callback->ChangeColor(from, in.data(), nIn);
    if (from == to) return in;

    std::lock_guard<std::recursive_mutex> guard(fLock);
    Level defaults;
    const Level& level = fLevels.empty() ? defaults : fLevels.back();
    bool managed = level.categories[category].cmm == E::kStateOn && level.engine != E::kEngineNoConversion;
    if (!managed && from != E::kColorLab && to != E::kColorLab) return FromRGB(to, ToRGB(from, in));

    ProfileHandle src, dst;
    src.ref = managed ? ProfileFor(level, from, true, category) : nullptr;
    dst.ref = managed ? ProfileFor(level, to, false, category) : nullptr;
    // Built-in stand-ins where no profile file is at hand.
    auto builtIn = [](int32_t type) -> cmsHPROFILE {
        switch (type) {
        case E::kColorLab: return cmsCreateLab4Profile(nullptr);
        case E::kColorRGB: return cmsCreate_sRGBProfile();
        case E::kColorGray: {
            cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
            cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
            cmsFreeToneCurve(gamma);
            return p;
        }
        default: return nullptr;
        }
    };
    if (!src.ref) src.own = builtIn(from);
    if (!dst.ref) dst.own = builtIn(to);
    if (!src.Get() || !dst.Get()) {
        // No CMYK profile anywhere: go through device RGB.
        if (from == E::kColorCMYK) return ConvertColor(E::kColorRGB, ToRGB(from, in), to, category);
        return FromRGB(to, ConvertColor(from, in, E::kColorRGB, category));
    }
    cmsUInt32Number flags = 0;
    if (level.blackPoint) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    if (level.engine == E::kEngineLittleCMSPrecise) flags |= cmsFLAGS_NOOPTIMIZE;
    cmsHTRANSFORM t = cmsCreateTransform(src.Get(), FormatOf(from, false), dst.Get(), FormatOf(to, false),
                                         IntentOf(level.categories[category].intent), flags);
    if (!t) throw GException(kGCErrTransform, {GString(static_cast<long>(from)), GString(static_cast<long>(to))});
    // lcms2 takes CMYK doubles as percentages.
    if (from == E::kColorCMYK)
        for (double& v : in) v *= 100.0;
    std::vector<double> out(static_cast<size_t>(nOut));
    cmsDoTransform(t, in.data(), out.data(), 1);
    cmsDeleteTransform(t);
    if (to == E::kColorCMYK)
        for (double& v : out) v /= 100.0;
    return out;
}

std::vector<uint8_t> GCColorManipulation::ConvertSamples(int32_t from, const std::vector<uint8_t>& samples, int32_t to,
                                                         int32_t category) const
{
    int nIn = ComponentCount(from), nOut = ComponentCount(to);
    if (nIn == 0 || nOut == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(nIn ? to : from))});
    size_t pixels = samples.size() / static_cast<size_t>(nIn);
    std::vector<uint8_t> out(pixels * static_cast<size_t>(nOut));
    // Per pixel through the value conversion; images of this system are small and the
    // results must agree exactly with single-colour conversions.
    std::vector<double> v(static_cast<size_t>(nIn));
    for (size_t p = 0; p < pixels; ++p) {
        for (int i = 0; i < nIn; ++i) {
            double s = samples[p * nIn + i];
            v[i] = from == E::kColorLab ? (i == 0 ? s * 100.0 / 255.0 : s - 128.0) : s / 255.0;
        }
        std::vector<double> r = ConvertColor(from, v, to, category);
        for (int i = 0; i < nOut; ++i) {
            double s = to == E::kColorLab ? (i == 0 ? r[i] * 255.0 / 100.0 : r[i] + 128.0) : r[i] * 255.0;
            out[p * nOut + i] = static_cast<uint8_t>(std::clamp(s + 0.5, 0.0, 255.0));
        }
    }
    return out;
}

void GCColorManipulation::ClearCache()
{
    GCICCProfileCache::GetInstance().Clear();
}

void GCColorManipulation::Reset()
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    fLevels.clear();
    fXYZ.reset();
}
