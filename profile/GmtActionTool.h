#pragma once
#include <cstdint>

#include "GContainers.h"
#include "GPathName.h"
#include "GRange.h"
#include "GString.h"
#include "GSubject.h"

// A change of the user lists of an action tool, handed to the observers as the data of
// the notification (whose message is the kind).
struct GmtActionToolMessage {
    enum Kind : long { kFavoriteAdded = 0, kFavoriteRemoved = 1, kRecentUsed = 2 };
    long kind = 0;
    long actionID = 0;
};

// The model behind the tree of actions a user picks from when adding actions to a list:
// the categories of every action id (bits of a mask: 1 all actions, 2 the recent list,
// 4 the favourites, 0x8 .. 0x20000 fifteen fixed lists), the titles, and the two user lists
// (recently used, at most 10 by default, and favourites), kept in the preferences or in two
// list files. Observers hear of every change of the user lists.
class GmtActionTool : public GSubject {
public:
    enum : long { kAllActions = 1, kRecent = 2, kFavorites = 4, kLastFixedCategory = 0x20000 };

    GmtActionTool();
    ~GmtActionTool() override;

    // bit 1, 2 and 4 replace the output by a copy of their list; a fixed category appends its
    // list; the id filter is then applied.
    void GetCategoryActionIds(long category, GTable<long>& out) const;
    // The same, keeping each title once (at its first place).
    void GetCategoryActionIdsByTitle(long category, GTable<long>& out) const;
    long GetCategoryMask(long actionID) const;
    GString GetActionTitle(long actionID) const;
    long FindActionByTitle(const GString& title) const;
    // The bit of the action's kind: 1 select, 2 document changes, 4 check, 8 inform,
    // 16 cosmetic, 32 settings, 0 other; 1 for an id the registry does not create.
    static long GetActionKindBit(long actionID);

    void AddFavorite(long actionID);
    void RemoveFavorite(long actionID);
    void AddRecent(long actionID);
    void SetRecentCapacity(long count) { fRecentCapacity = count; }

    const GTable<long>& GetAllActions() const { return fAllActions; }
    const GTable<long>& GetRecent() const { return fRecent; }
    const GTable<long>& GetFavorites() const { return fFavorites; }

    static long GetCategoryCount();
    static long GetCategoryIndex(long bit);

private:
    void LoadList(GTable<long>& list, const char* key, const GPathName& path);
    void SaveList(const GTable<long>& list, const char* key, const GPathName& path) const;
    void BuildTitlesAndAllActions();
    void RebuildMasks();
    void Tell(long kind, long actionID);

    GDict<long, long> fCategoryMasks{5};
    GDict<long, GString> fTitles{5};
    GTable<long> fAllActions;
    GTable<long> fRecent;
    GTable<long> fFavorites;
    long fRecentCapacity = 10;
};

// Process-wide settings of every action tool: the list files (empty: the preferences) and
// the action-id filter, which stays on once set.
void SetActionToolListFiles(const GPathName& recent, const GPathName& favorites);
void SetRecentListFile(const GPathName& path);
void SetFavoritesListFile(const GPathName& path);
void SetActionToolIDFilter(const GRange& allowed);
