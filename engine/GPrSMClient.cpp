#include "GPrSMClient.h"

#include "GDCException.h"

GcwCertificateType MakePreflightCertificateType()
{
    GBuffer version("1.0");
    GString title = GLngString(1600010, {GString(version.Str())}).GetText();
    return GcwCertificateType(GBuffer("com.brenmoor.preflight"), version, title, 2);
}

void GPrSMClient::GetCertificateType(GcwCertificateType& type) { type = MakePreflightCertificateType(); }
void GPrSMClient::EditCertificate(const GBuffer&) { throw GDCException(9999); }
void GPrSMClient::ShowCertificate(const GBuffer&) { throw GDCException(9999); }
void GPrSMClient::VerifyCertificate(const GBuffer&) { throw GDCException(9999); }
