#pragma once
#include <cstdint>
#include <vector>
#include <memory>

#include "GContainers.h"
#include "GNonCopyable.h"
#include "GODBInterpreter.h"
#include "GODBInterpreterRecords.h"
#include "XAReportDatabase.h"

class GOVisitorBase;

// Turns older (version 1) findings into error, warning and fix messages a host fetches one
// by one.
//
// Attached mode (AttachDatabase … DetachDatabase): the database's actions are interpreted
// lazily, one at a time in the database's order, until the message asked for exists; each
// action writes its rows through this interpreter, which must be the current one
// (GODBInterpreter::SetInstance) while questions are asked. Rows become message records in
// three lists (301000 fixes, 301001 warnings, anything else errors).
//
// Plain mode (no database attached): rows become texts "<severity>: <text>[ (<n>x)]";
// CollectMessages walks a whole database that way.
//
// Actions are created from the action registry by id. Ids without a registered action
// write the rows of the system's own records (0 processing incomplete, 1 cancelled,
// 3 problem list, 7 to 18 read problems); other ids and inform actions write nothing.
class GOInterpreteDBtoLibMessages : public GODBInterpreter, GNonCopyable {
public:
    GOInterpreteDBtoLibMessages();
    ~GOInterpreteDBtoLibMessages() override;

    // Takes the database over and starts attached mode; true.
    bool AttachDatabase(XAReportDatabase* database);
    // Deletes the database and the current message and leaves attached mode; the message
    // lists keep what they hold.
    void DetachDatabase();
    bool IsAttached() const { return fAttached; }

    bool HasError(int32_t index) { return InterpretUntil(fErrors, index); }
    bool HasWarning(int32_t index) { return InterpretUntil(fWarnings, index); }
    bool HasFix(int32_t index) { return InterpretUntil(fFixes, index); }
    // The index-th message with the number of its occurrences; false when there is none.
    bool GetError(GOErrorWarningInfoSummary& summary, int32_t index) { return GetMessage(fErrors, summary, index); }
    bool GetWarning(GOErrorWarningInfoSummary& summary, int32_t index) { return GetMessage(fWarnings, summary, index); }
    bool GetFix(GOErrorWarningInfoSummary& summary, int32_t index) { return GetMessage(fFixes, summary, index); }
    // Page, box and count of occurrence n of the message read last.
    bool GetMessageOccurrence(GOErrorWarningInfo& info, int32_t n);

    // Plain mode: every message of the database as text; the tables are emptied first.
    // The result is false when an action failed to report or the system's problem list
    // was written.
    bool CollectMessages(XAReportDatabase* database, GTable<XAReportData>& errors, GTable<XAReportData>& warnings,
                         GTable<XAReportData>& fixes);
    // The page information the document-information actions (1208, 1213) recorded; takes
    // the database over. For an interpreter without a database attached.
    void GetFileInfoFilters(XAReportDatabase* database, GOFileInfoFiltersPages& filter);

    // Registers the table-text report's four string tables (as the report layer does) and
    // sets, or clears, the process-wide registered flag.
    static void RegisterLibMessageStringPools();
    static void UnregisterLibMessageStringPools();
    static bool AreLibMessageStringPoolsRegistered();

    // GODBInterpreter.
    void WriteDocInfoPageRange(const GString& label, const GRange& pages) override;
    void WriteDocInfoNumber(const GString& label, int32_t value) override;
    void WriteDocInfoText(int32_t labelID, int32_t valueID) override;
    void WriteColorString(int32_t labelID, GString value) override;
    GODB_DECLARE_ERROR_ROW_WRITERS();

    // The string ids of the document-information rows the page filter understands.
    enum DocInfoID : int32_t {
        kLabelFilterA = 302006,
        kLabelFilterB = 302007,
        kLabelFirstFlag = 302008,
        kLabelSecondFlag = 302009,
        kValueFirstFlagOn = 300502,
        kValueNoFilter = 300509,
        kValueSecondFlagOn = 4502,
    };

private:
    using MessageList = std::vector<GOErrorWarningInfo>;
    // Interprets pending actions until the list holds the index (then the single error
    // string once); whether it does.
    bool InterpretUntil(MessageList& list, int32_t index);
    bool GetMessage(MessageList& list, GOErrorWarningInfoSummary& summary, int32_t index);
    // One action's records: by its registered action, or by the system's record table.
    bool InterpretAction(XAReportDatabase& database, int32_t actionID);
    bool AskActionToReport(XAReportDatabase& database, GOVisitorBase& action);
    bool InterpretRecordsWithoutAction(XAReportDatabase& database, int32_t id);
    void WriteRecordMessage(ReportSeverity severity, int32_t stringID, const XAReportRecord& record);
    bool InterpretDatabase(XAReportDatabase& database);
    void WriteSingleErrorString(const XAReportDatabase& database);
    // Files one row: a message record (attached) or a text (plain).
    void AddRow(ReportSeverity severity, const GString& text, bool hasCount, int32_t count, int32_t page,
                const GRect& rect, ObjectCountEnum kind);

    GTable<XAReportData> fPlainErrors;
    GTable<XAReportData> fPlainWarnings;
    GTable<XAReportData> fPlainFixes;
    std::unique_ptr<XAReportDatabase> fDatabase;
    bool fAttached = false;
    std::unique_ptr<GTable<int32_t>> fPendingActionIDs;
    std::unique_ptr<GOErrorWarningInfo> fCurrentMessage;
    int32_t fEntryCounter = 0;
    MessageList fErrors;
    MessageList fWarnings;
    MessageList fFixes;
    std::unique_ptr<GOFileInfoFiltersPages> fPageFilter;
    int32_t fCurrentActionID = -1;
    bool fSingleErrorWritten = false;
};
