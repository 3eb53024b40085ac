/*
 * Holds the state that every profile item shares and carries it between memory and the item
 * dictionary. Save and Load handle the common keys themselves, then pass the dictionary to
 * WriteParameters and ReadParameters, which by default follow the table returned by Parameters().
 * Typed getters read the same parameter store that Load, SetDefaults and SetParameter fill, and
 * they fall back when a value is absent or of an unsuitable type. ICC profiles live in two
 * dictionaries under the same keys, one for names and one for profile references. IsFixingEnabled
 * reads the profile's general item unless a hint on the current thread already answers for that
 * profile.
 */
#include "GpetProfileItem.h"

#include <stdexcept>
#include <string>

#include "GAArray.h"
#include "GException.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GCICCProfile.h"
#include "GpetICCData.h"
#include "GpetItemIdentities.h"
#include "GpetProfileUtilities.h"
#include "GpetLegacyServices.h"
#include "GrReportCustomiser.h"

GpetProfileItem::GpetProfileItem(long typeId, long titleStringId, long descriptionStringId, bool hasFix, bool flagB)
    : fTypeId(typeId),
      fDescriptionStringId(descriptionStringId),
      fTitleStringId(titleStringId),
      fHasFix(hasFix),
      fFlagB(flagB),
      fReportCustomiser(std::make_unique<GrReportCustomiser>()) {
    // The entry exists from the start, so an item whose dictionary stores no severity is rated
    // eWarning. Without the entry GetSeverityLevel would answer eInfo.
    fParameters.Set(kGpetKeySeverity, GValue(0L));
}

namespace {

// Runs while the arguments of the delegated constructor are evaluated, so a type without a row
// throws before any member of the item exists.
const GpetItemIdentity& IdentityOf(long typeId) {
    const GpetItemIdentity* identity = GpetFindItemIdentity(typeId);
    if (!identity) throw std::logic_error("no item identity for type " + std::to_string(typeId));
    return *identity;
}

}  // namespace

GpetProfileItem::GpetProfileItem(long typeId)
    : GpetProfileItem(typeId, IdentityOf(typeId).titleStringId, IdentityOf(typeId).descriptionStringId,
                      IdentityOf(typeId).hasFix, IdentityOf(typeId).flagB) {}

// The report customiser is duplicated, so changing the overrides of the copy leaves the source
// alone. ICC profiles are shared references: both items point to the same profile objects.
GpetProfileItem::GpetProfileItem(const GpetProfileItem& other)
    : GOVisitorIdentity(other),
      fParameters(other.fParameters),
      fICCNames(other.fICCNames),
      fICCProfiles(other.fICCProfiles),
      fTypeId(other.fTypeId),
      fDescriptionStringId(other.fDescriptionStringId),
      fTitleStringId(other.fTitleStringId),
      fHasFix(other.fHasFix),
      fFlagB(other.fFlagB),
      fRestrictionId(other.fRestrictionId),
      fReportCustomiser(std::make_unique<GrReportCustomiser>(*other.fReportCustomiser)) {
    // Items without bindings keep a null pointer here, and the copy stays null as well.
    if (other.fVariableAttributes)
        fVariableAttributes = std::make_unique<GOVariableAttributesDict>(*other.fVariableAttributes);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
GpetProfileItem::~GpetProfileItem() = default;

void GpetProfileItem::GetTitle(GString& title) const {
    title = GStringPool::GetInstance().GetString(static_cast<int32_t>(fTitleStringId));
}

// A string id of 0 means that the item has no description and gives an empty text; the title has
// no such case.
void GpetProfileItem::GetDescription(GString& description) const {
    description = fDescriptionStringId
                      ? GStringPool::GetInstance().GetString(static_cast<int32_t>(fDescriptionStringId))
                      : GString();
}

long GpetProfileItem::GetLatestReadableVersion(const GOPDFDict& dict) const {
    // Stays 1 when the dictionary has no version entry.
    long version = 1;
    dict.GetInteger(kGpetKeyItemVersion, version);
    return version;
}

// ICC entries are written here for every key that has a name, but Load does not read them back by
// itself: ReadICCProfile needs the key, which only the item's own ReadParameters can supply.
void GpetProfileItem::Save(GOVisitorSettings& settings) const {
    GOPDFDict& dict = settings.GetDict();
    dict.PutInteger(kGpetKeyTypeID, GetID());
    dict.PutInteger(kGpetKeyItemVersion, GetVersion());
    dict.PutInteger(kGpetKeySeverity, GetLongParameter(kGpetKeySeverity, 0));
    // An item without bindings stores the PDF null, which a dictionary keeps as no entry.
    if (fVariableAttributes && fVariableAttributes->HasAttributes())
        dict.Put(kGpetKeyVariableAttributes, fVariableAttributes->ToGAObject(dict.GetDoc()));
    else
        dict.Put(kGpetKeyVariableAttributes, GAObject::Null());
    if (fReportCustomiser->HasOverrideStrings())
        dict.Put(kGpetKeyReportOverrides, fReportCustomiser->ToGAObject(dict.GetDoc()));
    // No restriction is stored as a missing key, which Load turns back into -1.
    if (fRestrictionId != -1) dict.PutInteger(kGpetKeyRestriction, fRestrictionId);
    WriteICCProfiles(dict);
    // The subclass writes through the same wrapped dictionary.
    GOPDFDict own(dict);
    // WriteParameters is not const while Save is, hence the cast. An override that changed the
    // item would change it in the middle of a save.
    const_cast<GpetProfileItem*>(this)->WriteParameters(own);
}

// The dictionary is checked before anything is assigned, so a rejected one leaves the item as it
// was. Severity, bindings and report overrides already in the item stay when the dictionary has
// none; the restriction is always reset.
void GpetProfileItem::Load(const GOVisitorSettings& settings) {
    const GOPDFDict& dict = settings.GetDict();
    if (!dict.IsValid() || !dict.IsDict())
        throw GException(kGErrBadFormat, GString("The item settings are not a dictionary"));
    long severity = 0;
    if (dict.GetInteger(kGpetKeySeverity, severity)) SetParameter(kGpetKeySeverity, GValue(severity));
    // Bindings, report overrides and restrictions are rare: whether the dictionary holds one
    // (a stored null holds none) is asked before it is read.
    if (dict.Has(kGpetKeyVariableAttributes)) {
        // A stored null means no bindings; anything else is read as the attributes' object form.
        GAObject bindings = dict.Get(kGpetKeyVariableAttributes);
        if (!bindings.IsNull())
            fVariableAttributes =
                std::make_unique<GOVariableAttributesDict>(GOVariableAttributesDict::FromGAObject(bindings));
    }
    if (dict.Has(kGpetKeyReportOverrides)) {
        GAObject overrides = dict.Get(kGpetKeyReportOverrides);
        if (!overrides.IsNull()) fReportCustomiser->FromGAObject(overrides);
    }
    long restriction = -1;
    fRestrictionId = dict.Has(kGpetKeyRestriction) && dict.GetInteger(kGpetKeyRestriction, restriction) ? restriction : -1;
    ReadParameters(dict);
}

// One empty table serves all items that list no parameters; being static, it stays valid behind
// the returned reference.
const GpetParameterTable& GpetProfileItem::Parameters() const {
    static const GpetParameterTable none;
    return none;
}

void GpetProfileItem::SetDefaults() {
    Parameters().SetDefaults(*this);
}

bool GpetProfileItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // This item's table is applied to both sides, so the other item should be of the same type.
    const GpetParameterTable& table = Parameters();
    return !table.ComparesAll() || table.Equal(*this, other);
}

void GpetProfileItem::WriteParameters(GOPDFDict& dict) {
    Parameters().Write(*this, dict);
}

void GpetProfileItem::ReadParameters(const GOPDFDict& dict) {
    Parameters().Read(*this, dict);
}

GValue* GpetProfileItem::GetParameter(long key) {
    return fParameters.Get(key);
}

const GValue* GpetProfileItem::GetParameter(long key) const {
    return fParameters.Get(key);
}

void GpetProfileItem::SetParameter(long key, const GValue& value) {
    fParameters.Set(key, value);
}

bool GpetProfileItem::HasParameter(long key) const {
    return fParameters.Has(key);
}

GString GpetProfileItem::GetStringParameter(long key) const {
    const GValue* value = fParameters.Get(key);
    return value && value->GetType() == GValue::kString ? value->GetString() : GString();
}

// An integer counts as true when it is not 0, so a stored 5 reads as true. A text gives the
// fallback even though the key is present.
bool GpetProfileItem::GetBoolParameter(long key, bool fallback) const {
    const GValue* value = fParameters.Get(key);
    if (!value) return fallback;
    switch (value->GetType()) {
        case GValue::kBool:
            return value->GetBool();
        case GValue::kLong:
            return value->GetLong() != 0;
        default:
            return fallback;
    }
}

long GpetProfileItem::GetLongParameter(long key, long fallback) const {
    const GValue* value = fParameters.Get(key);
    if (!value) return fallback;
    switch (value->GetType()) {
        case GValue::kLong:
            return static_cast<long>(value->GetLong());
        case GValue::kBool:
            return value->GetBool() ? 1 : 0;
        default:
            return fallback;
    }
}

// Creating the dictionary does not alter what is saved: Save asks HasAttributes, so an empty one
// is stored like none.
GOVariableAttributesDict* GpetProfileItem::GetOrCreateVariableAttributes() {
    if (!fVariableAttributes) fVariableAttributes = std::make_unique<GOVariableAttributesDict>();
    return fVariableAttributes.get();
}

bool GpetProfileItem::VariableAttributesMatchParameters() const {
    if (!fVariableAttributes) return true;
    GSet<GName> names;
    fVariableAttributes->GetAllAttributeNames(names);
    for (const GName& name : names) {
        // Attribute names are parameter keys in text form; a name that does not convert to an
        // integer fails the match just like a key the item lacks.
        long key = 0;
        if (!GAKey::ToInt(name, key) || !fParameters.Has(key)) return false;
    }
    return true;
}

void GpetProfileItem::SetICCProfile(long key, const GpetICCProfileRef& profile, const GString& name) {
    if (profile) {
        fICCNames.Set(key, name.IsEmpty() ? profile->GetDescription() : name);
        fICCProfiles.Set(key, profile);
    } else {
        // The empty name is kept as an entry on purpose: HasICCProfileName stays true, and
        // WriteICCProfiles still writes the key, recording that no profile is chosen.
        fICCNames.Set(key, GString());
        fICCProfiles.Remove(key);
    }
}

bool GpetProfileItem::GetICCProfile(long key, GpetICCProfileRef& out) const {
    const GpetICCProfileRef* profile = fICCProfiles.Get(key);
    if (!profile) return false;
    out = *profile;
    return true;
}

GpetICCProfileRef GpetProfileItem::GetICCProfile(long key) const {
    return fICCProfiles.GetOr(key, GpetICCProfileRef());
}

void GpetProfileItem::GetICCProfileName(long key, GString& out) const {
    if (const GString* name = fICCNames.Get(key)) out = *name;
}

bool GpetProfileItem::HasICCProfileName(long key) const {
    return fICCNames.Has(key);
}

void GpetProfileItem::WriteICCProfiles(GOPDFDict& dict) const {
    // The names drive the loop, so a profile stored without a name entry would not be written.
    // SetICCProfile keeps to this by setting the name whenever it sets a profile.
    for (const auto& entry : fICCNames) {
        GADict iccEntry(dict.GetDoc());
        iccEntry.PutText("ICCName", entry.second);
        if (!entry.second.IsEmpty()) {
            // A profile that could not be read keeps its name but is stored without data.
            const GpetICCProfileRef* profile = fICCProfiles.Get(entry.first);
            if (profile && *profile) {
                GAObject stream = GpetMakeICCStream(dict.GetDoc(), **profile);
                if (stream.IsValid()) iccEntry.Put("ICCProfile", stream);
            }
        }
        dict.Put(entry.first, iccEntry);
    }
}

void GpetProfileItem::ReadICCProfile(const GOPDFDict& dict, long key) {
    GADict iccEntry;
    // A key that holds no dictionary leaves the name and profile already in the item untouched.
    if (!dict.GetDict(key, iccEntry)) return;
    GString name;
    iccEntry.GetText("ICCName", name);
    fICCNames.Set(key, name);
    if (name.IsEmpty()) return;
    GpetICCProfileRef profile = GpetReadICCStream(iccEntry.Get("ICCProfile"));
    // When the stream yields no profile, the name set above remains and only the reference goes,
    // so the item still shows which profile was meant and saves that name again.
    if (profile)
        fICCProfiles.Set(key, profile);
    else
        fICCProfiles.Remove(key);
}

// Returns the severity without storing it; the caller has to set it. With the error key "1" and
// the sign-off key "1" the result is 2, with "1" and "0" it is 1. When the error key does not read
// as 1 the result is 0, whatever the sign-off key holds.
long GpetProfileItem::ImportLegacySeverity(GmProfile& profile, long checkKey, bool removeKeys) {
    const long errorKey = GpetGetLegacyErrorKey(checkKey);
    const long signOffKey = GpetGetLegacySignOffKey(checkKey);
    long result = 0;
    auto readsAsOne = [&profile](long key) {
        bool ok = false;
        GString text = profile.GetString(key);
        // The conversion is the left operand and sets ok before ok is tested; swapping the two
        // would always give false.
        return text.Trim().GetInt32(&ok) == 1 && ok;
    };
    if (readsAsOne(errorKey)) result = readsAsOne(signOffKey) ? 2 : 1;
    // Removal has to follow the reading above. Both keys go, even when the sign-off key was not
    // consulted.
    if (removeKeys) {
        profile.Remove(errorKey);
        profile.Remove(signOffKey);
    }
    return result;
}

void GpetProfileItem::GetSeverityLevel(GrWarningLevel& level, bool& signOffAllowed) const {
    level = GrWarningLevel::eInfo;
    signOffAllowed = false;
    const GValue* severity = fParameters.Get(kGpetKeySeverity);
    // Only an integer is accepted here: a bool, which GetLongParameter would convert, leaves the
    // level at eInfo.
    if (!severity || severity->GetType() != GValue::kLong) return;
    switch (severity->GetLong()) {
        case 0:
            level = GrWarningLevel::eWarning;
            break;
        case 1:
            level = GrWarningLevel::eError;
            break;
        case 2:
            level = GrWarningLevel::eError;
            signOffAllowed = true;
            break;
        default:
            break;
    }
}

void GpetProfileItem::GetSummary(GpetItemSummary& summary) {
    // The fallback 1 and any value other than 0 and 2 end at the same text, 200299.
    const long severity = GetLongParameter(kGpetKeySeverity, 1);
    summary.severityText = GLngString(severity == 0 ? 200298 : severity == 2 ? 200297 : 200299);
    DescribeSettings(summary);
}

namespace {
// The profile of the innermost FixingEnabledHint of this thread and its answer.
thread_local const GmProfile* gHintedProfile = nullptr;
thread_local bool gHintedFixingEnabled = false;
}  // namespace

// The previous pair is saved before it is replaced. With a hint for profile A and an inner one for
// profile B, IsFixingEnabled(A) reads A's items again until the inner hint ends, because only the
// innermost hint is consulted.
GpetProfileItem::FixingEnabledHint::FixingEnabledHint(const GmProfile* profile, bool enabled)
    : fSavedProfile(gHintedProfile), fSavedEnabled(gHintedFixingEnabled) {
    gHintedProfile = profile;
    gHintedFixingEnabled = enabled;
}

// Hints must end in the reverse order of their creation and on the thread that created them, or a
// stale pair would be put back. Local scope objects meet both conditions.
GpetProfileItem::FixingEnabledHint::~FixingEnabledHint() {
    gHintedProfile = fSavedProfile;
    gHintedFixingEnabled = fSavedEnabled;
}

bool GpetProfileItem::IsFixingEnabled(GmProfile* profile) {
    // The null test keeps a null profile from matching the state without a hint, in which the
    // hinted pointer is null too. Only the pointer is compared, so a copy of the hinted profile is
    // read in full.
    if (profile && profile == gHintedProfile) return gHintedFixingEnabled;
    GpetOwnedItems general(FindProfileItems(kGpetCategoryGeneral, kGpetItemGeneral, profile));
    if (general.items.GetCount() != 1 || !general.items[0]) return false;
    return general.items[0]->GetBoolParameter(kGpetParamFixingEnabled, false);
}
