#pragma once
// Builds older findings (version 1, XAReportDatabase) in a document, as older versions of
// the program left them. Header only: the tests that use it link the object tools.
#include <cstdint>

#include "GADoc.h"
#include "GRange.h"
#include "XAReportDatabase.h"

class V1FindingsBuilder {
public:
    // New, empty older findings in the document (replacing any there).
    explicit V1FindingsBuilder(const GADoc& doc) : fDatabase(doc, true, false) {}

    XAReportDatabase& Database() { return fDatabase; }

    // A record of the system's own kinds (0 incomplete, 1 cancelled, 7 to 18 read
    // problems): one entry, with a count (key 8) and a number (key 17) when not negative.
    V1FindingsBuilder& SystemRecord(int32_t id, int32_t count = -1, int32_t value = -1) {
        XAReportRecord record = fDatabase.AddRecord(id);
        record.AddEntry(id);
        if (count >= 0) record.Put(XAReportName::kOccurences, count);
        if (value >= 0) record.Put(XAReportName::kValue, value);
        return *this;
    }

    // A finding of an action in its own section: its kind (XAReportName::kError, kWarning,
    // kChange, kInform), message text id (0: none), count (negative: none), page index
    // (negative: none), number of occurrences and the version of the program that wrote it.
    V1FindingsBuilder& Finding(int32_t actionID, int32_t kind, int32_t textID = 0, int32_t count = -1,
                               int32_t pageIndex = -1, int32_t occurrences = 0, long version = 1) {
        XAReportRecord record = fDatabase.AddRecord(actionID);
        record.AddEntry(actionID, version);
        record.Put(XAReportName::kActionType, XAReportName(kind));
        if (textID != 0) record.Put(XAReportName::kValue2, textID);
        if (count >= 0) record.Put(XAReportName::kOccurences, count);
        if (pageIndex >= 0) record.Put(XAReportName::kReference, XAReportReference(pageIndex, GRect(10, 10, 50, 30)));
        for (int32_t i = 0; i < occurrences; ++i) {
            GOReportRecordBase occurrence = record.AddSubRecord();
            occurrence.Put(XAReportName::kOccurences, i + 1);
            if (i % 2 == 0)
                occurrence.Put(XAReportName::kReference, XAReportReference(i, GRect(i, i, i + 10, i + 10)));
            else
                occurrence.Put(25, i);
        }
        return *this;
    }

    // An entry of the system's problem list (record 3): its kind, the text id of its name
    // (0: none), the action it names (0: none), its count (negative: none) and either a
    // page index (not negative) or a page range (not empty).
    V1FindingsBuilder& Problem(int32_t kind, int32_t nameID, int32_t actionID = 0, int32_t count = -1,
                               int32_t pageIndex = -1, const GRange& pages = GRange()) {
        XAReportRecord record = fDatabase.AddRecord(3);
        record.AddEntry(3);
        record.Put(XAReportName::kActionType, XAReportName(kind));
        if (nameID != 0) record.Put(XAReportName::kValue2, nameID);
        if (actionID != 0) record.Put(XAReportName::kValue, actionID);
        if (count >= 0) record.Put(XAReportName::kOccurences, count);
        if (pageIndex >= 0) record.Put(XAReportName::kReference, XAReportReference(pageIndex, GRect(1, 2, 3, 4)));
        if (!pages.IsEmpty()) record.Put(XAReportName::kPageRange, pages);
        return *this;
    }

    V1FindingsBuilder& SingleError(int32_t stringID) {
        fDatabase.SetSingleErrorString(stringID);
        return *this;
    }

private:
    XAReportDatabase fDatabase;
};
