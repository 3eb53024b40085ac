#pragma once
#include <cstdint>

#include "GAArray.h"
#include "GmObjectStore.h"

class GRepository;

// The summary of what an action list holds, stored with the list (see SetActionListSummary).
struct GmActionListSummaryData {
    bool hasType6 = false;
    bool hasChange = false;
    bool hasCheck = false;
    bool hasAction2095 = false;
    bool hasInform = false;
    bool hasType5 = false;
    bool removesSealmarkInfo = false;
    bool hasSelect = false;
    bool hasSettings = false;
    long selectionBalance = 0;
    bool operator==(const GmActionListSummaryData& o) const;
};

// An action list: an ordered sequence of action dictionaries (one per action, the
// action id under key 100000, the action's own settings beside it) and an ordered
// sequence of cosmetic dictionaries (display-only elements such as the cosmetic group,
// action 4724), kept in an object store:
//
//   "Actions"   array of action dictionaries, in execution order
//   "Cosmetics" array of cosmetic dictionaries
//   "Summary"   the stored summary (nine flags and the selection balance)
//   "Info", "Lock" as every object store
//   "Type" /TarvexActionList, "Version" 1
//
// The dictionaries handed out are live views: writing into one writes into the list.
class GmActionList : public GmObjectStore {
public:
    static const GName cStoreType;
    static constexpr long kStoreVersion = 1;

    // A new empty list in a document of its own.
    GmActionList();
    // A new empty list stored in the given document (an indirect dictionary).
    explicit GmActionList(const GADoc& doc);
    // A view of an existing list dictionary.
    explicit GmActionList(const GADict& store);

    // A list whose store has the arrays and type of an action list.
    bool IsValid() const;

    long GetNumActions() const;
    // Fills dict with a live view of action i; false for an index outside the list.
    bool GetActionDict(long index, GADict& dict) const;
    // Appends a dictionary (copied when it belongs to another document or is already in use).
    void AddActionDict(const GADict& dict);
    void RemoveAllActions();

    long GetNumCosmetics() const;
    bool GetCosmeticsDict(long index, GADict& dict) const;
    void AddCosmeticsDict(const GADict& dict);
    void RemoveAllCosmetics();

    // A new empty dictionary in the list's document, to fill and add.
    GADict NewDict() const { return GADict(GetDoc()); }
    // Action lists carry every resource inside their own document; there is no shared
    // repository, so this is null.
    GRepository* GetRepository() const { return nullptr; }

    void SetActionListSummary(bool hasType6, bool hasChange, bool hasCheck, bool hasAction2095, bool hasInform,
                              bool hasType5, bool removesSealmarkInfo, bool hasSelect, bool hasSettings,
                              long selectionBalance);
    // False when no summary is stored.
    bool GetActionListSummary(GmActionListSummaryData& out) const;

    // Replaces this list's content with a copy of another list's.
    void CopyFrom(const GmActionList& other);

private:
    GAArray GetArray(const char* key, bool create) const;
    long CountDicts(const char* key) const;
    bool GetListDict(const char* key, long index, GADict& dict) const;
    void AddDict(const char* key, const GADict& dict);
    void ClearDicts(const char* key);
    void InitStore();
};
