#include "GpetStandardSecurityChecks.h"

#include <memory>

#include "GBuffer.h"
#include "GOVCheckAccessControl.h"
#include "GOVDocEncryption.h"
#include "GpetStandardCheckSettings.h"
#include "GpetVisitorList.h"

void BuildStandardSecurityChecks(GpetVisitorList& checks, GpetVisitorList& /*fixes*/, const GmProfile& /*profile*/,
                                 bool /*fixesOn*/, bool /*logging*/, GrWarningLevel::Type level, bool signOff,
                                 GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus) {
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    AppendNewSelection(checks);
    // Any encryption at all, whatever a reader would need to open the file.
    AppendStandardCheck(
        checks, std::make_unique<GOVCheckDocEncryption>(GOVCheckDocEncryption::kPassword, GBuffer::cEmptyBuffer, true),
        settings);
    // PDF/X-4: encryption, printing not permitted and crypt filters (1 | 4 | 8); the PDF/A-2
    // parent: encryption, other entries of the permissions dictionary and crypt filters
    // (1 | 2 | 8).
    const long v = version;
    if (v == 4 || v == 5 || v == 7) {
        const long rules = v == 7 ? 11 : 13;
        AppendStandardCheck(checks, std::make_unique<GOVCheckAccessControl>(rules), settings);
    }
}
