#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "GAArray.h"
#include "GAStream.h"
#include "GContainers.h"
#include "GPathName.h"
#include "GRange.h"
#include "GmObjectStore.h"

class GmActionList;
class GmAcquiredActionList;

// A preflight profile as an object store. One store serves every format:
//
//   "Type" /TarvexProfile, "MajorVersion", "MinorVersion"   the format version
//   integer keys                 the profile's values. Major versions 1 and 2 keep every
//                                setting as a text under its key (ICC data as a stream
//                                under key + 20); from major version 3 on, the keys
//                                100 … 117 are the categories:
//       <category>  dictionary  "On" (bool), "Items" (array of item dictionaries),
//                               "Restrictions" (dictionary: restriction id as decimal
//                               name -> dictionary with "Enabled" and named data)
//   "ActionLists"                dictionary: section 0 ("Changes"), 1 ("Checks") and 2
//                                (restricting lists) as decimal names -> arrays. Sections
//                                of 1000 and above (36100, 36101 of version 2) are arrays
//                                under the integer key of their number.
//   "Info", "Lock"               as every object store
//
// An embedded action list is a stream whose data are the bytes of an action-list file
// and whose dictionary holds "Name" (text), "Enabled" (bool), "Restriction" (integer,
// -1 none) and, optionally, "Variables" (the variables that decide the enabled flag).
//
// Missing keys read as empty (text), 0 (numbers), off (categories) or absent (objects);
// operations on a profile without a store do nothing and answer as for an empty one.
class GmProfile : public GmObjectStore {
public:
    static const GName cStoreType;
    static constexpr long kCurrentMajorVersion = 4;
    static constexpr long kFirstCategory = 100;
    static constexpr long kLastCategory = 117;

    // A new empty profile of the current version in a document of its own.
    GmProfile();
    // A new empty profile stored in the document (an indirect dictionary).
    explicit GmProfile(const GADoc& doc);
    // A view of an existing profile dictionary.
    explicit GmProfile(const GADict& store);
    ~GmProfile() override;
    GmProfile(const GmProfile&) = delete;
    GmProfile& operator=(const GmProfile&) = delete;

    // A store of the profile type with a version of 1 or more.
    bool IsValid() const;

    void GetVersion(long& major, long& minor) const;
    long GetMajorVersion() const;
    void SetVersion(long major, long minor);

    // Keyed values.
    bool Has(long key) const;
    // The object under the key (the PDF null when missing).
    GAObject Get(long key) const;
    // The bytes of a text or byte value; false when the key is missing or holds another type.
    bool Get(long key, GBuffer& out) const;
    // The value as text: texts as they are, numbers in decimal, names by their bytes;
    // empty when missing.
    GString GetString(long key) const;
    GBuffer GetBuffer(long key) const;
    void Put(long key, const GString& text);
    void Put(long key, const GBuffer& bytes);
    // An object of another document is copied into the profile's document.
    void Put(long key, const GAObject& object);
    void Remove(long key);
    // Removes every integer key (names such as "Info" stay).
    void RemoveAll();
    // Removes every integer key outside the range.
    void RemoveOutsideRange(const GRange& keep);
    // The integer keys in ascending order.
    std::vector<long> GetKeys() const;

    // Categories (major version 3 and later).
    bool IsCategoryOn(long category) const;
    void SetCategoryState(long category, bool on);
    // The categories stored (integer keys 100 … 117 that hold a category dictionary).
    GSet<long> GetCategoryKeys() const;
    // The array of the category's item dictionaries; invalid when missing and create false.
    GAArray GetProblemsInCategory(long category, bool create);
    void PutProblemsInCategory(long category, const GAArray& items);
    // Inserts one item dictionary at index (index beyond the end appends).
    void PutProblemsInCategory(long category, long index, const GADict& item);
    void GetCategoryRestrictions(long category, GTable<long>& ids) const;
    bool IsCategoryRestrictionEnabled(long category, long id) const;
    void SetCategoryRestrictionEnabled(long category, long id, bool enabled);
    void RemoveCategoryRestriction(long category, long id);
    GAObject GetCategoryRestrictionData(long category, long id, const GName& name) const;
    void SetCategoryRestrictionData(long category, long id, const GName& name, const GAObject& data);

    // Embedded action lists by section.
    long GetNumberOfActionLists(long section) const;
    // The list, loaded and kept by the profile; null when absent or not a valid action list.
    // The pointer stays valid until the list at that place is asked for again after its
    // stored bytes changed (another list moved there, or its stream was rewritten), or
    // until CopyFrom.
    GmActionList* GetActionList(long section, long index);
    // The list's bytes written to a file of the profile's own (removed with the profile).
    bool GetActionList(long section, long index, GPathName& path);
    // The list exists and holds a valid action list.
    bool IsActionListUsable(long section, long index);
    GAStream GetActionListStream(long section, long index) const;
    bool GetActionListEnabled(long section, long index) const;
    void EnableActionList(long section, long index, bool enabled);
    long GetActionListRestriction(long section, long index) const;
    void SetActionListRestriction(long section, long index, long restriction);
    GString GetActionListName(long section, long index) const;
    void GetActionListNames(long section, GTable<GString>& names) const;
    void GetActionListEnabling(long section, GTable<bool>& enabling) const;
    // Inserts the action-list file at the path before index (beyond the end: appends),
    // enabled. Raises GException when the file is not a valid action list.
    void InsertActionList(long section, long index, long restriction, const GPathName& path);
    void InsertActionList(long section, long index, long restriction, const GmActionList& list);
    void AppendActionList(long section, const GPathName& path, long restriction = -1);
    void DeleteActionList(long section, long index);
    void SwapActionLists(long section, long first, long second);
    // Takes a section's array out of the profile (invalid when there is none) and puts one in.
    GAArray ExtractActionListsArray(long section);
    void SetActionListsArray(long section, const GAArray& lists);

    // Replaces this profile's content with a copy of another's (its date included).
    void CopyFrom(const GmProfile& other);

private:
    void InitStore();
    GADict GetCategoryDict(long category, bool create) const;
    GADict GetRestrictionDict(long category, long id, bool create) const;
    GAArray GetSectionArray(long section, bool create) const;
    GAStream GetEntry(long section, long index) const;
    GADict GetEntryDict(long section, long index) const;
    // Applies a change to a list entry's dictionary (nothing for a missing entry).
    template <class F>
    void ChangeEntry(long section, long index, F&& change);
    void Changed();
    // The object itself, or a deep copy in this profile's document when it belongs to another.
    GAObject Adopt(const GAObject& object) const;

    // Loaded lists by (section, index), with the stored bytes they were loaded from, so
    // that a list whose stream was rewritten directly is loaded again.
    struct CachedList {
        GBuffer stored;
        std::unique_ptr<GmAcquiredActionList> list;
    };
    std::map<std::pair<long, long>, CachedList> fListCache;
    std::vector<GPathName> fTempFiles;
};
