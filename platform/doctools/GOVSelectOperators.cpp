/*
 * Implements the visitors that work on the selection stack itself instead of testing objects one
 * by one. Most of them hand their stored parameters to the scope's GOVSelectionState, which does
 * the work and is what links one visitor to the next. Selecting given objects is the exception: it
 * builds its set here and pushes it. Parameters are kept in numbered settings entries, so codes
 * and lists read back from there are checked before use.
 */
#include "GOVSelectOperators.h"

#include <string>

#include "GAArray.h"
#include "GException.h"
#include "GOContent.h"
#include "GOForm.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

// GOVSelectOperator ---------------------------------------------------------------------

GOVSelectOperator::GOVSelectOperator(Operation operation)
    : GOVSelect(kGOVActionSelectOperator), fOperation(operation) {}

// Keep this list in step with the cases of ApplySelection: a code accepted here but not handled
// there would pass through its default branch without any effect on the selections.
bool GOVSelectOperator::IsOperation(long code) {
    switch (code) {
        case kNewSelectionOfAll:
        case kUnion:
        case kIntersection:
        case kComplement:
        case kJoin:
        case kDuplicate:
            return true;
        default:
            return false;
    }
}

GOVSelectOperator::Operation GOVSelectOperator::ToOperation(long code) {
    // The check comes before the cast, so a caller gets either one of the known operations or an
    // exception, never an unnamed enum value.
    if (!IsOperation(code))
        throw GException(kGErrBadArgument, GString("Unknown selection operator " + std::to_string(code) + "."));
    return Operation(code);
}

void GOVSelectOperator::ApplySelection(GOVRunScope& scope) {
    GOVSelectionState& state = scope.GetState();
    switch (fOperation) {
        case kNewSelectionOfAll:
            state.PushAll();
            break;
        case kUnion:
            state.Union();
            break;
        case kIntersection:
            state.Intersect();
            break;
        case kComplement:
            state.Complement();
            break;
        case kJoin:
            state.Join();
            break;
        case kDuplicate:
            state.Duplicate();
            break;
        default:
            // Only stored settings can give another code; a table holding it fails its
            // syntax check, and a run that was not checked stops here instead of going on
            // with a selection nobody asked for.
            ToOperation(fOperation);
            // Not reached at present: the six codes ToOperation accepts all have a case above, so
            // the call throws for whatever arrives here.
            break;
    }
}

// Differs from GetUsedPreviousSelections where an operator reads a selection without consuming it:
// kDuplicate needs one but removes none, while kUnion needs two and removes both. An operator
// added to the enum needs an entry in both methods.
long GOVSelectOperator::GetRemovedPreviousSelections() const {
    switch (fOperation) {
        case kNewSelectionOfAll:
            return -1;
        case kUnion:
        case kIntersection:
        case kJoin:
            return 2;
        case kComplement:
            return 1;
        case kDuplicate:
            return 0;
        default:
            return 1;
    }
}

// Counts the selections that must already be there for the operator to work on: two for those that
// combine, one for kComplement and kDuplicate, none for kNewSelectionOfAll.
long GOVSelectOperator::GetUsedPreviousSelections() const {
    switch (fOperation) {
        case kUnion:
        case kIntersection:
        case kJoin:
            return 2;
        case kComplement:
        case kDuplicate:
            return 1;
        default:
            return 0;
    }
}

// Loading through the table fills the field without going through ToOperation, which is why
// ApplySelection has to cope with unknown codes.
GOV_DEFINE_SETTINGS_TABLE(GOVSelectOperator, GOVField<&GOVSelectOperator::fOperation>(1, "Operation"))

// GOVSelectOperatorRoll -----------------------------------------------------------------

GOVSelectOperatorRoll::GOVSelectOperatorRoll(long count, long shift)
    : GOVSelect(kGOVActionSelectOperatorRoll), fCount(count), fShift(shift) {}

void GOVSelectOperatorRoll::ApplySelection(GOVRunScope& scope) {
    scope.GetState().Roll(fCount, fShift);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectOperatorRoll, GOVField<&GOVSelectOperatorRoll::fCount>(1, nullptr),
                          GOVField<&GOVSelectOperatorRoll::fShift>(2, nullptr))

// Save and restore ----------------------------------------------------------------------

GOV_DEFINE_SETTINGS_TABLE(GOVNamedSelection, GOVField<&GOVNamedSelection::fName>(1, nullptr))

GOVSelectSave::GOVSelectSave(const GString& name) : GOVNamedSelection(kGOVActionSelectSave, name) {}

void GOVSelectSave::ApplySelection(GOVRunScope& scope) {
    // The name is the only link between a save and a restore, so both must carry the same text and
    // work on the same selection state.
    scope.GetState().Save(fName);
}

GOVSelectRestore::GOVSelectRestore(const GString& name) : GOVNamedSelection(kGOVActionSelectRestore, name) {}

void GOVSelectRestore::ApplySelection(GOVRunScope& scope) {
    scope.GetState().Restore(fName);
}

// GOVSelectObjects ----------------------------------------------------------------------

GOVSelectObjects::GOVSelectObjects(std::vector<GOVObjectRef> objects)
    : GOVSelect(kGOVActionSelectObjects), fRefs(std::move(objects)) {}

GOVSelectObjects::GOVSelectObjects(std::vector<const GOContentObject*> objects)
    : GOVSelect(kGOVActionSelectObjects), fObjects(std::move(objects)) {}

void GOVSelectObjects::ApplySelection(GOVRunScope& scope) {
    // The set is made for the extent of the current scope, so the same visitor gives a set of its
    // own for each scope it is applied to. One set is pushed even when nothing was found, so later
    // operators can count on it.
    GOVObjectSet set(scope.GetObjects().GetExtent());
    for (const GOVObjectRef& ref : fRefs) set.Add(ref);
    for (const GOContentObject* object : fObjects) {
        // A content stands for what holds it: the page's content for the page, a form's
        // content for the form (neither is an object of the scope's numbering).
        if (object && object == scope.GetObjects().GetPageContent()) {
            // Bit 0 stands for the page itself in a page scope. The null test above matters
            // because GetPageContent may be null too, and a null entry would then count as the
            // page.
            set.SetBit(0, true);
            continue;
        }
        // The form's content is swapped for its form before the lookup, since only the form has an
        // index in the scope.
        if (const auto* formContent = dynamic_cast<const GOFormContent*>(object)) object = formContent->GetForm();
        long i = scope.GetObjects().FindContentObject(object);
        // Objects that do not belong to this scope give -1 and are passed over, so a list may hold
        // objects of several pages.
        if (i >= 0) set.Add(GOVObjectRef::Content(scope.GetPageIndex(), i));
    }
    scope.GetState().Push(std::move(set));
}

// Stored as an array of triples (kind, page, index); the objects given by pointer are only
// valid in the run that made them and are not stored.
void GOVSelectObjects::SaveSelf(GOVisitorSettings& settings) const {
    GAArray array(settings.GetDoc());
    // LoadSelf reads the values back by position, so the order of the three must stay the same in
    // both methods.
    for (const GOVObjectRef& ref : fRefs) {
        array.AppendInteger(long(ref.kind));
        array.AppendInteger(ref.pageIndex);
        array.AppendInteger(ref.index);
    }
    settings.GetDict().Put(1, array);
}

void GOVSelectObjects::LoadSelf(const GOVisitorSettings& settings) {
    // Cleared before the array is looked up, so settings without one leave no references from
    // before.
    fRefs.clear();
    GAArray array;
    if (!settings.GetDict().GetArray(1, array)) return;
    // Only whole triples are read: with 7 entries the loop takes those at 0 and 3 and ignores the
    // last.
    for (size_t i = 0; i + 2 < array.GetSize(); i += 3) {
        long kind = 0, page = 0, index = 0;
        // The kind is checked as a number before it is cast to the enum. A triple that fails is
        // dropped alone, and those after it are still read.
        if (array.GetInteger(i, kind) && array.GetInteger(i + 1, page) && array.GetInteger(i + 2, index) &&
            kind >= long(GOVObjectKind::kDocument) && kind <= long(GOVObjectKind::kContent))
            fRefs.push_back({GOVObjectKind(kind), page, index});
    }
}

// Last added ----------------------------------------------------------------------------

GOVSetLastAdded::GOVSetLastAdded(bool keep) : GOVSelect(kGOVActionSetLastAdded), fKeep(keep) {}

void GOVSetLastAdded::ApplySelection(GOVRunScope& scope) {
    scope.GetState().SetLastAddedTracking(fKeep);
}

GOVSelectLastAdded::GOVSelectLastAdded() : GOVSelect(kGOVActionSelectLastAdded) {}

void GOVSelectLastAdded::ApplySelection(GOVRunScope& scope) {
    // The record holds objects put in through InsertContentObject; those placed by
    // ReplaceContentObject are listed apart and do not count as added.
    scope.GetState().PushLastAdded();
}
