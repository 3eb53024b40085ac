// The security builders of version-2 profiles: checks gathered behind one selection.
#include <gtest/gtest.h>

#include "GmProfile.h"
#include "GpetSecurityBuilders.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "LegacyBuilderDump.h"
#include "ParamCaseName.h"

namespace {
namespace TARVEX_UNITY_ID {

// Runs the security builders over one check list and compares what they append, as dumped text,
// with a table of expected lists. A row's keys go through RunLegacyBuilders, whose callback hands
// the check list and the profile to RunSecurityBuilders. The result carries the dumped checks and
// a validity flag, and the test compares both. Rows differ in which keys they set, so they also
// pin which builders stay silent.
struct SecurityCase {
    const char* name;
    std::vector<std::pair<long, const char*>> keys;
    LegacyDump checks;
    // Independent of checks: 5005=1 with 5006=2 still expects the printing check but false here,
    // while 5013=1 with 5014=2 expects no check and false.
    bool valid;
};

// The call order is part of the expectation, because the builders append to one list.
// EveryPermissionInBuilderOrder expects permissions 4 to 9 in this order although its keys are
// listed in another.
void RunSecurityBuilders(GpetVisitorList& checks, GmProfile& profile) {
    AddEncryptionChecks(checks, profile);
    AddPrintingPermissionChecks(checks, profile);
    AddContentEditingPermissionCheck(checks, profile);
    AddContentCopyingPermissionCheck(checks, profile);
    AddAnnotationEditingPermissionCheck(checks, profile);
    AddFormFillingPermissionCheck(checks, profile);
    AddAccessibilityPermissionCheck(checks, profile);
    AddAssemblyPermissionCheck(checks, profile);
}

// In PrintingBoth, 5005 and 5007 ask for two checks that share one Op1. 5006=1 gives the first
// ReportDenied=1 and 5101=1 raises it to L3, while the second stays at ReportDenied=0 and L2. In
// EncryptionTwoKinds, by contrast, 5100 and 100015 put L3 and S1 on both checks.
const SecurityCase kSecurityCases[] = {
    {"NothingOn", {{5001, "1"}, {5006, "1"}}, {}, true},
    {"EncryptionWithoutItsKeysAddsNothing", {{5000, "1"}}, {}, true},
    {"EncryptionTwoKinds",
     {{5000, "1"}, {5002, "1"}, {5004, "1"}, {5100, "1"}, {100015, "1"}},
     {"Op1", "GOVCheckDocEncryption AnyEncryption=0 Kind=1 L3 S1",
      "GOVCheckDocEncryption AnyEncryption=1 Kind=0 L3 S1"},
     true},
    {"EncryptionAllKinds",
     {{5000, "1"}, {5001, "1"}, {5002, "1"}, {5003, "1"}, {34000, "1"}, {34001, "1"}, {5004, "1"}},
     {"Op1", "GOVCheckDocEncryption AnyEncryption=0 Kind=0 L2 S0", "GOVCheckDocEncryption AnyEncryption=0 Kind=1 L2 S0",
      "GOVCheckDocEncryption AnyEncryption=0 Kind=2 L2 S0", "GOVCheckDocEncryption AnyEncryption=0 Kind=8 L2 S0",
      "GOVCheckDocEncryption AnyEncryption=0 Kind=10 L2 S0", "GOVCheckDocEncryption AnyEncryption=1 Kind=0 L2 S0"},
     true},
    {"PrintingBoth",
     {{5005, "1"}, {5006, "1"}, {5007, "1"}, {5101, "1"}},
     {"Op1", "GOVCheckDocPermissions Permission=1 ReportDenied=1 L3 S0",
      "GOVCheckDocPermissions Permission=2 ReportDenied=0 L2 S0"},
     true},
    {"OnlyHighResolutionPrinting",
     {{5007, "1"}, {5008, "1"}},
     {"Op1", "GOVCheckDocPermissions Permission=2 ReportDenied=1 L2 S0"},
     true},
    {"PrintingInvalidValueStillChecked",
     {{5005, "1"}, {5006, "2"}},
     {"Op1", "GOVCheckDocPermissions Permission=1 ReportDenied=0 L2 S0"},
     false},
    {"ContentEditingInvalidValueBuildsNothing", {{5013, "1"}, {5014, "2"}}, {}, false},
    {"ContentCopyingAllowed",
     {{5009, "1"}, {5010, "1"}},
     {"Op1", "GOVCheckDocPermissions Permission=5 ReportDenied=1 L2 S0"},
     true},
    // Each permission builder gathers behind its own selection, in the builders' order.
    {"EveryPermissionInBuilderOrder",
     {{5013, "1"}, {5009, "1"}, {5015, "1"}, {5017, "1"}, {5011, "1"}, {5019, "1"}, {5020, "1"}},
     {"Op1", "GOVCheckDocPermissions Permission=4 ReportDenied=0 L2 S0", "Op1",
      "GOVCheckDocPermissions Permission=5 ReportDenied=0 L2 S0", "Op1",
      "GOVCheckDocPermissions Permission=6 ReportDenied=0 L2 S0", "Op1",
      "GOVCheckDocPermissions Permission=7 ReportDenied=0 L2 S0", "Op1",
      "GOVCheckDocPermissions Permission=8 ReportDenied=0 L2 S0", "Op1",
      "GOVCheckDocPermissions Permission=9 ReportDenied=1 L2 S0"},
     true},
};

class SecurityBuilders : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(SecurityBuilders, AppendTheirChecks) {
    const SecurityCase& c = GetParam();
    // The callback leaves the second list unnamed because these builders append checks only, so no
    // fix list is compared.
    const LegacyBuilderResult result = RunLegacyBuilders(
        c.keys,
        [](GpetVisitorList& checks, GpetVisitorList&, GmProfile& profile) { RunSecurityBuilders(checks, profile); });
    EXPECT_EQ(result.checks, c.checks);
    EXPECT_EQ(result.valid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecurityBuilders, ::testing::ValuesIn(kSecurityCases), ParamCaseName());

}  // namespace TARVEX_UNITY_ID
}  // namespace
