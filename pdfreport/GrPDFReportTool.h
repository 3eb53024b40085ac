#pragma once
#include "GrReportTools.h"

// The report tool of PDF report layouts (tool id 0): writes the layout-driven PDF report
// of a run into a new PDF document, saves it at the report path and hands out a document
// over it.
//
// The handed-out document owns the report: it stays open until the caller deletes it.
class GrPDFReportTool : public GrReportTool {
public:
    std::unique_ptr<GODocument>& Run(std::unique_ptr<GODocument>& output, const GrCreateReportInfo& info,
                                     int32_t& result) override;
};
