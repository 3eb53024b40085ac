/*
 * Turns numeric ids into profile items and standards fixes through tables of creator functions.
 * Registrations go into a process-wide registry and, when a manager already exists, into that
 * manager too; a new manager copies the registry, so a module may register before or after the
 * first use. An id needs both an identity and a registered creator before an object is made. The
 * object then takes its defaults, or is filled from a stored dictionary, and leaves as a raw
 * pointer that the caller owns.
 */
#include "GpetProfileItemManager.h"

#include "GException.h"
#include "GOVFamilies.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GOImage.h"
#include "GOText.h"
#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItem.h"
#include "GpetRestriction.h"
#include "GpetVisitorList.h"

namespace {

// Item classes registered by the modules of this build; every manager starts from them.
struct GpetClassRegistry {
    // Room for the item classes of this build (some 150) from the start: the index is not
    // made anew as they are registered one by one.
    GDict<long, GpetItemCreator> items{256};
    GDict<long, GpetFixCreator> fixes;
};

// Built on the first call, so a module that registers during static initialization finds it ready
// whatever order the source files are initialized in.
GpetClassRegistry& Registry() {
    static GpetClassRegistry registry;
    return registry;
}

// Answers a reference, so callers can replace the pointer as well as read it. The slot is a raw
// pointer: the manager is deleted through SetProfileItemManager, not at process exit.
GpetProfileItemManager*& ManagerSlot() {
    static GpetProfileItemManager* manager = nullptr;
    return manager;
}

GpetProfileItem* CreateRestriction() {
    return new GpetRestriction();
}

}  // namespace

// The manager works on its own copies of the two tables. What is registered directly on a manager
// therefore goes with it, while GpetRegisterItemClass also reaches its successors.
GpetProfileItemManager::GpetProfileItemManager()
    : fItemCreators(Registry().items), fFixCreators(Registry().fixes) {
    // The restriction item belongs to the framework itself; a class registered for its type
    // takes its place.
    if (!fItemCreators.Has(kGpetItemRestriction)) fItemCreators.Set(kGpetItemRestriction, &CreateRestriction);
}

GpetProfileItemManager::~GpetProfileItemManager() = default;

// Ids without an identity and null creators are ignored without notice. GpetRegisterItemClass
// applies the same test to the registry, so a creator found in the table is never null and NewItem
// can call it at once.
void GpetProfileItemManager::RegisterItemClass(long typeId, GpetItemCreator creator) {
    if (GpetFindItemIdentity(typeId) && creator) fItemCreators.Set(typeId, creator);
}

void GpetProfileItemManager::RegisterFixClass(long kind, GpetFixCreator creator) {
    if (GpetFindFixIdentity(kind) && creator) fFixCreators.Set(kind, creator);
}

bool GpetProfileItemManager::IsKnownItemType(long typeId) const {
    return GpetFindItemIdentity(typeId) != nullptr;
}

bool GpetProfileItemManager::IsItemTypeAvailable(long typeId) const {
    return IsKnownItemType(typeId) && fItemCreators.Has(typeId);
}

bool GpetProfileItemManager::IsFixKindAvailable(long kind) const {
    return GpetFindFixIdentity(kind) && fFixCreators.Has(kind);
}

GpetProfileItem* GpetProfileItemManager::NewItem(long typeId) {
    if (!IsItemTypeAvailable(typeId)) return nullptr;
    return (*fItemCreators.Get(typeId))();
}

// The unique_ptr frees the item when SetDefaults raises; release passes it to the caller.
GpetProfileItem* GpetProfileItemManager::CreateItem(long typeId) {
    std::unique_ptr<GpetProfileItem> item(NewItem(typeId));
    if (!item) return nullptr;
    item->SetDefaults();
    return item.release();
}

// The type id in the dictionary picks the class, SetDefaultsBeforeLoad prepares the item, and Load
// then fills it. A GException from Load becomes a null answer; other exceptions pass through, with
// the item freed.
GpetProfileItem* GpetProfileItemManager::CreateFromDict(const GOVisitorSettings& settings) {
    const GOPDFDict& dict = settings.GetDict();
    long typeId = -1;
    if (!dict.IsValid() || !dict.IsDict() || !dict.GetInteger(kGpetKeyTypeID, typeId)) return nullptr;
    std::unique_ptr<GpetProfileItem> item(NewItem(typeId));
    if (!item) return nullptr;
    item->SetDefaultsBeforeLoad();
    try {
        item->Load(settings);
    } catch (const GException&) {
        return nullptr;
    }
    // Checked last because the parameters come from the load.
    if (!item->VariableAttributesMatchParameters()) return nullptr;
    return item.release();
}

long GpetProfileItemManager::GetCategory(long typeId) const {
    return GpetGetItemCategory(typeId);
}

void GpetProfileItemManager::GetCategoryItems(long category, GTable<GpetProfileItem*>& out) {
    for (long typeId : GpetGetCategoryItemOrder(category))
        if (GpetProfileItem* item = CreateItem(typeId)) out.Add(item);
}

void GpetProfileItemManager::AddPreSelection(long group, GpetVisitorList& list) {
    switch (group) {
        case kGpetGroupAll:
            VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            break;
        case kGpetGroupText:
            VisitorListAppendSelect(list, new GOVSelectType(GOText::GetClassType()));
            break;
        case kGpetGroupTextBase:
            VisitorListAppendSelect(list, new GOVSelectType(GOTextBase::GetClassType()));
            break;
        case kGpetGroupImages:
            VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
            break;
        default:
            break;
    }
}

// The version code and the PDF/X flag go to the creator unchanged. The creator may itself answer
// null, which is passed on before SetDefaults would touch it.
GpetPDFStandardsFixesItem* GpetProfileItemManager::CreateFix(long kind, long versionCode, bool isPDFX) {
    if (!IsFixKindAvailable(kind)) return nullptr;
    std::unique_ptr<GpetPDFStandardsFixesItem> fix((*fFixCreators.Get(kind))(versionCode, isPDFX));
    if (!fix) return nullptr;
    fix->SetDefaults();
    return fix.release();
}

// Here kGpetKeyTypeID holds the kind of the fix. Unlike CreateFromDict, loading starts from an
// item with its full defaults, and no check of variable attributes follows.
GpetPDFStandardsFixesItem* GpetProfileItemManager::CreateFixFromDict(const GOVisitorSettings& settings,
                                                                     long versionCode, bool isPDFX) {
    const GOPDFDict& dict = settings.GetDict();
    long kind = -1;
    if (!dict.IsValid() || !dict.IsDict() || !dict.GetInteger(kGpetKeyTypeID, kind)) return nullptr;
    std::unique_ptr<GpetPDFStandardsFixesItem> fix(CreateFix(kind, versionCode, isPDFX));
    if (!fix) return nullptr;
    try {
        fix->Load(settings);
    } catch (const GException&) {
        return nullptr;
    }
    return fix.release();
}

void GpetProfileItemManager::GetFixes(long versionCode, bool isPDFX, GTable<GpetPDFStandardsFixesItem*>& out) {
    for (long kind : GpetGetOfferedFixKinds(versionCode, isPDFX))
        if (GpetPDFStandardsFixesItem* fix = CreateFix(kind, versionCode, isPDFX)) out.Add(fix);
}

void GpetProfileItemManager::GetPDFXFixes(const long& versionCode, GTable<GpetPDFStandardsFixesItem*>& out) {
    GetFixes(versionCode, true, out);
}

void GpetProfileItemManager::GetPDFAFixes(const long& versionCode, GTable<GpetPDFStandardsFixesItem*>& out) {
    GetFixes(versionCode, false, out);
}

// The pointer holds until the manager is next replaced or reset, so callers should ask again
// rather than keep it.
GpetProfileItemManager* GetProfileItemManager() {
    GpetProfileItemManager*& manager = ManagerSlot();
    if (!manager) manager = new GpetProfileItemManager();
    return manager;
}

void SetProfileItemManager(GpetProfileItemManager* manager) {
    GpetProfileItemManager*& slot = ManagerSlot();
    // Without this test, setting the current manager again would delete it and leave the slot
    // pointing at freed memory.
    if (slot == manager) return;
    delete slot;
    slot = manager;
}

// Reads the slot directly instead of calling GetProfileItemManager, so a registration does not
// create a manager. One made later picks the class up from the registry.
void GpetRegisterItemClass(long typeId, GpetItemCreator creator) {
    if (!GpetFindItemIdentity(typeId) || !creator) return;
    Registry().items.Set(typeId, creator);
    if (GpetProfileItemManager* manager = ManagerSlot()) manager->RegisterItemClass(typeId, creator);
}

void GpetRegisterFixClass(long kind, GpetFixCreator creator) {
    if (!GpetFindFixIdentity(kind) || !creator) return;
    Registry().fixes.Set(kind, creator);
    if (GpetProfileItemManager* manager = ManagerSlot()) manager->RegisterFixClass(kind, creator);
}
