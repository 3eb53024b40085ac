// The versions the object tools name agree with the fixes the item manager offers for them.
#include <gtest/gtest.h>

#include <algorithm>

#include "GOPDFXSupport.h"
#include "GpetItemIdentities.h"

namespace {

constexpr long kRemoveTransparencyFix = 9;

bool Offers(const std::vector<long>& kinds, long kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

TEST(StandardVersions, PDFXVersionsAreThoseWithFixesToOffer) {
    for (long version = -2; version <= 9; ++version)
        EXPECT_EQ(GOPDFXSupport::IsPDFX(version), !GpetGetOfferedFixKinds(version, true).empty()) << version;
}

TEST(StandardVersions, PDFAParentsDecideWhetherTransparencyMustGo) {
    for (long version = -1; version <= 6; ++version) {
        const std::vector<long>& kinds = GpetGetOfferedFixKinds(version, false);
        const GOPDFXSupport::PDFXVersion parent = GOPDFXSupport::GetPDFAParentVersion(version);
        const GOPDFXSupport::PDFAConformance level = GOPDFXSupport::GetPDFAConformance(version);
        if (parent == GOPDFXSupport::kPDFXNone) {
            EXPECT_TRUE(kinds.empty()) << version;
            continue;
        }
        // Accessible documents need a tagged structure no fix can make: nothing is offered.
        EXPECT_EQ(kinds.empty(), level == GOPDFXSupport::kConformanceA) << version;
        // Only the first part forbids transparency.
        if (!kinds.empty()) {
            EXPECT_EQ(Offers(kinds, kRemoveTransparencyFix), parent == GOPDFXSupport::kPDFAPart1Rules) << version;
        }
    }
}

}  // namespace
