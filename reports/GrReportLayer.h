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

// Services of libraries above the report library (text engine, report layouts) that the
// report layer brings up: started in registration order right after the findings database,
// before the report texts; stopped in reverse order after the alternate fonts, before the
// findings database. A service whose start counts takes part in the start's result (ANDed
// with the findings database's). A service that stops first is stopped at the very start of
// the last stop, before the certification support: it holds things made on first use while
// the layer runs (such as the cached report layouts). Registering under a name already
// registered replaces that service; it takes effect at the next first start.
struct GrReportLayerService {
    const char* name;
    bool (*start)();
    void (*stop)();
    bool startCounts;
    bool stopsFirst = false;
};
void RegisterReportLayerService(const GrReportLayerService& service);

// Process-wide settings of PDF reports.
// The file listing the fonts PDF reports may use (the alternate font list); empty: none.
void SetReportFontRepositoryPath(const GPathName& path);
GPathName GetReportFontRepositoryPath();
// Replaces the web-help URL template of report help links; returns the previous template.
GString SetWebHelpURLTemplate(const GString& urlTemplate);
GString GetWebHelpURLTemplate();
// The name, company and extra text a PDF report's personal footer prints for whom the
// report was made (empty: the layout's own texts).
void SetReportGeneratedFor(const GString& name, const GString& company, const GString& extra);
void GetReportGeneratedFor(GString& name, GString& company, GString& extra);
