/*
 * Checks whether a document carries a usable preflight certification and whether that
 * certification meets the demands set on the check. Evaluate turns the document's preflight data,
 * certified profile and session history into a bit mask, and Visit logs one record per set bit.
 * WriteReport decodes the same bits from a stored record into report rows. The settings live in
 * three forms that must agree: the fields, the named attributes (StoreAttributes out, UpdateSelf
 * back) and the stored dictionary (SaveSelf and LoadSelf). The texts and the registrar are set up
 * by two free functions, called when the certification layer starts.
 */
#include "GsmCheckDocCertified.h"

#include "GADoc.h"
#include "GAObject.h"
#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GODocument.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwDocumentSessions.h"
#include "GmProfile.h"
#include "GrReportCategory.h"
#include "GsmPreflightData.h"
#include "GsmProfileComparison.h"
#include "XAReportRecord.h"

namespace {

// Two series of ids: the kRow values name the rows written by WriteReport, the kContext values
// name the logging configurations made in LogConfiguration. Both need a text in kTexts.
enum CheckDocCertifiedText : int32_t {
    kTitle = 472650,
    kDescription = 472651,
    kRowCannotCheck = 472661,
    kRowNotCertified = 472662,
    kRowProfileDiffers = 472663,
    kRowPreflightErrors = 472664,
    kRowNotPreflighted = 472665,
    kContextCannotCheck = 4309473,
    kContextNotCertified = 4309474,
    kContextProfileDiffers = 4309475,
    kContextPreflightErrors = 4309476,
    kContextNotPreflighted = 4309477,
    kContextHistoryEntry = 4309700,
    kContextPreviousEntry = 4309701,
};

const GStringPoolEntry kTexts[] = {
    {kTitle, "Document is certified"},
    {kDescription,
     "Reports a document that is not certified, whose certified Preflight Profile differs from the saved one, whose "
     "last preflight does not meet the demand, or whose history holds a session of status 3."},
    {kRowCannotCheck, "The certification of the document could not be checked."},
    {kRowNotCertified, "The document is not certified."},
    {kRowProfileDiffers, "The certified Preflight Profile differs from the saved Preflight Profile."},
    {kRowPreflightErrors, "The last preflight of the certified document found errors."},
    {kRowNotPreflighted, "The certified document has no preflight without errors."},
    {kContextCannotCheck, "Certification could not be checked"},
    {kContextNotCertified, "Document is not certified"},
    {kContextProfileDiffers, "Certified Preflight Profile differs from the saved Preflight Profile"},
    {kContextPreflightErrors, "Last preflight of the certified document found errors"},
    {kContextNotPreflighted, "Certified document has no preflight without errors"},
    {kContextHistoryEntry, "A session in the document's history has status 3"},
    {kContextPreviousEntry, "The session before the last one in the document's history has status 3"},
};

// Stored settings: the flags under key 1, the saved profile's dictionary under key 2.
constexpr long kKeyFlags = 1;
constexpr long kKeySavedProfile = 2;
// These bits are written into saved settings, so changing a value would make existing settings
// load wrongly. Bits 0 to 4 are switches, and the history index starts at bit 5.
constexpr long kStoredHasProfile = 1;
constexpr long kStoredProfileCheck = 2;
constexpr long kStoredPreflightCheck = 4;
constexpr long kStoredPreflightSelected = 8;
constexpr long kStoredHistoryCheck = 16;
constexpr int kStoredHistoryIndexShift = 5;

// Names the saved profiles kept in the scratch document apart.
int32_t gProfileCounter = 0;

// Attribute names shared by StoreAttributes and UpdateSelf; a name changed in one place alone
// would stop the value from coming back.
const char* const kProfileCheckOn = "ProfileCheckOn";
const char* const kPreflightCheckOn = "PreflightCheckOn";
const char* const kPreflightSelected = "PreflightSelected";
const char* const kSavedProfile = "SavedProfile";
const char* const kHasOldProfile = "HasOldProfile";
const char* const kHistoryStatusCheckOn = "HistoryStatusCheckOn";
const char* const kHistoryStatusIndex = "HistoryStatusIndex";

// Wraps the profile as an untyped object tagged with kProfileValueKind. The cast back from void is
// unchecked, so UpdateSelf tests this kind before it casts.
GValue ProfileValue(const std::shared_ptr<GmProfile>& profile) {
    return GValue::FromObject(std::static_pointer_cast<void>(profile), GsmCheckDocCertified::kProfileValueKind);
}

}  // namespace

void RegisterCheckDocCertifiedStrings() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}

std::unique_ptr<GOActionRegistrar> CreateCheckDocCertifiedRegistrar() {
    gProfileCounter = 0;
    return std::make_unique<GOActionRegistrar>([] { GOActionRegistry::AddVisitor(new GsmCheckDocCertified()); }, [] {});
}

GsmCheckDocCertified::GsmCheckDocCertified() : GOVDefaultCheck(kActionID, 3, kTitle, kDescription) {
    SetEditingZones(0x40000);
    SetAllowedGrouping(0);
}

// The copy shares the saved profile object with the original instead of cloning it, so a change
// made to that object shows in both checks. A new field has to be added to this list, or copies
// get its default value.
GsmCheckDocCertified::GsmCheckDocCertified(const GsmCheckDocCertified& other)
    : GOVDefaultCheck(other),
      fProfileCheckOn(other.fProfileCheckOn),
      fPreflightCheckOn(other.fPreflightCheckOn),
      fPreflightSelected(other.fPreflightSelected),
      fHasOldProfile(other.fHasOldProfile),
      fHistoryStatusCheckOn(other.fHistoryStatusCheckOn),
      fSavedProfile(other.fSavedProfile),
      fHistoryStatusIndex(other.fHistoryStatusIndex) {}

GsmCheckDocCertified::~GsmCheckDocCertified() = default;

// Keeps fHasOldProfile in step with the pointer. The attributes are not touched here;
// PutAttributes carries the new values over.
void GsmCheckDocCertified::SetSavedProfile(std::shared_ptr<GmProfile> profile) {
    fSavedProfile = std::move(profile);
    fHasOldProfile = fSavedProfile != nullptr;
}

// Returns 0 when no demand is broken, else a sum of flags: 2 not certified, 4 profile differs, 8
// or 16 preflight demand not met, 32 or 64 history status. Flag 2 is returned alone, because the
// later checks need a valid certification. For example, a differing profile plus an unmet
// preflight demand with fPreflightSelected off gives 4 + 16 = 20.
int32_t GsmCheckDocCertified::Evaluate(GODocument& document) const {
    const GADoc doc = document.GetGADoc();
    GsmPreflightDataMgr* manager = GetPreflightDataManager();
    GsmPreflightData* data = (manager ? *manager : GsmPreflightDataMgr::GetInstance()).GetPreflightData(doc);
    if (!data) return 2;
    const int32_t status = data->GetCertificationStatus();
    if (status == kGsmNotCertified) return 2;
    // Data that no worker of the site bound to the file as it is (changed since, or made up
    // by whoever sent it) are no certification.
    if (!GcwDocumentData::IsTrusted(doc)) return 2;
    int32_t flags = 0;
    if (fProfileCheckOn) {
        GmProfile* certified = data->GetCertificateProfile();
        GmProfile* saved = fSavedProfile.get();
        // Two missing profiles count as no difference, while one missing profile counts as a
        // difference. When both exist the strictness result is not used: a profile that is
        // stricter but not equal still sets the flag.
        if (certified && saved) {
            bool equal = false, strict = false;
            CompareProfileStrictness(*certified, *saved, equal, strict);
            if (!equal) flags |= 4;
        } else if (certified || saved) {
            flags |= 4;
        }
    }
    // With fPreflightSelected on, a preflight that ended in errors is accepted; with it off,
    // kGsmPreflightedErrors sets 16. The two flags exclude each other.
    if (fPreflightCheckOn) {
        if (fPreflightSelected) {
            if (status != kGsmPreflightedErrors && status != kGsmPreflightedWarnings && status != kGsmPreflightedClean)
                flags |= 8;
        } else if (status != kGsmPreflightedWarnings && status != kGsmPreflightedClean) {
            flags |= 16;
        }
    }
    if (fHistoryStatusCheckOn) {
        const GcwCertifyWorkflowInterface& workflow = GcwCertifyWorkflowInterface::GetInstance();
        const long n = workflow.GetHistoryCount(doc);
        // Index 0 looks for status 3 in the whole history; index 1 looks at the session before the
        // last one, so with 5 entries it reads entry 3. Fewer than two entries set no flag for
        // index 1, and other index values test nothing.
        if (fHistoryStatusIndex == 0) {
            for (long i = 0; i < n; ++i)
                if (workflow.GetHistoryStatus(doc, i) == 3) {
                    flags |= 32;
                    break;
                }
        } else if (fHistoryStatusIndex == 1 && n >= 2 && workflow.GetHistoryStatus(doc, n - 2) == 3) {
            flags |= 64;
        }
    }
    return flags;
}

// The order is part of the contract with Visit, which uses the bit number as the configuration
// index: flag 4 is bit 2 and so needs kContextProfileDiffers in third place. Insert new contexts
// at the end, together with a new bit.
void GsmCheckDocCertified::LogConfiguration() {
    NewLoggingConfiguration(kContextCannotCheck, GrReportCategory::eAnticipatedFailure);
    for (int32_t context : {kContextNotCertified, kContextProfileDiffers, kContextPreflightErrors,
                            kContextNotPreflighted, kContextHistoryEntry, kContextPreviousEntry})
        NewLoggingConfiguration(context);
}

// One document can log several records, one for each broken demand; a result of 0 logs nothing.
void GsmCheckDocCertified::Visit(GODocument& document) {
    const int32_t flags = Evaluate(document);
    // Flag 2 logs into the second configuration, 4 the third, … 64 the seventh.
    for (size_t index = 1; index <= 6; ++index)
        if (flags & (1 << index))
            if (GrRecordConfiguration* configuration = GetLoggingConfiguration(index))
                LogCurrentObject(GrNamedValues(), configuration);
}

// Takes the storing method as a parameter so that adding and updating attributes use one list of
// names and values and cannot drift apart.
void GsmCheckDocCertified::StoreAttributes(void (GOVisitorBase::*store)(const GName&, const GValue&)) {
    (this->*store)(GName(kProfileCheckOn), GValue(fProfileCheckOn));
    (this->*store)(GName(kPreflightCheckOn), GValue(fPreflightCheckOn));
    (this->*store)(GName(kPreflightSelected), GValue(fPreflightSelected));
    (this->*store)(GName(kSavedProfile), ProfileValue(fSavedProfile));
    (this->*store)(GName(kHasOldProfile), GValue(fHasOldProfile));
    (this->*store)(GName(kHistoryStatusCheckOn), GValue(fHistoryStatusCheckOn));
    (this->*store)(GName(kHistoryStatusIndex), GValue(static_cast<long>(fHistoryStatusIndex)));
}

void GsmCheckDocCertified::PutAttributes() {
    StoreAttributes(&GsmCheckDocCertified::PutAttribute);
}

void GsmCheckDocCertified::InitializeAttributes() {
    GOVDefaultCheck::InitializeAttributes();
    StoreAttributes(&GsmCheckDocCertified::AddAttribute);
}

void GsmCheckDocCertified::ReinitializeAttributes() {
    GOVDefaultCheck::ReinitializeAttributes();
    EnsureAttributes();
    PutAttributes();
}

// Copies the attributes back into the fields. An attribute whose value has another type is
// skipped, and the field keeps its present value.
void GsmCheckDocCertified::UpdateSelf() {
    GOVDefaultCheck::UpdateSelf();
    auto readBool = [this](const char* name, bool& field) {
        const GValue value = GetAttribute(GName(name));
        if (value.GetType() == GValue::kBool) field = value.GetBool();
    };
    readBool(kProfileCheckOn, fProfileCheckOn);
    readBool(kPreflightCheckOn, fPreflightCheckOn);
    readBool(kPreflightSelected, fPreflightSelected);
    readBool(kHasOldProfile, fHasOldProfile);
    readBool(kHistoryStatusCheckOn, fHistoryStatusCheckOn);
    const GValue profile = GetAttribute(GName(kSavedProfile));
    if (profile.GetType() == GValue::kObject && profile.GetObjectKind() == kProfileValueKind)
        fSavedProfile = std::static_pointer_cast<GmProfile>(profile.GetObject());
    const GValue index = GetAttribute(GName(kHistoryStatusIndex));
    if (index.GetType() == GValue::kLong) fHistoryStatusIndex = static_cast<int32_t>(index.GetLong());
}

// The bit number selects the row, with the same numbering as in Evaluate: flags 20 has bits 2 and
// 4 set and writes kRowProfileDiffers and kRowNotPreflighted. The result tells whether the record
// is a warning, and it is the same when there is no interpreter to write rows.
bool GsmCheckDocCertified::WriteReport(XAReportRecord& record) {
    XAReportName name;
    record.Get(XAReportName::kActionType, name);
    int32_t flags = 0;
    record.Get(XAReportName::kValue, flags);
    const bool warning = name.GetID() == XAReportName::kWarning;
    if (GODBInterpreter* interpreter = GODBInterpreter::GetInstance()) {
        const GODBInterpreter::ReportSeverity severity = warning ? GODBInterpreter::kWarning : GODBInterpreter::kError;
        const int32_t rows[] = {kRowCannotCheck, kRowNotCertified, kRowProfileDiffers, kRowPreflightErrors,
                                kRowNotPreflighted};
        for (int bit = 0; bit < 5; ++bit)
            if (flags & (1 << bit)) interpreter->WriteErrorRow(severity, rows[bit], GODBInterpreter::kNoObjects);
    }
    return warning;
}

void GsmCheckDocCertified::SaveSelf(GOVisitorSettings& settings) const {
    GOVDefaultCheck::SaveSelf(settings);
    GOPDFDict& dict = settings.GetDict();
    // The version rises with the features in use: 3 for the history check, whatever the profile,
    // else 2 for a saved profile of major version 2 or later, else 1.
    long version = 1;
    if (fHistoryStatusCheckOn)
        version = 3;
    else if (fSavedProfile && fSavedProfile->GetMajorVersion() >= 2)
        version = 2;
    GAArray versions(dict.GetDoc());
    versions.AppendInteger(version);
    dict.Put(kKeyVersions, versions);
    long flags = (fSavedProfile ? kStoredHasProfile : 0) | (fProfileCheckOn ? kStoredProfileCheck : 0) |
                 (fPreflightCheckOn ? kStoredPreflightCheck : 0) | (fPreflightSelected ? kStoredPreflightSelected : 0);
    // The history index is stored just with version 3, so it loads as 0 when the history check is
    // off. Example: profile present (1), profile check (2), history check (16) and index 1 (1 << 5
    // = 32) give 51; loading computes (51 >> 5) & 7 = 1. The mask limits the index to 0 to 7.
    if (version >= 3)
        flags |=
            (fHistoryStatusCheckOn ? kStoredHistoryCheck : 0) | (long(fHistoryStatusIndex) << kStoredHistoryIndexShift);
    dict.PutInteger(kKeyFlags, flags);
    if (fSavedProfile) {
        // The profile is copied into the document that owns the settings dictionary, since
        // fSavedProfile may belong to another document.
        GmProfile copy(dict.GetDoc());
        copy.CopyFrom(*fSavedProfile);
        dict.Put(kKeySavedProfile, copy.GetDict());
    } else {
        // Removes a profile left from an earlier save into the same dictionary.
        dict.Remove(kKeySavedProfile);
    }
}

void GsmCheckDocCertified::LoadSelf(const GOVisitorSettings& settings) {
    GOVDefaultCheck::LoadSelf(settings);
    const GOPDFDict& dict = settings.GetDict();
    long flags = 0;
    if (dict.GetInteger(kKeyFlags, flags)) {
        fHasOldProfile = flags & kStoredHasProfile;
        fProfileCheckOn = flags & kStoredProfileCheck;
        fPreflightCheckOn = flags & kStoredPreflightCheck;
        fPreflightSelected = flags & kStoredPreflightSelected;
        fHistoryStatusCheckOn = flags & kStoredHistoryCheck;
        fHistoryStatusIndex = static_cast<int32_t>((flags >> kStoredHistoryIndexShift) & 7);
    }
    // Dropped before reading, so a missing flags entry, a missing dictionary or an invalid profile
    // leaves the check without a profile. The switches, by contrast, keep their values when the
    // flags entry is missing.
    fSavedProfile.reset();
    GADict stored;
    if ((flags & kStoredHasProfile) && dict.GetDict(kKeySavedProfile, stored)) {
        const GmProfile read(stored);
        if (read.IsValid()) {
            // The profile is copied to the scratch document so that it does not depend on the
            // settings' document. Its dictionary is entered in the catalog under a numbered name,
            // such as CheckDocCert0, which the counter keeps apart from the next one.
            GADoc scratch = GAScratchDoc::GetInstance();
            auto kept = std::make_shared<GmProfile>(scratch);
            kept->CopyFrom(read);
            scratch.GetCatalog().Put(GName(("CheckDocCert" + std::to_string(gProfileCounter++)).c_str()),
                                     kept->GetDict());
            fSavedProfile = std::move(kept);
        }
    }
    // Replaces the value taken from the stored bit: the bit may be set although no valid profile
    // could be read.
    fHasOldProfile = fSavedProfile != nullptr;
    // Brings the attributes up to date, as a later UpdateSelf would otherwise put their older
    // values back into the fields.
    PutAttributes();
}
