#include "GrPDFReportLayer.h"

#include "GrAnnotatedReportTool.h"
#include "GrPDFReportLayout.h"
#include "GrPDFReportTool.h"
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
    // The tools of the report tool manager (made with the manager): the PDF report for
    // report layouts, the annotated report for annotated-report settings files.
    GrReportToolManager::SetToolFactory(GrReportToolManager::kPDFReportTool, [] { return new GrPDFReportTool; });
    GrReportToolManager::SetToolFactory(GrReportToolManager::kAnnotatedReportTool,
                                        [] { return new GrAnnotatedReportTool(); });
}
