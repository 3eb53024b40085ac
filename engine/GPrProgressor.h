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

// The engine's progress receiver. The engine's progress centre hands it, at every end of a
// progress range, the fraction of the work done (0.0 to 1.0, of the whole stack of ranges),
// the page number (1-based; 0 when no page is being visited), the page count (0 when none)
// and the phase code (GPrProgressPhase).
class GPrProgressor : public GProgressor {
public:
    GPrProgressor() = default;
    ~GPrProgressor() override = default;
    // True asks the engine to abort.
    virtual bool Progress(double fraction, int32_t page, int32_t pageCount, int32_t phase) = 0;
};
