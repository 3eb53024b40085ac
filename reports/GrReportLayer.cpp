#include "GrReportLayer.h"

#include "GrFindingsdbLayer.h"
#include "GrReportStrings.h"
#include "GsmCertificationLayer.h"

namespace {
int gReportStarts = 0;
int gXMLStarts = 0;
GPathName& FontRepository()
{
    static GPathName path;
    return path;
}
GString& HelpTemplate()
{
    static GString text;
    return text;
}
}

bool InitializeReportLayer()
{
    if (gReportStarts++ != 0) return true;
    bool ok = GrFindingsdbLayer::Initialize();
    AddReportStrings();
    // The certification support brings up the profile-item layer and the action-list tools.
    InitializeCertificationLayer();
    return ok;
}

bool FinalizeReportLayer()
{
    if (gReportStarts-- != 1) return true;
    FinalizeCertificationLayer();
    GrFindingsdbLayer::Finalize();
    return true;
}

void InitializeXMLReportLayer()
{
    InitializeReportLayer();
    ++gXMLStarts;
}

bool FinalizeXMLReportLayer()
{
    if (gXMLStarts > 0) --gXMLStarts;
    return FinalizeReportLayer();
}

int GetReportLayerStartCount() { return gReportStarts; }
int GetXMLReportLayerStartCount() { return gXMLStarts; }

void SetReportFontRepositoryPath(const GPathName& path) { FontRepository() = path; }
GPathName GetReportFontRepositoryPath() { return FontRepository(); }

GString SetWebHelpURLTemplate(const GString& urlTemplate)
{
    GString previous = HelpTemplate();
    HelpTemplate() = urlTemplate;
    return previous;
}

GString GetWebHelpURLTemplate() { return HelpTemplate(); }
