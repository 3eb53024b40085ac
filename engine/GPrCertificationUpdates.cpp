#include "GPrCertificationUpdates.h"

#include "GDCException.h"
#include "GPrConfigurationManager.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwtCertifiedDocumentTool.h"

void PrepareCertificationForSave(GADoc& doc)
{
    if (!GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc)) return;
    GPrConfigurationManager* manager = GPrConfigurationManager::GetInstance();
    GPrConfig* config = manager ? manager->GetCurrentConfig() : nullptr;
    if (!config) throw GDCException(2215);
    GPrCertifiedWFParams& params = config->GetPreflight().GetCertifiedWFParams();
    GcwtCertifiedDocumentTool* tool = GcwtCertifiedDocumentToolManager::GetInstance().GetTool(doc);
    if (!tool) throw GDCException(8012);
    GcwSessionManager& sessions = tool->GetSessionManager();
    if (std::unique_ptr<GcwActiveSession> active = sessions.GetActiveSession()) active->SetComment(params.GetComment());
    switch (params.GetFileMappingAction()) {
    case GPrCertifiedWFParams::kKeepHistory: sessions.SetFileMappingAction(1); break;
    case GPrCertifiedWFParams::kDropHistory: sessions.SetFileMappingAction(0); break;
    default: break;
    }
}
