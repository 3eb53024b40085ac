#pragma once
#include <cstdint>

#include "GProgress.h"

// Phases of the engine's work, as reported with each progress report.
enum GPrProgressPhase : int32_t {
    kGPrPhaseInitializing = -1,
    kGPrPhaseProcessingDocument = -2,
    kGPrPhaseProcessingPages = -3,
    kGPrPhaseIdle = -4,
    kGPrPhaseSavingPDF = -5,
    kGPrPhaseProcessingReport = -6,
    kGPrPhaseSavingPDFReport = -7,
    kGPrPhaseSavingXMLReport = -8,
    kGPrPhaseReadingReportDatabase = -9,
};

// The receiver of the engine's progress: every end of a progress range is reported with the
// fraction done of the whole stack (0..1), the page being visited (1-based; 0 when none), the
// document's page count (0 when none) and the phase. Returning true asks the engine to abort.
class GPrProgressor : public GProgressor {
public:
    ~GPrProgressor() override = default;
    virtual bool Progress(double fraction, uint32_t pageNumber, uint32_t pageCount, int32_t phase) = 0;
};
