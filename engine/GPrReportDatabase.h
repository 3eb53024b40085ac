#pragma once
#include <cstdint>
#include <memory>

#include "GPathName.h"

class GODocument;
class GPrExtractPreflightReport;
class GPrReportStats;
class GPrReportV1Query;
class GPrReportV2Query;
class GrRDBChain;

// A request to re-link a PDF report to its processed document.
class GPrReportLinkInfo {
public:
    const GPathName& GetReportFile() const { return fReportFile; }
    void SetReportFile(const GPathName& path) { fReportFile = path; }
    GODocument* GetDocument() const { return fDocument; }
    void SetDocument(GODocument* document) { fDocument = document; }
    // The report's place; its folder is the base of the relative link.
    const GPathName& GetReportLocation() const { return fReportLocation; }
    void SetReportLocation(const GPathName& path) { fReportLocation = path; }

private:
    GPathName fReportFile;
    GODocument* fDocument = nullptr;
    GPathName fReportLocation;
};

// Direct access to findings databases, as the engine facade offers it.
class GPrReportDatabaseAccess {
public:
    // A query over a run's findings (the document locates objects; may be null).
    static std::unique_ptr<GPrReportV2Query> CreateReportV2Query(GrRDBChain* chain, GODocument* document);
    // A query over the older (version 1) findings a document carries; GDCException 2201
    // when it holds none that can be read.
    static std::unique_ptr<GPrReportV1Query> CreateReportV1Query(GODocument* document);
    // The six counts of a run's findings.
    static void GetReportStats(GrRDBChain* chain, GPrReportStats& stats);
    // The counts of the older findings a document carries: errors, warnings and fixes
    // (sign-offs and failures do not exist there and count 0). GDCException 2201 when the
    // document holds none that can be read.
    static void GetReportStatsV1(GODocument* document, GPrReportStats& stats);
    // A findings database that holds one library message (10000000 + id) of a report
    // category, logged by a configuration of the given warning level.
    static void CreateMessageReport(std::unique_ptr<GrRDBChain>& out, const GPathName& path, int32_t id,
                                    int32_t category, int32_t type);
    // Points the report's file information and every link action's file at the
    // processed document, relative to the report's folder, and saves the report.
    // GDCException 2201 without a report file, 3401 when the report has no private
    // dictionary.
    static void UpdateReportDocumentLinks(const class GPrReportLinkInfo& info);
    // The findings database of the preflight certificate of the record's document, written
    // to saved database files: an older-format database (a PDF file that holds older
    // findings, read with CreateReportV1Query on a document opened from it) becomes the
    // record's file (kind 1),
    // a current one a chain with its sign-off database when the certificate holds one
    // (kind 2). GDCException 3403 when the certificate holds no findings database, 2201
    // without a document.
    static void ExtractReportDatabase(GPrExtractPreflightReport& report);
};
