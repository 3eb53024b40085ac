/*
 * Pins down the fixed tables of item types and the item manager that works from them. The
 * ItemIdentities tests need no environment: they compare the identity list, the execution order
 * and the category orders with each other, so a type added to one table but forgotten in another
 * fails here. The tests that use the manager first set up a CompilerTestEnvironment with the item
 * types that get a registered class, then create, load or list items through
 * GetProfileItemManager(). Created items arrive as raw pointers, which the tests have to delete.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "CompilerTestSupport.h"
#include "GOVSelectOperators.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItemManager.h"
#include "GpetRestriction.h"
#include "GpetVisitorList.h"

namespace {

TEST(ItemIdentities, EveryTypeHasOneIdentityWithItsCategory) {
    const auto& items = GpetGetItemIdentities();
    EXPECT_EQ(items.size(), 141u);  // 140 check items and the restriction item
    std::set<long> types;
    for (const auto& item : items) {
        // insert() reports false in second for a type already in the set, so a duplicate fails
        // with its number.
        EXPECT_TRUE(types.insert(item.typeId).second) << item.typeId;
        // Addresses are compared: the lookup has to return the table's own element, not an equal
        // copy.
        EXPECT_EQ(GpetFindItemIdentity(item.typeId), &item) << item.typeId;
        EXPECT_GE(item.category, 100);
        EXPECT_LE(item.category, 116);
        EXPECT_NE(item.titleStringId, 0) << item.className;
    }
    // Numbers without an item: 0 and -1, the gaps 65, 66 and 138, and 145 right after type 144.
    // The lookups answer them with nullptr and kGpetCategoryNone.
    for (long missing : {0L, 65L, 66L, 138L, 145L, -1L}) {
        EXPECT_EQ(GpetFindItemIdentity(missing), nullptr) << missing;
        EXPECT_EQ(GpetGetItemCategory(missing), kGpetCategoryNone) << missing;
    }
    // Samples of the identities the item classes pass to the base.
    const GpetItemIdentity* fonts = GpetFindItemIdentity(95);
    ASSERT_NE(fonts, nullptr);
    EXPECT_STREQ(fonts->className, "GpetFontNotEmbedded");
    EXPECT_EQ(fonts->category, 106);
    const GpetItemIdentity* general = GpetFindItemIdentity(141);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->titleStringId, 200100);
    // A description may be missing, which is stored as 0, whereas the loop above demands a title
    // for every item.
    EXPECT_EQ(general->descriptionStringId, 0);
    const GpetItemIdentity* indexed = GpetFindItemIdentity(56);
    ASSERT_NE(indexed, nullptr);
    EXPECT_FALSE(indexed->hasFix);
}

TEST(ItemIdentities, CategoriesOfTheEdgeCases) {
    const std::pair<long, long> cases[] = {{47, 100},  {48, 100},  {93, 104},  {94, 104},  {110, 107}, {137, 109},
                                           {140, 114}, {141, 115}, {143, 116}, {144, 106}, {142, 108}};
    for (const auto& c : cases) EXPECT_EQ(GpetGetItemCategory(c.first), c.second) << c.first;
}

TEST(ItemIdentities, SecondFlagIsFalseOnlyForTheListedTypes) {
    std::set<long> falseFlag;
    for (const auto& item : GpetGetItemIdentities())
        if (!item.flagB) falseFlag.insert(item.typeId);
    // Comparing whole sets catches both directions: a listed type that gains the flag and an
    // unlisted one that loses it.
    EXPECT_EQ(falseFlag, (std::set<long>{70, 92, 100, 103, 104, 137, 143}));
}

TEST(ItemIdentities, ExecutionOrderHoldsEveryCheckTypeOnceInItsCategory) {
    const auto& order = GpetGetExecutionOrder();
    // 141 identities less the types 140, 141 and 143, which have no place in the execution order,
    // leave 138.
    EXPECT_EQ(order.size(), 138u);
    std::set<long> seen;
    for (const auto& pair : order) {
        EXPECT_TRUE(seen.insert(pair.second).second) << pair.second;
        // Each pair holds the category first and the type second.
        EXPECT_EQ(GpetGetItemCategory(pair.second), pair.first) << pair.second;
    }
    std::set<long> expected;
    for (const auto& item : GpetGetItemIdentities())
        if (item.typeId != 140 && item.typeId != 141 && item.typeId != 143) expected.insert(item.typeId);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(order.front(), (GpetCategoryTypePair{100, 47}));
    EXPECT_EQ(order.back(), (GpetCategoryTypePair{110, 119}));
}

TEST(ItemIdentities, CategoryOrdersListEveryItemOfTheirCategory) {
    std::set<long> listed;
    // The range runs one past 116, the highest category an identity may have, to show that 117
    // gives an empty order.
    for (long category = 100; category <= 117; ++category) {
        for (long type : GpetGetCategoryItemOrder(category)) {
            EXPECT_EQ(GpetGetItemCategory(type), category) << type;
            listed.insert(type);
        }
    }
    EXPECT_EQ(listed.size(), 140u);  // every type but the restriction item
    EXPECT_TRUE(GpetGetCategoryItemOrder(113).empty());
    // Category 116 belongs to the restriction item 143, yet its order is empty. That is why the
    // count above is 140 and not 141.
    EXPECT_TRUE(GpetGetCategoryItemOrder(116).empty());
    EXPECT_TRUE(GpetGetCategoryItemOrder(117).empty());
    EXPECT_EQ(GpetGetCategoryItemOrder(100).front(), 47);
}

TEST(ItemIdentities, FixKindsOfferedPerStandardVersion) {
    // The vectors are compared element by element, so the sequence of the offered kinds is fixed
    // as well as their selection.
    EXPECT_EQ(GpetGetOfferedFixKinds(0, true), (std::vector<long>{0, 1, 6, 5, 3, 4, 7, 9, 8, 10, 11}));
    EXPECT_EQ(GpetGetOfferedFixKinds(5, true), (std::vector<long>{0, 1, 6, 2, 7, 10, 11, 12, 13, 15}));
    EXPECT_EQ(GpetGetOfferedFixKinds(1, false), (std::vector<long>{0, 1, 6, 5, 14, 2, 9, 15}));
    EXPECT_TRUE(GpetGetOfferedFixKinds(2, false).empty());
    EXPECT_TRUE(GpetGetOfferedFixKinds(6, true).empty());
    // Kinds run from 0 to 15. The assertion stops the test on a missing kind, which also protects
    // the dereferences of kinds 3 and 14 below.
    for (long kind = 0; kind < 16; ++kind) ASSERT_NE(GpetFindFixIdentity(kind), nullptr) << kind;
    EXPECT_EQ(GpetFindFixIdentity(16), nullptr);
    EXPECT_EQ(GpetFindFixIdentity(3)->titleStringId, GpetFindFixIdentity(14)->titleStringId);
}

TEST(ItemManager, TypesWithoutRegisteredClassAreNotAvailable) {
    CompilerTestEnvironment env({42});
    GpetProfileItemManager* manager = GetProfileItemManager();
    // Known means that the type has an identity; available means that a class is registered for it
    // too. Type 95 is known, but this environment registers 42 alone, so creating a 95 gives
    // nullptr.
    EXPECT_TRUE(manager->IsKnownItemType(95));
    EXPECT_FALSE(manager->IsItemTypeAvailable(95));
    EXPECT_EQ(manager->CreateItem(95), nullptr);
    for (long type : {0L, 65L, 66L, 138L, 145L}) {
        EXPECT_FALSE(manager->IsKnownItemType(type));
        EXPECT_EQ(manager->CreateItem(type), nullptr) << type;
    }
    std::unique_ptr<GpetProfileItem> item(manager->CreateItem(42));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetID(), 42);
    // A class registered for a type without item is refused.
    manager->RegisterItemClass(65, []() -> GpetProfileItem* { return new TestItem(65); });
    EXPECT_EQ(manager->CreateItem(65), nullptr);
}

TEST(ItemManager, RestrictionItemIsBuiltInWithItsDefaults) {
    CompilerTestEnvironment env({});
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(143));
    auto* restriction = dynamic_cast<GpetRestriction*>(item.get());
    // One check covers two failures, since dynamic_cast yields nullptr both for a missing item and
    // for one of another class.
    ASSERT_NE(restriction, nullptr);
    EXPECT_EQ(restriction->GetName(), GString());
    EXPECT_EQ(restriction->GetRestrictionID(), 0);
    EXPECT_EQ(restriction->GetActionListIndex(), -1);
    EXPECT_FALSE(restriction->GetSaveSelection());
    EXPECT_FALSE(restriction->GetFlagB());
    EXPECT_FALSE(restriction->GetHasFix());
    EXPECT_EQ(restriction->GetTitleStringID(), 206001);
    // The base's restriction (the one the item belongs to) is another value.
    EXPECT_EQ(restriction->GpetProfileItem::GetRestrictionID(), -1);
}

TEST(ItemManager, RestrictionParametersRoundTripAndIndexFollowsRemovals) {
    GpetRestriction restriction;
    restriction.SetDefaults();
    restriction.SetName(GString("Images only"));
    restriction.SetRestrictionID(7);
    restriction.SetActionListIndex(3);
    restriction.SetSaveSelection(true);
    GADoc doc;
    doc.Open();
    GOVisitorSettings settings{GOPDFDict(doc)};
    restriction.Save(settings);
    long stored = -1;
    ASSERT_TRUE(settings.GetDict().GetInteger(31003, stored));
    EXPECT_EQ(stored, 1);  // the save flag is stored as an integer

    GpetRestriction loaded;
    loaded.SetDefaults();
    // Loading goes into a second object, so the values expected below can only have come through
    // the settings.
    loaded.Load(settings);
    EXPECT_EQ(loaded.GetName(), GString("Images only"));
    EXPECT_EQ(loaded.GetRestrictionID(), 7);
    EXPECT_TRUE(loaded.GetSaveSelection());

    // Each case holds the index before, the removed index and the index afterwards. Removing list
    // 1 moves index 3 down to 2. A removal at the index itself, behind it or at -1 leaves it as it
    // is, so {3, 3, 3} stays on 3.
    const std::tuple<long, long, long> cases[] = {{3, 1, 2}, {3, 3, 3}, {1, 1, 1}, {0, -1, 0}, {3, 5, 3}};
    for (const auto& c : cases) {
        loaded.SetActionListIndex(std::get<0>(c));
        loaded.AdjustActionListIndex(std::get<1>(c));
        EXPECT_EQ(loaded.GetActionListIndex(), std::get<2>(c));
    }
}

TEST(ItemManager, CategoryItemsComeInTheCategoryOrderAndSkipUnavailableTypes) {
    CompilerTestEnvironment env({42, 43, 37, 36});
    GTable<GpetProfileItem*> items;
    GetProfileItemManager()->GetCategoryItems(102, items);
    std::vector<long> types;
    for (GpetProfileItem* item : items) {
        types.push_back(item->GetID());
        // The table holds plain pointers and the caller owns the items, so each is deleted once
        // its type is noted.
        delete item;
    }
    // The types were registered as 42, 43, 37, 36; the result follows the category order instead.
    EXPECT_EQ(types, (std::vector<long>{36, 37, 42, 43}));
    GTable<GpetProfileItem*> none;
    GetProfileItemManager()->GetCategoryItems(116, none);
    GetProfileItemManager()->GetCategoryItems(113, none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(ItemManager, PreSelectionGroups) {
    CompilerTestEnvironment env({});
    GpetVisitorList list;
    // The six calls add to the same list and yield four visitors in total, so the expectation
    // fixes their sequence and shows that some groups add nothing.
    for (long group : {-1L, 0L, 1L, 2L, 3L, 4L}) GetProfileItemManager()->AddPreSelection(group, list);
    EXPECT_EQ(Describe(list.visitors), (std::vector<std::string>{"Op1", "TypeText", "TypeTextBase", "TypeImage"}));
}

TEST(ItemManager, CreateFromDictRefusesWhatItCannotLoad) {
    CompilerTestEnvironment env({42});
    GpetProfileItemManager* manager = GetProfileItemManager();
    GADoc doc;
    doc.Open();

    GOPDFDict noType(doc);
    EXPECT_EQ(manager->CreateFromDict(GOVisitorSettings(noType)), nullptr);

    GOPDFDict textType(doc);
    // The type has to be an integer under key 100000. The text "42" is not converted, although 42
    // is a registered type.
    textType.PutText(100000, GString("42"));
    EXPECT_EQ(manager->CreateFromDict(GOVisitorSettings(textType)), nullptr);

    GOPDFDict unknown(doc);
    // The entry has the right kind this time, but 66 has no identity.
    unknown.PutInteger(100000, 66);
    EXPECT_EQ(manager->CreateFromDict(GOVisitorSettings(unknown)), nullptr);

    GOPDFDict notADict;
    EXPECT_EQ(manager->CreateFromDict(GOVisitorSettings(notADict)), nullptr);

    // Variables bound to a parameter the item does not have.
    TestItem item(42);
    item.SetParameter(5000, GValue(3L));
    // The attribute name is the parameter number written as text. Parameter 5000 exists on the
    // item, so this binding loads.
    item.GetOrCreateVariableAttributes()->SetAttribute(GName("5000"), GString("Width"));
    GOVisitorSettings good{GOPDFDict(doc)};
    item.Save(good);
    std::unique_ptr<GpetProfileItem> loaded(manager->CreateFromDict(good));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLongParameter(5000), 3);
    // The item has no parameter 5001. This single binding makes the load refuse the whole item
    // instead of dropping just the binding.
    item.GetOrCreateVariableAttributes()->SetAttribute(GName("5001"), GString("Height"));
    GOVisitorSettings bad{GOPDFDict(doc)};
    item.Save(bad);
    EXPECT_EQ(manager->CreateFromDict(bad), nullptr);
}

}  // namespace
