/*
 * Keeps a restriction's settings as item parameters, and narrows a visitor list to the objects
 * that a prepared selection picks. ApplyRestriction looks for the places where a run of selections
 * ends and has InsertRestrictionSelection put the restriction there, closed by an intersection.
 * The used flag lives in the GpetRestrictionSelection and carries over from one list to the next,
 * so lists must be treated in the order in which they will run; otherwise a restore could come
 * before its save.
 */
#include "GpetRestriction.h"

#include "GOVFamilies.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GpetItemIdentities.h"

const char* const kGpetSavedSelectionPrefix = "QVZL:SavedRestrictionSelection_";

void GpetRestriction::SetDefaults() {
    SetParameter(kParamName, GValue(GString()));
    SetParameter(kParamRestrictionID, GValue(0L));
    SetParameter(kParamActionListIndex, GValue(-1L));
    SetParameter(kParamSaveSelection, GValue(false));
}

void GpetRestriction::WriteParameters(GOPDFDict& dict) {
    dict.PutText(kParamName, GetName());
    dict.PutInteger(kParamRestrictionID, GetRestrictionID());
    dict.PutInteger(kParamActionListIndex, GetActionListIndex());
    dict.PutInteger(kParamSaveSelection, GetSaveSelection() ? 1 : 0);
}

// A key missing from the dictionary leaves its parameter as it was, so defaults set beforehand
// survive.
void GpetRestriction::ReadParameters(const GOPDFDict& dict) {
    GString name;
    if (dict.GetText(kParamName, name)) SetName(name);
    long number = 0;
    if (dict.GetInteger(kParamRestrictionID, number)) SetRestrictionID(number);
    if (dict.GetInteger(kParamActionListIndex, number)) SetActionListIndex(number);
    bool flag = false;
    // WriteParameters stores the flag as 0 or 1; a dictionary that holds a boolean instead is read
    // as well.
    if (dict.GetInteger(kParamSaveSelection, number))
        SetSaveSelection(number != 0);
    else if (dict.GetBoolean(kParamSaveSelection, flag))
        SetSaveSelection(flag);
}

void GpetRestriction::SetName(const GString& name) {
    SetParameter(kParamName, GValue(name));
}
void GpetRestriction::SetRestrictionID(long id) {
    SetParameter(kParamRestrictionID, GValue(id));
}
void GpetRestriction::SetActionListIndex(long index) {
    SetParameter(kParamActionListIndex, GValue(index));
}
void GpetRestriction::SetSaveSelection(bool save) {
    SetParameter(kParamSaveSelection, GValue(save));
}

void GpetRestriction::AdjustActionListIndex(long removedIndex) {
    const long index = GetActionListIndex();
    // With index 3, removing list 1 gives 2, while removing list 5 changes nothing. Index 0 and
    // the unset -1 have no list in front of them.
    if (index > 0 && removedIndex < index) SetActionListIndex(index - 1);
}

void DestroyRestrictionSelection(GpetRestrictionSelection& restriction) {
    VisitorListClear(restriction.selection);
    restriction.contextName = GString();
    restriction.savedSelectionName = GString();
}

void InsertRestrictionSelection(GpetVisitorList& list, long position, GpetRestrictionSelection& restriction) {
    size_t at = static_cast<size_t>(position);
    if (restriction.savedSelectionName.IsEmpty() || !restriction.used) {
        // The first use selects (and, for a saved restriction, runs the save that keeps it).
        restriction.used = true;
        // Clones go in, so the restriction keeps its own visitors and can serve further places and
        // lists.
        for (const GOVisitorBase* visitor : restriction.selection.visitors)
            list.visitors.Insert(at++, visitor->CreateClone());
    } else {
        list.visitors.Insert(at++, new GOVSelectRestore(restriction.savedSelectionName));
    }
    // The operator follows its operands: two clones inserted at position 2 take 2 and 3, and the
    // intersection goes to 4.
    list.visitors.Insert(at, new GOVSelectOperator(GOVSelectOperator::kIntersection));
}

void ApplyRestriction(GpetVisitorList& list, GpetRestrictionSelection& restriction) {
    if (restriction.selection.visitors.IsEmpty() || list.visitors.IsEmpty()) return;
    auto typeAt = [&list](size_t i) { return list.visitors[i]->GetType(); };
    long previous = typeAt(0);
    size_t i = 0;
    if (previous != GOVisitorBase::kSelect) {
        const size_t before = list.visitors.GetCount();
        InsertRestrictionSelection(list, 0, restriction);
        i += list.visitors.GetCount() - before;  // stay on the visitor that was first
    }
    for (++i; i < list.visitors.GetCount(); ++i) {
        const long type = typeAt(i);
        // Settings visitors are transparent: they neither end nor start a run of selections.
        if (type == GOVisitorBase::kSettings) continue;
        // In select, select, check, check, select, check the restriction goes in before the first
        // and the last check; the second check still works on the selection already narrowed.
        if (previous == GOVisitorBase::kSelect && type != GOVisitorBase::kSelect) {
            const size_t before = list.visitors.GetCount();
            InsertRestrictionSelection(list, static_cast<long>(i), restriction);
            // Steps over the inserted visitors, back to the one found. Scanning them would look
            // like a new run of selections and insert again before the same visitor, without end.
            i += list.visitors.GetCount() - before;
        }
        previous = type;
    }
    // The context pair is added after the scan, which would otherwise take the context visitor for
    // the list's first one.
    list.visitors.Insert(0, new GOVSetReportContext(restriction.contextName));
    VisitorListAppend(list, new GOVResetReportContext());
}
