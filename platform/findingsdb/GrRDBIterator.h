#pragma once
#include <cstdint>
#include <vector>

#include "GContainers.h"
#include "GGeometry.h"

class GrReportDatabase;
class GrRecordConfiguration;
class GrLoggedValues;

// Walks a database's occurrences page by page: first those not on a page (-1), then
// page 0, 1, …; within a page configuration by configuration (in configuration order),
// each step giving all occurrences of one configuration on one page in logging order.
// The pointers stay owned by the database and valid while it is not changed.
class GrRDBIterator {
public:
    explicit GrRDBIterator(const GrReportDatabase* database);

    // Moves to the next step; false when there is none (also for a null database).
    bool Next();

    int32_t GetCurrentPageIndex() const { return fPage; }
    // The bounding box of the step's first occurrence that has one (an empty box when none).
    GRect GetFirstBBox() const;
    GrRecordConfiguration* GetCurrentConfiguration() const { return fConfig; }
    const GTable<GrLoggedValues*>& GetCurrentLogs() const { return fLogs; }

private:
    const GrReportDatabase* fDatabase;
    std::vector<size_t> fOrder;  // log indexes sorted by (page, configuration index, log index)
    size_t fPos = 0;
    int32_t fPage = -1;
    GrRecordConfiguration* fConfig = nullptr;
    GTable<GrLoggedValues*> fLogs;
};
