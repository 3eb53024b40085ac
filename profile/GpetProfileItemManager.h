#pragma once
#include "GContainers.h"
#include "GNonCopyable.h"

class GpetProfileItem;
class GpetPDFStandardsFixesItem;
class GpetVisitorList;
class GOVisitorSettings;

// Creates a new item of one class (no defaults set yet).
using GpetItemCreator = GpetProfileItem* (*)();
// Creates a new standards fix item of one kind for a standard version.
using GpetFixCreator = GpetPDFStandardsFixesItem* (*)(long versionCode, bool isPDFX);

// The one place that knows every item class: creates items by type id and from their
// dictionaries, maps types to categories, lists a category's items, makes the visitor of a
// pre-selection group and creates the fix items of the PDF standards.
//
// Every item type has its identity (GpetItemIdentities.h); an item class becomes creatable
// when its module registers its constructor (RegisterItemClass). A type whose class is not
// registered in this build is not available: CreateItem answers null for it, and the
// compiler treats a profile that uses it as unsupported.
class GpetProfileItemManager : GNonCopyable {
public:
    GpetProfileItemManager();
    virtual ~GpetProfileItemManager();

    // Appends a new item (with defaults) of every type of the category, in the category's
    // order; types that are not available are left out. The caller owns the items.
    virtual void GetCategoryItems(long category, GTable<GpetProfileItem*>& out);

    // A new item with its defaults, or null for a type without item or not available.
    GpetProfileItem* CreateItem(long typeId);
    // A new item loaded from the item dictionary of the settings, or null (no type key, type
    // not available, dictionary unreadable, or variables bound to parameters it lacks).
    GpetProfileItem* CreateFromDict(const GOVisitorSettings& settings);
    long GetCategory(long typeId) const;
    // Appends the visitor of a pre-selection group (nothing for -1 or an unknown group).
    void AddPreSelection(long group, GpetVisitorList& list);

    GpetPDFStandardsFixesItem* CreateFix(long kind, long versionCode, bool isPDFX);
    GpetPDFStandardsFixesItem* CreateFixFromDict(const GOVisitorSettings& settings, long versionCode, bool isPDFX);
    void GetPDFXFixes(const long& versionCode, GTable<GpetPDFStandardsFixesItem*>& out);
    void GetPDFAFixes(const long& versionCode, GTable<GpetPDFStandardsFixesItem*>& out);

    // Registration of the item classes of this build.
    void RegisterItemClass(long typeId, GpetItemCreator creator);
    void RegisterFixClass(long kind, GpetFixCreator creator);
    // Whether the type has an item (an identity) at all, and whether this build can create it.
    bool IsKnownItemType(long typeId) const;
    bool IsItemTypeAvailable(long typeId) const;
    bool IsFixKindAvailable(long kind) const;

private:
    // A new item without its defaults, or null (see CreateItem).
    GpetProfileItem* NewItem(long typeId);
    void GetFixes(long versionCode, bool isPDFX, GTable<GpetPDFStandardsFixesItem*>& out);

    GDict<long, GpetItemCreator> fItemCreators;
    GDict<long, GpetFixCreator> fFixCreators;
};

// The process-wide manager: created on first use; Set replaces it (deleting the previous
// one; null deletes it, and the next use creates a new one).
GpetProfileItemManager* GetProfileItemManager();
void SetProfileItemManager(GpetProfileItemManager* manager);

// Registers an item class with the manager of today and with every later one: a module
// whose items take part calls it once at its start. The registry outlives manager resets.
void GpetRegisterItemClass(long typeId, GpetItemCreator creator);

// The creator of an item class for GpetRegisterItemClass.
template <class Item>
GpetProfileItem* GpetCreateItem() {
    return new Item;
}

// Registers each item class under its kTypeID, in the order given.
template <class... Items>
void GpetRegisterItemClasses() {
    (GpetRegisterItemClass(Items::kTypeID, &GpetCreateItem<Items>), ...);
}
void GpetRegisterFixClass(long kind, GpetFixCreator creator);
