#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GADict.h"
#include "GBuffer.h"
#include "GGeometry.h"
#include "GRange.h"
#include "GString.h"

class GADoc;

// Where on one page an edit-log record changed the document.
class GcwEditLogPosition {
public:
    GcwEditLogPosition() = default;
    GcwEditLogPosition(int32_t pageIndex, std::vector<GRectBase<double>> rectangles)
        : fPageIndex(pageIndex), fRectangles(std::move(rectangles)) {}
    int32_t GetPageIndex() const { return fPageIndex; }
    const std::vector<GRectBase<double>>& GetRectangles() const { return fRectangles; }

private:
    int32_t fPageIndex = -1;
    std::vector<GRectBase<double>> fRectangles;
};

// One change of a session: a message (by string id, with the text as it was written for
// readers that do not know the id), the editing zones it touched, its pages and the places
// on them.
//   record: /MessageID int /Description text /EditingZones int /Pages [first count …]
//           /Positions [ << /Page int /Rects [ [l b r t] … ] >> … ]
class GcwEditLogRecord {
public:
    GcwEditLogRecord() = default;
    GcwEditLogRecord(int32_t messageID, int32_t editingZones) : fMessageID(messageID), fEditingZones(editingZones) {}

    int32_t GetMessageID() const { return fMessageID; }
    int32_t GetEditingZones() const { return fEditingZones; }
    void SetDescription(const GString& text) { fDescription = text; }
    // The description in a language: the text of the message id when the string pool has
    // it, else the text written with the record.
    GString GetDescription(const GBuffer& language) const;
    void SetPageRange(const GRange& pages) { fPages = pages; }
    const GRange& GetPageRange() const { return fPages; }
    void AddPosition(const GcwEditLogPosition& position) { fPositions.push_back(position); }
    const std::vector<GcwEditLogPosition>& GetPositions() const { return fPositions; }

    // Written into and read from a document.
    GADict Write(const GADoc& doc) const;
    static GcwEditLogRecord Read(const GADict& dict);

private:
    int32_t fMessageID = 0;
    int32_t fEditingZones = 0;
    GString fDescription;
    GRange fPages;
    std::vector<GcwEditLogPosition> fPositions;
};

// The application that made a record: /Application and /ApplicationLong of the record.
class GcwApplicationInfo {
public:
    GcwApplicationInfo() = default;
    GcwApplicationInfo(const GString& shortName, const GString& longName) : fShort(shortName), fLong(longName) {}
    const GString& GetShortName() const { return fShort; }
    const GString& GetLongName() const { return fLong; }

private:
    GString fShort;
    GString fLong;
};

// The edit log of one session (its /EditLog array).
class GcwEditLog {
public:
    explicit GcwEditLog(const GAArray& records);
    long GetCount() const;
    // False for an index outside the log or an entry that is no record.
    bool GetRecordByIndex(long index, GcwEditLogRecord& out) const;
    // False when the record names no application.
    bool GetApplicationInfoByIndex(long index, GcwApplicationInfo& out) const;

private:
    std::vector<GADict> fRecords;
};
