/*
 * Checks, writes and describes output intents and default colour spaces, as two profile items and
 * three standard fixes. Parameters supply the condition texts and switches, while ICC profiles are
 * stored beside them under keys of their own and become colour spaces just before a visitor is
 * built. A missing or unwanted profile reaches the visitor as a null space, an unwanted text as an
 * empty string. The imports copy the older settings only when their switches are on, but remove
 * their list of older keys in either case. Templates hold the steps that fix kinds 3 and 14 share.
 */
#include "GpetOutputIntentItems.h"

#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "GCColorManipulation.h"
#include "GCColorManipulationEnums.h"
#include "GCICCProfile.h"
#include "GCICCSupport.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOPDFXSupport.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetItemIdentities.h"
#include "GpetItemSeverity.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"

namespace {
using E = GCColorManipulationEnums;
using OI = GpetOutputIntent;

// The ICC-based space of the profile under the key; null when the item holds none. The
// visitors copy what they need of it; the reference is released by the caller.
std::shared_ptr<GOColorSpaceResource> SpaceOf(const GpetProfileItem& item, long key) {
    // A lookup that succeeds but leaves the reference empty also counts as no profile.
    GpetICCProfileRef profile;
    if (!item.GetICCProfile(key, profile) || !profile) return nullptr;
    return GOColorSupport::CreateGOICCSpace(*profile, 0);
}

// The comparisons below tell profiles apart by this name and not by their content, so two
// different profiles with one name count as the same.
GString ProfileName(const GpetProfileItem& item, long key) {
    GString name;
    item.GetICCProfileName(key, name);
    return name;
}

GLngString Line(const GString& text) {
    return GLngString(0, {text});
}

// Older settings are stored as text, so numbers and switches alike pass through this conversion.
long LegacyLong(const GmProfile& profile, long key) {
    return long(profile.GetString(key).GetInt32());
}

bool LegacyBool(const GmProfile& profile, long key) {
    return LegacyLong(profile, key) != 0;
}

// legacyKey does double duty: the profile is loaded by it, and the string stored under it becomes
// the profile's name.
void ImportLegacyProfile(GpetProfileItem& item, GmProfile& profile, long key, long legacyKey) {
    item.SetICCProfile(key, LoadLegacyICCProfile(profile, legacyKey), profile.GetString(legacyKey));
}

// The condition texts (identifier, registry, colour space) under the item's keys.
template <class Item>
void TakeConditionTexts(const Item& item, GString texts[3]) {
    // The callers pass these on by position, so index 0 must stay the identifier, 1 the registry
    // and 2 the colour space.
    texts[0] = item.GetStringParameter(Item::kIdentifier);
    texts[1] = item.GetStringParameter(Item::kRegistry);
    texts[2] = item.GetStringParameter(Item::kColorSpace);
}

// The condition texts of an older profile: identifier, registry and colour space under three
// keys in a row from the first.
template <class Item>
void ImportConditionTexts(Item& item, const GmProfile& profile, long firstLegacyKey) {
    // From 37204, for example, the registry comes from 37205 and the colour space from 37206. The
    // keys are only read here; the caller's list has to remove all three.
    item.SetParameter(Item::kIdentifier, GValue(profile.GetString(firstLegacyKey)));
    item.SetParameter(Item::kRegistry, GValue(profile.GetString(firstLegacyKey + 1)));
    item.SetParameter(Item::kColorSpace, GValue(profile.GetString(firstLegacyKey + 2)));
}

// The fix lines of a fix that writes the condition texts: the heading and the identifier.
template <class Item>
void DescribeConditionFix(const Item& item, GpetItemSummary& summary) {
    // With the switch off the texts are not written, so they are not shown either.
    if (!item.GetBoolParameter(Item::kWriteConditions)) return;
    summary.fixLines.Add(GLngString(202946));
    summary.fixLines.Add(Line(item.GetStringParameter(Item::kIdentifier)));
}

// True when any of the keys, read in order, is not 0.
bool AnyEnabled(const GmProfile& profile, std::initializer_list<long> keys) {
    for (long key : keys)
        if (LegacyLong(profile, key) != 0) return true;
    return false;
}

void RemoveKeys(GmProfile& profile, std::initializer_list<long> keys) {
    for (long key : keys) profile.Remove(key);
}

// The output intent change of fix kinds 3 and 14: with the condition on but no ICC asked
// for (and ICC forced), the change writes the condition texts and no profile; with the
// condition off and ICC only, it writes the profile with empty condition texts.
void AppendOutputIntentChange(GpetVisitorList& list, long version, bool useCondition, bool forceICC, bool useICC,
                              bool clearWhenICCOnly, bool lastFlag, const GString& identifier, const GString& registry,
                              const GString& colorSpace, std::shared_ptr<GOColorSpaceResource> space, bool logging) {
    // Copies, because the second branch below empties them and the caller's texts must stay as
    // they are.
    GString texts[] = {identifier, registry, colorSpace};
    // Either branch ends with both flags true, and the absent half is told apart only by its null
    // space or empty texts. Conditions alone (true, false) become (true, true) with a null space;
    // ICC alone (false, true) becomes (true, true) with three empty texts. With both asked for,
    // neither branch runs and everything goes through unchanged.
    if (useCondition && !useICC && forceICC) {
        useICC = true;
        space.reset();
    } else if (!useCondition && useICC && clearWhenICCOnly) {
        for (GString& text : texts) text = GString();
        useCondition = true;
    }
    GpetAppendLoggedChange(
        list, logging,
        std::make_unique<GOVChangePDFXOutputIntent>(version, useCondition, useICC, texts[0], texts[1], texts[2],
                                                    space.get(), GTable<GString>(), lastFlag));
}

// The version text of the output intent summary.
int32_t VersionText(long version) {
    // By version 1..5; any other version has the first text.
    static const int32_t kTexts[] = {204252, 204253, 204254, 204255, 204289, 204290};
    // Version 4 gives 204289, while 0 and 6 both give 204252. The range test also keeps the index
    // inside the six entries.
    return kTexts[version >= 1 && version <= 5 ? version : 0];
}

// The output condition texts of index 0 of the colour library (kinds 3 and 14).
void StoreConditionDefaults(GpetProfileItem& item) {
    // These must remain the condition text keys of both fix kinds, since only the base item is
    // visible here. Both callers run this after GpetProfileItem::SetDefaults, so that the
    // library's texts have the last word.
    item.SetParameter(30005, GValue(GCICCSupport::GetOutputConditionIDForIndex(0)));
    item.SetParameter(30006, GValue(GCICCSupport::GetOutputRegistryForIndex(0)));
    item.SetParameter(30007, GValue(GCICCSupport::GetOutputColorSpaceStringForIndex(0)));
}

// Fixes are made for a version and a standard, whereas the items below have a default constructor.
// Both factories give the caller a bare pointer to own.
template <class T>
GpetPDFStandardsFixesItem* CreateFix(long version, bool isPDFX) {
    return new T(version, isPDFX);
}
template <class T>
GpetProfileItem* CreateItem() {
    return new T;
}

// The parameters of fix kinds 3 and 14: the condition switch, the kind's second switch (off) and
// the condition texts.
template <class Fix>
std::vector<GpetParameterRow> OutputIntentFixRows(long secondFlag) {
    // The second switch is kWriteICC for kind 3 and kShareProfile for kind 14. It starts off here,
    // but kind 3 sets it again in SetDefaults, depending on the version.
    return {GpetBoolRow(Fix::kWriteConditions, true), GpetBoolRow(secondFlag, false), GpetTextRow(Fix::kIdentifier, ""),
            GpetTextRow(Fix::kRegistry, ""), GpetTextRow(Fix::kColorSpace, "")};
}

// Appends the fix of kinds 3 and 14 for the version: the output intent selection, then the
// change with the condition texts (when written) and the profile (when written).
template <class Fix>
void AppendOutputIntentFix(const Fix& fix, GpetVisitorList& list, long version, bool useCondition, bool useICC,
                           bool lastFlag, bool logging) {
    // The texts stay empty when the conditions are not written.
    GString texts[3];
    if (useCondition) TakeConditionTexts(fix, texts);
    std::shared_ptr<GOColorSpaceResource> space = useICC ? SpaceOf(fix, Fix::kProfile) : nullptr;
    // The selection gets the version but neither texts nor profile, so the values about to be
    // written do not influence it.
    VisitorListAppendSelect(list, std::make_unique<GOVSelectPDFXOutputIntent>(version, false, false));
    // The two literal true values are forceICC and clearWhenICCOnly, so for both kinds a fix with
    // only one half switched on is completed by the change's branches.
    AppendOutputIntentChange(list, version, useCondition, true, useICC, true, lastFlag, texts[0], texts[1], texts[2],
                             space, logging);
}

// The older profile's keys of fix kinds 3 and 14.
struct OutputIntentFixLegacyKeys {
    long writeConditions;  // with otherEnable, whether the fix was on
    long otherEnable;
    long secondFlag;  // the kind's second switch
    long firstText;   // the three condition texts from here
    long profile;
    // The list does not own its numbers. Both callers build the struct inside the call, which
    // keeps them alive long enough; a copy kept beyond the call would point to numbers that are
    // gone.
    std::initializer_list<long> removeKeys;
};

template <class Fix>
long ImportOutputIntentFix(Fix& fix, GmProfile& profile, long secondFlag, const OutputIntentFixLegacyKeys& keys) {
    long result = 0;
    // The second switch alone does not start the import unless it is also otherEnable. Kind 3 uses
    // 37203 for both, so 37201 = 0 with 37203 = 1 imports a fix that writes the ICC profile and no
    // conditions. Kind 14 has separate keys, and 40218 is read only when 40204 or 40206 is on.
    if (AnyEnabled(profile, {keys.writeConditions, keys.otherEnable})) {
        fix.SetParameter(Fix::kWriteConditions, GValue(LegacyBool(profile, keys.writeConditions)));
        fix.SetParameter(secondFlag, GValue(LegacyBool(profile, keys.secondFlag)));
        ImportConditionTexts(fix, profile, keys.firstText);
        ImportLegacyProfile(fix, profile, Fix::kProfile, keys.profile);
        result = 1;
    }
    // Done outside the test, so that the settings of a fix that was off do not stay behind in the
    // profile.
    RemoveKeys(profile, keys.removeKeys);
    return result;
}

// The check and the selection of the output intent item: the texts and space as the rules say.
struct OutputIntentReading {
    // Read once per method, so that check, fix, comparison and summary take the rules in the same
    // way. Rule 0 means comparing with the item's own texts or profile; any other rule has no
    // value of the item to compare with.
    long version;
    bool conditionFlag, iccFlag, textRule0, iccRule0;
    explicit OutputIntentReading(const GpetProfileItem& item)
        : version(item.GetLongParameter(OI::kVersion)),
          conditionFlag(item.GetBoolParameter(OI::kCheckConditions)),
          iccFlag(item.GetBoolParameter(OI::kCheckICC)),
          textRule0(item.GetLongParameter(OI::kTextRule) == 0),
          iccRule0(item.GetLongParameter(OI::kICCRule) == 0) {}
};
// The three profiles of the default colour spaces (gray, RGB, CMYK) an item keeps under its
// keys: by default the colour library's ones (where the item holds none), read with the item's
// parameters in the order CMYK, gray, RGB.
struct OIDefaultSpaceKeys {
    long gray, rgb, cmyk;
};

void OISetDefaultsWithSpaceProfiles(GpetProfileItem& item, const OIDefaultSpaceKeys& keys) {
    // The class name in the call matters: it bypasses virtual dispatch. A plain item.SetDefaults()
    // would reach the derived method, which calls this function again without end.
    item.GpetProfileItem::SetDefaults();
    // A profile that the item already holds is kept, because the last argument is true in all
    // three calls.
    GpetStoreDefaultICCProfile(item, keys.gray, E::kColorGray, true);
    GpetStoreDefaultICCProfile(item, keys.rgb, E::kColorRGB, true);
    GpetStoreDefaultICCProfile(item, keys.cmyk, E::kColorCMYK, true);
}

void OIReadWithSpaceProfiles(GpetProfileItem& item, const GOPDFDict& dict, const OIDefaultSpaceKeys& keys) {
    // Qualified for the same reason as in OISetDefaultsWithSpaceProfiles: the virtual call would
    // recurse.
    item.GpetProfileItem::ReadParameters(dict);
    for (long key : {keys.cmyk, keys.gray, keys.rgb}) item.ReadICCProfile(dict, key);
}

}  // namespace

void GpetStoreDefaultICCProfile(GpetProfileItem& item, long key, int32_t colorType, bool onlyWhenMissing) {
    GpetICCProfileRef held;
    // The reference serves only for this test. With onlyWhenMissing false the test is skipped and
    // a held profile is replaced, which is what fix kind 14 asks for.
    if (onlyWhenMissing && item.GetICCProfile(key, held)) return;
    GCICCProfileRef profile;
    GString name;
    GCColorManipulation::GetInstance().GetDefaultICCProfile(colorType, profile, name);
    item.SetICCProfile(key, profile, name);
}

// GpetOutputIntent ---------------------------------------------------------------------------

const GpetParameterTable& GpetOutputIntent::Parameters() const {
    // In the order the item writes and reads them; a missing key reads the value of the
    // previous key of its kind.
    static const GpetParameterTable table({
        GpetLongRow(kVersion, 0),
        GpetBoolRow(kCheckICC, false),
        GpetLongRow(kICCRule, 0),
        GpetBoolRow(kCheckConditions, false),
        GpetLongRow(kTextRule, 0),
        GpetTextRow(kIdentifier, "CGATS TR 001"),
        GpetTextRow(kRegistry, "http://www.color.org"),
        GpetTextRow(kFixIdentifier, "CGATS TR 001"),
        GpetTextRow(kFixRegistry, "http://www.color.org"),
        GpetBoolRow(kFixWriteICC, false),
        GpetBoolRow(kFixWriteConditions, false),
        GpetTextRow(kColorSpace, "CMYK"),
        GpetTextRow(kFixColorSpace, "CMYK"),
        GpetTextRow(kVersion5Text, ""),
    });
    return table;
}

void GpetOutputIntent::SetDefaults() {
    GpetProfileItem::SetDefaults();
    // CMYK goes with the colour space text that the table gives by default.
    GpetStoreDefaultICCProfile(*this, kProfile, E::kColorCMYK, true);
}

void GpetOutputIntent::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    // The profile is not a row of the parameter table, so the base method does not cover it.
    ReadICCProfile(dict, kProfile);
}

void GpetOutputIntent::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const OutputIntentReading r(*this);
    GString texts[3];
    // Under a rule other than 0 the flag still goes to the visitors as true, but with empty texts;
    // the profile below is treated alike. The visitors thus learn that something is to be checked
    // without being given a value to compare.
    if (r.conditionFlag && r.textRule0) TakeConditionTexts(*this, texts);
    std::shared_ptr<GOColorSpaceResource> space = r.iccFlag && r.iccRule0 ? SpaceOf(*this, kProfile) : nullptr;
    VisitorListAppendSelect(
        list, std::make_unique<GOVSelectPDFXOutputIntent>(r.version, r.conditionFlag, r.iccFlag, texts[0], texts[1],
                                                          texts[2], space.get()));
    // The check takes exactly the arguments of the selection before it; a change to one has to be
    // made in the other.
    GpetAppendItemCheck(*this, list,
                        std::make_unique<GOVCheckPDFXOutputIntent>(r.version, r.conditionFlag, r.iccFlag, texts[0],
                                                                   texts[1], texts[2], space.get()));
}

void GpetOutputIntent::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    bool useCondition = GetBoolParameter(kFixWriteConditions);
    bool useICC = GetBoolParameter(kFixWriteICC);
    if (!useCondition && !useICC) return;
    const OutputIntentReading r(*this);
    // The fix can supply texts when the check ignores them or compares them with fixed ones. When
    // the check is on with another rule, the item has no definite text to write and the texts stay
    // empty. The next line applies the same reasoning to the profile.
    const bool textsUsable = useCondition && (!r.conditionFlag || r.textRule0);
    const bool iccUsable = useICC && (!r.iccFlag || r.iccRule0);
    GString texts[3];
    if (textsUsable) {
        const long keys[] = {kIdentifier, kRegistry, kColorSpace, kFixIdentifier, kFixRegistry, kFixColorSpace};
        // A document that is checked for texts gets those very texts, so that it passes
        // afterwards; otherwise the kFix texts are used. With conditionFlag false and i = 1 the
        // index is 4, which is kFixRegistry.
        for (int i = 0; i < 3; ++i) texts[i] = GetStringParameter(keys[(r.conditionFlag ? 0 : 3) + i]);
    }
    std::shared_ptr<GOColorSpaceResource> space = iccUsable ? SpaceOf(*this, kProfile) : nullptr;
    // The flags are the check's, while the texts and the space are those the fix has just settled
    // on.
    VisitorListAppendSelect(
        list, std::make_unique<GOVSelectPDFXOutputIntent>(r.version, r.conditionFlag, r.iccFlag, texts[0], texts[1],
                                                          texts[2], space.get()));
    // The same completion as in AppendOutputIntentChange, but only for a usable half. With
    // conditions alone, checked under a rule other than 0, textsUsable is false: the flags go on
    // as true and false and the texts are empty.
    if (useCondition && !useICC && textsUsable) {
        useICC = true;
        space.reset();
    } else if (!useCondition && useICC && iccUsable) {
        for (GString& text : texts) text = GString();
        useCondition = true;
    }
    GpetAppendLoggedChange(
        list, logging,
        std::make_unique<GOVChangePDFXOutputIntent>(r.version, useCondition, useICC, texts[0], texts[1], texts[2],
                                                    space.get(), GTable<GString>(), false));
}

long GpetOutputIntent::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    // 1029 is also read by GpetDefaultColorSpace and is therefore not removed here; without it
    // that item would no longer import. 31001 is the item's own switch and gives the severity as
    // well.
    if (LegacyBool(profile, 1029) && LegacyBool(profile, 31001)) {
        SetParameter(kGpetKeySeverity, GValue(ImportLegacySeverity(profile, 31001, true)));
        SetParameter(kVersion, GValue(LegacyLong(profile, 39003)));
        SetParameter(kCheckICC, GValue(LegacyBool(profile, 31006)));
        SetParameter(kICCRule, GValue(LegacyLong(profile, 31007)));
        SetParameter(kCheckConditions, GValue(LegacyBool(profile, 31008)));
        SetParameter(kTextRule, GValue(LegacyLong(profile, 31009)));
        SetParameter(kIdentifier, GValue(profile.GetString(35004)));
        SetParameter(kRegistry, GValue(profile.GetString(35005)));
        SetParameter(kFixIdentifier, GValue(profile.GetString(35007)));
        SetParameter(kFixRegistry, GValue(profile.GetString(35008)));
        SetParameter(kFixWriteICC, GValue(LegacyBool(profile, 31200)));
        SetParameter(kFixWriteConditions, GValue(LegacyBool(profile, 31202)));
        SetParameter(kColorSpace, GValue(profile.GetString(35006)));
        SetParameter(kFixColorSpace, GValue(profile.GetString(35009)));
        SetParameter(kVersion5Text, GValue(profile.GetString(39201)));
        ImportLegacyProfile(*this, profile, kProfile, 31201);
        result = 1;
    }
    // 31221 lies 20 above the profile key 31201; the other imports remove such a companion key for
    // their profiles too.
    RemoveKeys(profile, {31001, 39003, 31006, 31007, 31008, 31009, 35004, 35005, 35007, 35008, 31200, 31202, 35006,
                         35009, 31201, 31221});
    return result;
}

bool GpetOutputIntent::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const OutputIntentReading t(*this), o(other);
    // An item that checks nothing is matched by any other, whatever the versions.
    if (!o.iccFlag && !o.conditionFlag) return true;
    if (t.version != o.version) return false;
    if (o.iccFlag) {
        // A different rule counts as not comparable, so neither of two items with different rules
        // is the stricter one. Names matter only under rule 0.
        if (!t.iccFlag || GetLongParameter(kICCRule) != other.GetLongParameter(kICCRule)) return false;
        if (o.iccRule0 && ProfileName(*this, kProfile) != ProfileName(other, kProfile)) return false;
    }
    if (o.conditionFlag) {
        if (!t.conditionFlag || GetLongParameter(kTextRule) != other.GetLongParameter(kTextRule)) return false;
        // The identifier stands for the whole condition; registry and colour space are not
        // compared. An item that checks both halves is thus at least as strict as one that checks
        // only ICC with the same version, rule and profile name.
        if (o.textRule0 && GetStringParameter(kIdentifier) != other.GetStringParameter(kIdentifier)) return false;
    }
    return true;
}

bool GpetOutputIntent::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const OutputIntentReading t(*this), o(other);
    // Here the version counts even when neither item checks anything, unlike in
    // IsAtLeastAsStrictAs. The fix settings are not compared.
    if (t.version != o.version) return false;
    // A half is equal when both items leave it unchecked, or when both check it by the same rule
    // and, under rule 0, with the same name. Checked on one side only, it stays false.
    bool iccEqual = !t.iccFlag && !o.iccFlag;
    if (t.iccFlag && o.iccFlag && GetLongParameter(kICCRule) == other.GetLongParameter(kICCRule))
        iccEqual = !t.iccRule0 || ProfileName(*this, kProfile) == ProfileName(other, kProfile);
    bool textEqual = !t.conditionFlag && !o.conditionFlag;
    if (t.conditionFlag && o.conditionFlag && GetLongParameter(kTextRule) == other.GetLongParameter(kTextRule))
        textEqual = !t.textRule0 || GetStringParameter(kIdentifier) == other.GetStringParameter(kIdentifier);
    return iccEqual && textEqual;
}

void GpetOutputIntent::DescribeSettings(GpetItemSummary& summary) {
    const OutputIntentReading r(*this);
    summary.checkLines.Add(GLngString(202910));
    summary.checkLines.Add(GLngString(VersionText(r.version)));
    summary.checkLines.Add(GLngString(202912));
    if (r.iccFlag) {
        summary.checkLines.Add(GLngString(202915));
        // Only rule 0 has a profile to name; any other rule gets a general line. The condition
        // texts below follow the same pattern.
        if (!r.iccRule0) {
            summary.checkLines.Add(GLngString(202977));
        } else {
            summary.checkLines.Add(GLngString(202976));
            summary.checkLines.Add(Line(ProfileName(*this, kProfile)));
        }
    }
    if (r.conditionFlag) {
        summary.checkLines.Add(GLngString(202925));
        if (!r.textRule0) {
            summary.checkLines.Add(GLngString(202977));
        } else {
            summary.checkLines.Add(GLngString(202976));
            summary.checkLines.Add(Line(GetStringParameter(kIdentifier)));
        }
    }
    if (GetBoolParameter(kFixWriteICC)) {
        // The opposite of iccUsable in CreateFixVisitors: the check's rule leaves no definite
        // profile, so none is named.
        if (r.iccFlag && !r.iccRule0) {
            summary.fixLines.Add(GLngString(202942));
        } else {
            summary.fixLines.Add(GLngString(202943));
            summary.fixLines.Add(Line(ProfileName(*this, kProfile)));
        }
        // This text is shown for version 5 only, and only where the profile was named above.
        if (r.version == 5 && (!r.iccFlag || r.iccRule0)) summary.fixLines.Add(Line(GetStringParameter(kVersion5Text)));
    }
    if (GetBoolParameter(kFixWriteConditions)) {
        if (r.conditionFlag && !r.textRule0) {
            summary.fixLines.Add(GLngString(202945));
        } else {
            summary.fixLines.Add(GLngString(202946));
            // Shows the identifier that CreateFixVisitors would write: the check's own when the
            // conditions are checked, the fix's otherwise.
            summary.fixLines.Add(Line(GetStringParameter(r.conditionFlag ? kIdentifier : kFixIdentifier)));
        }
    }
}

// GpetDefaultColorSpace ----------------------------------------------------------------------

const GpetParameterTable& GpetDefaultColorSpace::Parameters() const {
    // The three profiles are no rows of the table; SetDefaults and ReadParameters take care of
    // them.
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)});
    return table;
}

void GpetDefaultColorSpace::SetDefaults() {
    OISetDefaultsWithSpaceProfiles(*this, {kGrayProfile, kRGBProfile, kCMYKProfile});
}

void GpetDefaultColorSpace::ReadParameters(const GOPDFDict& dict) {
    OIReadWithSpaceProfiles(*this, dict, {kGrayProfile, kRGBProfile, kCMYKProfile});
}

// None of the class's own parameters is read here: the switch and the profiles concern the fix
// alone.
void GpetDefaultColorSpace::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, std::make_unique<GOVSelectDefaultColors>(0));
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDefaultColors>(0));
}

void GpetDefaultColorSpace::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // The three pointers live until the method ends, so the bare pointers passed below are valid
    // while the change is built. A profile that the item lacks arrives as null.
    const std::shared_ptr<GOColorSpaceResource> gray = SpaceOf(*this, kGrayProfile);
    const std::shared_ptr<GOColorSpaceResource> rgb = SpaceOf(*this, kRGBProfile);
    const std::shared_ptr<GOColorSpaceResource> cmyk = SpaceOf(*this, kCMYKProfile);
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeDefaultColors>(gray.get(), rgb.get(), cmyk.get()));
}

long GpetDefaultColorSpace::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    // Needs the shared switch 1029 besides the item's own 31011. The fix has a switch of its own,
    // 31203, so a check can be imported with its fix off.
    if (LegacyBool(profile, 1029) && LegacyBool(profile, 31011)) {
        SetParameter(kGpetKeySeverity, GValue(ImportLegacySeverity(profile, 31011, true)));
        SetParameter(kFixOn, GValue(LegacyBool(profile, 31203)));
        ImportLegacyProfile(*this, profile, kGrayProfile, 31204);
        ImportLegacyProfile(*this, profile, kRGBProfile, 31205);
        ImportLegacyProfile(*this, profile, kCMYKProfile, 31206);
        result = 1;
    }
    RemoveKeys(profile, {31011, 31203, 31206, 31205, 31204, 31226, 31225, 31224});
    return result;
}

void GpetDefaultColorSpace::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202940));
    // The profiles belong to the fix, so without it the summary has only the check line.
    if (!GetBoolParameter(kFixOn)) return;
    const std::pair<int32_t, long> lines[] = {{202947, kGrayProfile}, {202948, kRGBProfile}, {202949, kCMYKProfile}};
    for (const auto& line : lines) {
        summary.fixLines.Add(GLngString(line.first));
        summary.fixLines.Add(Line(ProfileName(*this, line.second)));
    }
}

// GpetFixDefaultColorSpace -------------------------------------------------------------------

const GpetParameterTable& GpetFixDefaultColorSpace::Parameters() const {
    // The order first, third, second is deliberate in the sense that the import sets the flags in
    // the same sequence; the profiles, by contrast, go first, second, third.
    static const GpetParameterTable table(
        {GpetBoolRow(kReplaceFirst, true), GpetBoolRow(kReplaceThird, true), GpetBoolRow(kReplaceSecond, true)});
    return table;
}

void GpetFixDefaultColorSpace::SetDefaults() {
    // The position gives the meaning: first is gray, second RGB and third CMYK.
    OISetDefaultsWithSpaceProfiles(*this, {kFirstProfile, kSecondProfile, kThirdProfile});
}

void GpetFixDefaultColorSpace::ReadParameters(const GOPDFDict& dict) {
    OIReadWithSpaceProfiles(*this, dict, {kFirstProfile, kSecondProfile, kThirdProfile});
}

void GpetFixDefaultColorSpace::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const std::pair<long, long> pairs[] = {
        {kReplaceFirst, kFirstProfile}, {kReplaceSecond, kSecondProfile}, {kReplaceThird, kThirdProfile}};
    // A space stays null when its switch is off or the item holds no profile for it. With only
    // kReplaceSecond on, the change receives null, the RGB space and null.
    std::shared_ptr<GOColorSpaceResource> spaces[3];
    for (int i = 0; i < 3; ++i)
        if (GetBoolParameter(pairs[i].first)) spaces[i] = SpaceOf(*this, pairs[i].second);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    AddAnnotationSelection(list, GetStandardVersion());
    GpetAppendLoggedChange(
        list, logging,
        std::make_unique<GOVChangePDFX3DeviceColors>(spaces[0].get(), spaces[1].get(), spaces[2].get(), 0));
}

long GpetFixDefaultColorSpace::ImportFromLegacyProfile(GmProfile& profile) {
    // PDF/X and PDF/A key sets: the flags of the first, third and second space, then the
    // profiles of the first, second and third.
    const bool x = IsPDFX();
    const long first = x ? 37207 : 40210, third = x ? 37209 : 40212, second = x ? 37208 : 40211;
    const long icc[] = {x ? 37247L : 40300L, x ? 37248L : 40301L, x ? 37249L : 40302L};
    long result = 0;
    // One flag is enough, and then all three profiles are imported, those with their flag off
    // included, so that switching one on later finds its profile.
    if (AnyEnabled(profile, {first, third, second})) {
        SetParameter(kReplaceFirst, GValue(LegacyBool(profile, first)));
        SetParameter(kReplaceThird, GValue(LegacyBool(profile, third)));
        SetParameter(kReplaceSecond, GValue(LegacyBool(profile, second)));
        ImportLegacyProfile(*this, profile, kFirstProfile, icc[0]);
        ImportLegacyProfile(*this, profile, kSecondProfile, icc[1]);
        ImportLegacyProfile(*this, profile, kThirdProfile, icc[2]);
        result = 1;
    }
    RemoveKeys(profile, {first, third, second});
    // Each profile key goes together with the one 20 above it: 37247 with 37267 for PDF/X, 40300
    // with 40320 for PDF/A.
    for (long key : icc) RemoveKeys(profile, {key, key + 20});
    return result;
}

void GpetFixDefaultColorSpace::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(204303));
    const std::tuple<long, int32_t, long> lines[] = {{kReplaceFirst, 202947, kFirstProfile},
                                                     {kReplaceSecond, 202948, kSecondProfile},
                                                     {kReplaceThird, 202949, kThirdProfile}};
    for (const auto& [flag, text, key] : lines) {
        // A space that is not replaced adds neither its heading nor its profile name.
        if (!GetBoolParameter(flag)) continue;
        summary.fixLines.Add(GLngString(text));
        summary.fixLines.Add(Line(ProfileName(*this, key)));
    }
}

// GpetFixICCProfile --------------------------------------------------------------------------

const GpetParameterTable& GpetFixICCProfile::Parameters() const {
    static const GpetParameterTable table(OutputIntentFixRows<GpetFixICCProfile>(kWriteICC), {});
    return table;
}

void GpetFixICCProfile::SetDefaults() {
    GpetProfileItem::SetDefaults();
    // Has to follow the base call, which stores the table's value. Only for version 4 does a new
    // fix write the ICC profile; for the others it starts with the conditions alone.
    SetParameter(kWriteICC, GValue(GetStandardVersion() == 4));
    StoreConditionDefaults(*this);
    GpetStoreDefaultICCProfile(*this, kProfile, E::kColorCMYK, true);
}

void GpetFixICCProfile::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    ReadICCProfile(dict, kProfile);
}

void GpetFixICCProfile::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const bool useCondition = GetBoolParameter(kWriteConditions);
    const bool useICC = GetBoolParameter(kWriteICC);
    const long version = GetStandardVersion();
    // Version 5 gets no visitors from this fix, whatever its switches say.
    if ((!useCondition && !useICC) || version == 5) return;
    AppendOutputIntentFix(*this, list, version, useCondition, useICC, false, logging);
}

long GpetFixICCProfile::ImportFromLegacyProfile(GmProfile& profile) {
    // By position: 37201 switches the conditions, 37203 is both the other enabling key and the ICC
    // switch, the texts start at 37204 and the profile is under 37202. The inner list names what
    // is removed, with 37222 as the profile's companion key.
    return ImportOutputIntentFix(
        *this, profile, kWriteICC,
        {37201, 37203, 37203, 37204, 37202, {37201, 37222, 37203, 37202, 37204, 37205, 37206}});
}

void GpetFixICCProfile::DescribeSettings(GpetItemSummary& summary) {
    if (GetBoolParameter(kWriteICC)) {
        summary.fixLines.Add(GLngString(204284));
        // The name is an argument of the text here, not a line of its own as in the other
        // summaries.
        summary.fixLines.Add(GLngString(202941, {ProfileName(*this, kProfile)}));
    }
    DescribeConditionFix(*this, summary);
}

// GpetFixPDFAOutputIntent --------------------------------------------------------------------

const GpetParameterTable& GpetFixPDFAOutputIntent::Parameters() const {
    static const GpetParameterTable table(OutputIntentFixRows<GpetFixPDFAOutputIntent>(kShareProfile), {});
    return table;
}

void GpetFixPDFAOutputIntent::SetDefaults() {
    GpetProfileItem::SetDefaults();
    StoreConditionDefaults(*this);
    // Passes false, unlike the other classes: going back to the defaults replaces a profile that
    // the item already holds.
    GpetStoreDefaultICCProfile(*this, kProfile, E::kColorCMYK, false);
}

void GpetFixPDFAOutputIntent::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    ReadICCProfile(dict, kProfile);
}

void GpetFixPDFAOutputIntent::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const bool useCondition = GetBoolParameter(kWriteConditions);
    // kShareProfile does not decide whether the profile is written. It goes to the change as its
    // last flag and, with the conditions off, is enough to keep the fix running.
    const bool lastFlag = GetBoolParameter(kShareProfile);
    if (!useCondition && !lastFlag) return;
    // The visitors are given the parent version in place of the PDF/A version itself.
    const long version = GOPDFXSupport::GetPDFAParentVersion(GetStandardVersion());
    // useICC is always true here, so the profile is written whenever the fix runs. With the
    // conditions off, the change clears the texts.
    AppendOutputIntentFix(*this, list, version, useCondition, true, lastFlag, logging);
}

long GpetFixPDFAOutputIntent::ImportFromLegacyProfile(GmProfile& profile) {
    // 40204 or 40206 turns the import on, and 40218 fills kShareProfile. The texts start at 40207,
    // the profile is under 40205 and its companion key is 40225.
    return ImportOutputIntentFix(
        *this, profile, kShareProfile,
        {40204, 40206, 40218, 40207, 40205, {40204, 40225, 40218, 40205, 40207, 40208, 40209}});
}

void GpetFixPDFAOutputIntent::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(205170));
    summary.fixLines.Add(GLngString(202943));
    // Shown without a test, because this fix writes the profile in every case where it runs.
    summary.fixLines.Add(Line(ProfileName(*this, kProfile)));
    if (GetBoolParameter(kShareProfile)) summary.fixLines.Add(GLngString(202970));
    DescribeConditionFix(*this, summary);
}

// Registration -------------------------------------------------------------------------------

void GpetRegisterOutputIntentItems() {
    // A local static is initialised once, even with several threads, so further calls register
    // nothing again. Items are registered by type id, fixes by kind.
    static const bool registered = [] {
        GpetRegisterItemClass(GpetOutputIntent::kTypeID, &CreateItem<GpetOutputIntent>);
        GpetRegisterItemClass(GpetDefaultColorSpace::kTypeID, &CreateItem<GpetDefaultColorSpace>);
        GpetRegisterFixClass(GpetFixDefaultColorSpace::kKind, &CreateFix<GpetFixDefaultColorSpace>);
        GpetRegisterFixClass(GpetFixICCProfile::kKind, &CreateFix<GpetFixICCProfile>);
        GpetRegisterFixClass(GpetFixPDFAOutputIntent::kKind, &CreateFix<GpetFixPDFAOutputIntent>);
        return true;
    }();
    (void)registered;
}
