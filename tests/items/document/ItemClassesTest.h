#pragma once
// Tests of a set of item classes: the visitors' layer, the default actor and an item manager
// of the test's own that knows only the given classes (other tests of the program replace the
// shared one), with items made by type through that manager.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "DocumentItemRun.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GValue.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

// The factory of an item class, as the item manager takes it.
template <class Item>
GpetProfileItem* Create() {
    return new Item;
}

class ItemClassesTest : public ::testing::Test {
public:
    using ItemClasses = std::vector<std::pair<long, GpetProfileItem* (*)()>>;
    using Parameters = std::vector<std::pair<long, GValue>>;

protected:
    explicit ItemClassesTest(ItemClasses classes) : fClasses(std::move(classes)) {}

    void SetUp() override {
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        SetProfileItemManager(nullptr);
        auto* manager = new GpetProfileItemManager();
        for (const auto& entry : fClasses) manager->RegisterItemClass(entry.first, entry.second);
        SetProfileItemManager(manager);
        fStarted = true;
    }
    void TearDown() override {
        if (!fStarted) return;  // skipped before SetUp got this far
        SetProfileItemManager(nullptr);
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }

    // An item of the type, with its defaults and the parameters.
    static std::unique_ptr<GpetProfileItem> Make(long type, const Parameters& parameters = {}) {
        return ItemOfType(type, parameters);
    }
    // A profile of one item of the type with the parameters; with fixing, a general item
    // turns fixing on first.
    static std::unique_ptr<ItemTestProfile> Profile(long type, const Parameters& parameters, bool fixing = false) {
        auto profile = std::make_unique<ItemTestProfile>();
        if (fixing) profile->AddFixingSwitch(true);
        profile->Add(*Make(type, parameters));
        return profile;
    }

private:
    ItemClasses fClasses;
    bool fStarted = false;
};

// The item classes, each under the type its items have.
template <class... Items>
ItemClassesTest::ItemClasses ItemClassesOf() {
    return {{Items().GetID(), &Create<Items>}...};
}
