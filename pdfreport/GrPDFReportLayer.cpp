#include "GrPDFReportLayer.h"

#include "GrAnnotatedReportTool.h"
#include "GrPDFReportLayout.h"
#include "GrReportLayer.h"
#include "GtxTextEditLayer.h"

namespace {
bool StartTextEngine() {
    return InitializeTextEditLayer();
}
void StopTextEngine() {
    FinalizeTextEditLayer();
}
}  // namespace

void RegisterPDFReportLayerServices() {
    RegisterReportLayerService({"text engine", &StartTextEngine, &StopTextEngine, true, false});
    // Layouts are made on first use while the layer runs; they hold fonts and documents of
    // the layers below, so the last stop clears them first.
    RegisterReportLayerService({"report layouts", nullptr, &ClearReportLayoutCache, false, true});
    // Annotated reports: settings files as report layouts select this tool.
    GrReportToolManager::SetToolFactory(GrReportToolManager::kAnnotatedReportTool,
                                        [] { return new GrAnnotatedReportTool(); });
}
