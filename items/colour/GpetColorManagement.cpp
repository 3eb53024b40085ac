#include "GpetColorManagement.h"

#include <memory>

#include "GCColorManipulationEnums.h"
#include "GCICCProfile.h"
#include "GOVCheckICMPresent.h"
#include "GOVColorManagementSettings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
using E = GCColorManipulationEnums;
using V = GOVChangeColorManagement;
using K = GpetColorManagement;

// What distinguishes the two sets: their keys, the colour library's category type and the
// visitor's category.
struct SetKeys {
    long convert;
    long targetsAreSources;
    long firstProfile;
    long intent;
    long overrideSources;
    long overrideTargets;
    E::CategoryType categoryType;
    V::Category visitorCategory;
};
const SetKeys kText{K::kTextConvert,         K::kTextTargetsAreSources, K::kTextFirstProfile, K::kTextIntent,
                    K::kTextOverrideSources, K::kTextOverrideTargets,   E::CategoryType(1),   V::kTextAndLineArt};
const SetKeys kImages{K::kImageConvert,         K::kImageTargetsAreSources, K::kImageFirstProfile, K::kImageIntent,
                      K::kImageOverrideSources, K::kImageOverrideTargets,   E::CategoryType(0),    V::kImages};

using ProfileSetter = void (V::*)(const GSharedObject<GCICCProfile>&, V::Category);
// Grey, RGB, CMYK and Lab, in the order of the keys.
const ProfileSetter kSources[] = {&V::SetGraySource, &V::SetRGBSource, &V::SetCMYKSource, &V::SetLabSource};
const ProfileSetter kTargets[] = {&V::SetGrayTarget, &V::SetRGBTarget, &V::SetCMYKTarget, &V::SetLabTarget};

E::State StateOf(bool on) {
    return on ? E::kStateOn : E::kStateOff;
}

// Hands the set's profiles to the visitor; true when at least one was handed over.
bool AddProfiles(const GpetProfileItem& item, const SetKeys& set, bool targets, V& visitor) {
    bool handed = false;
    for (int i = 0; i < 4; ++i) {
        GpetICCProfileRef profile;
        if (!item.GetICCProfile(set.firstProfile + 2 * i + (targets ? 1 : 0), profile)) continue;
        const ProfileSetter setter = targets ? kTargets[i] : kSources[i];
        (visitor.*setter)(profile, set.visitorCategory);
        handed = true;
    }
    return handed;
}

// Sets up one set on the visitor; true when a profile was handed over.
bool AddSet(const GpetProfileItem& item, const SetKeys& set, bool& targetsAreSources, V& visitor) {
    if (!item.GetBoolParameter(set.convert)) {
        visitor.SetCMM(E::kStateOff, set.categoryType);
        return false;
    }
    visitor.SetCMM(E::kStateOn, set.categoryType);
    visitor.SetRenderingIntent(E::RenderingIntent(K::IntentValue(item.GetLongParameter(set.intent))), set.categoryType);
    visitor.SetOverrideSourceProfiles(StateOf(item.GetBoolParameter(set.overrideSources)), set.categoryType);
    bool handed = AddProfiles(item, set, false, visitor);
    targetsAreSources = item.GetBoolParameter(set.targetsAreSources);
    if (targetsAreSources) return handed;
    handed = AddProfiles(item, set, true, visitor) || handed;
    visitor.SetOverrideTargetProfiles(StateOf(item.GetBoolParameter(set.overrideTargets)), set.categoryType);
    return handed;
}

// The effective settings of an item for comparison.
struct Effective {
    long keys1[8], keys2[8];
    bool overrideSource1, overrideTarget1, overrideSource2, overrideTarget2, blackPoint;
    long intent1, engine1, intent2, engine2;
};

void KeyList(const GpetProfileItem& item, long first, long targetsAreSourcesKey, long* keys) {
    const bool same = item.GetBoolParameter(targetsAreSourcesKey);
    for (long i = 0; i < 8; ++i) keys[i] = first + (same ? i - i % 2 : i);
}

Effective EffectiveOf(const GpetProfileItem& item) {
    Effective e{};
    KeyList(item, K::kTextFirstProfile, K::kTextTargetsAreSources, e.keys1);
    e.overrideSource1 = item.GetBoolParameter(K::kTextOverrideSources);
    e.overrideTarget1 = item.GetBoolParameter(
        item.GetBoolParameter(K::kTextTargetsAreSources) ? K::kTextOverrideSources : K::kTextOverrideTargets);
    e.intent1 = item.GetLongParameter(K::kTextIntent);
    e.engine1 = item.GetLongParameter(K::kEngine);
    e.blackPoint = item.GetBoolParameter(K::kBlackPointCompensation);
    if (item.GetBoolParameter(K::kImagesFollowText)) {
        for (int i = 0; i < 8; ++i) e.keys2[i] = e.keys1[i];
        e.overrideSource2 = e.overrideSource1;
        e.overrideTarget2 = e.overrideTarget1;
        e.intent2 = e.intent1;
        e.engine2 = e.engine1;
    } else {
        KeyList(item, K::kImageFirstProfile, K::kImageTargetsAreSources, e.keys2);
        e.overrideSource2 = item.GetBoolParameter(K::kImageOverrideSources);
        e.overrideTarget2 = item.GetBoolParameter(
            item.GetBoolParameter(K::kImageTargetsAreSources) ? K::kImageOverrideSources : K::kImageOverrideTargets);
        e.intent2 = item.GetLongParameter(K::kImageIntent);
        e.engine2 = item.GetLongParameter(K::kImageEngine);
    }
    return e;
}

GString ProfileName(const GpetProfileItem& item, long key) {
    GString name;
    item.GetICCProfileName(key, name);
    return name;
}

// Keys of the stored form: the booleans and integers in the order they are written.

long LegacyInt(const GmProfile& profile, long key) {
    return long(profile.GetString(key).GetInt32());
}
}  // namespace

bool GpetColorManagement::Converts(const GpetProfileItem& item) {
    return item.GetBoolParameter(kTextConvert) ||
           (!item.GetBoolParameter(kImagesFollowText) && item.GetBoolParameter(kImageConvert));
}

long GpetColorManagement::IntentValue(long parameter) {
    switch (parameter) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 2;
        case 4:
            return 1;
        default:
            return 0;
    }
}

long GpetColorManagement::EngineValue(long parameter) {
    return parameter == 2 || parameter == 3 ? parameter : 1;
}

void GpetColorManagement::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    if (!GetBoolParameter(kTextConvert) && !GetBoolParameter(ResolveColorManagementICCKey(profile, kImageConvert)))
        return;
    auto check = std::make_unique<GOVCheckICMPresent>();
    check->SetWarningLevel(int32_t(2));
    check->SetAllowSignOff(false);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetColorManagement::CreateFixVisitors(GmProfile*, bool, GpetVisitorList& list) {
    auto visitor = std::make_unique<V>();
    visitor->SetEngineType(E::EngineType(EngineValue(GetLongParameter(kEngine))));
    visitor->SetUseBlackPointCompensation(GetBoolParameter(kBlackPointCompensation));
    bool handed = AddSet(*this, kText, visitor->fTextTargetsAreSources, *visitor);
    visitor->fImagesFollowTextAndLineArt = GetBoolParameter(kImagesFollowText);
    if (!visitor->fImagesFollowTextAndLineArt)
        handed = AddSet(*this, kImages, visitor->fImageTargetsAreSources, *visitor) || handed;
    if (handed) VisitorListAppendSettings(list, std::move(visitor));
}

void GpetColorManagement::SetDefaults() {
    GpetProfileItem::SetDefaults();
    for (long i = 0; i < 8; ++i) {
        SetICCProfile(kTextFirstProfile + i, nullptr, GString());
        SetICCProfile(kImageFirstProfile + i, nullptr, GString());
    }
}

long GpetColorManagement::ImportFromLegacyProfile(GmProfile& profile) {
    auto readBool = [&](long key) { SetParameter(key, GValue(LegacyInt(profile, key) != 0)); };
    auto readLong = [&](long key) { SetParameter(key, GValue(LegacyInt(profile, key))); };
    auto readProfiles = [&](long first) {
        for (long key = first; key < first + 8; ++key)
            SetICCProfile(key, LoadLegacyICCProfile(profile, key), profile.GetString(key));
    };
    for (long key : {kImagesFollowText, kTextConvert, kTextTargetsAreSources}) readBool(key);
    readProfiles(kTextFirstProfile);
    for (long key : {kTextIntent, kEngine}) readLong(key);
    for (long key : {kTextOverrideSources, kTextOverrideTargets, kImageConvert, kImageTargetsAreSources}) readBool(key);
    readProfiles(kImageFirstProfile);
    for (long key : {kImageIntent, kImageEngine}) readLong(key);
    for (long key : {kImageOverrideSources, kImageOverrideTargets, kBlackPointCompensation}) readBool(key);

    for (long key : {kImagesFollowText, kTextConvert, kTextTargetsAreSources}) profile.Remove(key);
    for (long key = 9300; key <= 9307; ++key) profile.Remove(key);
    for (long key = 9320; key <= 9327; ++key) profile.Remove(key);
    for (long key :
         {kTextIntent, kEngine, kTextOverrideSources, kTextOverrideTargets, kImageConvert, kImageTargetsAreSources})
        profile.Remove(key);
    for (long key = 9400; key <= 9407; ++key) profile.Remove(key);
    for (long key = 9420; key <= 9427; ++key) profile.Remove(key);
    for (long key = 9410; key <= 9414; ++key) profile.Remove(key);
    return 1;
}

bool GpetColorManagement::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return Converts(*this) && !Converts(other);
}

bool GpetColorManagement::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const bool a = Converts(*this), b = Converts(other);
    if (a != b) return false;
    if (!a) return true;
    const Effective x = EffectiveOf(*this), y = EffectiveOf(other);
    for (int i = 0; i < 8; ++i)
        if (ProfileName(*this, x.keys1[i]) != ProfileName(other, y.keys1[i])) return false;
    for (int i = 0; i < 8; ++i)
        if (ProfileName(*this, x.keys2[i]) != ProfileName(other, y.keys2[i])) return false;
    return x.overrideSource1 == y.overrideSource1 && x.overrideTarget1 == y.overrideTarget1 && x.intent1 == y.intent1 &&
           x.engine1 == y.engine1 && x.blackPoint == y.blackPoint && x.overrideSource2 == y.overrideSource2 &&
           x.overrideTarget2 == y.overrideTarget2 && x.intent2 == y.intent2 && x.engine2 == y.engine2;
}

const GpetParameterTable& GpetColorManagement::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(K::kImagesFollowText, true), GpetBoolRow(K::kTextTargetsAreSources, false),
         GpetBoolRow(K::kImageTargetsAreSources, false), GpetBoolRow(K::kTextConvert, false),
         GpetBoolRow(K::kImageConvert, false), GpetLongRow(K::kTextIntent, 0), GpetLongRow(K::kImageIntent, 0),
         GpetLongRow(K::kEngine, 1), GpetLongRow(K::kImageEngine, 1), GpetBoolRow(K::kBlackPointCompensation, false),
         GpetBoolRow(K::kTextOverrideSources, false), GpetBoolRow(K::kTextOverrideTargets, false),
         GpetBoolRow(K::kImageOverrideSources, false), GpetBoolRow(K::kImageOverrideTargets, false)});
    return table;
}

void GpetColorManagement::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    for (long key = kTextFirstProfile; key < kTextFirstProfile + 8; ++key) ReadICCProfile(dict, key);
    for (long key = kImageFirstProfile; key < kImageFirstProfile + 8; ++key) ReadICCProfile(dict, key);
}

namespace {
void DescribeProfiles(const GpetProfileItem& item, long first, bool targets, long overrideKey,
                      GTable<GLngString>& lines) {
    static const int32_t kLabels[] = {11010066, 11010067, 11010068, 11010069};
    for (int i = 0; i < 4; ++i) {
        const GString name = ProfileName(item, first + 2 * i + (targets ? 1 : 0));
        if (name.IsEmpty()) continue;
        lines.Add(GLngString(kLabels[i]));
        lines.Add(GLngString(0, {name}));
    }
    if (item.GetBoolParameter(overrideKey)) lines.Add(GLngString(11010130));
}

int32_t IntentText(long intent) {
    switch (intent) {
        case 0:
            return 11010092;
        case 1:
            return 11010093;
        case 2:
            return 11010094;
        case 3:
            return 11010095;
        default:
            return 11010096;
    }
}

void DescribeSet(const GpetProfileItem& item, const SetKeys& set, GTable<GLngString>& lines) {
    if (!item.GetBoolParameter(set.convert)) return;
    lines.Add(GLngString(11010060));
    lines.Add(GLngString(11010064));
    DescribeProfiles(item, set.firstProfile, false, set.overrideSources, lines);
    if (!item.GetBoolParameter(set.targetsAreSources)) {
        lines.Add(GLngString(11010065));
        lines.Add(GLngString(11010075));
        DescribeProfiles(item, set.firstProfile, true, set.overrideTargets, lines);
    }
    lines.Add(GLngString(11010090));
    lines.Add(GLngString(IntentText(item.GetLongParameter(set.intent))));
}
}  // namespace

void GpetColorManagement::DescribeSettings(GpetItemSummary& summary) {
    GTable<GLngString> lines;
    if (GetBoolParameter(kImagesFollowText)) {
        lines.Add(GLngString(11010076));
        lines.Add(GLngString(11010080));
        DescribeSet(*this, kText, lines);
    } else {
        lines.Add(GLngString(11010077));
        lines.Add(GLngString(11010082));
        DescribeSet(*this, kText, lines);
        lines.Add(GLngString(11010081));
        DescribeSet(*this, kImages, lines);
    }
    lines.Add(GLngString(11010120));
    const long engine = GetLongParameter(kEngine);
    lines.Add(GLngString(engine == 1 ? 11010111 : engine == 3 ? 11010113 : 11010112));
    if (GetBoolParameter(kBlackPointCompensation) && (engine == 2 || engine == 3)) lines.Add(GLngString(11010132));
    summary.checkLines = lines;
    summary.severityText = GLngString();
    summary.fixLines = GTable<GLngString>();
}
