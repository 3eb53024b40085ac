/*
 * Keeps the process-wide current interpreter and turns error rows into calls of virtual writers,
 * which do nothing unless a subclass overrides them. The first interpreter constructed adds the
 * row texts to the string pool, where the row methods later look them up by id.
 * WriteProblemListRows walks a report record, gets action titles through GOActionRegistry, and
 * picks one of four writers by whether an entry has a page reference and whether its count exceeds
 * one.
 */
#include "GODBInterpreter.h"

#include <atomic>
#include <mutex>

#include <climits>
#include <memory>
#include <string>

#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GStringPool.h"
#include "XAReportRecord.h"

namespace {
// Not owned, and the atomic protects only the pointer: an interpreter must be replaced or cleared
// here before it is destroyed, since the base destructor leaves this value alone.
std::atomic<GODBInterpreter*> gCurrent{nullptr};
}

GODBInterpreter::GODBInterpreter() {
    // Interpreters may be constructed on several threads at once; call_once lets one add the texts
    // while the others wait until they are in.
    static std::once_flag once;
    std::call_once(once, &GODBInterpreter::AddRowTexts);
}

void GODBInterpreter::AddRowTexts() {
    static const GStringPoolEntry kTexts[] = {
        {kFix, "Fix"},
        {kWarning, "Warning"},
        {kError, "Error"},
        {kTextProcessingIncomplete, "The document could not be processed completely"},
        {kTextPreflightCancelled, "The preflight was cancelled before it ended"},
        {308301, "The document structure could not be read completely"},
        {308302, "Fonts could not be read completely"},
        {308303, "Images could not be read completely"},
        {308304, "Colour spaces could not be read completely"},
        {308305, "Page contents could not be read completely"},
        {308306, "Annotations or form fields could not be read completely"},
        {kTextNameTitle, "%1 (%2)"},
        {kTextNameTitlePages, "%1 (%2) on page %3"},
        {kTextNamePages, "%1 on page %2"},
        {kTextName, "%1"},
        {kTextUnknownProblem, "Unknown problem"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}

GODBInterpreter* GODBInterpreter::GetInstance() {
    return gCurrent.load();
}
void GODBInterpreter::SetInstance(GODBInterpreter* interpreter) {
    gCurrent.store(interpreter);
}
// A single exchange, so a caller that later puts the returned interpreter back cannot miss a
// change made between a separate load and store.
GODBInterpreter* GODBInterpreter::SwapInstance(GODBInterpreter* interpreter) {
    return gCurrent.exchange(interpreter);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, const GString& text, ObjectCountEnum kind) {
    WriteErrorRowText(severity, text, kind);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind) {
    WriteErrorRowCount(severity, text, count, kind);
}

// The id is resolved to text here, so an overriding writer gets the same arguments as for a row
// given as text.
void GODBInterpreter::WriteErrorRow(ReportSeverity severity, int32_t textID, ObjectCountEnum kind) {
    WriteErrorRowText(severity, GStringPool::GetInstance().GetString(textID), kind);
}

void GODBInterpreter::WriteErrorRow(ReportSeverity severity, int32_t textID, int32_t count, ObjectCountEnum kind) {
    WriteErrorRowCount(severity, GStringPool::GetInstance().GetString(textID), count, kind);
}

namespace {

// Parameters fill the placeholders by position, so their order must follow the text:
// kTextNameTitlePages with Font, Check and 4 gives "Font (Check) on page 4".
GString ProblemText(int32_t id, const std::vector<GString>& params) {
    GString text = GStringPool::GetInstance().GetString(id);
    text.SubstituteParams(params);
    return text;
}

}  // namespace

void GODBInterpreter::WriteProblemListRows(XAReportRecord& record) {
    const int32_t section = 3;
    const int32_t entries = record.GetNumEntries(section);
    for (int32_t i = 0; i < entries; ++i) {
        // Set selects the entry that the Get calls below read; an entry that cannot be selected
        // gives no row.
        if (!record.Set(section, i)) continue;
        GString name;
        int32_t nameID = 0;
        if (record.Get(XAReportName::kValue2, nameID)) name = GStringPool::GetInstance().GetString(nameID);
        // Catches both a missing name id and an id whose text is empty.
        if (name.IsEmpty()) name = GStringPool::GetInstance().GetString(kTextUnknownProblem);
        GString title;
        int32_t actionID = 0;
        if (record.Get(XAReportName::kValue, actionID)) {
            // The registry hands over a clone, or null for an unknown or filtered id; the title
            // then stays empty and a text without parentheses is chosen.
            std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(actionID));
            if (action) action->GetTitle(title);
        }
        XAReportName kind;
        const ReportSeverity severity =
            record.Get(XAReportName::kActionType, kind) && kind == XAReportName(XAReportName::kError) ? kError
                                                                                                      : kWarning;
        // Starts at 0, which the tests below treat like 1: only a count of 2 or more is written as
        // a number.
        int32_t count = 0;
        record.Get(XAReportName::kOccurences, count);
        XAReportReference reference;
        GRange pages;
        // A reference takes precedence: the entry's page range is then not read. Page index 0 is
        // shown as page 1.
        if (record.Get(XAReportName::kReference, reference)) {
            // Stored data may hold any index: the page number never runs past the largest one.
            const int32_t page = reference.GetPageIndex() < INT32_MAX ? reference.GetPageIndex() + 1 : INT32_MAX;
            const GString pageText(std::to_string(page));
            const GString text = title.IsEmpty() ? ProblemText(kTextNamePages, {name, pageText})
                                                 : ProblemText(kTextNameTitlePages, {name, title, pageText});
            if (count > 1)
                WriteErrorRowCountAtPlain(severity, text, count, 1, page, reference.GetBBox(), kCountIsObjects);
            else
                WriteErrorRowAt(severity, text, 1, page, reference.GetBBox(), kOneObject);
            continue;
        }
        GString text;
        if (record.Get(XAReportName::kPageRange, pages)) {
            const GString rangeText = pages.ToString(1);
            text = title.IsEmpty() ? ProblemText(kTextNamePages, {name, rangeText})
                                   : ProblemText(kTextNameTitlePages, {name, title, rangeText});
        } else {
            text = title.IsEmpty() ? ProblemText(kTextName, {name}) : ProblemText(kTextNameTitle, {name, title});
        }
        if (count > 1)
            WriteErrorRowCount(severity, text, count, kCountIsObjects);
        else
            WriteErrorRowText(severity, text, kOneObject);
    }
}
