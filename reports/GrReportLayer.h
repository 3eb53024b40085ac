#pragma once
#include "GPathName.h"
#include "GString.h"

// The report layer: the process-wide services every report writer needs. Starts are
// counted: the first start brings the services up, the stop that balances it takes them
// down in reverse order; the XML layer wraps the report layer with the XML support.
bool InitializeReportLayer();
bool FinalizeReportLayer();
void InitializeXMLReportLayer();
bool FinalizeXMLReportLayer();
int GetReportLayerStartCount();
int GetXMLReportLayerStartCount();

// Services of libraries above the report library (text engine, report fonts, layouts)
// that the report layer brings up: started in registration order after the findings
// database and the report texts, stopped in reverse order before them. A service whose
// start counts takes part in the start's result. Registering takes effect at the next
// first start.
struct GrReportLayerService {
    const char* name;
    bool (*start)();
    void (*stop)();
    bool startCounts;
};
void RegisterReportLayerService(const GrReportLayerService& service);

// Process-wide settings of PDF reports.
// The file listing the fonts PDF reports may use (the alternate font list); empty: none.
void SetReportFontRepositoryPath(const GPathName& path);
GPathName GetReportFontRepositoryPath();
// Replaces the web-help URL template of report help links; returns the previous template.
GString SetWebHelpURLTemplate(const GString& urlTemplate);
GString GetWebHelpURLTemplate();
