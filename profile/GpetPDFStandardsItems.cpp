/*
 * Implements the items for PDF standards and the fix items they own. A standard item holds its fix
 * items as owned pointers: it deletes them when they are replaced or removed, clones them when it
 * is copied and stores them as an array in its dictionary. Which fixes may be held depends on the
 * standard version and on whether the standard is a PDF/X one, and the profile item manager makes
 * the fix items from these. Loading, importing and AddFix therefore all ask GetStandardVersion
 * first.
 */
#include "GpetPDFStandardsItems.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "GAArray.h"
#include "GException.h"
#include "GOVAnnotAppearanceSelection.h"
#include "GOVAnnotationVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"

namespace {

// Shared by Save, Load and both readability checks; under another key, fixes in stored profiles
// would no longer be found.
const char* const kFixesKey = "Fixes";

void DeleteAll(GTable<GpetPDFStandardsFixesItem*>& fixes) {
    for (GpetPDFStandardsFixesItem* fix : fixes) delete fix;
    // Clearing after the deletion leaves no dangling pointers, so the table can be filled again or
    // deleted a second time.
    fixes.Clear();
}

}  // namespace

GpetPDFStandardsFixesItem::GpetPDFStandardsFixesItem(long kind, long titleStringId, long descriptionStringId,
                                                     bool hasFix, long versionCode, bool isPDFX)
    : GpetProfileItem(kind, titleStringId, descriptionStringId, hasFix, true),
      fVersionCode(versionCode),
      fIsPDFX(isPDFX) {}

void GpetAppendPDFXAnnotationSelection(GpetVisitorList& list, long version) {
    long mask = 0;
    switch (version) {
        case 0:
            mask = kGOVAnnotPDFXPrintedAreaTypes;  // all but TrapNet
            break;
        case 1:
            mask = kGOVAnnotAnyType;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            mask = kGOVAnnotPDFX2003PrintedAreaTypes;  // all but TrapNet and PrinterMark
            break;
        default:
            // Leaves before anything is appended, so the selection run gets all five visitors or
            // none.
            return;
    }
    VisitorListAppendSelect(list, new GOVSelectAnnotation(mask));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
    VisitorListAppendSelect(list, new GOVSelectAnnotAppearanceContentsFromAnnot(1));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
}

void GpetPDFStandardsFixesItem::AddAnnotationSelection(GpetVisitorList& list, long version) const {
    if (fIsPDFX) GpetAppendPDFXAnnotationSelection(list, version);
}

void GpetPDFStandardsFixesItem::AddAnnotationSelectionForVersion4Or5(GpetVisitorList& list, long version) const {
    // Versions 0 to 3 add nothing here, although AddAnnotationSelection has a mask for them.
    if (fIsPDFX && (version == 4 || version == 5)) AddAnnotationSelection(list, version);
}

void GpetPDFStandardsProblemItem::DescribeFixes(GpetItemSummary& summary) const {
    for (GpetPDFStandardsFixesItem* fix : fFixes) fix->DescribeFix(summary);
}

GpetPDFStandardsProblemItem::GpetPDFStandardsProblemItem(long typeId, long titleStringId, long descriptionStringId,
                                                         bool isPDFX, bool hasFix, bool flagB)
    : GpetProfileItem(typeId, titleStringId, descriptionStringId, hasFix, flagB), fIsPDFX(isPDFX) {}

GpetPDFStandardsProblemItem::GpetPDFStandardsProblemItem(const GpetPDFStandardsProblemItem& other)
    : GpetProfileItem(other), GSubject(), fIsPDFX(other.fIsPDFX) {
    for (const GpetPDFStandardsFixesItem* fix : other.fFixes) fFixes.Add(fix->Clone());
}

GpetPDFStandardsProblemItem::~GpetPDFStandardsProblemItem() {
    DeleteFixes();
}

void GpetPDFStandardsProblemItem::DeleteFixes() {
    DeleteAll(fFixes);
}

void GpetPDFStandardsProblemItem::Save(GOVisitorSettings& settings) const {
    GpetProfileItem::Save(settings);
    GOPDFDict& dict = settings.GetDict();
    GAArray fixes(dict.GetDoc());
    for (const GpetPDFStandardsFixesItem* fix : fFixes) {
        GOPDFDict fixDict(dict.GetDoc());
        // A fix item's ICC profiles are kept in the standard item's own dictionary.
        fix->WriteICCProfiles(dict);
        GOVisitorSettings fixSettings(fixDict);
        fix->Save(fixSettings);
        fixes.Append(fixDict);
    }
    // Written even when no fix is held: the empty array then counts as readable, and loading it
    // gives an item without fixes.
    dict.Put(kFixesKey, fixes);
}

void GpetPDFStandardsProblemItem::SetDefaultsBeforeLoad() {
    // While the flag is set, SetDefaults skips AddDefaultFixes. It has to be reset on an exception
    // too, or later calls of SetDefaults would go on leaving out the default fixes.
    fLoading = true;
    try {
        SetDefaults();
    } catch (...) {
        fLoading = false;
        throw;
    }
    fLoading = false;
}

void GpetPDFStandardsProblemItem::Load(const GOVisitorSettings& settings) {
    GpetProfileItem::Load(settings);
    // Runs before the array is looked up, so a dictionary without fixes leaves the item with none
    // instead of with its former ones.
    DeleteFixes();
    GAArray fixes;
    if (!settings.GetDict().GetArray(kFixesKey, fixes)) return;
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (size_t i = 0; i < fixes.GetSize(); ++i) {
        GADict element;
        if (!fixes.GetDict(i, element)) continue;
        GOVisitorSettings fixSettings{GOPDFDict(element), settings.GetRepository()};
        // The manager is given the version that GetStandardVersion returns at this moment, so a
        // derived class needs its version in place by then. An element for which no fix item is
        // made is skipped.
        if (GpetPDFStandardsFixesItem* fix = manager->CreateFixFromDict(fixSettings, GetStandardVersion(), IsPDFX()))
            fFixes.Add(fix);
    }
}

// The fix items put in the table belong to the caller, which has to keep or delete each one.
void GpetPDFStandardsProblemItem::GetOfferedFixes(GTable<GpetPDFStandardsFixesItem*>& out) const {
    const long version = GetStandardVersion();
    if (IsPDFX())
        GetProfileItemManager()->GetPDFXFixes(version, out);
    else
        GetProfileItemManager()->GetPDFAFixes(version, out);
}

long GpetPDFStandardsProblemItem::ImportFromLegacyProfile(GmProfile& profile) {
    // Comes first because the settings it imports may select the standard version that
    // GetOfferedFixes then asks for.
    const long result = ImportLegacyStandardSettings(profile);
    // The held fixes go whatever the result is, so an older profile without the standard's section
    // leaves the item with none.
    DeleteFixes();
    if (result == 1) {
        GTable<GpetPDFStandardsFixesItem*> offered;
        GetOfferedFixes(offered);
        // Walks backwards, so the kept fixes end up in the reverse of the offered order: if the
        // first and third of three are imported, the third is held first.
        for (size_t i = offered.GetCount(); i-- > 0;) {
            std::unique_ptr<GpetPDFStandardsFixesItem> fix(offered[i]);
            // A fix that reports 0 stays with the unique_ptr and is deleted at the end of this
            // pass.
            if (fix->ImportFromLegacyProfile(profile) != 0) fFixes.Add(fix.release());
        }
    }
    return result;
}

void GpetPDFStandardsProblemItem::AddFix(long kind) {
    // Only a fix the standard offers; the offered kinds are looked up, not every offered fix
    // made (setting a standard's defaults adds each of its fixes in turn).
    const long version = GetStandardVersion();
    const std::vector<long>& offered = GpetGetOfferedFixKinds(version, IsPDFX());
    if (std::find(offered.begin(), offered.end(), kind) == offered.end()) return;
    std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(kind, version, IsPDFX()));
    // The manager may return nothing or an item with another id; neither is added, and observers
    // hear nothing.
    if (!fix || fix->GetID() != kind) return;
    // A kind that is already held is not refused. FindFix and RemoveFix then act on the first one.
    fFixes.Add(fix.release());
    Notify(kFixAdded);
}

void GpetPDFStandardsProblemItem::SetFixes(const GTable<GpetPDFStandardsFixesItem*>& fixes) {
    // Given its own table, the item would delete the very fixes it is about to take over. For the
    // same reason another table must not contain pointers the item already holds.
    if (&fixes == &fFixes) return;
    DeleteFixes();
    for (GpetPDFStandardsFixesItem* fix : fixes) fFixes.Add(fix);
}

GpetPDFStandardsFixesItem* GpetPDFStandardsProblemItem::FindFix(long kind) const {
    for (GpetPDFStandardsFixesItem* fix : fFixes)
        if (fix->GetID() == kind) return fix;
    return nullptr;
}

void GpetPDFStandardsProblemItem::RemoveFixAt(long index) {
    // An index out of range is ignored without a message, so observers hear only of real removals.
    if (index < 0 || index >= static_cast<long>(fFixes.GetCount())) return;
    delete fFixes[static_cast<size_t>(index)];
    fFixes.RemoveAt(static_cast<size_t>(index));
    Notify(kFixRemoved);
}

// Removes the first fix of the kind and, unlike RemoveFixAt, sends no message to observers. An
// unknown kind changes nothing.
void GpetPDFStandardsProblemItem::RemoveFix(long kind) {
    for (size_t i = 0; i < fFixes.GetCount(); ++i) {
        if (fFixes[i]->GetID() == kind) {
            delete fFixes[i];
            fFixes.RemoveAt(i);
            return;
        }
    }
}

bool GpetPDFStandardsProblemItem::AreStoredFixesReadable(const GOPDFDict& dict) const {
    GAObject stored = dict.Get(kFixesKey);
    // No entry at all counts as readable, while an entry that is not an array does not.
    if (!stored.IsArray()) return stored.IsNull();
    GAArray fixes(stored);
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (size_t i = 0; i < fixes.GetSize(); ++i) {
        GADict element;
        if (!fixes.GetDict(i, element)) return false;
        GOPDFDict fixDict(element);
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(
            manager->CreateFixFromDict(GOVisitorSettings(fixDict), GetStandardVersion(), IsPDFX()));
        // A fix is readable when its own version reaches the one asked for by its stored
        // dictionary: version 1 against 2 fails, 2 against 2 passes. The item made for the test is
        // deleted after each pass.
        if (!fix || fix->GetVersion() < fix->GetLatestReadableVersion(fixDict)) return false;
    }
    return true;
}

bool GpetPDFStandardsProblemItem::AreLoadedFixesReadable(const GOPDFDict& dict) const {
    GAObject stored = dict.Get(kFixesKey);
    if (!stored.IsArray()) return stored.IsNull();
    GAArray fixes(stored);
    // Load made a fix item of each element it could read, in order, and skipped the others:
    // with one fix item per element, the i-th fix item is the i-th element's.
    if (fFixes.GetCount() != fixes.GetSize()) return false;
    for (size_t i = 0; i < fixes.GetSize(); ++i) {
        GADict element;
        if (!fixes.GetDict(i, element)) return false;
        const GpetPDFStandardsFixesItem* fix = fFixes[i];
        if (fix->GetVersion() < fix->GetLatestReadableVersion(GOPDFDict(element))) return false;
    }
    return true;
}
