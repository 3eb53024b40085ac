#pragma once
#include <cstdint>
#include <vector>

#include "GOVLoggers.h"
#include "GString.h"

class GADoc;

// The change logger of the certification workflow: every change a fix makes is collected
// (the fixing action, the document and page it changed, the areas before and after), and
// after a run the changes of the processed document become records of the active session's
// edit history (WriteEditLog): one record per fixing action, with the pages it changed and
// the changed areas on each page.
//
// The collection belongs to one run: the run empties it before its visitors start and
// writes (or, for a document that is not certified, drops) what its document collected, so
// that nothing carries over to the next input of a job.
class GOVChangeLoggerCertify : public GOVChangeLogger {
public:
    struct Record {
        int32_t actionID = 0;
        GString description;       // the fixing action's title
        int32_t editingZones = 0;  // the action's editing zones
        long documentID = -1;      // the low-level document changed (-1: not known)
        int32_t pageIndex = -1;    // -1: the document as a whole
        GRect before;
        GRect after;
    };
    const std::vector<Record>& GetRecords() const { return fRecords; }
    void ClearRecords() { fRecords.clear(); }

    // The installed change logger when it is this kind, else null.
    static GOVChangeLoggerCertify* GetCertifyInstance();

    // Appends the collected changes of the document to its active session's edit log and
    // removes them from the collection (changes of other documents stay). Answers the
    // number of edit-log records written. A document that is not certified gets nothing;
    // its changes are dropped as well.
    long WriteEditLog(GADoc& doc);

protected:
    void LogChangeSelf(const GOVisitorBase& visitor, const GRect& before, const GRect& after) override;

private:
    std::vector<Record> fRecords;
};
