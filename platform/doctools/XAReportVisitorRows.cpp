// The rows a visitor writes for its older findings by default (GOVisitorLogging.h).
#include <string>

#include "GODBInterpreter.h"
#include "GOVisitorIdentity.h"
#include "GOVisitorLogging.h"
#include "GStringPool.h"
#include "XAReportRecord.h"

// Writes one row for each error, warning or change entry in the section of the record's action.
// The result is false once an error was among them; warnings and changes leave it true. Without an
// interpreter nothing is written and the result is true.
bool GOVisitorDefaultLogging::WriteReport(XAReportRecord& record) {
    GODBInterpreter* interpreter = GODBInterpreter::GetInstance();
    if (!interpreter) return true;
    GString title;
    if (const auto* identity = dynamic_cast<const GOVisitorIdentity*>(this)) identity->GetTitle(title);
    GStringPool& pool = GStringPool::GetInstance();
    bool ok = true;
    const int32_t section = record.GetActionID();
    const int32_t entries = record.GetNumEntries(section);
    for (int32_t i = 0; i < entries; ++i) {
        if (!record.Set(section, i)) continue;
        // Declared inside the loop so that an entry without a kind stays kNone and is skipped
        // below, instead of inheriting the kind of the entry before it.
        XAReportName kind;
        record.Get(XAReportName::kActionType, kind);
        GODBInterpreter::ReportSeverity severity;
        switch (kind.GetID()) {
            case XAReportName::kError:
                severity = GODBInterpreter::kError;
                break;
            case XAReportName::kWarning:
                severity = GODBInterpreter::kWarning;
                break;
            case XAReportName::kChange:
                severity = GODBInterpreter::kFix;
                break;
            default:
                continue;  // informational entries are not findings
        }
        GString text;
        int32_t textID = 0;
        // An entry can name its own text by string pool id. When it has none, or the pool's text
        // is empty, the visitor's title stands in; that is empty for a visitor without
        // GOVisitorIdentity.
        if (record.Get(XAReportName::kValue2, textID)) text = pool.GetString(textID);
        if (text.IsEmpty()) text = title;
        int32_t count = 0;
        // A stored count of zero or less is treated like a missing one, and the row is written as
        // a single object.
        const bool counted = record.Get(XAReportName::kOccurences, count) && count > 0;
        XAReportReference reference;
        GRange pages;
        if (record.Get(XAReportName::kReference, reference)) {
            // References count pages from 0 and rows from 1: index 4 is written as page 5.
            const int32_t page = reference.GetPageIndex() + 1;
            if (counted)
                interpreter->WriteErrorRowCountAt(severity, text, count, 1, page, reference.GetBBox(),
                                                  GODBInterpreter::kCountIsObjects);
            else
                interpreter->WriteErrorRowAt(severity, text, 1, page, reference.GetBBox(), GODBInterpreter::kOneObject);
        } else {
            // The page range is used only for entries without a reference, and it goes into the
            // text itself: the pool's pattern receives the finding's text and the pages as its
            // parameters.
            if (record.Get(XAReportName::kPageRange, pages) && !pages.IsEmpty()) {
                GString withPages(pool.GetString(GODBInterpreter::kTextNamePages));
                withPages.SubstituteParams(text, pages.ToString(1));
                text = withPages;
            }
            if (counted)
                interpreter->WriteErrorRowCount(severity, text, count, GODBInterpreter::kCountIsObjects);
            else
                interpreter->WriteErrorRowText(severity, text, GODBInterpreter::kOneObject);
        }
        if (severity == GODBInterpreter::kError) ok = false;
    }
    return ok;
}
