#pragma once
#include <cstdint>

#include "GContainers.h"
#include "GString.h"
#include "GrReportGenerator.h"

class GBuffer;
class GsmPreflightData;

// Summaries of a generator's result, after Generate.
// The certification status code of the result: 3 errors or critical failures, 5 no
// errors or warnings, 4 warnings.
int32_t GetPreflightDocumentStatus(const GrReportGenerator& generator);
// One line: "2 errors, 1 warning, 3 fixes"; "No errors or warnings, 2 fixes".
GString FormatReportResultSummary(const GrReportGenerator& generator);

// A report writer that collects the messages of the items into six lists (one list may
// serve several). It lists items in the order the findings were met, unsorted, and
// leaves the counts of the walk in place.
class GrStringReportGenerator : public GrReportGenerator {
public:
    using GrReportGenerator::GrReportGenerator;

    // Stores the lists (not owned, all required) and runs Generate.
    virtual void GenerateLists(GTable<GString>& errors, GTable<GString>& warnings, GTable<GString>& fixes,
                               GTable<GString>& nonCriticalFailures, GTable<GString>& criticalFailures,
                               GTable<GString>& signOffs);

protected:
    void WriteReport() override;

private:
    GTable<GString>* fErrors = nullptr;
    GTable<GString>* fWarnings = nullptr;
    GTable<GString>* fFixes = nullptr;
    GTable<GString>* fNonCriticalFailures = nullptr;
    GTable<GString>* fCriticalFailures = nullptr;
    GTable<GString>* fSignOffs = nullptr;
};

// Stores a run's findings and result in a preflight certificate of the document's
// certification data: the chain's preflight database (as version 2) and its sign-off
// database, then the result kind (3 errors, 4 warnings only, 5 clean) with the one-line
// summary of the findings.
void RecordPreflightResultInCertificate(GrRDBChain* chain, GsmPreflightData& data, const GBuffer& certificateID);
