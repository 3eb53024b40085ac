/*
 * Translates the item's parameters into one colour-management visitor, and imports, compares and
 * describes the same settings. They form two sets, text with line art and images, and a SetKeys
 * record for each lets the same helpers serve both. When images follow the text, the image set is
 * left out of the fix, the comparison and the summary. The ICC profiles are kept apart from the
 * parameter table, in eight consecutive keys per set with source and target alternating, and many
 * loops here depend on that layout.
 */
#include "GpetColorManagement.h"

#include <memory>
#include <utility>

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
    // Main switch of the set: while it is off, no profile of the set is handed over and the
    // summary leaves the set out.
    long convert;
    // When on, the source profiles serve as targets too, and the target keys and the target
    // override are ignored.
    long targetsAreSources;
    // First of eight keys, grey, RGB, CMYK and Lab, each with its source before its target. The
    // RGB target, for example, is at firstProfile + 3.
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
        // For the CMYK target, i is 2 and the key is firstProfile + 4 + 1. A key without a profile
        // is skipped, so the visitor's setter is not called for that colour space.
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
        // The off state is set explicitly, because the other set may still hand over profiles and
        // so bring this visitor into the list.
        visitor.SetCMM(E::kStateOff, set.categoryType);
        return false;
    }
    visitor.SetCMM(E::kStateOn, set.categoryType);
    visitor.SetRenderingIntent(E::RenderingIntent(K::IntentValue(item.GetLongParameter(set.intent))), set.categoryType);
    visitor.SetOverrideSourceProfiles(StateOf(item.GetBoolParameter(set.overrideSources)), set.categoryType);
    bool handed = AddProfiles(item, set, false, visitor);
    // The reference is bound to the visitor's own flag, so this line configures the visitor as
    // well as choosing the path below. With conversion off the flag is left as it was.
    targetsAreSources = item.GetBoolParameter(set.targetsAreSources);
    if (targetsAreSources) return handed;
    // The call stands left of the || so that it runs even when sources were already handed over;
    // the other way round, short-circuiting would drop the targets.
    handed = AddProfiles(item, set, true, visitor) || handed;
    visitor.SetOverrideTargetProfiles(StateOf(item.GetBoolParameter(set.overrideTargets)), set.categoryType);
    return handed;
}

// The effective settings of one set for comparison: the profile keys (the source keys twice
// when the targets are the sources), the override flags, the intent and the engine.
struct EffectiveSet {
    long keys[8];
    bool overrideSource, overrideTarget;
    long intent, engine;
};

// The effective settings of an item for comparison; images that follow the text take the
// text's set.
struct Effective {
    EffectiveSet text, images;
    bool blackPoint;
};

EffectiveSet EffectiveSetOf(const GpetProfileItem& item, const SetKeys& set, long engineKey) {
    EffectiveSet e{};
    const bool same = item.GetBoolParameter(set.targetsAreSources);
    // With targets taken from the sources, the offsets 0 to 7 become 0, 0, 2, 2, 4, 4, 6, 6, so
    // each target slot points at its source key.
    for (long i = 0; i < 8; ++i) e.keys[i] = set.firstProfile + (same ? i - i % 2 : i);
    e.overrideSource = item.GetBoolParameter(set.overrideSources);
    // The override flag follows the same redirection as the keys: shared profiles also share the
    // source override.
    e.overrideTarget = item.GetBoolParameter(same ? set.overrideSources : set.overrideTargets);
    e.intent = item.GetLongParameter(set.intent);
    e.engine = item.GetLongParameter(engineKey);
    return e;
}

Effective EffectiveOf(const GpetProfileItem& item) {
    Effective e{};
    e.text = EffectiveSetOf(item, kText, K::kEngine);
    e.blackPoint = item.GetBoolParameter(K::kBlackPointCompensation);
    // Copying the text set copies its keys too, so the image comparison then reads the names of
    // the text profiles. An item whose images follow the text can thus equal one that repeats the
    // same settings in its image set.
    e.images = item.GetBoolParameter(K::kImagesFollowText) ? e.text : EffectiveSetOf(item, kImages, K::kImageEngine);
    return e;
}

// The name stays empty when the lookup supplies none, which the summary uses to leave out a
// profile.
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

// The image switch counts only while images have their own set; when they follow the text, the
// text switch speaks for both.
bool GpetColorManagement::Converts(const GpetProfileItem& item) {
    return item.GetBoolParameter(kTextConvert) ||
           (!item.GetBoolParameter(kImagesFollowText) && item.GetBoolParameter(kImageConvert));
}

// The settings are not in the order of the library's values: setting 1 gives 3 and setting 4 gives
// 1. The range test also keeps a stray setting from indexing outside the table.
long GpetColorManagement::IntentValue(long parameter) {
    // By setting 0..4; other settings give 0.
    static const long kValues[] = {0, 3, 4, 2, 1};
    return parameter >= 0 && parameter <= 4 ? kValues[parameter] : 0;
}

// Settings 2 and 3 pass through; 1 and anything unknown give 1.
long GpetColorManagement::EngineValue(long parameter) {
    return parameter == 2 || parameter == 3 ? parameter : 1;
}

void GpetColorManagement::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    if (!GetBoolParameter(kTextConvert) && !GetBoolParameter(ResolveColorManagementICCKey(profile, kImageConvert)))
        return;
    auto check = std::make_unique<GOVCheckICMPresent>();
    // Level and sign-off are fixed here and do not come from the item's own severity.
    check->SetWarningLevel(int32_t(2));
    check->SetAllowSignOff(false);
    VisitorListAppendCheck(list, std::move(check));
}

// The visitor is built completely before it is known whether it will be used. Each AddSet call
// reports whether it handed over a profile, and those results decide at the end.
void GpetColorManagement::CreateFixVisitors(GmProfile*, bool, GpetVisitorList& list) {
    auto visitor = std::make_unique<V>();
    visitor->SetEngineType(E::EngineType(EngineValue(GetLongParameter(kEngine))));
    visitor->SetUseBlackPointCompensation(GetBoolParameter(kBlackPointCompensation));
    bool handed = AddSet(*this, kText, visitor->fTextTargetsAreSources, *visitor);
    visitor->fImagesFollowTextAndLineArt = GetBoolParameter(kImagesFollowText);
    // AddSet again stands left of the ||, so the image set is configured even when the text set
    // has already handed over a profile.
    if (!visitor->fImagesFollowTextAndLineArt)
        handed = AddSet(*this, kImages, visitor->fImageTargetsAreSources, *visitor) || handed;
    // Without a single profile the visitor is dropped, and the engine, black-point and on or off
    // states set on it have no effect.
    if (handed) VisitorListAppendSettings(list, std::move(visitor));
}

void GpetColorManagement::SetDefaults() {
    GpetProfileItem::SetDefaults();
    // The sixteen profile slots have no rows in the parameter table, so they are emptied here one
    // by one.
    for (long i = 0; i < 8; ++i) {
        SetICCProfile(kTextFirstProfile + i, nullptr, GString());
        SetICCProfile(kImageFirstProfile + i, nullptr, GString());
    }
}

// The stored form uses the same key numbers as the item, so each value is read and written under
// one key. It returns 1 whatever it finds.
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

    // Removal has to wait until everything is read, because LoadLegacyICCProfile works on the
    // profile being emptied here.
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

// Only converting against not converting is ranked. Two items that both convert are never stricter
// than each other, whatever their profiles.
bool GpetColorManagement::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return Converts(*this) && !Converts(other);
}

bool GpetColorManagement::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const bool a = Converts(*this), b = Converts(other);
    if (a != b) return false;
    // When neither item converts, their remaining settings are not compared and the items are
    // equal.
    if (!a) return true;
    const Effective x = EffectiveOf(*this), y = EffectiveOf(other);
    if (x.blackPoint != y.blackPoint) return false;
    // Profiles are compared by name, through keys that are already redirected. An item with
    // targets taken from its sources therefore matches one that stores the same names in both
    // places, provided that override flags, intent and engine agree.
    for (const auto& [mine, theirs] : {std::make_pair(&x.text, &y.text), std::make_pair(&x.images, &y.images)}) {
        for (int i = 0; i < 8; ++i)
            if (ProfileName(*this, mine->keys[i]) != ProfileName(other, theirs->keys[i])) return false;
        if (mine->overrideSource != theirs->overrideSource || mine->overrideTarget != theirs->overrideTarget ||
            mine->intent != theirs->intent || mine->engine != theirs->engine)
            return false;
    }
    return true;
}

// With these defaults nothing converts and images follow the text, so a fresh item adds neither a
// check nor a fix visitor.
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

// The base class call comes first; the profiles are then read key by key, as the table does not
// list them.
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
        // An empty name drops the label together with the name, so no label stands alone.
        const GString name = ProfileName(item, first + 2 * i + (targets ? 1 : 0));
        if (name.IsEmpty()) continue;
        lines.Add(GLngString(kLabels[i]));
        lines.Add(GLngString(0, {name}));
    }
    if (item.GetBoolParameter(overrideKey)) lines.Add(GLngString(11010130));
}

// Intent 2 gives 11010094; intent 4, like a negative one, gives 11010096.
int32_t IntentText(long intent) {
    // The texts of intents 0..3 follow each other; any other intent has the one after them.
    return 11010092 + int32_t(intent >= 0 && intent <= 3 ? intent : 4);
}

void DescribeSet(const GpetProfileItem& item, const SetKeys& set, GTable<GLngString>& lines) {
    if (!item.GetBoolParameter(set.convert)) return;
    lines.Add(GLngString(11010060));
    lines.Add(GLngString(11010064));
    DescribeProfiles(item, set.firstProfile, false, set.overrideSources, lines);
    // When the sources serve as targets, the whole target section is left out, including its
    // override line.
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
    // The summary mentions black-point compensation only for engines 2 and 3, while the fix passes
    // the flag to the visitor with any engine.
    if (GetBoolParameter(kBlackPointCompensation) && (engine == 2 || engine == 3)) lines.Add(GLngString(11010132));
    // The lines replace what the summary held instead of being added to it. Severity text and fix
    // lines are cleared, so the item is shown by its settings alone.
    summary.checkLines = lines;
    summary.severityText = GLngString();
    summary.fixLines = GTable<GLngString>();
}
