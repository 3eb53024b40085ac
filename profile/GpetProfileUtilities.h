#pragma once
#include <map>
#include <set>

#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"

class GmProfile;
class GOVariableAttribute;
class GpetProfileItem;

// Items made for a caller and deleted when the holder goes.
struct GpetOwnedItems {
    explicit GpetOwnedItems(GTable<GpetProfileItem*> found) : items(std::move(found)) {}
    ~GpetOwnedItems();
    GpetOwnedItems(const GpetOwnedItems&) = delete;
    GpetOwnedItems& operator=(const GpetOwnedItems&) = delete;
    GTable<GpetProfileItem*> items;
};

// New items (owned by the caller) of every dictionary of the type in the category's array,
// in array order; a dictionary that gives no item appends null.
GTable<GpetProfileItem*> FindProfileItems(long category, long typeId, GmProfile* profile);
// FindProfileItems for several types of one category, reading the category's array once:
// each type's items (also none) under its type id.
std::map<long, GTable<GpetProfileItem*>> FindProfileItemsOfTypes(long category, const std::set<long>& typeIds,
                                                                 GmProfile* profile);
// The array index of the n-th (from 0) dictionary of the type in the category; -1 if none.
long FindItemIndex(long category, long typeId, long n, GmProfile* profile);
// Turns categories 114 and 115 on and puts a default colour-management and general item
// first into their arrays.
void AddDefaultProfileItems(GmProfile* profile);
// The major version is 3 or 4.
bool IsItemBasedProfile(GmProfile* profile);
// Brings a profile of major version 1 (to version 2, step by step) and 2 (to version 3) to
// the item-based format in place; true for a profile that ends at major version 3 or 4. A
// profile that cannot be converted (another major version, a version newer than this build
// reads, no older-profile support, damaged keys) is left as it was; reason then says why.
bool ConvertToCurrentFormat(GmProfile* profile);
bool ConvertToCurrentFormat(GmProfile* profile, GString& reason);

// Whether this build can run the profile. Major versions above 4 and 4 with a minor version
// above 0 are not; item-based profiles are when every item dictionary of a checked category
// (all, or those that are on) gives an item of this build whose stored version it can read
// and that belongs to the category it is stored in, and no category outside 100..116 is
// stored. With rejectStandardsRestrictions, restrictions in category 100 are not supported.
bool IsProfileSupported(GmProfile* profile, bool allCategories, bool rejectStandardsRestrictions);
// Items read from a profile for later use, by category and type, each type's in array order
// with null for a dictionary that gives no item (as FindProfileItems gives them). The holder
// owns what it holds; Take hands a category's items over.
class GpetReadItems {
public:
    GpetReadItems() = default;
    GpetReadItems(const GpetReadItems&) = delete;
    GpetReadItems& operator=(const GpetReadItems&) = delete;
    ~GpetReadItems();

    void Add(long category, long type, GpetProfileItem* item) { fItems[category][type].Add(item); }
    // Whether the category's items were read (all of them: also none).
    bool HasCategory(long category) const { return fItems.count(category) > 0; }
    void MarkCategoryRead(long category) { fItems[category]; }
    // The category's state (on or off) as the reading found it in the profile.
    void SetCategoryOn(long category, bool on) { fCategoryOn[category] = on; }
    // False when the reading did not look at the category.
    bool GetCategoryOn(long category, bool& on) const {
        const auto found = fCategoryOn.find(category);
        if (found == fCategoryOn.end()) return false;
        on = found->second;
        return true;
    }
    // The category's items of the types, handed over (the others stay); types without items
    // are left out.
    std::map<long, GTable<GpetProfileItem*>> Take(long category, const std::set<long>& types);

private:
    std::map<long, std::map<long, GTable<GpetProfileItem*>>> fItems;
    std::map<long, bool> fCategoryOn;
};

// IsProfileSupported(profile, false, true), collecting the profile's bindings on the way as
// CollectProfileVariables appends them: one reading of the items gives both. With items, the
// items of the categories read (those that are on, of a profile of major 3 or 4) are kept there.
bool IsProfileSupportedCollectingVariables(GmProfile* profile, GTable<GOVariableAttribute>& variables,
                                           GpetReadItems* items = nullptr);
// Whether category 100 has restrictions other than the single "not restricted" (-1).
bool HasStandardsRestrictions(GmProfile* profile);

// 2 the profile compiles (and, with checkSyntax, its table is well formed); 1 it binds
// variables and was not compiled; 0 otherwise.
long CheckProfileSyntax(GmProfile* profile, bool checkSyntax);
// 0 no fix would change the document; 1 fixing is on but variables leave it open; 2 a fix
// or change would run.
long ProfileModifiesDocument(GmProfile* profile);
// False only when the profile's one document-encoding item requires ASCII streams.
bool ProfileAllowsBinaryStreams(GmProfile* profile);

// An item's object-position setting 0..4 as a region-selection mode 1, 2, 4, 5, 3, and
// back; other values leave the output unchanged.
void ConvertRegionRelation(long setting, long& mode);
void ConvertRegionRelationBack(long mode, long& setting);

// A profile's entry in a profile comparison.
struct ProfileStatusEntry {
    ProfileStatusEntry(const GString& pathText, bool first, bool second);
    GPathName path;
    bool firstFlag;
    bool secondFlag;
    bool thirdFlag = false;
    long status1 = 5;
    long status2 = 5;
    GString text;
};
