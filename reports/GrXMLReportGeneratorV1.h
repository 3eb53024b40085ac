#pragma once
#include "GrXMLReportGenerator.h"

// The XML report that jobs write: root "XMLReport", constants as "ConstantPairs", each
// object of an entry as an "Occurence" with its variables as "VarPairs", and the entry's
// distinct pages as trailing "Location" elements.
//
// The file always validates against its own type definition: a variable without a value
// and a label-only colour row get an empty value element, a colour entry's Locations
// follow all its messages, and the entry types include sign-offs, layers and log lines.
class GrXMLReportGeneratorV1 : public GrXMLReportFormat<1> {
public:
    using GrXMLReportFormat::GrXMLReportFormat;

protected:
    GR_DECLARE_XML_REPORT_FORMAT();
    void WriteLocations(const GrReportItem& item) override;
    void EndObject(const GrReportItem& item) override;

private:
    void WriteConstantPairs(const GrReportItem& item);
    void WriteVarPair(const char* name, const GString& value);
    void WriteValue(const GrValue* value);
};
