#pragma once
#include "GrXMLReportGenerator.h"

// The second XML report format: root "BrenmoorReport", constants and variables as
// elements named by an attribute ("Const", "Var"), and the objects of an entry grouped
// into "Instance" elements: objects whose values are the same value objects are written
// once, with all their Locations. Groups appear in the order they were first met.
class GrXMLReportGeneratorV2 : public GrXMLReportGenerator {
public:
    using GrXMLReportGenerator::GrXMLReportGenerator;

protected:
    const char* GetRootElementName() const override { return "BrenmoorReport"; }
    void WriteDTD() override;
    void WriteConstants(const GrReportItem& item) override;
    void WriteOccurrences(const GrReportItem& item) override;

    void BeginColorSpace(const GrReportItem& item, int32_t objectIndex) override;
    void EndColorSpace(const GrReportItem& item) override;
    void AddLabelRow(const GString& label) override;
    void AddRow(const GString& label, const GString& value) override;

private:
    void WriteVar(const char* name, const GString& text);
};
