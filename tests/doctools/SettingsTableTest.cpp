// A visitor whose settings are declared as a table: attributes, stored settings, missing
// keys and clones, for every kind of row.
#include <gtest/gtest.h>

#include <memory>

#include "GADoc.h"
#include "GOVFamilies.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "ProbeSettingFields.h"
#include "SavedSettingsTest.h"

namespace {

// Two probe visitors each describe their fields in a static table, and the tests drive the rows
// through attributes, saved settings, loading and cloning. A row ties a dictionary key and an
// attribute name to one field, so the different paths work from the same list. On the way in from
// variables, the tests call UpdateSelf after SetAttribute and before they look at a field or save.
// Loading runs the other way: the dictionary fills the fields and the attributes then follow them.
// Defaults are distinct and mostly nonzero, so a row that reaches the wrong member shows up.
struct Margins {
    double inner = 1.0;
    double outer = 2.0;
};

class TableProbe : public GOVDefaultCheck {
public:
    // Mode fixes its underlying type to long while Side leaves it to the compiler, so the rows are
    // tried with both kinds of enum.
    enum Mode : long { kFirst = 1, kSecond = 2, kThird = 3 };
    enum Side { kLeft = 0, kRight = 1 };

    TableProbe() : GOVDefaultCheck(4243, 1) {}
    GOV_DECLARE_CLONE(TableProbe)

    bool flag = true;
    long count = 5;
    // The nonzero default matters: a 0 after Load can then come only from the rule for missing
    // keys.
    long zeroed = 7;
    double ratio = 1.5;
    GString text = GString("abc");
    Mode mode = kSecond;
    Side side = kRight;
    Margins margins;
    long corners[3] = {10, 20, 30};
    bool hidden = true;  // an attribute that is not stored

protected:
    const GOVSettingsTable* GetSettingsTable() const override {
        // The table is static because callers get a pointer to it, and one table serves every
        // instance. That works because the rows name members as template arguments and hold no
        // object's address. Key 0 keeps a row out of the stored settings, and a null name keeps it
        // out of the attributes: of the ten rows, nine are stored and eight are attributes.
        static const GOVSettingsTable table{
            GOVField<&TableProbe::flag>(1, "Flag"),
            GOVField<&TableProbe::count>(2, "Count"),
            GOVField<&TableProbe::ratio>(3, "Ratio"),
            GOVField<&TableProbe::text>(4, "Text"),
            GOVField<&TableProbe::mode>(5, "Mode"),
            GOVField<&TableProbe::margins, &Margins::outer>(6, "Outer"),
            GOVElement<&TableProbe::corners, 2>(7, "LastCorner"),
            GOVField<&TableProbe::hidden>(0, "Hidden"),
            GOVField<&TableProbe::side>(8, nullptr),
            GOVField<&TableProbe::zeroed>(9, nullptr, GOVSetting::kZeroWhenMissing),
        };
        return &table;
    }
};

// Saved and fDoc come from the base fixture; the derived class only gives the suite its own name.
class SettingsTable : public SavedSettingsTest {};

TEST_F(SettingsTable, RowsWithAnAttributeBecomeAttributesOfTheirTypeInTableOrder) {
    TableProbe p;
    std::vector<std::string> names;
    for (const auto& entry : p.GetAttributes()) names.push_back(entry.first.GetString());
    // The rows for side and zeroed have null names, so they must not appear here.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Flag", "Count", "Ratio", "Text", "Mode", "Outer", "LastCorner", "Hidden"}));
    EXPECT_EQ(p.GetAttribute("Flag").GetType(), GValue::kBool);
    EXPECT_EQ(p.GetAttribute("Count").GetType(), GValue::kLong);
    EXPECT_EQ(p.GetAttribute("Ratio").GetType(), GValue::kDouble);
    EXPECT_EQ(p.GetAttribute("Text").GetType(), GValue::kString);
    EXPECT_EQ(p.GetAttribute("Mode").GetType(), GValue::kLong);  // an enum is a whole number
    EXPECT_EQ(p.GetAttribute("Mode").GetLong(), 2);
    EXPECT_DOUBLE_EQ(p.GetAttribute("Outer").GetDouble(), 2.0);
    EXPECT_EQ(p.GetAttribute("LastCorner").GetLong(), 30);
}

TEST_F(SettingsTable, AttributesSetByVariablesReachTheFieldsAndTheStoredSettings) {
    TableProbe p;
    ASSERT_TRUE(p.SetAttribute("Flag", GValue(false)));
    ASSERT_TRUE(p.SetAttribute("Count", GValue(3.0)));  // numbers convert to the declared type
    ASSERT_TRUE(p.SetAttribute("Mode", GValue(3L)));
    ASSERT_TRUE(p.SetAttribute("Outer", GValue(9.5)));
    ASSERT_TRUE(p.SetAttribute("LastCorner", GValue(33L)));
    ASSERT_TRUE(p.SetAttribute("Hidden", GValue(false)));
    // Carries the attribute values into the fields; the checks below and the save after them
    // depend on it.
    p.UpdateSelf();
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.mode, TableProbe::kThird);
    EXPECT_DOUBLE_EQ(p.margins.outer, 9.5);
    // The neighbours of the bound member and element must stay as they were: inner at 1.0 here,
    // corners[1] at 20 below.
    EXPECT_DOUBLE_EQ(p.margins.inner, 1.0);
    EXPECT_EQ(p.corners[2], 33);
    EXPECT_EQ(p.corners[1], 20);
    EXPECT_FALSE(p.hidden);

    const GOVisitorSettings s = Saved(p);
    EXPECT_FALSE(s.GetDict().GetBooleanValue(1, true));
    EXPECT_EQ(s.GetDict().GetIntegerValue(2), 3);
    EXPECT_EQ(s.GetDict().GetIntegerValue(5), 3);
    EXPECT_DOUBLE_EQ(s.GetDict().GetRealValue(6), 9.5);
    EXPECT_EQ(s.GetDict().GetIntegerValue(7), 33);
    EXPECT_FALSE(s.GetDict().Has(GAKey(0L)));  // key 0: the row is not stored
}

TEST_F(SettingsTable, StoredSettingsAreWrittenWithTheirTypesAndReadBack) {
    TableProbe a;
    // Also gives count the value 17, which the attribute check at the end of the test relies on.
    SetProbeFields(a);
    // Each value set from here on differs from its default (outer 4.5 against 2.0, zeroed 12
    // against 7), so b can match only by reading the settings.
    a.mode = TableProbe::kFirst;
    a.side = TableProbe::kLeft;
    a.margins.outer = 4.5;
    a.corners[2] = 99;
    a.zeroed = 12;
    const GOVisitorSettings s = Saved(a);
    const GOPDFDict& d = s.GetDict();
    EXPECT_TRUE(d.Get(1).IsBoolean());
    EXPECT_TRUE(d.Get(2).IsInteger());
    EXPECT_TRUE(d.Get(3).IsReal());
    EXPECT_TRUE(d.Get(4).IsString());
    EXPECT_TRUE(d.Get(5).IsInteger());
    // Key 8 belongs to the row without an attribute name: such a field is still stored.
    EXPECT_TRUE(d.Get(8).IsInteger());

    TableProbe b;
    b.Load(s);
    ExpectProbeFields(b);
    EXPECT_EQ(b.mode, TableProbe::kFirst);
    EXPECT_EQ(b.side, TableProbe::kLeft);
    EXPECT_DOUBLE_EQ(b.margins.outer, 4.5);
    EXPECT_EQ(b.corners[2], 99);
    EXPECT_EQ(b.zeroed, 12);
    // Loading sets the attributes from the loaded fields.
    EXPECT_EQ(b.GetAttribute("Count").GetLong(), 17);
    EXPECT_EQ(b.GetAttribute("Mode").GetLong(), 1);
}

TEST_F(SettingsTable, MissingKeysKeepTheFieldUnlessTheRowReadsThemAsZero) {
    TableProbe p;
    // Neither value is the declared default, so the test tells a field that is kept (8) from one
    // that is reset (5).
    p.count = 8;
    p.zeroed = 12;
    GOPDFDict d(fDoc);
    d.PutText(3, GString("not a number"));  // another type counts as missing
    p.Load(GOVisitorSettings(d));
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 8);
    EXPECT_DOUBLE_EQ(p.ratio, 1.5);
    EXPECT_EQ(p.text, GString("abc"));
    EXPECT_EQ(p.mode, TableProbe::kSecond);
    // Key 9 is absent and its row has kZeroWhenMissing, so the field goes from 12 to 0, not back
    // to its default of 7.
    EXPECT_EQ(p.zeroed, 0);
}

TEST_F(SettingsTable, AClonesStoredSettingsAndAttributesAreTheOriginals) {
    TableProbe a;
    a.count = 44;
    a.text = GString("copy");
    ASSERT_TRUE(a.SetAttribute("Ratio", GValue(7.25)));
    // Without this step the ratio field would still be 1.5 while the attribute says 7.25.
    a.UpdateSelf();
    std::unique_ptr<GOVisitorBase> c(a.CreateClone());
    // Comparing the unparsed dictionaries covers all the stored rows at once, including any added
    // to the table later.
    const GBuffer original = Saved(a).GetDict().Unparse();
    const GBuffer cloned = Saved(*c).GetDict().Unparse();
    EXPECT_EQ(std::string(cloned.GetData(), cloned.GetSize()), std::string(original.GetData(), original.GetSize()));
    EXPECT_DOUBLE_EQ(c->GetAttribute("Ratio").GetDouble(), 7.25);
    EXPECT_EQ(c->GetAttributes().GetSize(), a.GetAttributes().GetSize());
}

struct Sides {
    double lengths[2] = {1.5, 2.5};
};

// A visitor that shows a stored setting as an attribute without letting variables change it,
// stores bytes, and one element of an array in a settings struct.
class ShownOnlyProbe : public GOVDefaultCheck {
public:
    ShownOnlyProbe() : GOVDefaultCheck(4244, 1) {}
    GOV_DECLARE_CLONE(ShownOnlyProbe)

    long shown = 4;
    long bound = 6;
    // The explicit length of 4 keeps the 0 byte and the y after it; built from the literal alone,
    // the string would end after two bytes.
    GBuffer secret = GBuffer(std::string("k\xff\x00y", 4));
    Sides sides;

protected:
    const GOVSettingsTable* GetSettingsTable() const override {
        // The last row names a path of three parts: the struct member, the array inside it and the
        // index 1, whose default is 2.5.
        static const GOVSettingsTable table{
            GOVField<&ShownOnlyProbe::shown>(1, "Shown", GOVSetting::kNotReadBack),
            GOVField<&ShownOnlyProbe::bound>(2, "Bound"),
            GOVField<&ShownOnlyProbe::secret>(3, "Secret"),
            GOVElement<&ShownOnlyProbe::sides, &Sides::lengths, 1>(4, "SecondLength"),
        };
        return &table;
    }
};

TEST_F(SettingsTable, ARowNotReadBackOffersItsAttributeButKeepsItsFieldAndStoredValue) {
    ShownOnlyProbe p;
    EXPECT_EQ(p.GetAttribute("Shown").GetLong(), 4);
    ASSERT_TRUE(p.SetAttribute("Shown", GValue(40L)));
    ASSERT_TRUE(p.SetAttribute("Bound", GValue(60L)));
    p.UpdateSelf();
    // Both attributes were set the same way, but only bound follows, from 6 to 60; kNotReadBack
    // makes UpdateSelf leave shown alone.
    EXPECT_EQ(p.shown, 4);
    EXPECT_EQ(p.bound, 60);
    const GOVisitorSettings s = Saved(p);
    // Saving takes the field's value, so the 40 held by the attribute does not reach the settings.
    EXPECT_EQ(s.GetDict().GetIntegerValue(1), 4);
    EXPECT_EQ(s.GetDict().GetIntegerValue(2), 60);

    // Stored settings still reach the field.
    GOPDFDict d(fDoc);
    d.PutInteger(1, 41);
    ShownOnlyProbe loaded;
    loaded.Load(GOVisitorSettings(d));
    EXPECT_EQ(loaded.shown, 41);
    // The flag blocks only the way from attribute to field. After a load the attribute still takes
    // the field's value, 41.
    EXPECT_EQ(loaded.GetAttribute("Shown").GetLong(), 41);
}

// Bytes are kept as they are (no text encoding), also bytes that are not UTF-8 or hold a 0.
TEST_F(SettingsTable, ABytesRowStoresItsBytesUnchangedAndKeepsTheFieldWhenMissing) {
    ShownOnlyProbe p;
    EXPECT_EQ(p.GetAttribute("Secret").GetType(), GValue::kBuffer);
    const GOVisitorSettings s = Saved(p);
    ASSERT_TRUE(s.GetDict().Get(3).IsString());
    GBuffer stored;
    ASSERT_TRUE(s.GetDict().GetStringBytes(3, stored));
    EXPECT_EQ(stored.Str(), std::string("k\xff\x00y", 4));

    GOPDFDict d(fDoc);
    // Only key 3 is present, so the load replaces the four default bytes with these two.
    d.PutStringBytes(3, GBuffer(std::string("\x01\x02", 2)));
    ShownOnlyProbe loaded;
    loaded.Load(GOVisitorSettings(d));
    EXPECT_EQ(loaded.secret.Str(), std::string("\x01\x02", 2));
    EXPECT_EQ(loaded.GetAttribute("Secret").GetBuffer().Str(), std::string("\x01\x02", 2));

    ASSERT_TRUE(loaded.SetAttribute("Secret", GValue(GBuffer(std::string("z")))));
    loaded.UpdateSelf();
    EXPECT_EQ(loaded.secret.Str(), "z");

    ShownOnlyProbe kept;
    // An empty dictionary has no key 3, and the row has no kZeroWhenMissing, so the default bytes
    // stay.
    kept.Load(GOVisitorSettings(GOPDFDict(fDoc)));
    EXPECT_EQ(kept.secret.Str(), std::string("k\xff\x00y", 4));
}

// A row for an element of an array in a settings struct reaches that element only.
TEST_F(SettingsTable, ANestedElementRowReadsAndWritesOnlyItsElement) {
    ShownOnlyProbe p;
    EXPECT_DOUBLE_EQ(p.GetAttribute("SecondLength").GetDouble(), 2.5);
    ASSERT_TRUE(p.SetAttribute("SecondLength", GValue(7.25)));
    p.UpdateSelf();
    EXPECT_DOUBLE_EQ(p.sides.lengths[1], 7.25);
    EXPECT_DOUBLE_EQ(p.sides.lengths[0], 1.5);
    const GOVisitorSettings s = Saved(p);
    // Key 4 holds the one number, not the whole array.
    EXPECT_DOUBLE_EQ(s.GetDict().GetRealValue(4), 7.25);

    ShownOnlyProbe loaded;
    loaded.Load(s);
    EXPECT_DOUBLE_EQ(loaded.sides.lengths[1], 7.25);
    // Element 0 has no row, so it is neither saved nor loaded and keeps its default.
    EXPECT_DOUBLE_EQ(loaded.sides.lengths[0], 1.5);
}

}  // namespace
