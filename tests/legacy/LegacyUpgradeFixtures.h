#pragma once
// Version-2 profiles and the files they are run over, shared by the tests of the upgrade to
// the current format and of the version-2 builders.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GmProfile;

// Installs the older-profile support and registers every item class of this build (once).
void PrepareLegacyUpgradeEnvironment();

// A version-2.0 profile with the factory defaults.
void MakeFactoryVersion2Profile(GmProfile& profile);
// The factory defaults with every value damaged: texts that are no numbers, numbers out of
// every range, objects of the wrong type (dictionaries, arrays and binary bytes where texts
// belong, texts where ICC streams belong), and every category switch and check key on.
void MakeGarbageVersion2Profile(GmProfile& profile);

// The findings that count (warnings and errors) of a compiled profile run over a file, as
// (message id, warning level) pairs in logging order. compileResult receives the result of
// the compilation; no run is made when it is not 0.
std::vector<std::pair<int32_t, int32_t>> LegacyFindingsOf(GmProfile& profile, const std::string& pdfPath,
                                                          long& compileResult);

// The findings of a version-2 profile and of its upgraded copy over a file.
struct LegacyAndUpgradedFindings {
    std::vector<std::pair<int32_t, int32_t>> legacy, upgraded;
};
// Upgrades a copy of the profile to the current format and runs both over the file; a
// failure when the upgrade fails or either profile does not compile.
::testing::AssertionResult FindingsBeforeAndAfterUpgrade(GmProfile& legacy, const std::string& pdfPath,
                                                         LegacyAndUpgradedFindings& findings);

// One case of "a version-2 profile and its version-3 upgrade find the same problems": the
// profile's settings on top of the factory defaults, and the content of a one-page file.
struct LegacyEquivalenceCase {
    const char* name;
    void (*settings)(GmProfile& profile);
    const char* pageEntries;  // the page dictionary's entries besides /Type and /Parent
    const char* content;      // the page's content stream
};
// The cases of the categories whose builders exist.
const std::vector<LegacyEquivalenceCase>& LegacyEquivalenceCases();
