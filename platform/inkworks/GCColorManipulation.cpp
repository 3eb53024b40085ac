/*
 * Converts colours and samples between Gray, RGB, CMYK and Lab under a stack of settings levels,
 * of which the top one counts. Route works out the steps from one type to another, through lcms2
 * transforms or plain device formulas, and keeps them; Apply runs values through the steps.
 * Setters change the top level and clear the kept routes. fLock guards the levels and fRoutesLock
 * the routes; where both are needed fLock comes first, and a new method has to keep that order to
 * avoid a deadlock.
 */
#include "GCColorManipulation.h"

#include <lcms2.h>

#include <algorithm>

#include "GCCallbackChangeColor.h"
#include "GCDefaultProfileNames.h"
#include "GCICCProfileCache.h"
#include "GCInkworksLayer.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFunctor.h"
#include "GLookupTable.h"

using E = GCColorManipulationEnums;

namespace {
// The pixel formats of each colour type: of bytes, and of doubles.
const std::pair<int32_t, std::pair<cmsUInt32Number, cmsUInt32Number>> kGCFormats[] = {
    {E::kColorGray, {TYPE_GRAY_8, TYPE_GRAY_DBL}},
    {E::kColorRGB, {TYPE_RGB_8, TYPE_RGB_DBL}},
    {E::kColorCMYK, {TYPE_CMYK_8, TYPE_CMYK_DBL}},
    {E::kColorLab, {TYPE_Lab_8, TYPE_Lab_DBL}},
};

// The pixel format that lcms2 needs, in bytes or in doubles; 0 for a colour type without a row in
// the table.
cmsUInt32Number FormatOf(int32_t colorType, bool bytes) {
    const auto* row = GLookupRow(kGCFormats, colorType);
    if (!row) return 0;
    return bytes ? row->second.first : row->second.second;
}

cmsUInt32Number IntentOf(int32_t intent) {
    static const std::pair<int32_t, cmsUInt32Number> kIntents[] = {
        {E::kIntentRelativeColorimetric, INTENT_RELATIVE_COLORIMETRIC},
        {E::kIntentSaturation, INTENT_SATURATION},
        {E::kIntentAbsoluteColorimetric, INTENT_ABSOLUTE_COLORIMETRIC},
    };
    // Perceptual, and the object's own intent when none is set.
    return GLookup(kIntents, intent, INTENT_PERCEPTUAL);
}

cmsUInt32Number FlagsOf(bool blackPoint, int32_t engine) {
    cmsUInt32Number flags = 0;
    if (blackPoint) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    // Makes lcms2 run the full pipeline rather than an optimised one; the default and the plain
    // LittleCMS engine give the same flags.
    if (engine == E::kEngineLittleCMSPrecise) flags |= cmsFLAGS_NOOPTIMIZE;
    return flags;
}

// Device formulas used without colour management (values 0..1; Lab as L*, a*, b*).
std::vector<double> ToRGB(int32_t from, const std::vector<double>& v) {
    switch (from) {
        case E::kColorGray:
            return {v[0], v[0], v[0]};
        case E::kColorRGB:
            return v;
        case E::kColorCMYK:
            // Each ink dims its channel and black dims all three: C 0.5 with K 0.2 gives red 0.5 *
            // 0.8 = 0.4.
            return {(1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3])};
        // Lab has no formula here; ResolveRoute gives steps that start or end in Lab a transform.
        default:
            return {0, 0, 0};
    }
}

std::vector<double> FromRGB(int32_t to, const std::vector<double>& rgb) {
    switch (to) {
        case E::kColorGray:
            // The weights add up to 1, so white stays 1 and equal channels keep their value.
            return {0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]};
        case E::kColorRGB:
            return rgb;
        case E::kColorCMYK: {
            // Black takes the part the three inks share. For 0.8, 0.4, 0.2: k = 0.2, and the inks
            // are 0 / 0.8 = 0, 0.4 / 0.8 = 0.5 and 0.6 / 0.8 = 0.75.
            double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
            // Pure black would divide by zero below.
            if (k >= 1) return {0, 0, 0, 1};
            return {(1 - rgb[0] - k) / (1 - k), (1 - rgb[1] - k) / (1 - k), (1 - rgb[2] - k) / (1 - k), k};
        }
        default:
            return {};
    }
}
}  // namespace

GCColorManipulation& GCColorManipulation::GetInstance() {
    static GCColorManipulation* instance = new GCColorManipulation;  // lives until the process ends
    return *instance;
}

std::vector<int32_t> GCColorManipulation::GetAvailableEngineTypes() const {
    return {E::kEngineDefault, E::kEngineLittleCMS, E::kEngineLittleCMSPrecise, E::kEngineNoConversion};
}

// The new level starts as a copy of the top one, so changes to it are undone by PopLevel; the
// first level starts from the defaults.
void GCColorManipulation::PushLevel() {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    fLevels.push_back(fLevels.empty() ? Level() : fLevels.back());
}

void GCColorManipulation::PopLevel() {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    if (!fLevels.empty()) fLevels.pop_back();
}

size_t GCColorManipulation::GetLevelCount() const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    return fLevels.size();
}

void GCColorManipulation::SetXYZICCProfile(const GCICCProfileRef& profile) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    fXYZ = profile;
}

GCICCProfileRef GCColorManipulation::GetXYZICCProfile() const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    return fXYZ;
}

// Setters of level settings need a level, so PushLevel has to come before them. Getters use
// TopOrNull and answer with a fallback.
GCColorManipulation::Level& GCColorManipulation::Top() {
    if (fLevels.empty()) throw GException(kGCErrNoLevel);
    return fLevels.back();
}

const GCColorManipulation::Level* GCColorManipulation::TopOrNull() const {
    return fLevels.empty() ? nullptr : &fLevels.back();
}

// Runs f on one category's settings or on those of both. The category number is used directly as
// the index; another number throws before f has run.
template <class F>
void GCColorManipulation::ForCategories(int32_t category, F&& f) {
    Level& level = Top();
    if (category == E::kCategoryBoth) {
        for (auto& c : level.categories) f(c);
    } else if (category == E::kCategoryContent || category == E::kCategoryImages) {
        f(level.categories[category]);
    } else {
        throw GException(kGErrBadArgument, {GString("category"), GString(static_cast<long>(category))});
    }
}

// Gives the place of a colour type in the source and target arrays. An unknown type throws, also
// from the getters, which answer a bad category with a fallback.
int GCColorManipulation::SlotIndex(int32_t colorType) {
    switch (colorType) {
        case E::kColorGray:
            return 0;
        case E::kColorRGB:
            return 1;
        case E::kColorCMYK:
            return 2;
        case E::kColorLab:
            return 3;
        default:
            throw GException(kGCErrBadColorType, {GString(static_cast<long>(colorType))});
    }
}

// The pattern of the setters: routes are cleared and the setting changed under one hold of fLock.
// Route resolves and stores under the same lock, so no route of the old settings can slip in
// between.
void GCColorManipulation::SetLevelEngineType(int32_t engineType) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    Top().engine = engineType;
}

void GCColorManipulation::SetLevelBlackPointCompensation(bool on) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    Top().blackPoint = on;
}

void GCColorManipulation::SetLevelCMMEnabled(int32_t state, int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    ForCategories(category, [&](CategorySettings& c) { c.cmm = state; });
}

void GCColorManipulation::SetLevelRenderingIntent(int32_t intent, int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    ForCategories(category, [&](CategorySettings& c) { c.intent = intent; });
}

void GCColorManipulation::SetLevelOverrideSourceProfiles(int32_t state, int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    ForCategories(category, [&](CategorySettings& c) { c.overrideSource = state; });
}

void GCColorManipulation::SetLevelOverrideTargetProfiles(int32_t state, int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    ForCategories(category, [&](CategorySettings& c) { c.overrideTarget = state; });
}

void GCColorManipulation::SetLevelICCProfile(int32_t colorType, const GCICCProfileRef& profile, bool source,
                                             int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    int index = SlotIndex(colorType);
    ForCategories(category, [&](CategorySettings& c) { (source ? c.source : c.target)[index].profile = profile; });
}

void GCColorManipulation::SetLevelICCProfileState(int32_t colorType, bool source, int32_t state, int32_t category) {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    int index = SlotIndex(colorType);
    ForCategories(category, [&](CategorySettings& c) { (source ? c.source : c.target)[index].state = state; });
}

int32_t GCColorManipulation::GetLevelEngineType() const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    return l ? l->engine : E::kEngineDefault;
}

bool GCColorManipulation::GetLevelBlackPointCompensation() const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    return l && l->blackPoint;
}

// Getters by category: without a level, or with a category out of range, they give the fallback
// where the setters would throw.
#define G_CATEGORY_GETTER(Name, field, fallback)                                  \
    int32_t GCColorManipulation::Name(int32_t category) const {                   \
        std::lock_guard<std::recursive_mutex> guard(fLock);                       \
        const Level* l = TopOrNull();                                             \
        if (!l || category < 0 || category >= E::kNumCategories) return fallback; \
        return l->categories[category].field;                                     \
    }
G_CATEGORY_GETTER(GetLevelCMMEnabled, cmm, E::kStateOff)
G_CATEGORY_GETTER(GetLevelRenderingIntent, intent, E::kIntentObject)
G_CATEGORY_GETTER(GetLevelOverrideSourceProfiles, overrideSource, E::kStateOff)
G_CATEGORY_GETTER(GetLevelOverrideTargetProfiles, overrideTarget, E::kStateOff)
#undef G_CATEGORY_GETTER

GCICCProfileRef GCColorManipulation::GetLevelICCProfile(int32_t colorType, bool source, int32_t category) const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    if (!l || category < 0 || category >= E::kNumCategories) return nullptr;
    const CategorySettings& c = l->categories[category];
    return (source ? c.source : c.target)[SlotIndex(colorType)].profile;
}

int32_t GCColorManipulation::GetLevelICCProfileState(int32_t colorType, bool source, int32_t category) const {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const Level* l = TopOrNull();
    if (!l || category < 0 || category >= E::kNumCategories) return E::kStateOff;
    const CategorySettings& c = l->categories[category];
    return (source ? c.source : c.target)[SlotIndex(colorType)].state;
}

// 0 marks an unknown colour type; the conversions test for it before they size a buffer or index a
// value.
int32_t GCColorManipulation::ComponentCount(int32_t colorType) {
    switch (colorType) {
        case E::kColorGray:
            return 1;
        case E::kColorRGB:
            return 3;
        case E::kColorLab:
            return 3;
        case E::kColorCMYK:
            return 4;
        default:
            return 0;
    }
}

bool GCColorManipulation::GetDefaultICCProfile(int32_t colorType, GCICCProfileRef& profile, GString& name) const {
    // Cleared first, so that each return of false leaves both empty.
    profile.reset();
    name = GString();
    // The file is looked at once: a path that names no regular file gives no profile.
    const GPathName path = GCDefaultProfileNames::GetDefaultProfileLocation(colorType);
    if (path.IsEmpty()) return false;
    GCICCProfileRef p = GCICCProfileCache::GetInstance().GetProfileOfFile(path);
    // The file must hold a profile of the asked type: an RGB profile at the place for CMYK is
    // refused.
    if (!p || !p->IsValid() || p->GetICCColorSpace() != colorType) return false;
    profile = p;
    name = p->GetDescription();
    if (name.IsEmpty()) name = GCDefaultProfileNames::GetDefaultProfileName(colorType);
    return true;
}

// The level's own profile wins if valid, then the default file for the type; null when neither
// serves. Callers have checked the category, which is used as an index.
GCICCProfileRef GCColorManipulation::ProfileFor(const Level& level, int32_t colorType, bool source,
                                                int32_t category) const {
    const CategorySettings& c = level.categories[category];
    GCICCProfileRef p = (source ? c.source : c.target)[SlotIndex(colorType)].profile;
    if (p && p->IsValid()) return p;
    GPathName fallback = GCDefaultProfileNames::GetDefaultProfileLocation(colorType);
    if (fallback.IsEmpty()) return nullptr;
    p = GCICCProfileCache::GetInstance().GetProfileOfFile(fallback);
    return p && p->IsValid() ? p : nullptr;
}

// Without a level the caller's default-built Level is returned, so that variable has to live as
// long as the reference.
const GCColorManipulation::Level& GCColorManipulation::CurrentLevel(Level& defaults) const {
    return fLevels.empty() ? defaults : fLevels.back();
}

GCColorTransformEnd GCColorManipulation::EndFor(const Level& level, int32_t colorType, bool source, int32_t category,
                                                bool managed) const {
    if (managed) {
        GCICCProfileRef p = ProfileFor(level, colorType, source, category);
        if (p) return GCColorTransformEnd::OfProfile(p);
    }
    // Built-in stand-ins where no profile file is at hand (none for CMYK).
    return GCColorTransformEnd::OfBuiltIn(colorType);
}

std::vector<GCColorManipulation::Step> GCColorManipulation::Route(int32_t from, int32_t to, int32_t category) const {
    if (category < 0 || category >= E::kNumCategories) throw GException(kGErrBadArgument, {GString("category")});
    if (from == to) return {};
    // Read before the route is resolved: if the paths change meanwhile, the route is kept under
    // the old number and the next call discards it.
    const uint64_t paths = GFileSystemBase::GetSpecialPathsVersion();
    const auto key = std::make_tuple(from, to, category);
    {
        // The common case takes a shared lock, so threads that find their route do not wait for
        // each other or for fLock.
        std::shared_lock<std::shared_mutex> read(fRoutesLock);
        if (fRoutesPathsVersion == paths) {
            auto found = fRoutes.find(key);
            if (found != fRoutes.end()) return found->second;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(fLock);  // the settings stay as they are until it is kept
    std::vector<Step> steps = ResolveRoute(from, to, category);
    std::unique_lock<std::shared_mutex> write(fRoutesLock);
    // Routes can hold transforms from profiles found by way of the paths, so all go when the
    // version has moved.
    if (fRoutesPathsVersion != paths) {
        fRoutes.clear();
        fRoutesPathsVersion = paths;
    }
    fRoutes[key] = steps;
    return steps;
}

// Callers hold fLock. Dropping the routes loses no settings: the next Route resolves them again.
void GCColorManipulation::SettingsChanged() {
    std::unique_lock<std::shared_mutex> write(fRoutesLock);
    fRoutes.clear();
}

std::vector<GCColorManipulation::Step> GCColorManipulation::ResolveRoute(int32_t from, int32_t to,
                                                                         int32_t category) const {
    if (from == to) return {};
    // Route already holds this lock and the calls below take it again, which a recursive mutex
    // allows.
    std::lock_guard<std::recursive_mutex> guard(fLock);
    Level defaults;
    const Level& level = CurrentLevel(defaults);
    const bool managed = level.categories[category].cmm == E::kStateOn && level.engine != E::kEngineNoConversion;
    // One step by formula is enough between device types. Lab has no formula, so without
    // management it goes on below with built-in ends.
    if (!managed && from != E::kColorLab && to != E::kColorLab) return {Step{from, to, nullptr}};

    const GCColorTransformEnd src = EndFor(level, from, true, category, managed);
    const GCColorTransformEnd dst = EndFor(level, to, false, category, managed);
    // CMYK to Lab, for instance, becomes CMYK to RGB by formula and then RGB to Lab by transform.
    // RGB has to have a built-in end, or this call would repeat itself without end.
    if (!src.IsSet()) {
        // No CMYK profile anywhere: go through device RGB.
        std::vector<Step> steps{Step{from, E::kColorRGB, nullptr}};
        for (Step& s : ResolveRoute(E::kColorRGB, to, category)) steps.push_back(std::move(s));
        return steps;
    }
    // The same detour at the other side. From RGB the first part is empty, since both types agree,
    // and the formula step stands alone.
    if (!dst.IsSet()) {
        std::vector<Step> steps = ResolveRoute(from, E::kColorRGB, category);
        steps.push_back(Step{E::kColorRGB, to, nullptr});
        return steps;
    }
    GCColorTransformRef t = GCColorTransformCache::GetInstance().GetTransform(
        src, FormatOf(from, false), dst, FormatOf(to, false), IntentOf(level.categories[category].intent),
        FlagsOf(level.blackPoint, level.engine));
    if (!t) throw GException(kGCErrTransform, {GString(static_cast<long>(from)), GString(static_cast<long>(to))});
    return {Step{from, to, std::move(t)}};
}

std::vector<double> GCColorManipulation::Apply(const std::vector<Step>& steps, std::vector<double> values) {
    for (const Step& step : steps) {
        if (!step.transform) {
            values = FromRGB(step.to, ToRGB(step.from, values));
            continue;
        }
        // lcms2 takes CMYK doubles as percentages.
        if (step.from == E::kColorCMYK)
            for (double& v : values) v *= 100.0;
        std::vector<double> out(static_cast<size_t>(ComponentCount(step.to)));
        step.transform->Apply(values.data(), out.data(), 1);
        // Back to 0..1, the scale the next step and the callers expect: 45 becomes 0.45.
        if (step.to == E::kColorCMYK)
            for (double& v : out) v /= 100.0;
        values = std::move(out);
    }
    return values;
}

std::vector<double> GCColorManipulation::ConvertColor(int32_t from, const std::vector<double>& values, int32_t to,
                                                      int32_t category) const {
    int nIn = ComponentCount(from), nOut = ComponentCount(to);
    if (nIn == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(from))});
    if (nOut == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(to))});
    if (static_cast<int>(values.size()) < nIn) throw GException(kGErrBadArgument, {GString("values")});
    if (category < 0 || category >= E::kNumCategories) throw GException(kGErrBadArgument, {GString("category")});
    std::vector<double> in(values.begin(), values.begin() + nIn);
    // A host's colour callback sees the colour first and may change it.
    if (GCCallbackChangeColor* callback = GFunctor<GCCallbackChangeColor>::GetFunctor())
        callback->ChangeColor(from, in.data(), nIn);
    // Comes after the callback, so its change counts even when the type stays the same.
    if (from == to) return in;
    return Apply(Route(from, to, category), std::move(in));
}

std::vector<uint8_t> GCColorManipulation::ConvertSamples(int32_t from, const std::vector<uint8_t>& samples, int32_t to,
                                                         int32_t category) const {
    int nIn = ComponentCount(from), nOut = ComponentCount(to);
    if (nIn == 0 || nOut == 0) throw GException(kGCErrBadColorType, {GString(static_cast<long>(nIn ? to : from))});
    // Bytes of an incomplete last pixel are dropped: 10 bytes of RGB make 3 pixels.
    size_t pixels = samples.size() / static_cast<size_t>(nIn);
    std::vector<uint8_t> out(pixels * static_cast<size_t>(nOut));
    if (pixels == 0) return out;
    // Per pixel through the value conversion, so that the results agree exactly with
    // single-colour conversions; the route and its transforms are looked up once.
    const std::vector<Step> steps = Route(from, to, category);
    std::vector<double> v(static_cast<size_t>(nIn));
    for (size_t p = 0; p < pixels; ++p) {
        for (int i = 0; i < nIn; ++i) {
            double s = samples[p * nIn + i];
            // Lab bytes hold L* as 0..255 for 0..100 and a*, b* shifted by 128, so 255, 128, 128
            // is white: 100, 0, 0.
            v[i] = from == E::kColorLab ? (i == 0 ? s * 100.0 / 255.0 : s - 128.0) : s / 255.0;
        }
        if (GCCallbackChangeColor* callback = GFunctor<GCCallbackChangeColor>::GetFunctor())
            callback->ChangeColor(from, v.data(), nIn);
        const std::vector<double> r = Apply(steps, v);
        for (int i = 0; i < nOut; ++i) {
            double s = to == E::kColorLab ? (i == 0 ? r[i] * 255.0 / 100.0 : r[i] + 128.0) : r[i] * 255.0;
            // Rounds by adding a half, 0.5 * 255 + 0.5 = 128, and clamps before the cast, which is
            // undefined for a double outside the byte's range.
            out[p * nOut + i] = static_cast<uint8_t>(std::clamp(s + 0.5, 0.0, 255.0));
        }
    }
    return out;
}

// Converts a whole buffer in one call, with a transform for bytes. False means that nothing was
// written and the caller has to go another way, such as ConvertSamples; out must hold pixels times
// the components of the target type.
bool GCColorManipulation::ConvertSamplesInOneTransform(int32_t from, const uint8_t* samples, size_t pixels, int32_t to,
                                                       uint8_t* out, int32_t category,
                                                       const GBuffer* sourceProfile) const {
    if (ComponentCount(from) == 0 || ComponentCount(to) == 0) return false;
    if (category < 0 || category >= E::kNumCategories) return false;
    // A callback has to see each colour, which a single call for the buffer cannot offer.
    if (GFunctor<GCCallbackChangeColor>::GetFunctor()) return false;
    GCColorTransformRef t;
    {
        // The lock covers the choice of the transform, not the pixel work, so a large image does
        // not hold up other threads.
        std::lock_guard<std::recursive_mutex> guard(fLock);
        Level defaults;
        const Level& level = CurrentLevel(defaults);
        if (level.categories[category].cmm != E::kStateOn || level.engine == E::kEngineNoConversion) return false;
        // A given source profile takes the place of the level's own; its bytes are handed over
        // with their length, as they may hold zeros.
        const GCColorTransformEnd src =
            sourceProfile ? GCColorTransformEnd::OfData(std::string(sourceProfile->GetData(), sourceProfile->GetSize()))
                          : EndFor(level, from, true, category, true);
        const GCColorTransformEnd dst = EndFor(level, to, false, category, true);
        if (!src.IsSet() || !dst.IsSet()) return false;
        t = GCColorTransformCache::GetInstance().GetTransform(src, FormatOf(from, true), dst, FormatOf(to, true),
                                                              IntentOf(level.categories[category].intent),
                                                              FlagsOf(level.blackPoint, level.engine));
    }
    if (!t) return false;
    // With no pixels the answer is still true: the conversion is possible.
    if (pixels > 0) t->Apply(samples, out, pixels);
    return true;
}

void GCColorManipulation::ClearCache() {
    {
        std::lock_guard<std::recursive_mutex> guard(fLock);
        // The routes go too, as their steps hold on to transforms and Route would go on handing
        // them out.
        SettingsChanged();
    }
    GCColorTransformCache::GetInstance().Clear();
    GCICCProfileCache::GetInstance().Clear();
}

// Back to the state without levels; transforms and profiles in the caches stay.
void GCColorManipulation::Reset() {
    std::lock_guard<std::recursive_mutex> guard(fLock);
    SettingsChanged();
    fLevels.clear();
    fXYZ.reset();
}
