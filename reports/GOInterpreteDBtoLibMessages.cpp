/*
 * Turns the records of a report database into error, warning and fix messages. While a database is
 * attached, GetMessage interprets actions step by step until the wanted message exists;
 * CollectMessages instead interprets a whole database at once into plain text lines. Both go
 * through InterpretAction, and the WriteErrorRow methods lead to AddRow, which picks the form by
 * fAttached. The shared fCurrentActionID and fEntryCounter tell AddRow where a row comes from, so
 * they must be set before rows are written. GetFileInfoFilters is a separate path that gathers
 * page information from the document-information rows.
 */
#include "GOInterpreteDBtoLibMessages.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "GException.h"
#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GStringPool.h"
#include "GrTableReportStrings.h"

namespace {

std::atomic<bool> gLibMessagePoolsRegistered{false};

// Equal to the resting value of fCurrentActionID: the row belongs to no action, and
// GetMessageOccurrence refuses it.
const int32_t kSingleErrorActionID = -1;

// The action ids whose document-information rows describe the checked pages.
const int32_t kFileInfoActionIDs[] = {1208, 1213};

// One more than a stored number, without running past the largest one (stored data may
// hold anything).
int32_t PlusOne(int32_t value) {
    // 7 becomes 8, while INT32_MAX stays as it is, because adding to it would overflow.
    return value < INT32_MAX ? value + 1 : value;
}

GString PoolText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

}  // namespace

GOInterpreteDBtoLibMessages::GOInterpreteDBtoLibMessages() = default;

GOInterpreteDBtoLibMessages::~GOInterpreteDBtoLibMessages() = default;

// Takes over the database and forgets the rows of the previous one. Nothing is interpreted yet,
// the action ids are just queued. A null database is accepted too; the queue is then empty and
// InterpretUntil finds no message.
bool GOInterpreteDBtoLibMessages::AttachDatabase(XAReportDatabase* database) {
    fDatabase.reset(database);
    fCurrentMessage.reset();
    if (!fPendingActionIDs) fPendingActionIDs = std::make_unique<GTable<int32_t>>();
    fPendingActionIDs->Clear();
    if (fDatabase) *fPendingActionIDs = fDatabase->GetActionIDs();
    fAttached = true;
    fSingleErrorWritten = false;
    fErrors.clear();
    fWarnings.clear();
    fFixes.clear();
    return true;
}

// Rows already made stay in their lists, so GetMessage can still return them; no further ones are
// made, since InterpretUntil stops without a database.
void GOInterpreteDBtoLibMessages::DetachDatabase() {
    fDatabase.reset();
    fCurrentMessage.reset();
    fAttached = false;
}

// Makes rows until the list holds the index; the list should be one of the three that AddRow
// fills. Asking for error 2 when one error exists runs queued actions until a third error appears.
// Warnings and fixes met on the way stay in their own lists for later calls.
bool GOInterpreteDBtoLibMessages::InterpretUntil(MessageList& list, int32_t index) {
    if (index < 0) return false;
    const auto holds = [&] { return static_cast<size_t>(index) < list.size(); };
    if (holds()) return true;
    if (!fDatabase) return false;
    while (fPendingActionIDs && !fPendingActionIDs->IsEmpty()) {
        const int32_t id = (*fPendingActionIDs)[0];
        // Taken off the queue before it is interpreted, so an action that fails is not tried again
        // and no action writes its rows twice.
        fPendingActionIDs->RemoveAt(0);
        InterpretAction(*fDatabase, id);
        if (holds()) return true;
    }
    // Comes after the last queued action, and once per attached database, however often a caller
    // asks past the end.
    if (!fSingleErrorWritten) {
        fSingleErrorWritten = true;
        WriteSingleErrorString(*fDatabase);
    }
    return holds();
}

bool GOInterpreteDBtoLibMessages::InterpretAction(XAReportDatabase& database, int32_t actionID) {
    // Row numbers restart with each action, since GetMessage uses the action id and this number
    // together to open the record again.
    fEntryCounter = 0;
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(actionID));
    if (!action) return InterpretRecordsWithoutAction(database, actionID);
    // Inform actions describe the document; their records are no findings.
    if (action->GetType() == GOVisitorBase::kInform) return true;
    return AskActionToReport(database, *action);
}

// Lets the action write its rows, provided that all its entries can be read. An action with an
// unreadable entry writes nothing and still counts as success; a GException gives false.
bool GOInterpreteDBtoLibMessages::AskActionToReport(XAReportDatabase& database, GOVisitorBase& action) {
    try {
        fCurrentActionID = static_cast<int32_t>(action.GetID());
        XAReportRecord record(database, fCurrentActionID);
        const long version = action.GetReportVersion();
        bool readable = true;
        // Checks from the last entry to the first, for three entries 2, 1, 0, and stops at the
        // first one whose version cannot be read. This comes before any writing, so an action is
        // never reported in part.
        for (int32_t i = record.GetNumEntries(fCurrentActionID) - 1; i >= 0 && readable; --i) {
            record.Set(fCurrentActionID, i);
            readable = record.GetLatestReadableVersion(version) >= 1;
        }
        if (readable) {
            // The check has moved the record, so it is set to the first entry before the action
            // reads it.
            record.Set(fCurrentActionID, 0);
            action.WriteReport(record);
        }
        fCurrentActionID = -1;
        return true;
    } catch (const GException&) {
        // Reset on failure as well, or later rows could be credited to this action.
        fCurrentActionID = -1;
        return false;
    }
}

// Handles ids for which the registry has no action. An id that fits none of the cases writes no
// row and still gives true.
bool GOInterpreteDBtoLibMessages::InterpretRecordsWithoutAction(XAReportDatabase& database, int32_t id) {
    fCurrentActionID = id;
    XAReportRecord record(database, id);
    bool result = true;
    if (id == GrSystemRecord::kRecordIncomplete) {
        int32_t code = 0;
        record.Get(XAReportName::kValue, code);
        // The stored number is passed on one higher, so 4 becomes 5.
        GODBInterpreter::WriteErrorRow(kError, kTextProcessingIncomplete, PlusOne(code), kNoObjects);
    } else if (id == GrSystemRecord::kRecordCancelled) {
        GODBInterpreter::WriteErrorRow(kError, kTextPreflightCancelled, kNoObjects);
    } else if (id == GrSystemRecord::kRecordProblemList) {
        WriteProblemListRows(record);
        // The rows are written, yet the false result travels up through InterpretDatabase to the
        // caller of CollectMessages.
        result = false;
    } else if (id >= GrSystemRecord::kRecordReadProblemFirst && id <= GrSystemRecord::kRecordReadProblemLast) {
        // Odd ids are warnings, even ids errors; each pair shares one text.
        const int32_t text = kTextReadProblemFirst + (id - GrSystemRecord::kRecordReadProblemFirst) / 2;
        // By integer division the offsets 0 and 1 from the first id use the first text, 2 and 3
        // the next one.
        WriteRecordMessage(id % 2 == 1 ? kWarning : kError, text, record);
    }
    fCurrentActionID = -1;
    return result;
}

void GOInterpreteDBtoLibMessages::WriteRecordMessage(ReportSeverity severity, int32_t stringID,
                                                     const XAReportRecord& record) {
    int32_t count = 0;
    record.Get(XAReportName::kOccurences, count);
    WriteErrorRowCount(severity, PoolText(stringID), count, kNoObjects);
}

void GOInterpreteDBtoLibMessages::WriteSingleErrorString(const XAReportDatabase& database) {
    long stringID = 0;
    // A key that is missing or holds something other than an integer means there is no such error
    // to write.
    if (!database.GetDatabaseDict().Get(GrSystemRecord::kSingleErrorKey).IsInteger()) return;
    database.GetDatabaseDict().GetInteger(GrSystemRecord::kSingleErrorKey, stringID);
    fCurrentActionID = kSingleErrorActionID;
    fEntryCounter = 0;
    GODBInterpreter::WriteErrorRow(kError, static_cast<int32_t>(stringID), kNoObjects);
    fCurrentActionID = -1;
}

bool GOInterpreteDBtoLibMessages::InterpretDatabase(XAReportDatabase& database) {
    bool ok = true;
    const GTable<int32_t> ids = database.GetActionIDs();
    // The call stands before ok, so that the short circuit of the && cannot skip the remaining
    // actions after a failure.
    for (const int32_t id : ids) ok = InterpretAction(database, id) && ok;
    WriteSingleErrorString(database);
    return ok;
}

// Callers can count the index up from 0 until false comes back. A successful call also chooses the
// message that GetMessageOccurrence works on.
bool GOInterpreteDBtoLibMessages::GetMessage(MessageList& list, GOErrorWarningInfoSummary& summary, int32_t index) {
    if (!InterpretUntil(list, index)) {
        // Dropped so that GetMessageOccurrence does not answer for an earlier message.
        fCurrentMessage.reset();
        return false;
    }
    // A copy, because interpreting further actions may grow the list and move its elements.
    fCurrentMessage = std::make_unique<GOErrorWarningInfo>(list[static_cast<size_t>(index)]);
    if (fDatabase) {
        const XAReportRecord record(*fDatabase, fCurrentMessage->GetActionID(), fCurrentMessage->GetEntryIndex());
        // Replaces the second count that AddRow derived from the kind of row; the summary gives it
        // out as the number of occurrences.
        fCurrentMessage->SetSecondCount(record.GetNumSubRecords());
    }
    summary.SetSeverity(fCurrentMessage->GetSeverity());
    summary.SetActionID(fCurrentMessage->GetActionID());
    summary.SetText(fCurrentMessage->GetText());
    summary.SetObjectCount(fCurrentMessage->GetObjectCount());
    summary.SetNumOccurrences(fCurrentMessage->GetSecondCount());
    return true;
}

// Needs a successful GetMessage before it. With n 0 it fills in just the page and rectangle of the
// message's own reference; any other n names a sub-record, and false means that there is none.
bool GOInterpreteDBtoLibMessages::GetMessageOccurrence(GOErrorWarningInfo& info, int32_t n) {
    if (!fCurrentMessage || fCurrentMessage->GetActionID() <= 1000 || !fDatabase) return false;
    const XAReportRecord record(*fDatabase, fCurrentMessage->GetActionID(), fCurrentMessage->GetEntryIndex());
    GOReportRecordBase occurrence;
    if (n != 0 && record.GetSubRecord(n, occurrence)) {
        info.SetSeverity(fCurrentMessage->GetSeverity());
        info.SetActionID(fCurrentMessage->GetActionID());
        info.SetText(fCurrentMessage->GetText());
        // An occurrence without a stored count stands for one object.
        int32_t count = 1;
        if (!occurrence.Get(XAReportName::kOccurences, count)) count = 1;
        info.SetObjectCount(count);
        XAReportReference reference;
        int32_t pageIndex = 0;
        if (occurrence.Get(XAReportName::kReference, reference)) {
            // Page indexes start at 0 and the reported pages at 1, so index 0 is given as page 1.
            info.SetPage(reference.GetPageIndex() + 1);
            info.SetRect(reference.GetBBox());
        } else {
            // Without a reference a bare page index may still be stored: 4 gives page 5. A missing
            // or negative one gives -1, the page that AddRow also receives for rows without a
            // position.
            info.SetPage(occurrence.Get(25, pageIndex) && pageIndex >= 0 ? PlusOne(pageIndex) : -1);
            info.SetRect(GRect());
        }
        return true;
    }
    if (n != 0) return false;
    XAReportReference reference;
    if (!record.Get(XAReportName::kReference, reference)) return false;
    info.SetPage(reference.GetPageIndex() + 1);
    info.SetRect(reference.GetBBox());
    return true;
}

// The caller keeps the database, unlike with AttachDatabase. Must run while nothing is attached,
// because AddRow would otherwise fill the message lists and leave the three tables empty. Rows are
// handed out even when the result is false.
bool GOInterpreteDBtoLibMessages::CollectMessages(XAReportDatabase* database, GTable<XAReportData>& errors,
                                                  GTable<XAReportData>& warnings, GTable<XAReportData>& fixes) {
    errors.Clear();
    warnings.Clear();
    fixes.Clear();
    if (!database) return false;
    const bool ok = InterpretDatabase(*database);
    for (const XAReportData& row : fPlainErrors) errors.Add(row);
    for (const XAReportData& row : fPlainWarnings) warnings.Add(row);
    for (const XAReportData& row : fPlainFixes) fixes.Add(row);
    // Emptied so that the next call does not deliver the same rows again.
    fPlainErrors.Clear();
    fPlainWarnings.Clear();
    fPlainFixes.Clear();
    return ok;
}

// Takes over the database and deletes it at the end. The WriteDocInfo methods collect only while
// fPageFilter exists, which is during this call; at other times they drop their rows. A null
// database yields a filter with its initial values.
void GOInterpreteDBtoLibMessages::GetFileInfoFilters(XAReportDatabase* database, GOFileInfoFiltersPages& filter) {
    std::unique_ptr<XAReportDatabase> owned(database);
    fPageFilter = std::make_unique<GOFileInfoFiltersPages>();
    if (owned)
        for (const int32_t id : kFileInfoActionIDs) {
            // Asked directly, because InterpretAction returns before an inform action can report.
            std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(id));
            if (action) AskActionToReport(*owned, *action);
        }
    filter = *fPageFilter;
    fPageFilter.reset();
}

void GOInterpreteDBtoLibMessages::RegisterLibMessageStringPools() {
    // The same tables the report layer registers for the table-text report (the link texts
    // are the layer's own).
    AddTableReportStringTables();
    // Raised after the tables are added, so a thread that reads true finds them in place.
    gLibMessagePoolsRegistered = true;
}

void GOInterpreteDBtoLibMessages::UnregisterLibMessageStringPools() {
    // Lowers the flag alone; the string tables are not removed here.
    gLibMessagePoolsRegistered = false;
}

bool GOInterpreteDBtoLibMessages::AreLibMessageStringPoolsRegistered() {
    return gLibMessagePoolsRegistered;
}

// --- rows ---

void GOInterpreteDBtoLibMessages::WriteDocInfoPageRange(const GString&, const GRange& pages) {
    if (!fPageFilter) return;
    fPageFilter->SetPageRange(pages);
    fPageFilter->SetPageInfoKnown(true);
}

void GOInterpreteDBtoLibMessages::WriteDocInfoNumber(const GString&, int32_t value) {
    if (!fPageFilter) return;
    fPageFilter->SetPageCount(value);
    fPageFilter->SetPageInfoKnown(true);
}

void GOInterpreteDBtoLibMessages::WriteDocInfoText(int32_t labelID, int32_t valueID) {
    if (!fPageFilter) return;
    if (labelID == kLabelFilterA || labelID == kLabelFilterB) {
        // Both labels feed the same collection of filters, and the value for no filter adds no
        // entry.
        if (valueID != kValueNoFilter) fPageFilter->AddFilter(valueID);
    } else if (labelID == kLabelFirstFlag) {
        // Any value other than the one for on clears the flag.
        fPageFilter->SetFirstFlag(valueID == kValueFirstFlagOn);
    } else if (labelID == kLabelSecondFlag) {
        fPageFilter->SetSecondFlag(valueID == kValueSecondFlagOn);
    }
    fPageFilter->SetLeadingFlag(false);
}

// Colour strings produce no row in either form.
void GOInterpreteDBtoLibMessages::WriteColorString(int32_t, GString) {}

// The common end of the WriteErrorRow methods. An attached database gets structured messages with
// position and counts; otherwise a row becomes one line of text, and page and rectangle are
// dropped.
void GOInterpreteDBtoLibMessages::AddRow(ReportSeverity severity, const GString& text, bool hasCount, int32_t count,
                                         int32_t page, const GRect& rect, ObjectCountEnum kind) {
    if (fAttached) {
        GOErrorWarningInfo info;
        info.SetSeverity(severity);
        info.SetActionID(fCurrentActionID);
        info.SetText(text);
        info.SetPage(page);
        info.SetRect(rect);
        if (hasCount) info.SetObjectCount(count);
        // Has to follow SetObjectCount, whose value it reads back: a count of 5 with
        // kCountIsObjects gives 5, kOneObject gives 1, and other kinds give 0.
        info.SetSecondCount(kind == kCountIsObjects ? info.GetObjectCount() : kind == kOneObject ? 1 : 0);
        info.SetEntryIndex(fEntryCounter++);
        // Any severity other than fix and warning ends up among the errors; the plain tables below
        // are chosen in the same way.
        MessageList& list = severity == kFix ? fFixes : severity == kWarning ? fWarnings : fErrors;
        list.push_back(info);
        return;
    }
    // The severity's own number serves as the string id of its label.
    GString line = PoolText(severity);
    line += GString(": ");
    line += text;
    // A count of 3 adds " (3x)"; 1 and below add nothing.
    if (hasCount && count > 1) line += GString(" (" + std::to_string(count) + "x)");
    GTable<XAReportData>& table = severity == kFix ? fPlainFixes : severity == kWarning ? fPlainWarnings : fPlainErrors;
    table.Add(XAReportData(line, fCurrentActionID));
}

// Page -1 and an empty rectangle mark a row without a position, here and in the other methods that
// have none to give.
void GOInterpreteDBtoLibMessages::WriteErrorRowCount(ReportSeverity severity, const GString& text, int32_t count,
                                                     ObjectCountEnum kind) {
    AddRow(severity, text, true, count, -1, GRect(), kind);
}

void GOInterpreteDBtoLibMessages::WriteErrorRowText(ReportSeverity severity, const GString& text,
                                                    ObjectCountEnum kind) {
    AddRow(severity, text, false, 0, -1, GRect(), kind);
}

// The unnamed number is ignored; the row carries no count.
void GOInterpreteDBtoLibMessages::WriteErrorRowAt(ReportSeverity severity, const GString& text, int32_t, int32_t page,
                                                  const GRect& rect, ObjectCountEnum kind) {
    AddRow(severity, text, false, 0, page, rect, kind);
}

void GOInterpreteDBtoLibMessages::WriteErrorRowCountAt(ReportSeverity severity, const GString& text, int32_t count,
                                                       int32_t, int32_t page, const GRect& rect, ObjectCountEnum kind) {
    AddRow(severity, text, true, count, page, rect, kind);
}

// Gives the same row as WriteErrorRowCount; the plain variants are not treated differently here.
void GOInterpreteDBtoLibMessages::WriteErrorRowCountPlain(ReportSeverity severity, const GString& text, int32_t count,
                                                          ObjectCountEnum kind) {
    AddRow(severity, text, true, count, -1, GRect(), kind);
}

void GOInterpreteDBtoLibMessages::WriteErrorRowCountAtPlain(ReportSeverity severity, const GString& text, int32_t count,
                                                            int32_t, int32_t page, const GRect& rect,
                                                            ObjectCountEnum kind) {
    AddRow(severity, text, true, count, page, rect, kind);
}

// The two texts are joined by one space into a single message, with no count.
void GOInterpreteDBtoLibMessages::WriteErrorRowPair(ReportSeverity severity, const GString& textA, const GString& textB,
                                                    ObjectCountEnum kind) {
    AddRow(severity, textA + GString(" ") + textB, false, 0, -1, GRect(), kind);
}

// In a plain line the count follows the joined texts, as in "A B (3x)".
void GOInterpreteDBtoLibMessages::WriteErrorRowPairCount(ReportSeverity severity, const GString& textA,
                                                         const GString& textB, int32_t count, ObjectCountEnum kind) {
    AddRow(severity, textA + GString(" ") + textB, true, count, -1, GRect(), kind);
}
