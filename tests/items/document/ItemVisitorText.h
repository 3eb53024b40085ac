#pragma once
// Shared by the item tests: visitors as text, summary line ids, and the round trip of a
// visitor's stored settings through the action registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"

// A visitor as its title and its number and flag attributes ("Check binding Binding=1").
inline std::string DescribeItemVisitor(const GOVisitorBase& v) {
    std::string text = v.GetTitle().GetUTF8();
    for (const auto& entry : v.GetAttributes()) {
        const GValue value = v.GetAttribute(entry.first);
        if (value.GetType() == GValue::kLong)
            text += " " + std::string(entry.first.GetString()) + "=" + std::to_string(value.GetLong());
        if (value.GetType() == GValue::kBool)
            text += " " + std::string(entry.first.GetString()) + "=" + (value.GetBool() ? "1" : "0");
    }
    return text;
}

inline std::vector<std::string> DescribeItemVisitors(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(DescribeItemVisitor(*v));
    return out;
}

// The check and the fix visitors the item builds under the profile (fixing allowed), as text,
// compared with those expected.
inline void ExpectDescribedVisitors(GpetProfileItem& item, GmProfile* profile, const std::vector<std::string>& checks,
                                    const std::vector<std::string>& fixes) {
    GpetVisitorList checkList, fixList;
    item.CreateCheckVisitors(profile, checkList);
    item.CreateFixVisitors(profile, true, fixList);
    EXPECT_EQ(DescribeItemVisitors(checkList), checks);
    EXPECT_EQ(DescribeItemVisitors(fixList), fixes);
}

// The string ids of summary lines, in their order.
template <class Id = int32_t>
std::vector<Id> LineIds(const GTable<GLngString>& lines) {
    std::vector<Id> ids;
    for (const GLngString& line : lines) ids.push_back(line.GetID());
    return ids;
}

// The string ids of an item's summary: the check lines, -1, the fix lines.
inline std::vector<long> SummaryLineIds(GpetProfileItem& item) {
    GpetItemSummary summary;
    item.DescribeSettings(summary);
    std::vector<long> ids = LineIds<long>(summary.checkLines);
    ids.push_back(-1);
    for (long id : LineIds<long>(summary.fixLines)) ids.push_back(id);
    return ids;
}

// Saves the visitor, makes a new one from the action registry's prototype of its id, loads
// the settings into it and expects the same visitor back.
inline void ExpectVisitorComesBack(const GOVisitorBase& v, GmProfile& store) {
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    v.Save(settings);
    // The registry hands out a new visitor of the id, owned by the caller.
    std::unique_ptr<const GOVisitorBase> prototype(GOActionRegistry::GetActionWithID(v.GetID()));
    ASSERT_TRUE(prototype) << DescribeItemVisitor(v);
    std::unique_ptr<GOVisitorBase> back(prototype->CreateClone());
    back->Load(settings);
    EXPECT_EQ(DescribeItemVisitor(*back), DescribeItemVisitor(v));
}

// An older profile made of the keys, imported into the item: expects the result, the
// parameters, that the removed keys are gone and that the kept keys stayed.
inline void ExpectLegacyImport(GpetProfileItem& item, const std::vector<std::pair<long, const char*>>& keys,
                               long result, const std::vector<std::pair<long, GValue>>& expected,
                               const std::vector<long>& removed, const std::vector<long>& kept) {
    GmProfile legacy;
    for (const auto& k : keys) legacy.Put(k.first, GString(k.second));
    EXPECT_EQ(item.ImportFromLegacyProfile(legacy), result);
    for (const auto& e : expected) {
        const GValue* value = item.GetParameters().Get(e.first);
        ASSERT_TRUE(value) << e.first;
        EXPECT_TRUE(*value == e.second) << e.first;
    }
    for (long key : removed) EXPECT_FALSE(legacy.Has(key)) << key;
    for (long key : kept) EXPECT_TRUE(legacy.Has(key)) << key;
}

// A row of an older-profile import table: the item type, the older profile's keys, the
// import's result, the parameters after it, the keys it removes and the keys that stay.
struct LegacyImportCase {
    const char* name;
    long type;
    std::vector<std::pair<long, const char*>> keys;
    long result;
    std::vector<std::pair<long, GValue>> expected;
    std::vector<long> removed;
    std::vector<long> kept = {};  // none when left out
};

// The same with the section key as the one key that stays.
inline void ExpectLegacyImport(GpetProfileItem& item, const std::vector<std::pair<long, const char*>>& keys,
                               long result, const std::vector<std::pair<long, GValue>>& expected,
                               const std::vector<long>& removed, long section) {
    ExpectLegacyImport(item, keys, result, expected, removed, std::vector<long>{section});
}
