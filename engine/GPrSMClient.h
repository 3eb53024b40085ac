#pragma once
#include "GNonCopyable.h"
#include "GcwCertifyWorkflowInterface.h"

// The engine's client of the certification workflow: it writes preflight certificates and
// works unattended; the interactive requests are not offered (GDCException 9999).
class GPrSMClient : public GcwClientInterface, GNonCopyable {
public:
    ~GPrSMClient() override = default;
    void GetCertificateType(GcwCertificateType& type) override;
    bool CanRunUnattended() override { return true; }
    void EditCertificate(const GBuffer& certificateID) override;
    void ShowCertificate(const GBuffer& certificateID) override;
    void VerifyCertificate(const GBuffer& certificateID) override;
};
