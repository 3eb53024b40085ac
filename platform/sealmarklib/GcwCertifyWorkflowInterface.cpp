#include "GcwCertifyWorkflowInterface.h"

#include "GcwDocumentSessions.h"

GcwCertifyWorkflowInterface& GcwCertifyWorkflowInterface::GetInstance()
{
    static GcwCertifyWorkflowInterface* instance = new GcwCertifyWorkflowInterface;   // lives until the process ends
    return *instance;
}

void GcwCertifyWorkflowInterface::InstallClient(GcwClientInterface* client)
{
    if (!client) return;
    std::unique_ptr<GcwClientInterface> owned(client);
    GcwCertificateType type;
    client->GetCertificateType(type);
    for (auto& existing : fClients) {
        GcwCertificateType t;
        existing->GetCertificateType(t);
        if (t.GetTypeID() == type.GetTypeID()) {
            existing = std::move(owned);
            return;
        }
    }
    fClients.push_back(std::move(owned));
}

void GcwCertifyWorkflowInterface::SetRegistrationInfo(const GcwRegistrationInfo& info, int32_t workflowID)
{
    fRegistration = info;
    fRegistrationWorkflow = workflowID;
}

bool GcwCertifyWorkflowInterface::IsDocumentCertified(const GADoc& doc) const { return GcwDocumentData::IsCertified(doc); }

void GcwCertifyWorkflowInterface::MakeDocumentCertified(GADoc& doc, const GcwPersonalInfo& op,
                                                        const GcwSystemInfo& system)
{
    GcwDocumentData::MakeCertified(doc, op, system);
}

void GcwCertifyWorkflowInterface::RemoveCertification(GADoc& doc) { GcwDocumentData::RemoveCertification(doc); }
