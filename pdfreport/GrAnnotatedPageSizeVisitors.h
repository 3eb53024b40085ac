#pragma once
#include "GGeometry.h"

class GOVTable;

// The visitors that bring pages larger than a maximum size (in either orientation) down to
// it, for a report made for viewing only.
namespace GrAnnotatedReportSupport {
void AppendPageSizeVisitors(GOVTable& table, long boxType, const GSize& maximumSize);
void AppendScaleForOrientation(GOVTable& table, long boxType, const GSize& size, long selectAction);
void AppendOrientationSelection(GOVTable& table, long boxType, long selectAction);
void AppendOversizeSelection(GOVTable& table, long boxType, const GSize& size);
}  // namespace GrAnnotatedReportSupport
