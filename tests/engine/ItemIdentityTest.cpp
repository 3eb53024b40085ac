#include <gtest/gtest.h>

#include <memory>

#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetItemIdentities.h"
#include "GpetPageItems.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

namespace {

// Every item the item manager can create carries exactly the identity of its row in the
// item table: type, title, description, whether it has a fix, and the second flag.
TEST(ItemIdentity, EveryCreatedItemMatchesItsTableRow) {
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    GpetRegisterPageItems();
    GpetProfileItemManager* manager = GetProfileItemManager();
    ASSERT_NE(manager, nullptr);

    size_t created = 0;
    for (const GpetItemIdentity& row : GpetGetItemIdentities()) {
        std::unique_ptr<GpetProfileItem> item(manager->CreateItem(row.typeId));
        if (!item) continue;  // a type whose class this build does not register
        ++created;
        SCOPED_TRACE(::testing::Message() << row.typeId << " " << row.className);
        EXPECT_EQ(item->GetID(), row.typeId);
        EXPECT_EQ(item->GetTitleStringID(), row.titleStringId);
        EXPECT_EQ(item->GetDescriptionStringID(), row.descriptionStringId);
        EXPECT_EQ(item->GetHasFix(), row.hasFix);
        EXPECT_EQ(item->GetFlagB(), row.flagB);
    }
    // The item classes of the document, colour and page modules (101 types when this was
    // written) are all registered; later modules only add to them.
    EXPECT_GE(created, 101u);
}

}  // namespace
