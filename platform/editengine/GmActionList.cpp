/*
 * Keeps actions and cosmetics as two arrays in one PDF dictionary. The public methods for both
 * pass their array's key to the same private helpers: reading leaves a missing array missing,
 * while adding and clearing create it and mark the store changed. A new list is filled by
 * InitStore; a wrapped dictionary is taken as it is, so IsValid should be asked before relying on
 * it. The summary is whatever the caller last stored and is not recomputed when actions are added
 * or removed.
 */
#include "GmActionList.h"

#include "GACloneStrategy.h"

const GName GmActionList::cStoreType("TarvexActionList");

// Compares every field. A new field has to be added here as well as in the setter and getter of
// the summary, or lists that differ in it compare as equal.
bool GmActionListSummaryData::operator==(const GmActionListSummaryData& o) const {
    return hasType6 == o.hasType6 && hasChange == o.hasChange && hasCheck == o.hasCheck &&
           hasAction2095 == o.hasAction2095 && hasInform == o.hasInform && hasType5 == o.hasType5 &&
           removesSealmarkInfo == o.removesSealmarkInfo && hasSelect == o.hasSelect && hasSettings == o.hasSettings &&
           selectionBalance == o.selectionBalance;
}

GmActionList::GmActionList() : GmActionList(NewDocument()) {}

GmActionList::GmActionList(const GADoc& doc) : GmObjectStore(GADict(doc, GAPersistentObject::kIndirect)) {
    InitStore();
}

GmActionList::GmActionList(const GADict& store) : GmObjectStore(store) {}

// No "Summary" is written, so GetActionListSummary returns false on a new list until one is set.
void GmActionList::InitStore() {
    fStore.PutName("Type", cStoreType);
    fStore.PutInteger("Version", kStoreVersion);
    fStore.Put("Actions", GAArray(GetDoc()));
    fStore.Put("Cosmetics", GAArray(GetDoc()));
}

// Both arrays must be present, even if empty. One variable serves for both lookups because only
// their presence matters. Versions from 1 up to kStoreVersion pass, so a list of a later version
// is refused.
bool GmActionList::IsValid() const {
    GAArray a;
    long version = 0;
    return fStore.IsValid() && fStore.IsOfType(cStoreType) && fStore.GetInteger("Version", version) && version >= 1 &&
           version <= kStoreVersion && fStore.GetArray("Actions", a) && fStore.GetArray("Cosmetics", a);
}

// With create set this writes to the store despite being const; only AddDict and ClearDicts, which
// are not const, ask for that. The array is put into the store before it is returned, and those
// callers then change it through the returned handle.
GAArray GmActionList::GetArray(const char* key, bool create) const {
    GAArray a;
    if (!fStore.IsValid()) return a;
    if (!fStore.GetArray(key, a) && create) {
        a = GAArray(GetDoc());
        const_cast<GADict&>(fStore).Put(key, a);
    }
    return a;
}

long GmActionList::CountDicts(const char* key) const {
    GAArray a = GetArray(key, false);
    return a.IsValid() ? static_cast<long>(a.GetSize()) : 0;
}

bool GmActionList::GetListDict(const char* key, long index, GADict& dict) const {
    GAArray a = GetArray(key, false);
    if (!a.IsValid() || index < 0 || static_cast<size_t>(index) >= a.GetSize()) return false;
    return a.GetDict(static_cast<size_t>(index), dict);
}

void GmActionList::ClearDicts(const char* key) {
    GetArray(key, true).Clear();
    SetHasChanged();
}

long GmActionList::GetNumActions() const {
    return CountDicts("Actions");
}
bool GmActionList::GetActionDict(long index, GADict& dict) const {
    return GetListDict("Actions", index, dict);
}

// An indirect dictionary takes the deep path even when it belongs to this document. As the list
// holds a copy, fetch the entry with GetActionDict or GetCosmeticsDict to edit it after adding.
void GmActionList::AddDict(const char* key, const GADict& dict) {
    GAArray a = GetArray(key, true);
    // Dictionaries are stored as copies: a direct copy for one of this document, a deep
    // copy for one of another document.
    if (dict.GetDoc() == GetDoc() && !dict.IsIndirect())
        a.Append(dict.CopyDirect());
    else
        a.Append(GADeepCloneStrategy(GetDoc()).Clone(dict));
    SetHasChanged();
}

void GmActionList::AddActionDict(const GADict& dict) {
    AddDict("Actions", dict);
}

void GmActionList::RemoveAllActions() {
    ClearDicts("Actions");
}
long GmActionList::GetNumCosmetics() const {
    return CountDicts("Cosmetics");
}
bool GmActionList::GetCosmeticsDict(long index, GADict& dict) const {
    return GetListDict("Cosmetics", index, dict);
}
void GmActionList::AddCosmeticsDict(const GADict& dict) {
    AddDict("Cosmetics", dict);
}
void GmActionList::RemoveAllCosmetics() {
    ClearDicts("Cosmetics");
}

void GmActionList::SetActionListSummary(bool hasType6, bool hasChange, bool hasCheck, bool hasAction2095,
                                        bool hasInform, bool hasType5, bool removesSealmarkInfo, bool hasSelect,
                                        bool hasSettings, long selectionBalance) {
    // The summary is an ordinary store entry: it counts in the fingerprint and travels with
    // CopyFrom. Its key names must stay the same as those read in GetActionListSummary.
    GADict s(GetDoc());
    s.PutBoolean("HasType6", hasType6);
    s.PutBoolean("HasChange", hasChange);
    s.PutBoolean("HasCheck", hasCheck);
    s.PutBoolean("HasAction2095", hasAction2095);
    s.PutBoolean("HasInform", hasInform);
    s.PutBoolean("HasType5", hasType5);
    s.PutBoolean("RemovesSealmarkInfo", removesSealmarkInfo);
    s.PutBoolean("HasSelect", hasSelect);
    s.PutBoolean("HasSettings", hasSettings);
    s.PutInteger("SelectionBalance", selectionBalance);
    fStore.Put("Summary", s);
}

bool GmActionList::GetActionListSummary(GmActionListSummaryData& out) const {
    GADict s;
    if (!fStore.IsValid() || !fStore.GetDict("Summary", s)) return false;
    // Filled separately so that out stays untouched when there is no summary. A key missing from a
    // stored summary keeps its default, false or 0.
    GmActionListSummaryData d;
    s.GetBoolean("HasType6", d.hasType6);
    s.GetBoolean("HasChange", d.hasChange);
    s.GetBoolean("HasCheck", d.hasCheck);
    s.GetBoolean("HasAction2095", d.hasAction2095);
    s.GetBoolean("HasInform", d.hasInform);
    s.GetBoolean("HasType5", d.hasType5);
    s.GetBoolean("RemovesSealmarkInfo", d.removesSealmarkInfo);
    s.GetBoolean("HasSelect", d.hasSelect);
    s.GetBoolean("HasSettings", d.hasSettings);
    s.GetInteger("SelectionBalance", d.selectionBalance);
    out = d;
    return true;
}

void GmActionList::CopyFrom(const GmActionList& other) {
    CopyStoreFrom(other);
    SetLastChangedDate(other.GetLastChangedDate());
    // The flag is set directly because SetHasChanged would stamp the current time over the date
    // just taken from the other list.
    fChanged = true;
}
