#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GrObjectID.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"

class GrReportItem;

// Caps how many report items of each severity a report lists and makes the note item
// that says a list was cut. It is a findings database of its own, so that the notes have
// configurations, texts and object identifiers apart from the run's findings.
//
// Severities: 0 critical failures, 1 non-critical failures, 2 errors, 3 warnings,
// 4 fixes, 5 other findings (no note).
class GrLimitedReportDatabase : public GrReportDatabase {
public:
    static constexpr int32_t kNumSeverities = 6;
    static constexpr int32_t kDefaultLimit = 1000;

    GrLimitedReportDatabase();
    ~GrLimitedReportDatabase() override;

    // The default limit: the preference "TarvexReport"/"MaxNumReportItems", else 1000.
    static int32_t GetDefaultReportItemLimit();

    int32_t GetReportItemLimit(int32_t severity) const;
    void SetReportItemLimit(int32_t severity, int32_t limit);
    void SetAllReportItemLimits(int32_t limit);

    static int32_t GetSeverityIndex(const GrReportItem& item);
    // True when the severity's limit is not negative and count has reached it.
    bool IsReportItemLimitReached(int32_t severity, int32_t count) const;
    // The note of a severity, made once (null afterwards, and for severity 5).
    std::unique_ptr<GrReportItem> CreateLimitNoteItem(int32_t severity);

private:
    GrRecordConfigMgr fNoteConfigMgr;
    int32_t fLimits[kNumSeverities];
    GrRecordConfiguration* fNoteConfigurations[kNumSeverities] = {};
    std::vector<std::unique_ptr<GrReportID>> fReportIDs;
};
