#pragma once
// Shared by the tests of the document items: a general item with the fixing switches, a
// profile made of real items, and a compiled run of such a profile over a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GException.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"
#include "GpetProfileItemManager.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "HostilePdfs.h"
#include "ItemPdfFiles.h"
#include "PdfBuilder.h"
#include "VisitorTableRun.h"

// Lists of texts (visitor descriptions, summary lines) the tests compare.
using Strings = std::vector<std::string>;

// A fixture with an actor installed for the runs over files.
template <class Base>
class WithDefaultActor : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        GOVActor::SetInstance(new GOVDefaultActor);
    }
    void TearDown() override {
        GOVActor::SetInstance(nullptr);
        Base::TearDown();
    }
};

// A test with the visitors' actions layer.
class ActionsLayerTest : public ::testing::Test {
protected:
    void SetUp() override { GOVActionsLayer::Initialize(); }
    void TearDown() override { GOVActionsLayer::Finalize(); }
};

// The actions layer and the default actor, for runs over files.
using ActionsAndActorTest = WithDefaultActor<ActionsLayerTest>;

// A general item that only carries the fixing switches the compiler and the items read.
class FixingSwitchItem : public GpetProfileItem {
public:
    FixingSwitchItem() : GpetProfileItem(kGpetItemGeneral, 0, 0, true, true) {}
    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void SetDefaults() override {
        SetParameter(kGpetParamFixingEnabled, GValue(true));
        SetParameter(kGpetParamLogFixes, GValue(true));
    }
    void WriteParameters(GOPDFDict& dict) override {
        dict.PutBoolean(GAKey(long(kGpetParamFixingEnabled)), GetBoolParameter(kGpetParamFixingEnabled));
        dict.PutBoolean(GAKey(long(kGpetParamLogFixes)), GetBoolParameter(kGpetParamLogFixes));
    }
    void ReadParameters(const GOPDFDict& dict) override {
        for (long key : {long(kGpetParamFixingEnabled), long(kGpetParamLogFixes)}) {
            bool value = false;
            dict.GetBoolean(GAKey(key), value);
            SetParameter(key, GValue(value));
        }
    }
    void DescribeSettings(GpetItemSummary&) override {}
};

// An item of the type from the current item manager, with its defaults and the parameters.
inline std::unique_ptr<GpetProfileItem> ItemOfType(long type,
                                                   const std::vector<std::pair<long, GValue>>& parameters = {}) {
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(type));
    for (const auto& p : parameters) item->SetParameter(p.first, p.second);
    return item;
}

// An item of a class with its defaults and the parameters.
template <class Item>
Item ItemWithValues(std::initializer_list<std::pair<long, GValue>> values = {}) {
    Item item;
    item.SetDefaults();
    for (const auto& v : values) item.SetParameter(v.first, v.second);
    return item;
}

// An item of a class with its defaults, then imported from an older profile: the import must
// give the expected result (1 when the older profile held the item, 0 when not).
template <class Item>
Item ImportedItem(GmProfile& legacy, long expectedResult) {
    Item item;
    item.SetDefaults();
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), expectedResult);
    return item;
}

// An item of a class with its defaults, then the parameters read from an item dictionary.
template <class Item>
Item ItemReadFrom(const GOPDFDict& dict) {
    Item item;
    item.SetDefaults();
    item.ReadParameters(dict);
    return item;
}

// The comparisons of two items under the profiles: a equal to b, a at least as strict as b,
// and b at least as strict as a.
inline void ExpectItemComparison(GpetProfileItem& a, GpetProfileItem& b, const GmProfile& aProfile,
                                 const GmProfile& bProfile, bool equal, bool aStricter, bool bStricter) {
    EXPECT_EQ(a.IsEqualTo(b, aProfile, bProfile), equal);
    EXPECT_EQ(a.IsAtLeastAsStrictAs(b, aProfile, bProfile), aStricter);
    EXPECT_EQ(b.IsAtLeastAsStrictAs(a, bProfile, aProfile), bStricter);
}
// The same without the comparison of b with a.
inline void ExpectItemComparison(GpetProfileItem& a, GpetProfileItem& b, const GmProfile& aProfile,
                                 const GmProfile& bProfile, bool equal, bool aStricter) {
    EXPECT_EQ(a.IsEqualTo(b, aProfile, bProfile), equal);
    EXPECT_EQ(a.IsAtLeastAsStrictAs(b, aProfile, bProfile), aStricter);
}

// A version-3 profile made of real items, each stored in its category.
class ItemTestProfile {
public:
    ItemTestProfile() { fProfile.SetVersion(3, 0); }
    // A profile whose first item is a general item with the fixing switch as given.
    explicit ItemTestProfile(bool fixing) : ItemTestProfile() { AddFixingSwitch(fixing); }
    // A profile of the one item, after the general item with the fixing switch when fixing is given.
    explicit ItemTestProfile(GpetProfileItem& item) : ItemTestProfile() { Add(item); }
    ItemTestProfile(bool fixing, GpetProfileItem& item) : ItemTestProfile(fixing) { Add(item); }
    GmProfile& Get() { return fProfile; }

    void Add(GpetProfileItem&& item) { Add(item); }
    void Add(GpetProfileItem& item) {
        GOVisitorSettings settings{GOPDFDict(fProfile.GetDoc())};
        item.Save(settings);
        const long category = GpetGetItemCategory(item.GetID());
        fProfile.SetCategoryState(category, true);
        GAArray items = fProfile.GetProblemsInCategory(category, true);
        fProfile.PutProblemsInCategory(category, static_cast<long>(items.GetSize()), settings.GetDict());
    }
    // Items of the types from the current item manager, with their defaults and the parameters.
    void AddOfTypes(const std::vector<std::pair<long, std::vector<std::pair<long, GValue>>>>& items) {
        for (const auto& entry : items) Add(*ItemOfType(entry.first, entry.second));
    }
    void AddFixingSwitch(bool fixing) {
        FixingSwitchItem general;
        general.SetDefaults();
        general.SetParameter(kGpetParamFixingEnabled, GValue(fixing));
        Add(general);
    }

private:
    GmProfile fProfile;
};

// The same with the visitors of a list (the table takes them over).
inline std::vector<int32_t> RunVisitorList(GpetVisitorList& list, const std::string& path,
                                           const std::string& output = std::string()) {
    GOVTable table;
    table.Append(VisitorListRelease(list));
    return RunVisitorTable(table, path, output);
}

// Compiles the profile, runs it over the file and, when output is given, saves there.
// Returns the message ids of the findings in logging order.
inline std::vector<int32_t> RunItemProfile(ItemTestProfile& profile, const std::string& path,
                                           const std::string& output = std::string()) {
    GOVTable table;
    if (BuildVisitorTable(table, &profile.Get(), nullptr, nullptr) != 0) return {-1};
    return RunVisitorTable(table, path, output);
}

// Runs the profile over every hostile file (the good one last), saving each: a file that
// cannot be opened or saved is a clear error (an exception with an id), never a crash.
// Returns the saved good file ("" when it could not be saved).
inline std::string RunItemProfileOverHostileFiles(ItemTestProfile& profile, const std::string& prefix) {
    std::string good;
    for (const auto& file : HostilePdfs::AllWithGoodLast()) {
        SCOPED_TRACE(file.first);
        const std::string in = ::testing::TempDir() + prefix + file.first;
        if (!PdfBuilder::WriteFile(in, file.second)) {
            ADD_FAILURE() << "cannot write " << in;
            continue;
        }
        const std::string out = ::testing::TempDir() + prefix + "out_" + file.first;
        try {
            RunItemProfile(profile, in, out);
        } catch (const GException& e) {
            EXPECT_NE(e.GetID(), 0) << e.GetDescription().GetUTF8();
            continue;
        }
        if (file.first == "good.pdf") good = out;
    }
    return good;
}

inline size_t CountFindings(const std::vector<int32_t>& ids, int32_t id) {
    return size_t(std::count(ids.begin(), ids.end(), id));
}

// Expects each message id of the list the given number of times among the findings.
inline void ExpectFindingCounts(const std::vector<int32_t>& ids,
                                std::initializer_list<std::pair<int32_t, size_t>> expected) {
    for (const auto& e : expected) EXPECT_EQ(CountFindings(ids, e.first), e.second) << "message " << e.first;
}

// Whether two items hold the same parameters (keys, kinds and values).
inline bool SameItemParameters(const GpetProfileItem& a, const GpetProfileItem& b) {
    if (a.GetParameters().GetSize() != b.GetParameters().GetSize()) return false;
    for (const auto& entry : a.GetParameters()) {
        const GValue* other = b.GetParameters().Get(entry.first);
        if (!other || !(*other == entry.second)) return false;
    }
    return true;
}

// The item saved into an item dictionary and made again from it by the item manager: a
// success when an item of the same type with the same parameters comes back.
inline ::testing::AssertionResult StoredFormComesBack(GpetProfileItem& item, GmProfile& store) {
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item.Save(settings);
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
    if (!back) return ::testing::AssertionFailure() << "no item made from the stored form";
    if (back->GetID() != item.GetID()) return ::testing::AssertionFailure() << "an item of type " << back->GetID();
    if (!SameItemParameters(*back, item)) return ::testing::AssertionFailure() << "other parameters came back";
    return ::testing::AssertionSuccess();
}
