#pragma once
#include "GrXMLReportGenerator.h"

// The second XML report format: root "BrenmoorReport", constants and variables as
// elements named by an attribute ("Const", "Var"), and the objects of an entry grouped
// into "Instance" elements: objects whose values are the same value objects are written
// once, with all their Locations. Groups appear in the order they were first met.
class GrXMLReportGeneratorV2 : public GrXMLReportFormat<2> {
public:
    using GrXMLReportFormat::GrXMLReportFormat;

protected:
    GR_DECLARE_XML_REPORT_FORMAT();

private:
    void WriteVar(const char* name, const GString& text);
};
