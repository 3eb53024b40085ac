// The sixteen standard fix kinds together: with the standards items registered, the item
// manager makes every kind it offers for every PDF/X and PDF/A version, in its order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItemManager.h"
#include "StandardsItemsTestSupport.h"

TEST_F(StandardsItemsTest, TheManagerMakesEveryOfferedFixKindForEveryVersion) {
    std::vector<bool> seen(16, false);
    for (bool isPDFX : {true, false}) {
        for (long version = -1; version <= 7; ++version) {
            SCOPED_TRACE(std::to_string(version) + (isPDFX ? " PDF/X" : " PDF/A"));
            GTable<GpetPDFStandardsFixesItem*> fixes;
            if (isPDFX)
                GetProfileItemManager()->GetPDFXFixes(version, fixes);
            else
                GetProfileItemManager()->GetPDFAFixes(version, fixes);
            std::vector<std::unique_ptr<GpetPDFStandardsFixesItem>> owned;
            std::vector<long> kinds;
            for (size_t i = 0; i < fixes.GetCount(); ++i) {
                owned.emplace_back(fixes[i]);
                kinds.push_back(fixes[i]->GetID());
                EXPECT_EQ(fixes[i]->GetStandardVersion(), version);
                EXPECT_EQ(fixes[i]->IsPDFX(), isPDFX);
                seen[fixes[i]->GetID()] = true;
            }
            EXPECT_EQ(kinds, GpetGetOfferedFixKinds(version, isPDFX));
        }
    }
    for (long kind = 0; kind < 16; ++kind) EXPECT_TRUE(seen[kind]) << "kind " << kind << " offered nowhere";
}
