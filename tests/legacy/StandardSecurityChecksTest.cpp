// The security checks that the PDF/X and PDF/A sections of version-2 profiles share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GOVCheckAccessControl.h"
#include "GOVDocEncryption.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetStandardSecurityChecks.h"
#include "GpetVisitorList.h"
#include "LegacyVisitorText.h"

namespace {
namespace TARVEX_UNITY_ID {

// Checks which visitors the shared security builder appends for a PDF/X version, warning level and
// sign-off setting. The encryption check behind an operator selection is expected for each version
// tried, while the access control check follows only for some: argument 13 for versions 4 and 5,
// argument 11 for 7, none for 0, 3, 6, 8 or -1. The same status object goes to the builder and to
// the description of the list. The fix list must stay empty in the version loop.
TEST(LegacyStandardSecurityChecks, AccessControlOnlyForTheVersionsThatRuleIt) {
    struct Case {
        long version;
        std::vector<std::string> checks;
    } cases[] = {
        {0, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F"}},
        {3, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F"}},
        {4, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F", "GOVCheckAccessControl(13) W3 S F"}},
        {5, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F", "GOVCheckAccessControl(13) W3 S F"}},
        {6, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F"}},
        {7, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F", "GOVCheckAccessControl(11) W3 S F"}},
        {8, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F"}},
        {-1, {"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W3 S F"}},
    };
    // Profile, lists and status are created anew in each round, since the builder appends and
    // visitors of an earlier version would otherwise stay in the list. The trace names the version
    // when a comparison fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GmProfile profile;
        GpetVisitorList checks, fixes;
        auto status = std::make_shared<bool>(false);
        BuildStandardSecurityChecks(checks, fixes, profile, true, true, GrWarningLevel::eError, true,
                                    GOPDFXSupport::PDFXVersion(c.version), status);
        EXPECT_EQ(DescribeLegacyList(checks, status), c.checks);
        EXPECT_EQ(VisitorListGetCount(fixes), 0);
    }
}

// Counterpart of the loop above, with eInfo and false flags: W3 becomes W1 and the S disappears on
// both checks, while kPDFX4p still brings the access control check with 13.
TEST(LegacyStandardSecurityChecks, LevelAndSignOffAsGiven) {
    GmProfile profile;
    GpetVisitorList checks, fixes;
    auto status = std::make_shared<bool>(false);
    BuildStandardSecurityChecks(checks, fixes, profile, false, false, GrWarningLevel::eInfo, false,
                                GOPDFXSupport::kPDFX4p, status);
    EXPECT_EQ(DescribeLegacyList(checks, status),
              (std::vector<std::string>{"GOVSelectOperator(1)", "GOVCheckDocEncryption(0 () true) W1 F",
                                        "GOVCheckAccessControl(13) W1 F"}));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
