#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GGeometry.h"
#include "GRange.h"
#include "GrReportCategory.h"

class GmProfile;
class GrLimitedReportDatabase;
class GrLoggedValues;
class GrRDBChain;
class GrRecordConfiguration;
class GrReportDatabase;
class GrReportItem;
struct GrSealmarkWorkflowInfo;

// The counts of a report. Every count is a number of report items, not of occurrences.
struct GrReportStatistics {
    int32_t criticalFailures = 0;     // category 14, and category 15 at level 3
    int32_t nonCriticalFailures = 0;  // category 15 at level 2
    int32_t errors = 0;               // category 3 at level 3
    int32_t warnings = 0;             // category 3 at level 2
    int32_t fixes = 0;                // category 2
    int32_t signOffs = 0;             // category 16
    int32_t perCategory[GrReportCategory::kNumCategories] = {};
    bool errorsInDocument = false;  // some error occurred off the pages
    bool errorsOnPages = false;     // some error occurred on a page
    GRange errorPages;              // the pages (numbers from 1) errors occurred on

    void Reset() { *this = GrReportStatistics(); }
    // The counter of an item of `category` at warning `level`; null when none counts it.
    int32_t* CounterOf(int32_t category, int32_t level);
    const int32_t* CounterOf(int32_t category, int32_t level) const {
        return const_cast<GrReportStatistics*>(this)->CounterOf(category, level);
    }
};

// The base of every report writer: walks the findings database of a run into report
// items (one item groups the occurrences of one configuration that belong together),
// limits them per severity, counts them and sorts them into the report order. The counts
// decide whether a document passed preflight, its status and its routing.
//
// Use: construct, optionally set limits, profile copy and workflow record, Generate
// once, read the results, destroy. The findings database must outlive the generator.
class GrReportGenerator {
public:
    explicit GrReportGenerator(GrRDBChain* chain);
    explicit GrReportGenerator(GrReportDatabase* database);
    virtual ~GrReportGenerator();
    GrReportGenerator(const GrReportGenerator&) = delete;
    GrReportGenerator& operator=(const GrReportGenerator&) = delete;

    // Builds the items and writes the report (0.05 of the progress for reading the
    // findings, 0.95 for writing).
    virtual void Generate();
    // No errors and no critical failures.
    virtual bool IsPreflightOK() const;
    // No warnings, errors or critical failures.
    bool HasNoErrorsOrWarnings() const;

    const GrReportStatistics& GetStatistics() const { return fStatistics; }
    int32_t GetNumCriticalFailures() const { return fStatistics.criticalFailures; }
    int32_t GetNumNonCriticalFailures() const { return fStatistics.nonCriticalFailures; }
    int32_t GetNumErrors() const { return fStatistics.errors; }
    int32_t GetNumWarnings() const { return fStatistics.warnings; }
    int32_t GetNumFixes() const { return fStatistics.fixes; }
    int32_t GetNumSignOffs() const { return fStatistics.signOffs; }
    int32_t GetCategoryCount(int32_t category) const;

    // The profile copy shown in a report (taken over; the previous one is deleted).
    void SetProfile(std::unique_ptr<GmProfile> profile);
    GmProfile* GetProfile() const { return fProfile.get(); }
    // The workflow record shown in a report (taken over; the previous one is destroyed).
    void SetSealmarkWorkflowInfo(GrSealmarkWorkflowInfo* info);
    GrSealmarkWorkflowInfo* GetSealmarkWorkflowInfo() const { return fWorkflowInfo; }

    GrLimitedReportDatabase& GetLimitedReportDatabase() { return *fLimitedDatabase; }
    // Sets all six item limits (-1: no limit).
    void SetMaxNumReportItems(int32_t limit);

    // The items of a configuration, in creation order (made empty on first request).
    std::vector<GrReportItem*>& GetItemsForConfiguration(GrRecordConfiguration* configuration);
    // The items in report order (filled by SortItems).
    const std::vector<GrReportItem*>& GetSortedItems() const { return fSortedItems; }

    GrRDBChain* GetChain() const { return fChain; }
    GrReportDatabase* GetDatabase() const { return fDatabase; }

protected:
    virtual void WriteReport() = 0;
    // Recounts the items and sorts them into report order; every WriteReport calls it
    // before reading the sorted items or the counts.
    void SortItems();
    // The item tables in the order their configurations were first met.
    size_t GetNumItemTables() const { return fItemTables.size(); }
    const std::vector<GrReportItem*>& GetItemTable(size_t index) const { return fItemTables[index].second; }

private:
    void AddLoggedValues(GrRecordConfiguration* configuration, const GTable<GrLoggedValues*>& logs, int32_t pageIndex,
                         const GRect& bbox);
    int32_t GetCountFor(const GrReportItem& item) const;
    void Add(const GrReportItem& item);

    GrRDBChain* fChain = nullptr;
    GrReportDatabase* fDatabase = nullptr;
    std::vector<std::pair<GrRecordConfiguration*, std::vector<GrReportItem*>>> fItemTables;
    GDict<GrRecordConfiguration*, size_t> fItemTableIndex;
    std::vector<GrReportItem*> fSortedItems;
    GrReportStatistics fStatistics;
    GrSealmarkWorkflowInfo* fWorkflowInfo = nullptr;
    std::unique_ptr<GrLimitedReportDatabase> fLimitedDatabase;
    std::unique_ptr<GmProfile> fProfile;
};
