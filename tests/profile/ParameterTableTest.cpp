#include <gtest/gtest.h>

#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetParameterTable.h"
#include "GpetProfileItem.h"
#include "SavedSettingsTest.h"

namespace {

// Keys of the table item: two carry-over bools, two carry-over longs around a zero row, a double,
// a text, a kept long, a row read as its default and a row that only carries a default.
enum : long {
    kFlagA = 1,
    kFlagB = 2,
    kCountA = 3,
    kZeroCount = 4,
    kCountB = 5,
    kLength = 6,
    kName = 7,
    kKeptCount = 8,
    kDefaultCount = 9,
    kUnstored = 10,
};

const GpetParameterTable& TableOfTheTestItem() {
    static const GpetParameterTable table(
        {GpetBoolRow(kFlagA, true), GpetBoolRow(kFlagB, true), GpetLongRow(kCountA, 7),
         GpetLongRow(kZeroCount, 5, GpetMissingKey::kZero), GpetLongRow(kCountB, 9), GpetRealRow(kLength, 2.5),
         GpetTextRow(kName, "All"), GpetLongRow(kKeptCount, 11, GpetMissingKey::kKeep),
         GpetLongRow(kDefaultCount, 2, GpetMissingKey::kDefault), GpetDefaultOnly(GpetLongRow(kUnstored, 3))},
        {GpetMissingKey::kCarryOver, true});
    return table;
}

// An item whose parameters are all those of the table above.
class TableItem : public GpetProfileItem {
public:
    explicit TableItem(const GpetParameterTable& table = TableOfTheTestItem())
        : GpetProfileItem(990001, 0, 0, false, false), fTable(table) {}
    const GpetParameterTable& Parameters() const override { return fTable; }
    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void DescribeSettings(GpetItemSummary&) override {}

private:
    const GpetParameterTable& fTable;
};

class ParameterTable : public SavedSettingsTest {};

TEST_F(ParameterTable, DefaultsAreStoredWithTheirKinds) {
    TableItem item;
    item.SetDefaults();
    struct Case {
        long key;
        GValue expected;
    };
    const Case cases[] = {
        {kFlagA, GValue(true)},          {kFlagB, GValue(true)},    {kCountA, GValue(7L)},
        {kZeroCount, GValue(5L)},        {kCountB, GValue(9L)},     {kLength, GValue(2.5)},
        {kName, GValue(GString("All"))}, {kKeptCount, GValue(11L)}, {kDefaultCount, GValue(2L)},
        {kUnstored, GValue(3L)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GValue* value = item.GetParameter(c.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetType(), c.expected.GetType());
        EXPECT_TRUE(*value == c.expected);
    }
}

TEST_F(ParameterTable, WriteHoldsEveryStoredKeyTypedAndReadsItBack) {
    TableItem item;
    item.SetDefaults();
    item.SetParameter(kFlagA, GValue(false));
    item.SetParameter(kCountA, GValue(-4L));
    item.SetParameter(kZeroCount, GValue(12L));
    item.SetParameter(kLength, GValue(0.125));
    item.SetParameter(kName, GValue(GString("Pantone 300 C")));
    item.SetParameter(kKeptCount, GValue(40L));
    GOVisitorSettings settings = Saved(item);
    const GOPDFDict& dict = settings.GetDict();

    bool flag = true;
    long number = 0;
    double real = 0;
    GString text;
    EXPECT_TRUE(dict.GetBoolean(GAKey(long(kFlagA)), flag) && !flag);
    EXPECT_TRUE(dict.GetInteger(GAKey(long(kCountA)), number) && number == -4);
    EXPECT_TRUE(dict.GetReal(GAKey(long(kLength)), real) && real == 0.125);
    EXPECT_TRUE(dict.GetText(GAKey(long(kName)), text) && text == GString("Pantone 300 C"));
    EXPECT_FALSE(dict.Has(GAKey(long(kUnstored))));

    TableItem loaded;  // without defaults: everything comes from the dictionary
    loaded.Load(settings);
    for (const GpetParameterRow& row : TableOfTheTestItem().Rows()) {
        if (!row.stored) continue;
        SCOPED_TRACE(row.key);
        ASSERT_NE(loaded.GetParameter(row.key), nullptr);
        EXPECT_TRUE(*loaded.GetParameter(row.key) == *item.GetParameter(row.key));
    }
    EXPECT_TRUE(loaded.IsEqualTo(item, GmProfile(), GmProfile()));
}

// A key missing from the dictionary, or holding a value of another type, reads by its row's rule.
TEST_F(ParameterTable, MissingAndWrongTypedKeysFollowTheRowRule) {
    struct Case {
        const char* name;
        bool wrongType;  // the key holds a text (a name for kName) instead of being removed
    };
    for (const Case& c : {Case{"missing", false}, Case{"wrong type", true}}) {
        SCOPED_TRACE(c.name);
        TableItem item;
        item.SetDefaults();
        item.SetParameter(kFlagA, GValue(false));
        item.SetParameter(kCountA, GValue(21L));
        item.SetParameter(kCountB, GValue(33L));
        item.SetParameter(kZeroCount, GValue(44L));
        item.SetParameter(kKeptCount, GValue(55L));
        item.SetParameter(kDefaultCount, GValue(66L));
        GOVisitorSettings settings = Saved(item);
        GOPDFDict& dict = settings.GetDict();
        for (long key : {kFlagB, kZeroCount, kCountB, kKeptCount, kDefaultCount, kName, kLength}) {
            if (!c.wrongType)
                dict.Remove(GAKey(key));
            else if (key == kName)
                dict.PutInteger(GAKey(key), 3);
            else
                dict.PutText(GAKey(key), GString("1"));
        }

        TableItem loaded;
        loaded.SetDefaults();
        loaded.SetParameter(kKeptCount, GValue(77L));
        loaded.SetParameter(kCountB, GValue(88L));
        loaded.Load(settings);
        // Carry-over: the value read for the previous key of the kind (false from kFlagA, 21
        // from kCountA: the zero row in between does not touch it), zero before the first.
        EXPECT_FALSE(loaded.GetBoolParameter(kFlagB, true));
        EXPECT_EQ(loaded.GetLongParameter(kCountB), 21);
        EXPECT_EQ(loaded.GetParameter(kLength)->GetDouble(), 0.0);
        EXPECT_EQ(loaded.GetStringParameter(kName), GString());
        // The zero row, the kept row and the default row.
        EXPECT_EQ(loaded.GetLongParameter(kZeroCount, -1), 0);
        EXPECT_EQ(loaded.GetLongParameter(kKeptCount), 77);
        EXPECT_EQ(loaded.GetLongParameter(kDefaultCount), 2);
    }
}

TEST_F(ParameterTable, KeepRuleOfTheTableKeepsEveryMissingValue) {
    static const GpetParameterTable keeping(
        {GpetBoolRow(kFlagA, true), GpetLongRow(kCountA, 7), GpetTextRow(kName, "x")}, {GpetMissingKey::kKeep, false});
    TableItem item;
    keeping.SetDefaults(item);
    item.SetParameter(kCountA, GValue(8L));
    GOPDFDict empty(fDoc);
    keeping.Read(item, empty);
    EXPECT_TRUE(item.GetBoolParameter(kFlagA));
    EXPECT_EQ(item.GetLongParameter(kCountA), 8);
    EXPECT_EQ(item.GetStringParameter(kName), GString("x"));
}

TEST_F(ParameterTable, ComparesAllStoredParametersOnlyWhereTheTableSaysSo) {
    TableItem a, b;
    a.SetDefaults();
    b.SetDefaults();
    const GmProfile pa, pb;
    EXPECT_TRUE(a.IsEqualTo(b, pa, pb));
    b.SetParameter(kUnstored, GValue(1L));  // a default-only row is not compared
    EXPECT_TRUE(a.IsEqualTo(b, pa, pb));
    for (long key : {kFlagB, kLength, kName}) {
        SCOPED_TRACE(key);
        TableItem c;
        c.SetDefaults();
        const GpetParameterRow* row = TableOfTheTestItem().Find(key);
        ASSERT_NE(row, nullptr);
        c.SetParameter(key, row->kind == GpetParameterKind::kBool     ? GValue(false)
                            : row->kind == GpetParameterKind::kDouble ? GValue(9.0)
                                                                      : GValue(GString("other")));
        EXPECT_FALSE(a.IsEqualTo(c, pa, pb));
    }
    // An item whose table does not compare answers true whatever its values.
    static const GpetParameterTable plain({GpetLongRow(kCountA, 7)});
    TableItem d(plain), e(plain);
    d.SetDefaults();
    e.SetDefaults();
    e.SetParameter(kCountA, GValue(1L));
    EXPECT_TRUE(d.IsEqualTo(e, pa, pb));
}

}  // namespace
