#pragma once
#include <cstdint>

#include "GProgress.h"

// The engine's progress receiver. The engine's progress centre hands it the fraction of
// the work done (0.0 to 1.0), the page number and page count, and the phase code:
// -1 initializing, -2 processing the document, -3 processing pages, -4 idle, -5 saving
// the PDF document, -6 processing a report, -7 saving a PDF report, -8 saving an XML
// report, -9 reading a report database.
class GPrProgressor : public GProgressor {
public:
    GPrProgressor() = default;
    ~GPrProgressor() override = default;
    // True asks the engine to abort.
    virtual bool Progress(double fraction, int32_t page, int32_t pageCount, int32_t phase) = 0;
};
