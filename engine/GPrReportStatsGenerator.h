#pragma once
#include <cstdint>
#include <vector>

#include "GrReportGenerator.h"

class GrReportItem;

// A report generator that writes nothing: it counts the findings of a run by category and
// indexes them for the task's statistics messages, its status and routing, and for the
// result recorded in a certificate.
//
// Statistics categories: 0 errors, 1 warnings, 2 fixes, 3 sign-offs, 4 critical failures,
// 5 non-critical failures. Each category keeps the positions of its items in the sorted
// item table, so an item is found by (category, index) wherever the report order put it.
class GPrReportStatsGenerator : public GrReportGenerator {
public:
    enum Category : int32_t {
        kErrors,
        kWarnings,
        kFixes,
        kSignOffs,
        kCriticalFailures,
        kNonCriticalFailures,
        kNumCategories,
    };

    explicit GPrReportStatsGenerator(GrRDBChain* chain) : GrReportGenerator(chain) {}

    // The index-th item of a statistics category, or null.
    GrReportItem* GetItem(int32_t category, int32_t index) const;
    // The statistics category of a report item, or -1 when it counts in none.
    static int32_t GetStatisticsCategory(int32_t reportCategory, int32_t warningLevel);

protected:
    void WriteReport() override;

private:
    std::vector<size_t> fPositions[kNumCategories];
};
