/*
 * Reads and edits a profile directly in its PDF dictionary: getters look values up in fStore on
 * each call, and setters write there and then call Changed to mark the profile modified.
 * Categories, restrictions and action-list sections are nested containers reached through helpers
 * that can create missing levels on request. Dictionaries and arrays act as handles, so editing a
 * fetched one edits the store without putting it back. Objects from outside pass through Adopt
 * before they are stored. Loaded action lists are cached by place and checked against their stored
 * bytes; CopyFrom clears that cache before it replaces the store.
 */
#include "GmProfile.h"

#include <algorithm>

#include "GACloneStrategy.h"
#include "GAString.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GStream.h"
#include "GmActionList.h"
#include "GmActionListFile.h"

const GName GmProfile::cStoreType("TarvexProfile");

namespace {
const GName kOn("On");
const GName kItems("Items");
const GName kRestrictions("Restrictions");
const GName kEnabled("Enabled");
const GName kActionLists("ActionLists");
const GName kName("Name");
const GName kRestriction("Restriction");
// Border between the two section layouts. GetSectionArray, ExtractActionListsArray and
// SetActionListsArray each compare against it and must agree, or an array would be written in one
// place and sought in another.
const long kFirstLegacySection = 1000;

GName NumberName(long n) {
    return GAKey::FromInt(n);
}
}  // namespace

GmProfile::GmProfile() : GmProfile(NewDocument()) {}

GmProfile::GmProfile(const GADoc& doc) : GmObjectStore(GADict(doc, GAPersistentObject::kIndirect)) {
    InitStore();
}

// Takes the dictionary as it is: type and version are not written here, so IsValid can still tell
// a foreign dictionary from a profile.
GmProfile::GmProfile(const GADict& store) : GmObjectStore(store) {}

// Files handed out by GetActionList may be gone after this, so callers must finish with them, or
// copy them, while the profile lives.
GmProfile::~GmProfile() {
    for (const GPathName& p : fTempFiles) GFileSystemBase::TryToRemoveFile(p);
}

void GmProfile::InitStore() {
    fStore.PutName("Type", cStoreType);
    fStore.PutInteger("MajorVersion", kCurrentMajorVersion);
    fStore.PutInteger("MinorVersion", 0);
}

void GmProfile::Changed() {
    // Loaded lists stay: GetActionList compares their stored bytes on every request.
    SetHasChanged();
}

bool GmProfile::IsValid() const {
    if (!fStore.IsValid()) return false;
    try {
        long major = 0;
        return fStore.IsOfType(cStoreType) && fStore.GetInteger("MajorVersion", major) && major >= 1;
    } catch (const GException&) {
        return false;
    }
}

void GmProfile::GetVersion(long& major, long& minor) const {
    major = 0;
    minor = 0;
    if (!fStore.IsValid()) return;
    fStore.GetInteger("MajorVersion", major);
    fStore.GetInteger("MinorVersion", minor);
}

long GmProfile::GetMajorVersion() const {
    long major, minor;
    GetVersion(major, minor);
    return major;
}

void GmProfile::SetVersion(long major, long minor) {
    if (!fStore.IsValid()) return;
    fStore.PutInteger("MajorVersion", major);
    fStore.PutInteger("MinorVersion", minor);
    Changed();
}

// Keyed values ----------------------------------------------------------------------

bool GmProfile::Has(long key) const {
    return fStore.IsValid() && fStore.Has(key);
}

GAObject GmProfile::Get(long key) const {
    return fStore.IsValid() ? fStore.Get(key) : GAObject::Null();
}

bool GmProfile::Get(long key, GBuffer& out) const {
    return fStore.IsValid() && fStore.GetStringBytes(key, out);
}

GString GmProfile::GetString(long key) const {
    if (!fStore.IsValid()) return GString();
    GAObject o = fStore.Get(key);
    switch (o.GetType()) {
        case GAObject::kGAString:
            return o.GetText();
        case GAObject::kGAInteger:
            return GString(o.GetInteger());
        case GAObject::kGAReal: {
            GString text;
            text.Set(o.GetReal());
            return text;
        }
        case GAObject::kGAName:
            return GString(o.GetName().Str());
        case GAObject::kGABoolean:
            return GString(o.GetBoolean() ? "1" : "0");
        // Null, arrays, dictionaries and streams have no text form here and read as empty, so the
        // caller cannot tell them from an empty text; the object returned by Get can.
        default:
            return GString();
    }
}

GBuffer GmProfile::GetBuffer(long key) const {
    GBuffer out;
    Get(key, out);
    return out;
}

void GmProfile::Put(long key, const GString& text) {
    if (!fStore.IsValid()) return;
    fStore.PutText(key, text);
    Changed();
}

void GmProfile::Put(long key, const GBuffer& bytes) {
    if (!fStore.IsValid()) return;
    fStore.PutStringBytes(key, bytes);
    Changed();
}

// Objects without a document, and those already in this one, are returned uncopied. Anything else
// is deep-cloned, because a reference into another document would mean nothing in this one.
GAObject GmProfile::Adopt(const GAObject& object) const {
    GADoc doc = object.GetDoc();
    if (!object.IsValid() || object.IsNull() || !doc.IsValid() || doc == GetDoc()) return object;
    return GADeepCloneStrategy(GetDoc()).Clone(object);
}

void GmProfile::Put(long key, const GAObject& object) {
    if (!fStore.IsValid()) return;
    fStore.Put(key, Adopt(object));
    Changed();
}

void GmProfile::Remove(long key) {
    if (!fStore.IsValid() || !fStore.Has(key)) return;
    fStore.Remove(key);
    Changed();
}

// Keys that are not integers, such as Type or ActionLists, fail GAKey::ToInt and are left out. The
// vector is a copy, which lets RemoveAll and RemoveOutsideRange remove keys while they loop over
// it.
std::vector<long> GmProfile::GetKeys() const {
    std::vector<long> keys;
    if (!fStore.IsValid()) return keys;
    for (const GName& k : fStore.GetKeys()) {
        long n;
        if (GAKey::ToInt(k, n)) keys.push_back(n);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Besides plain values this drops the categories and the sections from 1000 up, which also have
// integer keys; sections below 1000 stay, since ActionLists is a name.
void GmProfile::RemoveAll() {
    for (long k : GetKeys()) fStore.Remove(k);
    Changed();
}

void GmProfile::RemoveOutsideRange(const GRange& keep) {
    for (long k : GetKeys())
        if (!keep.IsInRange(k)) fStore.Remove(k);
    Changed();
}

// Categories ------------------------------------------------------------------------

GADict GmProfile::GetCategoryDict(long category, bool create) const {
    GADict c;
    if (!fStore.IsValid()) return c;
    if (fStore.GetDict(category, c) || !create) return c;
    c = GADict(GetDoc());
    // A category created as a side effect starts switched off, so adding items or restrictions to
    // it does not turn it on.
    c.PutBoolean(kOn, false);
    // The const_cast lets const readers and writers share this one lookup. The readers pass create
    // false, so only writers reach this line; they call Changed themselves, as this method does
    // not.
    const_cast<GADict&>(fStore).Put(category, c);
    return c;
}

bool GmProfile::IsCategoryOn(long category) const {
    GADict c = GetCategoryDict(category, false);
    bool on = false;
    if (c.IsValid()) c.GetBoolean(kOn, on);
    return on;
}

void GmProfile::SetCategoryState(long category, bool on) {
    GADict c = GetCategoryDict(category, true);
    if (!c.IsValid()) return;
    c.PutBoolean(kOn, on);
    Changed();
}

GSet<long> GmProfile::GetCategoryKeys() const {
    GSet<long> keys;
    for (long k : GetKeys())
        if (k >= kFirstCategory && k <= kLastCategory && GetCategoryDict(k, false).IsValid()) keys.insert(k);
    return keys;
}

// With create true, a missing category and a missing array are both made and stored, and only then
// is the profile marked changed. The array is a live handle: edits the caller makes through it
// reach the store without a call to Changed.
GAArray GmProfile::GetProblemsInCategory(long category, bool create) {
    GADict c = GetCategoryDict(category, create);
    GAArray items;
    if (!c.IsValid()) return items;
    if (!c.GetArray(kItems, items) && create) {
        items = GAArray(GetDoc());
        c.Put(kItems, items);
        Changed();
    }
    return items;
}

void GmProfile::PutProblemsInCategory(long category, const GAArray& items) {
    GADict c = GetCategoryDict(category, true);
    if (!c.IsValid()) return;
    c.Put(kItems, Adopt(items));
    Changed();
}

void GmProfile::PutProblemsInCategory(long category, long index, const GADict& item) {
    GAArray items = GetProblemsInCategory(category, true);
    if (!items.IsValid()) return;
    // A negative index inserts at the front and a large one appends: with 3 items, -1 becomes 0
    // and 9 becomes 3. The negative case is taken out first because the cast to size_t would turn
    // it into a huge number.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), items.GetSize());
    items.Insert(at, Adopt(item));
    Changed();
}

// Walks from the category to its Restrictions dictionary and then to the id, creating each missing
// level only when create is true; otherwise the first gap returns an invalid dictionary.
GADict GmProfile::GetRestrictionDict(long category, long id, bool create) const {
    GADict c = GetCategoryDict(category, create);
    GADict all, r;
    if (!c.IsValid()) return r;
    if (!c.GetDict(kRestrictions, all)) {
        if (!create) return r;
        all = GADict(GetDoc());
        c.Put(kRestrictions, all);
    }
    if (all.GetDict(id, r) || !create) return r;
    r = GADict(GetDoc());
    // A new restriction starts enabled, so SetCategoryRestrictionData on an unknown id also
    // switches that restriction on.
    r.PutBoolean(kEnabled, true);
    all.Put(id, r);
    return r;
}

void GmProfile::GetCategoryRestrictions(long category, GTable<long>& ids) const {
    ids.Clear();
    GADict c = GetCategoryDict(category, false);
    GADict all;
    if (!c.IsValid() || !c.GetDict(kRestrictions, all)) return;
    std::vector<long> numbers;
    for (const GName& k : all.GetKeys()) {
        long n;
        if (GAKey::ToInt(k, n)) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    for (long n : numbers) ids.Add(n);
}

bool GmProfile::IsCategoryRestrictionEnabled(long category, long id) const {
    GADict r = GetRestrictionDict(category, id, false);
    bool enabled = false;
    if (r.IsValid()) r.GetBoolean(kEnabled, enabled);
    return enabled;
}

void GmProfile::SetCategoryRestrictionEnabled(long category, long id, bool enabled) {
    GADict r = GetRestrictionDict(category, id, true);
    if (!r.IsValid()) return;
    r.PutBoolean(kEnabled, enabled);
    Changed();
}

void GmProfile::RemoveCategoryRestriction(long category, long id) {
    GADict c = GetCategoryDict(category, false);
    GADict all;
    if (!c.IsValid() || !c.GetDict(kRestrictions, all) || !all.Has(id)) return;
    all.Remove(id);
    Changed();
}

GAObject GmProfile::GetCategoryRestrictionData(long category, long id, const GName& name) const {
    GADict r = GetRestrictionDict(category, id, false);
    return r.IsValid() ? r.Get(name) : GAObject::Null();
}

void GmProfile::SetCategoryRestrictionData(long category, long id, const GName& name, const GAObject& data) {
    GADict r = GetRestrictionDict(category, id, true);
    if (!r.IsValid()) return;
    r.Put(name, Adopt(data));
    Changed();
}

// Embedded action lists ---------------------------------------------------------------

GAArray GmProfile::GetSectionArray(long section, bool create) const {
    GAArray lists;
    if (!fStore.IsValid()) return lists;
    GADict& store = const_cast<GADict&>(fStore);
    if (section >= kFirstLegacySection) {
        if (!store.GetArray(section, lists) && create) {
            lists = GAArray(GetDoc());
            store.Put(section, lists);
        }
        return lists;
    }
    GADict sections;
    if (!store.GetDict(kActionLists, sections)) {
        if (!create) return lists;
        sections = GADict(GetDoc());
        store.Put(kActionLists, sections);
    }
    if (!sections.GetArray(NumberName(section), lists) && create) {
        lists = GAArray(GetDoc());
        sections.Put(NumberName(section), lists);
    }
    return lists;
}

// Single gate for reaching a list by its place: a missing section, an index outside the array and
// an element that is no stream all give an invalid stream.
GAStream GmProfile::GetEntry(long section, long index) const {
    GAArray lists = GetSectionArray(section, false);
    if (!lists.IsValid() || index < 0 || static_cast<size_t>(index) >= lists.GetSize()) return GAStream();
    GAObject o = lists.Get(static_cast<size_t>(index));
    return o.IsStream() ? GAStream(o) : GAStream();
}

long GmProfile::GetNumberOfActionLists(long section) const {
    GAArray lists = GetSectionArray(section, false);
    return lists.IsValid() ? static_cast<long>(lists.GetSize()) : 0;
}

GmActionList* GmProfile::GetActionList(long section, long index) {
    GAStream entry = GetEntry(section, index);
    if (!entry.IsValid()) return nullptr;
    GBuffer stored = entry.GetRawData();
    CachedList& cached = fListCache[std::make_pair(section, index)];
    // The comparison uses the raw stream bytes, so changing the entry's name, enabled flag or
    // restriction does not reload the list. When a swap or insertion puts different bytes at a
    // place, the list there is loaded anew, which ends pointers returned earlier for that place.
    if (!cached.list || cached.stored != stored) {
        cached.stored = stored;
        try {
            cached.list = std::make_unique<GmAcquiredActionList>(GmActionListFile::FromBytes(entry.GetDecodedData()));
        } catch (const GException&) {
            // A failed load leaves the slot empty, so the next request tries again; a list that
            // loads but is not valid is kept and answered with null until its bytes change.
            cached.list.reset();
        }
    }
    return cached.list && cached.list->IsValid() ? cached.list->GetActionList() : nullptr;
}

bool GmProfile::GetActionList(long section, long index, GPathName& path) {
    GAStream entry = GetEntry(section, index);
    if (!entry.IsValid()) return false;
    GBuffer bytes = entry.GetDecodedData();
    path = GmStoreFile::CreateTempFile("EmbeddedActionList_XXXXXXXX.pdf");
    // Recorded before the file is written, so the destructor still tries to remove it when writing
    // raises. Each call makes a further file, even for the same list.
    fTempFiles.push_back(path);
    GFileOutStream out(path);
    out.Write(bytes);
    out.Close();
    return true;
}

bool GmProfile::IsActionListUsable(long section, long index) {
    return GetActionList(section, index) != nullptr;
}

GAStream GmProfile::GetActionListStream(long section, long index) const {
    return GetEntry(section, index);
}

GADict GmProfile::GetEntryDict(long section, long index) const {
    GAStream entry = GetEntry(section, index);
    return entry.IsValid() ? entry.GetDict() : GADict();
}

// The change receives the live dictionary, so nothing has to be put back; a missing entry returns
// before Changed.
template <class F>
void GmProfile::ChangeEntry(long section, long index, F&& change) {
    GADict d = GetEntryDict(section, index);
    if (!d.IsValid()) return;
    change(d);
    Changed();
}

bool GmProfile::GetActionListEnabled(long section, long index) const {
    return GetEntryDict(section, index).GetBooleanValue(kEnabled, false);
}

void GmProfile::EnableActionList(long section, long index, bool enabled) {
    ChangeEntry(section, index, [&](GADict& d) { d.PutBoolean(kEnabled, enabled); });
}

long GmProfile::GetActionListRestriction(long section, long index) const {
    return GetEntryDict(section, index).GetIntegerValue(kRestriction, -1);
}

void GmProfile::SetActionListRestriction(long section, long index, long restriction) {
    ChangeEntry(section, index, [&](GADict& d) { d.PutInteger(kRestriction, restriction); });
}

GString GmProfile::GetActionListName(long section, long index) const {
    return GetEntryDict(section, index).GetTextValue(kName);
}

void GmProfile::GetActionListNames(long section, GTable<GString>& names) const {
    names.Clear();
    for (long i = 0; i < GetNumberOfActionLists(section); ++i) names.Add(GetActionListName(section, i));
}

void GmProfile::GetActionListEnabling(long section, GTable<bool>& enabling) const {
    enabling.Clear();
    for (long i = 0; i < GetNumberOfActionLists(section); ++i) enabling.Add(GetActionListEnabled(section, i));
}

void GmProfile::InsertActionList(long section, long index, long restriction, const GPathName& path) {
    GmActionListFile file(path, false);
    if (!file.IsValid())
        throw GException(kGErrBadFormat, GString("Not a valid action list: ") + path.GetNativeString() + GString(" (") +
                                             file.GetError() + GString(")"));
    GmActionList* list = file.GetActionList();
    // The name is set on the loaded list only, before it is serialised: the embedded copy carries
    // the file's leaf name, and the source file is not saved.
    if (list->GetName().IsEmpty()) list->SetName(path.GetLeafWithoutExtension());
    InsertActionList(section, index, restriction, *list);
}

void GmProfile::InsertActionList(long section, long index, long restriction, const GmActionList& list) {
    if (!fStore.IsValid()) return;
    GAStream entry(GetDoc(), GmActionListFile::ToBytes(list));
    GADict d = entry.GetDict();
    // The name is repeated in the dictionary, so GetActionListName can read it without loading the
    // list.
    d.PutText(kName, list.GetName());
    d.PutBoolean(kEnabled, true);
    d.PutInteger(kRestriction, restriction);
    GAArray lists = GetSectionArray(section, true);
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), lists.GetSize());
    lists.Insert(at, entry);
    Changed();
}

void GmProfile::AppendActionList(long section, const GPathName& path, long restriction) {
    InsertActionList(section, GetNumberOfActionLists(section), restriction, path);
}

// Later lists move down by one, so indices held by the caller change meaning: after deleting index
// 1, the former index 2 answers as 1.
void GmProfile::DeleteActionList(long section, long index) {
    GAArray lists = GetSectionArray(section, false);
    if (!lists.IsValid() || index < 0 || static_cast<size_t>(index) >= lists.GetSize()) return;
    lists.Remove(static_cast<size_t>(index));
    Changed();
}

void GmProfile::SwapActionLists(long section, long first, long second) {
    GAArray lists = GetSectionArray(section, false);
    long n = lists.IsValid() ? static_cast<long>(lists.GetSize()) : 0;
    if (first < 0 || second < 0 || first >= n || second >= n || first == second) return;
    // Both are fetched before either is set, or the first Set would overwrite the object still
    // needed.
    GAObject a = lists.Get(static_cast<size_t>(first));
    GAObject b = lists.Get(static_cast<size_t>(second));
    lists.Set(static_cast<size_t>(first), b);
    lists.Set(static_cast<size_t>(second), a);
    Changed();
}

GAArray GmProfile::ExtractActionListsArray(long section) {
    GAArray lists = GetSectionArray(section, false);
    if (!lists.IsValid()) return lists;
    if (section >= kFirstLegacySection) {
        fStore.Remove(section);
    } else {
        GADict sections;
        fStore.GetDict(kActionLists, sections);
        sections.Remove(NumberName(section));
    }
    Changed();
    return lists;
}

void GmProfile::SetActionListsArray(long section, const GAArray& lists) {
    if (!fStore.IsValid()) return;
    if (section >= kFirstLegacySection) {
        fStore.Put(section, Adopt(lists));
    } else {
        // Called only to make sure the ActionLists dictionary exists; an empty array it may create
        // is replaced just below.
        GetSectionArray(section, true);
        GADict sections;
        fStore.GetDict(kActionLists, sections);
        sections.Put(NumberName(section), Adopt(lists));
    }
    Changed();
}

void GmProfile::CopyFrom(const GmProfile& other) {
    // The cache goes first, since its lists belong to the old content; pointers from GetActionList
    // end here. Files written by the path variant stay, as fTempFiles is not touched.
    fListCache.clear();
    CopyStoreFrom(other);
    fChanged = true;
}
