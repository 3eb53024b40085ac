/*
 * Runs four items from one set of methods, steered by a constant row of traits for each item. The
 * reference flag splits nearly every method in two: tagged items work from their own settings
 * alone, while X items first look up the profile's colour-management item and add no visitors
 * without it. That lookup supplies one ICC profile per colour space, which the checks compare with
 * and the fixes apply. In both paths the selection has to stand in the list before the visitors
 * that work on it.
 */
#include "GpetColorICCTagItems.h"

#include <vector>

#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVICCTagVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GsmCompare.h"
#include "GpetColorManagement.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {
const GpetColorICCTagItem::Traits kXText{73,    204670, 203800, false,  true,  11087, 11089, kGpetGroupAll,
                                         13000, 13001,  13200,  201710, 201730};
const GpetColorICCTagItem::Traits kXImage{74,    204671, 203801, true,   true,  11088, 11090, kGpetGroupAll,
                                          13002, 13003,  13201,  201713, 201731};
// The zero mode key is never used as a parameter key, because each access to it is guarded by the
// reference flag. A row with reference set therefore needs a real key here.
const GpetColorICCTagItem::Traits kTaggedText{135,   204747, 203802, false,  false, 0, 11091, kGpetGroupNone,
                                              13004, 0,      13202,  201716, 201732};
const GpetColorICCTagItem::Traits kTaggedImage{136,   204749, 203803, true,   false, 0, 11092, kGpetGroupImages,
                                               13005, 0,      13203,  201717, 201732};

// Per colour space (grey, RGB, CMYK, Lab): the colour-management keys of set 1 (target,
// source; set 2 is 100 higher) and the colour-space code of the fix.
struct SpaceKeys {
    long target, source, code;
};
// The code is not the row index: Lab is the fourth row but has code 5.
const SpaceKeys kSpaces[] = {{9301, 9300, 0}, {9303, 9302, 1}, {9305, 9304, 2}, {9307, 9306, 5}};

// The profile's one colour-management item (null unless exactly one).
struct ColourManagement {
    explicit ColourManagement(GmProfile* profile)
        : items(FindProfileItems(GpetColorManagement::kCategory, GpetColorManagement::kTypeID, profile)),
          profile(profile) {}
    // Two or more items count as none. Callers must test the result before they call Converts or
    // Profile, which dereference it unchecked.
    const GpetProfileItem* Get() const { return items.items.GetCount() == 1 ? items.items[0] : nullptr; }
    bool Converts(bool images) const {
        const long key = images ? ResolveColorManagementICCKey(profile, GpetColorManagement::kImageConvert)
                                : long(GpetColorManagement::kTextConvert);
        return Get()->GetBoolParameter(key);
    }
    // The target profile wins and the source profile is the fallback; null means that neither is
    // stored. For CMYK images the keys before resolving are 9305 + 100 = 9405, then 9304 + 100 =
    // 9404.
    GpetICCProfileRef Profile(const SpaceKeys& space, bool images) const {
        const long offset = images ? 100 : 0;
        GpetICCProfileRef out;
        if (Get()->GetICCProfile(ResolveColorManagementICCKey(profile, space.target + offset), out)) return out;
        if (Get()->GetICCProfile(ResolveColorManagementICCKey(profile, space.source + offset), out)) return out;
        return nullptr;
    }
    GpetOwnedItems items;
    GmProfile* profile;
};
}  // namespace

namespace {
std::vector<GpetParameterRow> TagItemRows(const GpetColorICCTagItem::Traits& traits) {
    std::vector<GpetParameterRow> rows;
    if (traits.reference) rows.push_back(GpetLongRow(traits.modeKey, 0));
    rows.push_back(GpetBoolRow(traits.fixKey, false));
    return rows;
}
}  // namespace

// Keeps a pointer to the traits instead of a copy, so they must outlive the item; the rows above
// have static storage duration.
GpetColorICCTagItem::GpetColorICCTagItem(const Traits& traits)
    : GpetProfileItem(traits.typeId),
      fTraits(&traits),
      fParameters(TagItemRows(traits), {GpetMissingKey::kZero, false}) {}

void GpetColorICCTagItem::AppendSelection(GpetVisitorList& list) const {
    if (fTraits->images) {
        VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
        return;
    }
    VisitorListAppendTextAndPathSelection(list);
}

void GpetColorICCTagItem::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    auto configure = [&](GOVCheckICCTag* check) {
        check->SetWarningLevel(level.GetType());
        check->SetAllowSignOff(signOff);
        return check;
    };
    if (!fTraits->reference) {
        // The image item adds no selection here, as its traits name kGpetGroupImages as the
        // check's selection group. The text item has kGpetGroupNone and selects for itself.
        if (!fTraits->images) AppendSelection(list);
        VisitorListAppendCheck(list, configure(new GOVCheckICCTag(GOVCheckICCTag::kAnyTag, nullptr)));
        return;
    }
    ColourManagement cm(profile);
    if (!cm.Get()) return;
    // The checks are collected apart from the list because the selection has to precede them but
    // must not be added when there are none. Mode 1 with conversion switched off is such a case.
    GpetVisitorList checks;
    // Mode 1 gives four checks, one per colour space, each with its own reference profile. Every
    // other mode gives a single check for damaged tags, which needs no profile and runs even when
    // conversion is off.
    if (GetLongParameter(fTraits->modeKey) == 1) {
        if (cm.Converts(fTraits->images))
            for (const SpaceKeys& space : kSpaces)
                VisitorListAppendCheck(checks, configure(new GOVCheckICCTag(GOVCheckICCTag::kNotReference,
                                                                            cm.Profile(space, fTraits->images))));
    } else {
        VisitorListAppendCheck(checks, configure(new GOVCheckICCTag(GOVCheckICCTag::kDamaged, nullptr)));
    }
    if (VisitorListGetCount(checks) == 0) return;
    AppendSelection(list);
    VisitorListAppendCheckClones(list, checks);
}

void GpetColorICCTagItem::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(fTraits->fixKey)) return;
    if (!fTraits->reference) {
        AppendSelection(list);
        auto* change = new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::kRemove);
        change->SetLogging(logging);
        VisitorListAppendChange(list, change);
        return;
    }
    ColourManagement cm(profile);
    // Conversion must be on in both modes, since the new tags are made from the colour-management
    // profiles. The mode 0 check has no such condition.
    if (!cm.Get() || !cm.Converts(fTraits->images)) return;
    GTable<GOVisitorBase*> fixes;
    for (const SpaceKeys& space : kSpaces) {
        auto* change = new GOVChangeICCTagColor(GetLongParameter(fTraits->modeKey) == 1, GOVChangeICCTagColor::kChange);
        change->CreateColorSpace(cm.Profile(space, fTraits->images), space.code);
        change->SetLogging(logging);
        fixes.Add(change);
    }
    // One selection serves all four changes, so it is appended once, ahead of the table.
    AppendSelection(list);
    VisitorListAppendTable(list, fixes);
}

const GpetParameterTable& GpetColorICCTagItem::Parameters() const {
    return fParameters;
}

// The item is imported, and 1 returned, only if both the group switch 1010 and its own check key
// are non-zero. Its own legacy keys are removed in either case. Key 1010 stays, because the other
// items of the family read it too.
long GpetColorICCTagItem::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    if (profile.GetString(1010).GetInt32() != 0 && profile.GetString(fTraits->legacyCheck).GetInt32() != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, fTraits->legacyCheck, true)));
        if (fTraits->reference)
            SetParameter(fTraits->modeKey, GValue(long(profile.GetString(fTraits->legacyMode).GetInt32())));
        SetParameter(fTraits->fixKey, GValue(profile.GetString(fTraits->legacyFix).GetInt32() != 0));
        result = 1;
    }
    profile.Remove(fTraits->legacyCheck);
    if (fTraits->legacyMode) profile.Remove(fTraits->legacyMode);
    profile.Remove(fTraits->legacyFix);
    return result;
}

bool GpetColorICCTagItem::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    if (!fTraits->reference) return false;
    // Reads the other item's mode under this item's key, so the other must be of the same type.
    // Equal modes give false.
    return other.GetLongParameter(fTraits->modeKey) == 0 && GetLongParameter(fTraits->modeKey) == 1;
}

bool GpetColorICCTagItem::IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile,
                                    const GmProfile& otherProfile) {
    if (!fTraits->reference) return true;
    const long mode = GetLongParameter(fTraits->modeKey);
    if (mode != other.GetLongParameter(fTraits->modeKey)) return false;
    // In mode 0 the check gets no reference profile, so differing colour-management profiles make
    // no difference.
    if (mode == 0) return true;
    if (mode != 1) return false;
    // The comparison reads the profiles' items and does not change them.
    return ColorManagementProfilesMatch(fTraits->images ? 1 : 0, const_cast<GmProfile*>(&thisProfile),
                                        const_cast<GmProfile*>(&otherProfile));
}

void GpetColorICCTagItem::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(fTraits->checkLine)));
    if (fTraits->reference) {
        const long mode = GetLongParameter(fTraits->modeKey);
        if (mode == 0)
            summary.checkLines.Add(GLngString(201711));
        else if (mode == 1)
            summary.checkLines.Add(GLngString(201712));
        else if (!fTraits->images)
            summary.checkLines.Add(GLngString());  // the text item keeps an empty line
    }
    if (GetBoolParameter(fTraits->fixKey)) summary.fixLines.Add(GLngString(int32_t(fTraits->fixLine)));
}

GpetColorICCXText::GpetColorICCXText() : GpetColorICCTagItem(kXText) {}
GpetColorICCXImage::GpetColorICCXImage() : GpetColorICCTagItem(kXImage) {}
GpetColorICCTaggedText::GpetColorICCTaggedText() : GpetColorICCTagItem(kTaggedText) {}
GpetColorICCTaggedImage::GpetColorICCTaggedImage() : GpetColorICCTagItem(kTaggedImage) {}
