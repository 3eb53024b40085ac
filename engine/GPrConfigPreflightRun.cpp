// What a preflight configuration runs: its profile and action lists (copied or acquired
// from files, re-read when the files change), its variable-set file, the visitor table of
// a run (compiled once and cached while nothing changes) and its configuration check.
#include "GPrConfigPreflight.h"

#include <memory>
#include <filesystem>

#include "GDCException.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFunctor.h"
#include "GCCallbackChangeColor.h"
#include "GOCallbackOPI.h"
#include "GOVChangeRemoveCWInfo.h"
#include "GOVOPICallbackVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GPrInterface.h"
#include "GmActionList.h"
#include "GmActionListFile.h"
#include "GmProfile.h"
#include "GmProfileFile.h"
#include "GpetActionLists.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetLegacyServices.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GpetVariableBinding.h"
#include "GvVariablesModule.h"

namespace {
// Whether a host installed its OPI check, OPI change or colour change callback.
struct HostCallbacks {
    bool opiCheck = false;
    bool opiChange = false;
    bool colourChange = false;
    // True when at least one callback is installed, the OPI check callback included;
    // GetActionSummary counts that as work for a run.
    bool Any() const { return opiCheck || opiChange || colourChange; }
    // The set as bits, to tell whether what was built from it is still current.
    int32_t Bits() const { return (opiCheck ? 1 : 0) | (opiChange ? 2 : 0) | (colourChange ? 4 : 0); }
};

// Asked afresh on each call, since a host can install or remove a callback between two checks.
// Callers keep the Bits of one answer and compare them with a later one: OPI check plus colour
// change gives 1 | 4 = 5, and removing the check callback gives 4, which no longer matches.
HostCallbacks InstalledCallbacks() {
    HostCallbacks callbacks;
    callbacks.opiCheck = GFunctor<GOCallbackCheckOPI>::GetFunctor() != nullptr;
    callbacks.opiChange = GFunctor<GOCallbackChangeOPI>::GetFunctor() != nullptr;
    callbacks.colourChange = GFunctor<GCCallbackChangeColor>::GetFunctor() != nullptr;
    return callbacks;
}

// A profile of an older major version that this build has no builder for: it is reported
// as a profile version the engine does not know.
bool IsUnrunnableOlderProfile(GmProfile* profile) {
    // Without legacy support this catches the major versions 1 and 2. Version 0 is not treated as
    // an older one, and a null profile gives false.
    return profile && profile->GetMajorVersion() < 3 && profile->GetMajorVersion() > 0 && !GpetHasLegacySupport();
}

// Profiles of major version 2 are brought up to the latest version-2 keys when taken.
void UpdateIfVersion2(GmAcquiredProfile* holder) {
    // ReplaceProfile passes on whatever it was given, which after a failed re-read can be null or
    // an invalid holder.
    if (!holder || !holder->IsValid()) return;
    GmProfile* profile = holder->GetProfile();
    // The update writes into the held profile itself, so the holder must not be shared with anyone
    // at this point; ShareProfile sends version-2 profiles through a copy for that reason.
    if (profile->GetMajorVersion() == 2) GpetUpdateVersion2Profile(*profile);
}

// A file whose re-read raised leaves no acquired object behind: it counts as unchanged, so
// that a broken file is not read again on every check and run.
bool FileChangedSince(const GPathName& file, const GDateTime& stamp, bool acquired, bool valid) {
    if (!acquired) return false;
    // An object that did not read as valid counts as changed at each call, so its file is tried
    // again until it reads well or the reading raises.
    if (!valid || !GFileSystemBase::TryFileExists(file)) return true;
    // The comparison is strict: a modification time equal to the stamp counts as unchanged.
    return stamp < GFileSystemBase::GetModificationDateTime(file);
}

// Whether the file is a variable set, and which of the names it lacks first.
GvVariableSetFileState ReadVariableSet(const GPathName& file, const GTable<GString>& names, GString* missing) {
    return LoadVariablesModule().CheckVariableSetFile(file, names, missing);
}

// Deletes from last to first and empties the table, so no dangling pointer stays behind. Visitors
// already handed to a GOVTable must not come through here.
void DeleteVisitors(GTable<GOVisitorBase*>& visitors) {
    for (size_t i = visitors.GetSize(); i-- > 0;) delete visitors[i];
    visitors.Clear();
}
}  // namespace

void GPrConfigurationErrors::Add(int32_t id) {
    // With capacity 2 the first two ids are stored; the third call raises before it writes or
    // counts, so fCount stays 2. Without an array the constructor has set the capacity to -1 and
    // this test never applies.
    if (fIds && fCapacity >= 0 && fCount == fCapacity) throw GDCException(kDCErrorIdArrayFull);
    if (fIds) fIds[fCount] = id;
    ++fCount;
}

// Defined here because the header only forward-declares GpetReadItems, and destroying the
// unique_ptr to it needs the complete type.
GPrConfigPreflight::~GPrConfigPreflight() = default;

// The variable names stay valid, since neither the profile nor the action lists changed; only what
// was derived from the profile's items goes. IsConfiguredProfileSupported then asks again without
// collecting the names, and fInvalidated makes the next cached run compile again.
void GPrConfigPreflight::MarkInvalidated() {
    fInvalidated = true;
    fProfileSupported.reset();
    fReadItems.reset();
}

// Takes the sources of the other configuration again instead of sharing its objects. A file is
// re-read first; when that fails, also because this configuration is locked, the object in memory
// is copied. Such a copy has no file path, so it no longer follows changes on disk.
void GPrConfigPreflight::CopyRunState(const GPrConfigPreflight& other) {
    fReadItems.reset();
    fProfile.reset();
    fHasProfileHolder = false;
    fProfileFile = GPathName();
    fActionLists.clear();
    // An invalid profile is not taken over. The holder flag then stays false, so the copy counts
    // as having no profile and not as having a bad one.
    if (other.fProfile && other.fProfile->IsValid()) {
        if (other.fProfileFile.IsEmpty() || !SetProfileFile(other.fProfileFile))
            SetProfile(*other.fProfile->GetProfile());
    }
    for (const ActionListEntry& entry : other.fActionLists) {
        // Invalid lists are dropped, so the copy can have fewer entries, and other indexes, than
        // the source.
        if (!entry.list || !entry.list->IsValid()) continue;
        if (entry.file.IsEmpty() || !AddActionListFile(entry.file)) AddActionList(*entry.list->GetActionList());
    }
    fCachedTable = other.fCachedTable;
    fCachedResult = other.fCachedResult;
    fCachedCallbacks = other.fCachedCallbacks;
    // Bits gives 0 to 7, so -1 matches no set of callbacks and the first check of the copy
    // computes all its results again. The changed flags below likewise keep the copied table from
    // being used before it is compiled anew.
    fCheckedCallbacks = -1;
    fActionListsChanged = fProfileChanged = fVariableSetChanged = true;
    fNothingToRun = fProfileInvalid = fProfileNotSupported = fActionListInvalid = false;
    fTableEmpty = fSyntaxError = fVariableSetInvalid = fNoVariableSet = fVariablesMissing = false;
    fMissingVariables = GPrMissingVariables(5);
    fNamesDirty = true;
    fVariableNames.Clear();
    fProfileSupported.reset();
}

// The common end of SetProfile, ShareProfile, SetProfileFile and a reload. The items read from the
// old profile go before the profile itself, and both changed flags are set so that table, names
// and support answer are renewed.
void GPrConfigPreflight::ReplaceProfile(std::shared_ptr<GmAcquiredProfile> profile, const GPathName& file) {
    fReadItems.reset();
    fProfile = std::move(profile);
    // Set even when the given profile is null or invalid: this is how the check tells a bad
    // profile (3204) from no profile at all.
    fHasProfileHolder = true;
    fProfileStamp = GDateTime(true);
    // ReloadChangedFiles passes fProfileFile itself as the argument, so the member must not be
    // cleared before this assignment.
    fProfileFile = file;
    UpdateIfVersion2(fProfile.get());
    fProfileChanged = true;
    fNamesDirty = true;
}

void GPrConfigPreflight::SetProfile(const GmProfile& profile) {
    auto holder = std::make_unique<GmAcquiredProfile>();
    holder->GetProfile()->CopyFrom(profile);
    ReplaceProfile(std::move(holder), GPathName());
}

// UpdateIfVersion2 would alter the caller's object, hence the detour through a copy for version 2.
// A null profile is accepted and recorded as a held but invalid one.
void GPrConfigPreflight::ShareProfile(std::shared_ptr<GmAcquiredProfile> profile) {
    if (profile && profile->IsValid() && profile->GetProfile()->GetMajorVersion() == 2) {
        SetProfile(*profile->GetProfile());
        return;
    }
    ReplaceProfile(std::move(profile), GPathName());
}

// The held profile is replaced only after the new file has been read and found valid, so a failed
// call leaves the old one in use.
bool GPrConfigPreflight::SetProfileFile(const GPathName& file) {
    if (fLocked) return false;
    std::unique_ptr<GmAcquiredProfile> holder;
    try {
        holder = std::make_unique<GmAcquiredProfile>(file);
    } catch (const GException&) {
        return false;
    }
    if (!holder->IsValid()) return false;
    ReplaceProfile(std::move(holder), file);
    return true;
}

// The entry keeps an empty file path, so IsActionListFileChanged is false for it and it is never
// re-read.
void GPrConfigPreflight::AddActionList(const GmActionList& list) {
    ActionListEntry entry;
    entry.list = std::make_unique<GmAcquiredActionList>();
    entry.list->GetActionList()->CopyFrom(list);
    entry.stamp = GDateTime(true);
    fActionLists.push_back(std::move(entry));
    fActionListsChanged = true;
    fNamesDirty = true;
}

bool GPrConfigPreflight::AddActionListFile(const GPathName& file) {
    if (fLocked) return false;
    ActionListEntry entry;
    try {
        entry.list = std::make_unique<GmAcquiredActionList>(file);
    } catch (const GException&) {
        return false;
    }
    // Tested before the entry is stored, so a file that is no action list leaves the lists and the
    // changed flags as they were.
    if (!entry.list->IsValid()) return false;
    entry.stamp = GDateTime(true);
    entry.file = file;
    fActionLists.push_back(std::move(entry));
    fActionListsChanged = true;
    fNamesDirty = true;
    return true;
}

// A profile replaces the one held, while an action list is added behind those already there. The
// lock is tested first because both attempts below just return false when locked, which would end
// as "bad input" instead of 2216.
bool GPrConfigPreflight::AddFile(const GPathName& file) {
    CheckNotLocked();
    if (file.IsEmpty() || !std::filesystem::path(file.GetNativePath()).is_absolute() ||
        !GFileSystemBase::TryFileExists(file))
        throw GDCException(kDCErrorFileMissing);
    if (SetProfileFile(file)) return true;
    if (AddActionListFile(file)) return true;
    throw GDCException(kDCErrorBadInput);
}

// The lock is tested before the kind, so a locked configuration raises 2216 even for an unknown
// kind.
void GPrConfigPreflight::RemoveByKind(int32_t kind) {
    CheckNotLocked();
    if (kind == 1)
        RemoveAllActionLists();
    else if (kind == 2)
        RemoveProfile();
    else
        throw GDCException(kDCErrorBadRemoveKind);
}

// The flags are set even when there was no list to remove, which costs one more compilation but
// changes no result.
void GPrConfigPreflight::RemoveAllActionLists() {
    CheckNotLocked();
    while (!fActionLists.empty()) fActionLists.pop_back();
    fActionListsChanged = true;
    fNamesDirty = true;
}

void GPrConfigPreflight::RemoveProfile() {
    CheckNotLocked();
    fReadItems.reset();
    fProfile.reset();
    // Without the holder flag the check no longer reports an invalid profile; with no action lists
    // and no change callbacks it reports that there is nothing to run.
    fHasProfileHolder = false;
    fProfileFile = GPathName();
    fProfileChanged = true;
    fNamesDirty = true;
}

// If the configuration is locked, the first call raises before anything is removed, so the two
// removals never happen by halves.
void GPrConfigPreflight::RemoveProfileAndActionLists() {
    RemoveProfile();
    RemoveAllActionLists();
}

// Null stands both for no profile and for one that is invalid; callers that must tell them apart
// look at fHasProfileHolder.
GmProfile* GPrConfigPreflight::GetProfile() const {
    return fProfile && fProfile->IsValid() ? fProfile->GetProfile() : nullptr;
}

// Positions match the entries, so an entry whose file could not be re-read gives a null pointer
// that callers must expect. The lists stay owned by the configuration, and removing or reloading
// them ends the pointers' life.
GTable<GmActionList*> GPrConfigPreflight::GetActionLists() const {
    GTable<GmActionList*> lists;
    for (const ActionListEntry& entry : fActionLists) lists.Append(entry.list ? entry.list->GetActionList() : nullptr);
    return lists;
}

bool GPrConfigPreflight::IsProfileFileChanged() const {
    if (fProfileFile.IsEmpty() || !fHasProfileHolder) return false;
    return FileChangedSince(fProfileFile, fProfileStamp, fProfile != nullptr, fProfile && fProfile->IsValid());
}

bool GPrConfigPreflight::IsActionListFileChanged(size_t index) const {
    // An index out of range raises std::out_of_range.
    const ActionListEntry& entry = fActionLists.at(index);
    if (entry.file.IsEmpty()) return false;
    return FileChangedSince(entry.file, entry.stamp, entry.list != nullptr, entry.list && entry.list->IsValid());
}

namespace {
// A re-read file: its acquired object, valid or not (an unreadable file gives an invalid one).
template <class Acquired>
std::unique_ptr<Acquired> Reacquire(const GPathName& file) {
    try {
        return std::make_unique<Acquired>(file);
    } catch (const GException&) {
        return nullptr;
    }
}
}  // namespace

// Unlike SetProfileFile, this gives up the old object even when the new reading is invalid or
// raised: a run must not go on with content its file no longer has. The failure then shows in the
// check and in the result of a compilation.
void GPrConfigPreflight::ReloadChangedFiles() {
    if (IsProfileFileChanged()) ReplaceProfile(Reacquire<GmAcquiredProfile>(fProfileFile), fProfileFile);
    for (size_t i = 0; i < fActionLists.size(); ++i) {
        if (!IsActionListFileChanged(i)) continue;
        // The entry keeps its place, because the order of the lists is the order in which their
        // visitors run.
        fActionLists[i].list = Reacquire<GmAcquiredActionList>(fActionLists[i].file);
        fActionLists[i].stamp = GDateTime(true);
        fActionListsChanged = true;
        fNamesDirty = true;
    }
}

// Looks into the lists by making their visitors without a variable context, reading type and id,
// and deleting them again; no table is built or cached.
void GPrConfigPreflight::GetActionSummary(bool& hasWork, bool& changesDocument, bool* containsAction2101) {
    const HostCallbacks callbacks = InstalledCallbacks();
    // Counts lists, not their content: an invalid or empty list is work too, while the loop below
    // skips invalid ones.
    hasWork = !fActionLists.empty() || callbacks.Any();
    // Only a change callback changes the document; the check callback does not.
    changesDocument = callbacks.opiChange;
    if (containsAction2101) *containsAction2101 = false;
    for (const ActionListEntry& entry : fActionLists) {
        // Stops once no later list can alter the answers: a change was found and, if the caller
        // asked for it, the action as well. With a null containsAction2101 the first change is
        // enough.
        if (changesDocument && (!containsAction2101 || *containsAction2101)) break;
        if (!entry.list || !entry.list->IsValid()) continue;
        GTable<GOVisitorBase*> visitors;
        InstantiateActions(*entry.list->GetActionList(), visitors);
        for (GOVisitorBase* visitor : visitors) {
            const long type = visitor->GetType();
            if (type == GOVisitorBase::kChange || type == GOVisitorBase::kAdd || type == GOVisitorBase::kRemove)
                changesDocument = true;
            else if (containsAction2101 && visitor->GetID() == kGpetActionRemovesSealmarkInfo)
                *containsAction2101 = true;
        }
        DeleteVisitors(visitors);
    }
}

void GPrConfigPreflight::SetVariableSetFile(const GPathName& file) {
    CheckNotLocked();
    if (file.IsEmpty() || !GFileSystemBase::TryFileExists(file)) throw GDCException(kDCErrorFileMissing);
    // With no names given, only the kind of the file is tested. Whether it holds the variables
    // this configuration needs is found by CheckConfiguration, since lists and profile can still
    // change.
    if (ReadVariableSet(file, GTable<GString>(), nullptr) == kGvVariableSetFileInvalid)
        throw GDCException(kDCErrorNotAVariableSet);
    fVariableSetFile = file;
    // Only the variable part of the check depends on this flag. The cached table stays valid,
    // because a configuration that uses variables does not run from it.
    fVariableSetChanged = true;
    if (fCurrent) ApplyVariableSetFile();
}

void GPrConfigPreflight::ClearVariableSetFile() {
    CheckNotLocked();
    fVariableSetFile = GPathName();
    fVariableSetChanged = true;
    if (fCurrent) ApplyVariableSetFile();
}

// Gathers each variable name once, in the order first met: lists that bind A and B and a profile
// that refers to B and C give A, B, C. The same pass over the profile fills fProfileSupported and
// fReadItems, which the cached table's compilation uses later.
void GPrConfigPreflight::CollectVariableNames(GTable<GString>& out) {
    if (fNamesDirty) {
        fVariableNames.Clear();
        fProfileSupported.reset();
        fReadItems.reset();
        auto add = [this](const GString& name) {
            for (const GString& known : fVariableNames)
                if (known == name) return;
            fVariableNames.Append(name);
        };
        for (const ActionListEntry& entry : fActionLists) {
            if (!entry.list || !entry.list->IsValid()) continue;
            GTable<GOVisitorBase*> visitors;
            InstantiateActions(*entry.list->GetActionList(), visitors);
            for (GOVisitorBase* visitor : visitors)
                if (const GOVariableAttributesDict* attributes = visitor->GetVariableAttributes()) {
                    // These are the names of the bound attributes, not of the variables. Several
                    // attributes can refer to one variable, which add() stores once.
                    GSet<GName> bound;
                    attributes->GetAllAttributeNames(bound);
                    for (const GName& name : bound)
                        if (const GOVariableAttribute* attribute = attributes->GetAttribute(name))
                            add(attribute->GetVariableName());
                }
            DeleteVisitors(visitors);
        }
        if (GmProfile* profile = GetProfile()) {
            GTable<GOVariableAttribute> references;
            fReadItems = std::make_unique<GpetReadItems>();
            fProfileSupported = IsProfileSupportedCollectingVariables(profile, references, fReadItems.get());
            for (const GOVariableAttribute& reference : references) add(reference.GetVariableName());
        }
        // Cleared only at the end, so that a raise on the way leaves the names dirty and the next
        // call starts over.
        fNamesDirty = false;
    }
    out = fVariableNames;
}

bool GPrConfigPreflight::UsesVariables() {
    GTable<GString> names;
    CollectVariableNames(names);
    return !names.IsEmpty();
}

bool GPrConfigPreflight::IsConfiguredProfileSupported() {
    GmProfile* profile = GetProfile();
    if (!profile) return false;
    // Has to come before the answer is looked at, because collecting the names discards an old
    // answer and, with a valid profile, reads a new one.
    if (fNamesDirty) {
        GTable<GString> names;
        CollectVariableNames(names);
    }
    // Reached with no answer after MarkInvalidated, which drops it while the names stay clean.
    if (!fProfileSupported) fProfileSupported = IsProfileSupported(profile, false, true);
    return *fProfileSupported;
}

// All or nothing: if the third list fails, the visitors of the first two are deleted as well and
// the table comes back empty. An entry without a valid list gets a nonzero result and so takes the
// same way out.
int32_t GPrConfigPreflight::CreateAllActionListVisitors(GpetVariableContext* context,
                                                        GTable<GOVisitorBase*>& visitors) {
    for (const ActionListEntry& entry : fActionLists) {
        GTable<GOVisitorBase*> own;
        long result = entry.list && entry.list->IsValid()
                          ? CreateActionListVisitors(*entry.list->GetActionList(), context, own)
                          : 1;
        // Any flag fails the list, also one that would still let its action be used: a job
        // never runs a list that was written by a newer version or lost a setting.
        if (result != 0) {
            DeleteVisitors(own);
            DeleteVisitors(visitors);
            return result == kGpetActionVariablesFailed ? kDCErrorVariableFailed : kDCErrorActionListInvalid;
        }
        for (GOVisitorBase* visitor : own) visitors.Append(visitor);
    }
    return 0;
}

int32_t GPrConfigPreflight::CompileVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut) {
    return CompileVisitors(context, table, profileOut, GpetCompileFacts(), false);
}

// Appends in run order: action lists, standard visitors, then the profile's visitors or the logged
// informs. An early return leaves the table partly filled, so a caller must discard it when the
// result is not 0, as BuildRunVisitorTable does.
int32_t GPrConfigPreflight::CompileVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut,
                                            const GpetCompileFacts& facts, bool forCache) {
    ++fCompileCount;
    if (!fActionLists.empty()) {
        GTable<GOVisitorBase*> visitors;
        const int32_t result = CreateAllActionListVisitors(context, visitors);
        // Comes before the test of the result because a failure has already emptied visitors, so
        // nothing is added then.
        table.Append(visitors);
        if (result != 0) return result;
    }
    AppendStandardVisitors(table);
    if (GmProfile* profile = GetProfile()) {
        if (IsUnrunnableOlderProfile(profile)) return kDCErrorProfileNotSupported;
        GOVTable compiled;
        const long result = BuildVisitorTable(compiled, profile, context, profileOut, facts);
        switch (result) {
            case 0:
                if (forCache) {
                    table.Append(compiled.GetVisitors());
                    // The visitors now belong to the cached table; without this, compiled would
                    // still hold them and both tables would own the same objects.
                    compiled.GetVisitors().Clear();
                } else {
                    table.Append(compiled);
                }
                return 0;
            case 1:
                return kDCErrorActionListNotUnderstood;
            case 3:
                return kDCErrorVariableFailed;
            case 4:
                return kDCErrorProfileNotSupported;
            // Every result without a case of its own is reported as a syntax error, 2 included.
            default:
                return kDCErrorSyntax;
        }
    }
    GpetProfileCompiler::AppendLoggedInforms(table);
    return 0;
}

// The selection starts again from everything, so what the action lists selected does not narrow
// what follows. The colour change callback adds no visitor here, although it counts in the
// callback bits.
void GPrConfigPreflight::AppendStandardVisitors(GOVTable& table) {
    const HostCallbacks callbacks = InstalledCallbacks();
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    if (callbacks.opiChange) table.Append(new GOVChangeOpiInfo);
    if (callbacks.opiCheck) table.Append(new GOVCheckCallbackOPI);
}

int32_t GPrConfigPreflight::RebuildVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut) {
    fCachedTable.Clear();
    fCachedResult = 0;
    return CompileVisitors(context, table, profileOut);
}

// Does not clear the changed flags, because CheckConfiguration still needs them to renew its own
// results. Until a check has cleared them, AppendCachedVisitors compiles again at each run.
void GPrConfigPreflight::RebuildCachedTable(std::optional<bool> supported) {
    // A configuration without variables still compiles with a variable context of its own
    // (no variable set), so that whatever asks for one gets it. Its profile binds no
    // variables: the compilation reads it as it is.
    GpetScopedVariableContext context(false);
    fCachedTable.Clear();
    GpetCompileFacts facts;
    // Must come before fReadItems is read below: with dirty names this call collects them and
    // replaces the items, which would leave an earlier pointer dangling.
    facts.withoutVariables = !UsesVariables();
    facts.supported = supported;
    // The items read with the names serve one compilation: a later one reads the profile.
    facts.readItems = fReadItems.get();
    fCachedResult = CompileVisitors(context.Get(), fCachedTable, nullptr, facts, true);
    fReadItems.reset();
    fCachedCallbacks = InstalledCallbacks().Bits();
}

// The cached table is compiled without a profile to write to, so the configured profile is copied
// out here, and only on success.
int32_t GPrConfigPreflight::AppendCachedVisitors(GOVTable& table, GmProfile* profileOut) {
    if (fActionListsChanged || fProfileChanged || fInvalidated || fCachedCallbacks != InstalledCallbacks().Bits())
        RebuildCachedTable();
    // A table whose compilation failed is never run, also when the check compiled it.
    const int32_t result = fCachedResult;
    if (result == 0) table.Append(fCachedTable);
    if (profileOut && result == 0) CopyConfiguredProfile(*profileOut);
    return result;
}

void GPrConfigPreflight::CopyConfiguredProfile(GmProfile& out) const {
    if (GmProfile* profile = GetProfile()) {
        out.CopyFrom(*profile);
        // Follows CopyFrom so that the copy ends up with the date of the configured profile,
        // whatever copying did to it.
        out.SetLastChangedDate(profile->GetLastChangedDate());
    }
}

int32_t GPrConfigPreflight::BuildRunVisitorTable(GOVTable& table, bool documentCertified,
                                                 GTable<GOVisitorBase*>& preVisitors, GpetVariableContext* context,
                                                 GmProfile* profileOut, bool* profileDeferred) {
    // A certified document in the mode "make uncertified" loses its certification in the
    // run's certification step; the removal visitor makes sure the saved document carries
    // none and that the findings say the certification stopped.
    if (documentCertified && GetCertifiedWFParams().GetCertifyMode() == GPrCertifiedWFParams::kMakeUncertified) {
        auto remove = std::make_unique<GOVChangeRemoveCWInfo>();
        remove->SetLogging(true);
        remove->SetWarningLevel(GrWarningLevel::eWarning);
        remove->SetAlwaysLogCWStopped(true);
        table.Append(std::move(remove));
    }
    table.Append(preVisitors);
    // The table has taken the visitors over, so the caller's list is emptied and the caller must
    // not delete them, even when the build fails later.
    preVisitors.Clear();
    // Before the question about variables, since a changed file can bring in or drop variables and
    // so decide which branch is taken.
    ReloadChangedFiles();
    int32_t result;
    if (UsesVariables()) {
        // The old table is of no use while variables are in play. Names can only change together
        // with the lists or the profile, whose flags make the cached table be compiled again once
        // the variables are gone.
        fCachedTable.Clear();
        fCachedResult = 0;
        result = CompileVisitors(context, table, profileOut);
    } else {
        result = AppendCachedVisitors(table, profileDeferred ? nullptr : profileOut);
        // False after a failure. The branch with variables does not write this, so there the value
        // from before the call stands.
        if (profileDeferred) *profileDeferred = result == 0;
    }
    // Also drops the removal visitor and the pre-visitors appended above, so a failed build never
    // leaves a table that could run in part.
    if (result != 0) table.Clear();
    return result;
}

// Stands in for a compilation when variables are used, since the check has no variable context to
// compile with. The visitors of all lists are joined in order and their syntax is tested as one
// sequence; the first problem ends the test.
int32_t GPrConfigPreflight::CheckActionListSyntax() {
    GOVTable local;
    for (const ActionListEntry& entry : fActionLists) {
        if (!entry.list || !entry.list->IsValid()) return kDCErrorActionListInvalid;
        GTable<GOVisitorBase*> visitors;
        const long flags = InstantiateActions(*entry.list->GetActionList(), visitors);
        if (flags != 0) {
            DeleteVisitors(visitors);
            return kDCErrorActionListInvalid;
        }
        // The local table takes the visitors over and releases them, so they are not deleted here
        // as in the failure branch above.
        local.Append(visitors);
    }
    GString message;
    long position = -1;
    if (local.CheckSyntax(message, position, true) != 0) return kDCErrorSyntax;
    // The action lists a profile carries itself: its changes and its checks sections.
    if (GmProfile* profile = GetProfile()) {
        for (long kind : {0L, 1L}) {
            GpetEmbeddedActionListsTool embedded(kind, static_cast<const GmProfile*>(profile));
            if (!embedded.Validate(message)) return kDCErrorSyntax;
        }
    }
    return 0;
}

void GPrConfigPreflight::ComputeTableResults(std::optional<bool> supported) {
    fTableEmpty = fSyntaxError = false;
    if (UsesVariables()) {
        const int32_t result = CheckActionListSyntax();
        // Only ever set here, not cleared: CheckConfiguration may already have found an invalid
        // list.
        if (result == kDCErrorActionListInvalid)
            fActionListInvalid = true;
        else if (result != 0)
            fSyntaxError = true;
        return;
    }
    RebuildCachedTable(supported);
    // Any failed compilation counts, whatever its id. A single unreadable action list without
    // profile and variables thus gives 3201 for the list, 3603 for the table it left empty and
    // 3604 for the failure.
    if (fCachedResult != 0) fSyntaxError = true;
    // The check reads the cached table itself: a run gets clones of the same visitors.
    if (fCachedTable.IsEmpty()) fTableEmpty = true;
    GString message;
    long position = -1;
    if (fCachedTable.CheckSyntax(message, position, true) != 0) fSyntaxError = true;
}

// Renews only the results whose sources changed and reports them from the kept flags. Files are
// reloaded first because that sets the changed flags; these are read by the steps below and
// cleared only after the table was computed.
void GPrConfigPreflight::CheckConfiguration(GPrConfigurationErrors& errors, GPrMissingVariables* missing) {
    if (GPrInterface* facade = GPrInterface::GetInstance()) {
        facade->EnsureCMapFonts();
        facade->EnsureFontMetrics();
    }
    ReloadChangedFiles();
    // A host that installs or removes a callback changes what there is to run.
    const HostCallbacks callbacks = InstalledCallbacks();
    const bool structureChanged =
        fActionListsChanged || fProfileChanged || fInvalidated || fCheckedCallbacks != callbacks.Bits();
    // Whether the configured profile is supported, when the check asked (the compilation of
    // the cached table below need not ask again).
    std::optional<bool> supported;
    if (structureChanged) {
        fCheckedCallbacks = callbacks.Bits();
        // Any installed callback gives a run something to do, the OPI check callback too.
        // An OPI check callback alone is no preflight: only the two change callbacks count.
        fNothingToRun = !callbacks.opiChange && !callbacks.colourChange && !fHasProfileHolder && fActionLists.empty();
        GmProfile* profile = GetProfile();
        fProfileInvalid = fHasProfileHolder && (!profile || !profile->IsValid());
        if (profile && !fProfileInvalid && !IsUnrunnableOlderProfile(profile))
            supported = IsConfiguredProfileSupported();
        // The dereference is covered: supported is empty for a valid profile only when it is an
        // unrunnable older one, and then the test before it already decides.
        fProfileNotSupported = profile && !fProfileInvalid && (IsUnrunnableOlderProfile(profile) || !*supported);
        fActionListInvalid = false;
        for (const ActionListEntry& entry : fActionLists)
            if (!entry.list || !entry.list->IsValid() || !IsActionListValid(*entry.list->GetActionList())) {
                fActionListInvalid = true;
                break;
            }
    }
    // Invalidation and callbacks are left out, as neither changes which variables are used or what
    // the file holds.
    if (fVariableSetChanged || fActionListsChanged || fProfileChanged) {
        fVariableSetInvalid = fNoVariableSet = fVariablesMissing = false;
        fMissingVariables = GPrMissingVariables(5);
        GTable<GString> names;
        CollectVariableNames(names);
        if (!names.IsEmpty()) {
            if (fVariableSetFile.IsEmpty()) {
                fNoVariableSet = true;
            } else {
                GString missingName;
                // The file check names just the first variable it misses, so fMissingVariables
                // holds at most one entry. If A and B are both lacking, the second shows up only
                // after the first was supplied.
                switch (ReadVariableSet(fVariableSetFile, names, &missingName)) {
                    case kGvVariableSetFileMissing:
                        fVariablesMissing = true;
                        fMissingVariables.Set(missingName, GLngString(4380004, {GString()}));
                        break;
                    case kGvVariableSetFileInvalid:
                        fVariableSetInvalid = true;
                        break;
                    default:
                        break;
                }
            }
        }
        fVariableSetChanged = false;
    }
    if (structureChanged) {
        ComputeTableResults(supported);
        // Cleared last, so a raise in one of the steps above leaves a pending change pending for
        // the next check.
        fActionListsChanged = fProfileChanged = false;
        fInvalidated = false;
    }
    const std::pair<bool, int32_t> results[] = {{fNothingToRun, kDCErrorNothingToRun},
                                                {fProfileInvalid, kDCErrorProfileInvalid},
                                                {fProfileNotSupported, kDCErrorProfileNotSupported},
                                                {fActionListInvalid, kDCErrorActionListInvalid},
                                                {fVariableSetInvalid, kDCErrorNotAVariableSet},
                                                {fNoVariableSet, kDCErrorNoVariableSet},
                                                {fVariablesMissing, kDCErrorVariablesMissing},
                                                {fTableEmpty, kDCErrorNoActions},
                                                {fSyntaxError, kDCErrorSyntax}};
    for (const auto& result : results)
        if (result.first) errors.Add(result.second);
    // The caller's dictionary is written only when a variable is missing; otherwise it keeps its
    // old content.
    if (fVariablesMissing && missing && missing != &fMissingVariables) *missing = fMissingVariables;
}

// count goes in as the capacity and comes out as the number of errors: 10 in and two findings give
// 2. With null ids the incoming value is ignored and the errors are just counted, which gives the
// size an array needs. If the array is too small the call raises and count stays as it was.
void GPrConfigPreflight::CheckConfiguration(int32_t* ids, int32_t& count, GPrMissingVariables* missing) {
    GPrConfigurationErrors errors(ids, count);
    CheckConfiguration(errors, missing);
    count = errors.GetCount();
}
