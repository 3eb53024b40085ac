/*
 * Works by index on one section of a profile's action lists. Reads go through one profile pointer
 * and edits through a second, which is null in the read-only form, so edits there do nothing.
 * Names, enabled flags and the validation result are cached; edits that end in Changed drop these
 * caches and then notify observers. Validation instantiates the lists that can take effect,
 * gathers their visitors in one table, checks the syntax of the whole and maps an error position
 * back to the list it came from.
 */
#include "GpetEmbeddedActionListsTool.h"

#include <algorithm>
#include <memory>

#include "GAStream.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFileType.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GStringPool.h"
#include "GfmFile.h"
#include "GmActionListFile.h"
#include "GmProfile.h"
#include "GpetActionLists.h"

namespace {

const char* const kVariablesKey = "Variables";
const char* const kEnabledAttribute = "Enabled";
constexpr int32_t kTextConfigurationErrors = 11022020;

GString ConfigurationErrorText(const GString& listName) {
    GString text = GStringPool::GetInstance().GetString(kTextConfigurationErrors);
    text.Replace(GString("%1"), listName);
    return text;
}

}  // namespace

GpetEmbeddedActionListsTool::GpetEmbeddedActionListsTool(long kind, const GmProfile* profile)
    : fProfile(profile), fEditableProfile(nullptr), fKind(kind), fSection(SectionOfKind(kind)) {}

GpetEmbeddedActionListsTool::GpetEmbeddedActionListsTool(long kind, GmProfile* profile)
    : fProfile(profile), fEditableProfile(profile), fKind(kind), fSection(SectionOfKind(kind)) {}

GpetEmbeddedActionListsTool::~GpetEmbeddedActionListsTool() = default;

long GpetEmbeddedActionListsTool::SectionOfKind(long kind) {
    // Kinds other than 1 and 2 fall back to section 0, while CheckPlacement still passes on the
    // kind as it was given.
    return kind == 1 ? 1 : kind == 2 ? 2 : 0;
}

long GpetEmbeddedActionListsTool::Count() const {
    return fProfile ? fProfile->GetNumberOfActionLists(fSection) : 0;
}

const GTable<GString>& GpetEmbeddedActionListsTool::GetNames() {
    // The size is the only sign of stale names here. A reorder keeps the size, so one made in the
    // profile outside this tool has to be followed by Invalidate.
    if (static_cast<long>(fNames.GetSize()) != Count()) {
        fNames.Clear();
        if (fProfile) fProfile->GetActionListNames(fSection, fNames);
    }
    return fNames;
}

const GTable<bool>& GpetEmbeddedActionListsTool::GetEnabling() {
    if (!fEnablingCached || static_cast<long>(fEnabling.GetSize()) != Count()) {
        fEnabling.Clear();
        if (fProfile) fProfile->GetActionListEnabling(fSection, fEnabling);
        fEnablingCached = true;
    }
    return fEnabling;
}

// The table is allocated here and not kept, so the caller has to delete it. Without a profile
// Count is 0, so the result is empty and fProfile is not touched.
GTable<long>* GpetEmbeddedActionListsTool::GetRestrictions() const {
    auto* ids = new GTable<long>;
    for (long i = 0; i < Count(); ++i) ids->Add(fProfile->GetActionListRestriction(fSection, i));
    return ids;
}

GTable<long>* GpetEmbeddedActionListsTool::GetListsWithRestriction(long restriction) const {
    auto* indices = new GTable<long>;
    for (long i = 0; i < Count(); ++i)
        if (fProfile->GetActionListRestriction(fSection, i) == restriction) indices->Add(i);
    return indices;
}

void GpetEmbeddedActionListsTool::Invalidate() {
    fNames.Clear();
    fEnabling.Clear();
    fEnablingCached = false;
    fValidation = kNotValidated;
}

void GpetEmbeddedActionListsTool::Changed() {
    // The caches go first, so that an observer reading back during the notification gets the new
    // state.
    Invalidate();
    Notify(0);
}

void GpetEmbeddedActionListsTool::EnableList(long index, bool enabled) {
    if (!fEditableProfile) return;
    fEditableProfile->EnableActionList(fSection, index, enabled);
    Changed();
}

void GpetEmbeddedActionListsTool::MoveList(long index, long step) {
    if (!fEditableProfile || index < 0 || index >= Count()) return;
    const long restriction = fProfile->GetActionListRestriction(fSection, index);
    // With restrictions 5, 7, 5, moving index 2 up skips index 1 because it has 7, and swaps 0
    // with 2. The list with 7 keeps its place.
    for (long other = index + step; other >= 0 && other < Count(); other += step) {
        if (fProfile->GetActionListRestriction(fSection, other) != restriction) continue;
        // The earlier position first.
        fEditableProfile->SwapActionLists(fSection, std::min(index, other), std::max(index, other));
        Changed();
        return;
    }
}

void GpetEmbeddedActionListsTool::MoveListUp(long index) {
    MoveList(index, -1);
}

void GpetEmbeddedActionListsTool::MoveListDown(long index) {
    MoveList(index, 1);
}

void GpetEmbeddedActionListsTool::DeleteList(long index) {
    if (!fEditableProfile || index < 0 || index >= Count()) return;
    fEditableProfile->DeleteActionList(fSection, index);
    Changed();
}

void GpetEmbeddedActionListsTool::AppendList(const GPathName& path, long restriction) {
    if (!fEditableProfile) return;
    fEditableProfile->AppendActionList(fSection, path, restriction);
    Changed();
}

long GpetEmbeddedActionListsTool::CheckPlacement(const GPathName& path) const {
    GmAcquiredActionList acquired(path);
    if (!acquired.IsValid() || !acquired.GetActionList()) return 1;
    return CheckActionListPlacement(fKind, *acquired.GetActionList());
}

long GpetEmbeddedActionListsTool::ReplaceList(long index, const GPathName& path) {
    // A file that does not fit is refused here, before the old list is deleted.
    const long code = CheckPlacement(path);
    if (code != 0) return code;
    // Code 1 also stands for a read-only tool or an index outside the section.
    if (!fEditableProfile || index < 0 || index >= Count()) return 1;
    // The flag, variable and restriction must be read now, since they belong to the list about to
    // be deleted; its successor gets them at the same index.
    const bool enabled = fProfile->GetActionListEnabled(fSection, index);
    const GString variable = GetEnabledVariable(index);
    // In section 2 the new list is inserted with -1 in place of a restriction.
    const long restriction = fSection == 2 ? -1 : fProfile->GetActionListRestriction(fSection, index);
    fEditableProfile->DeleteActionList(fSection, index);
    fEditableProfile->InsertActionList(fSection, index, restriction, path);
    fEditableProfile->EnableActionList(fSection, index, enabled);
    SetEnabledVariable(index, variable);
    Changed();
    return 0;
}

void GpetEmbeddedActionListsTool::ExportList(long index, const GPathName& destination) {
    if (!fEditableProfile || index < 0 || index >= Count()) return;
    GPathName stored;
    if (!fEditableProfile->GetActionList(fSection, index, stored)) return;
    GFileSystemBase::CopyAndRenameFile(stored, destination, 3);
    GfmFile::SetFileTypeOfPath(destination, GFileType::GetFromUserID(GFileType::kActionList));
}

bool GpetEmbeddedActionListsTool::FindEnabledVariable(long index, GString& name) const {
    // Cleared first, so a false return leaves an empty name; GetEnabledVariable relies on this.
    name = GString();
    if (!fProfile) return false;
    GAStream stream = fProfile->GetActionListStream(fSection, index);
    if (!stream.IsValid() || !stream.IsStream()) return false;
    const GOVariableAttributesDict bindings =
        GOVariableAttributesDict::FromGAObject(stream.GetDict().Get(kVariablesKey));
    const GOVariableAttribute* binding = bindings.GetAttribute(GName(kEnabledAttribute));
    if (!binding || binding->IsEmpty()) return false;
    name = binding->GetVariableName();
    return true;
}

GString GpetEmbeddedActionListsTool::GetEnabledVariable(long index) const {
    GString name;
    FindEnabledVariable(index, name);
    return name;
}

bool GpetEmbeddedActionListsTool::AnyListHasEnabledVariable() const {
    GString name;
    for (long i = 0; i < Count(); ++i)
        if (FindEnabledVariable(i, name)) return true;
    return false;
}

void GpetEmbeddedActionListsTool::SetEnabledVariable(long index, const GString& name) {
    if (!fEditableProfile) return;
    GAStream stream = fEditableProfile->GetActionListStream(fSection, index);
    if (stream.IsValid() && stream.IsStream()) {
        GADict dict = stream.GetDict();
        if (name.IsEmpty()) {
            // An empty name drops the whole entry, so FindEnabledVariable then finds none.
            // ReplaceList passes an empty name when the old list had no variable.
            dict.Remove(kVariablesKey);
        } else {
            GOVariableAttributesDict bindings;
            bindings.SetAttribute(GName(kEnabledAttribute), name);
            dict.Put(kVariablesKey, bindings.ToGAObject(stream.GetDoc()));
        }
        // The stream's dictionary was edited directly, not through a method of the profile, so the
        // profile has to be told.
        fEditableProfile->SetHasChanged();
    }
    // Validate takes in disabled lists that have a variable, so its result can change although no
    // list was added or removed.
    fValidation = kNotValidated;
    Notify(0);
}

void GpetEmbeddedActionListsTool::ReplaceRestriction(long oldId, long newId) {
    if (!fEditableProfile) return;
    for (long i = 0; i < Count(); ++i)
        if (fProfile->GetActionListRestriction(fSection, i) == oldId)
            fEditableProfile->SetActionListRestriction(fSection, i, newId);
    Notify(0);
}

bool GpetEmbeddedActionListsTool::Validate(GString& message) {
    // The earlier verdict and its message are reused until Invalidate or SetEnabledVariable resets
    // the state.
    if (fValidation != kNotValidated) {
        message = fMessage;
        return fValidation == kValid;
    }
    // Lists are loaded from the profile's stored bytes; the read-only form reads through a
    // profile that only hands out loaded lists on a non-const object.
    GmProfile* profile = const_cast<GmProfile*>(fProfile);
    GOVTable table;
    GTable<GString> names;
    GTable<long> counts;
    fMessage = GString();
    fValidation = kValid;
    for (long i = 0; profile && i < Count(); ++i) {
        GString variable;
        // A disabled list still takes part when it has a variable, since that variable decides the
        // flag.
        if (!profile->GetActionListEnabled(fSection, i) && !FindEnabledVariable(i, variable)) continue;
        GmActionList* list = profile->GetActionList(fSection, i);
        // Lists that cannot be loaded or used are passed over and do not make the section invalid.
        if (!list || !profile->IsActionListUsable(fSection, i)) continue;
        const GString name = profile->GetActionListName(fSection, i);
        GmtActionTree tree;
        if (InstantiateActionList(*list, tree.GetRoot()) != 0) {
            fValidation = kInvalid;
            fMessage = ConfigurationErrorText(name);
            message = fMessage;
            return false;
        }
        long appended = AppendActionListVisitors(tree.GetRoot(), table);
        // For restricting lists a last visitor with this ID is taken out again. The count must go
        // down with it, or the totals used below to locate an error would no longer match the
        // table.
        if (fSection == 2 && table.GetCount() > 0 &&
            table.GetVisitors().Last()->GetID() == kGpetActionDroppedInRestrictingValidation) {
            table.RemoveAt(table.GetCount() - 1);
            --appended;
        }
        names.Add(name);
        counts.Add(appended);
    }
    GString syntaxMessage;
    long errorIndex = -1;
    if (table.CheckSyntax(syntaxMessage, errorIndex, true) != 0) {
        fValidation = kInvalid;
        GString culprit;
        long total = 0;
        for (size_t i = 0; i < names.GetSize(); ++i) {
            // The first list whose running total reaches the error position is named. With counts
            // 3 and 2 and errorIndex 4 the totals are 3 and 5, so it is the second list.
            total += counts[i];
            if (total >= errorIndex) {
                culprit = names[i];
                break;
            }
        }
        fMessage = ConfigurationErrorText(culprit);
    }
    message = fMessage;
    return fValidation == kValid;
}
