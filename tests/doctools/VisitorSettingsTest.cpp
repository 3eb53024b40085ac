/*
 * Checks that a visitor's settings survive saving, loading and cloning, and that its attributes
 * stay in step with its fields. SettingsProbe plays a typical visitor: InitializeAttributes
 * publishes the fields as attributes, UpdateSelf copies attributes back, and SaveSelf and LoadSelf
 * move the fields to and from a settings dictionary. The fixture opens a document for each test,
 * in which the dictionaries are created. Further tests round-trip engine visitors by comparing the
 * text of two saved dictionaries.
 */
#include <gtest/gtest.h>

#include "ParamCaseName.h"

#include <memory>

#include "GAArray.h"
#include "GADoc.h"
#include "GException.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "ProbeSettingFields.h"
#include "GrReportCustomiser.h"

namespace {

// A check with settings of every attribute type, as the visitor libraries write them.
class SettingsProbe : public GOVDefaultCheck {
public:
    // 4242 is the id written under key 100000, and 3 is the version that saved settings are
    // expected to report.
    SettingsProbe() : GOVDefaultCheck(4242, 3) {}
    GOV_DECLARE_CLONE(SettingsProbe)

    bool flag = true;
    long count = 5;
    double ratio = 1.5;
    GString text = GString("abc");

    // The reverse of InitializeAttributes. The names must match those declared there, since an
    // unknown name yields a null value.
    void UpdateSelf() override {
        flag = GetAttribute("Flag").GetBool();
        count = long(GetAttribute("Count").GetLong());
        ratio = GetAttribute("Ratio").GetDouble();
        text = GetAttribute("Text").GetString();
    }

protected:
    // The type of the value passed here fixes the attribute's type for good: Ratio starts from a
    // double and stays one even when an integer is assigned later.
    void InitializeAttributes() override {
        AddAttribute("Flag", GValue(flag));
        AddAttribute("Count", GValue(count));
        AddAttribute("Ratio", GValue(ratio));
        AddAttribute("Text", GValue(text));
    }
    // The visitor's own keys are small numbers. The common settings checked below use 100000 and
    // up, so the two ranges do not collide.
    void SaveSelf(GOVisitorSettings& s) const override {
        s.GetDict().PutBoolean(1, flag);
        s.GetDict().PutInteger(2, count);
        s.GetDict().PutReal(3, ratio);
        s.GetDict().PutText(4, text);
    }
    void LoadSelf(const GOVisitorSettings& s) override {
        long n = 0;
        // Asking Has first tells a missing key from one of the wrong type. A missing key 2 raises
        // nothing and loads count as 0, while a text under key 2 raises the exception.
        if (s.GetDict().Has(2) && !s.GetDict().GetInteger(2, n))
            throw GException(kGErrBadFormat, GString("key 2 is not an integer"));
        count = n;
        s.GetDict().GetBoolean(1, flag);
        s.GetDict().GetReal(3, ratio);
        s.GetDict().GetText(4, text);
    }
};

class VisitorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { fDoc.Open(); }
    // Each dictionary is created in fDoc, so the document has to be open before the first call,
    // which SetUp sees to.
    GOPDFDict NewDict() { return GOPDFDict(fDoc); }
    GADoc fDoc;
};

TEST_F(VisitorSettingsTest, SaveAndLoadKeepEverySetting) {
    SettingsProbe a;
    // Moves the fields off their defaults, count from 5 to 17 for example, so that a match in b
    // cannot come from its constructor.
    SetProbeFields(a);
    a.SetWarningLevel(GrWarningLevel::eWarning);
    a.SetAllowSignOff(true);
    a.SetLogging(false);
    // Binds the attribute Count to a variable named PageLimit. The binding is stored beside the
    // value and has to come back with it.
    a.GetOrCreateVariableAttributes()->SetAttribute("Count", GString("PageLimit"));

    GOVisitorSettings settings(NewDict());
    a.Save(settings);
    long id = 0;
    ASSERT_TRUE(settings.GetDict().GetInteger(100000, id));
    EXPECT_EQ(id, 4242);
    EXPECT_EQ(a.GetLatestReadableVersion(settings.GetDict()), 3);

    SettingsProbe b;
    b.Load(settings);
    ExpectProbeFields(b);
    EXPECT_EQ(b.GetWarningLevel(), GrWarningLevel::eWarning);
    EXPECT_TRUE(b.GetAllowSignOff());
    EXPECT_FALSE(b.GetLogging());
    ASSERT_TRUE(b.GetVariableAttributes());
    ASSERT_TRUE(b.GetVariableAttributes()->GetAttribute("Count"));
    EXPECT_EQ(b.GetVariableAttributes()->GetAttribute("Count")->GetVariableName(), GString("PageLimit"));
    // Attributes follow the loaded fields.
    EXPECT_EQ(b.GetAttribute("Count").GetLong(), 17);
}

TEST_F(VisitorSettingsTest, VersionsOfDictionaries) {
    SettingsProbe p;
    GOPDFDict none = NewDict();
    XGVersionTable versions;
    // A dictionary without version information is valid: the call succeeds with an empty table,
    // and the latest version is 0.
    EXPECT_TRUE(p.GetVersionsFromDict(none, versions));
    EXPECT_TRUE(versions.IsEmpty());
    EXPECT_EQ(p.GetLatestReadableVersion(none), 0);

    GOPDFDict several = NewDict();
    GAArray arr(fDoc);
    arr.AppendInteger(1);
    arr.AppendInteger(4);
    // Key 100005 carries the versions, here as a list of two. The highest, 4, is reported although
    // the probe itself is at 3, so a caller can notice settings from a newer visitor.
    several.Put(100005, arr);
    EXPECT_TRUE(p.GetVersionsFromDict(several, versions));
    EXPECT_EQ(versions.GetSize(), 2u);
    EXPECT_EQ(p.GetLatestReadableVersion(several), 4);  // newer than the probe's 3

    GOPDFDict broken = NewDict();
    broken.PutText(100005, GString("three"));
    EXPECT_FALSE(p.GetVersionsFromDict(broken, versions));
    // A negative result means unreadable, as opposed to 0 for no versions. A text in place of the
    // versions and a null dictionary both count as unreadable.
    EXPECT_LT(p.GetLatestReadableVersion(broken), 0);
    EXPECT_LT(p.GetLatestReadableVersion(GOPDFDict()), 0);
}

TEST_F(VisitorSettingsTest, UnreadableSettingsRaiseAGException) {
    SettingsProbe p;
    GOPDFDict d = NewDict();
    d.PutText(2, GString("not a number"));
    // Key 2 holds a text, the case for which LoadSelf raises. Settings without any dictionary must
    // raise as well.
    EXPECT_THROW(p.Load(GOVisitorSettings(d)), GException);
    EXPECT_THROW(p.Load(GOVisitorSettings()), GException);
}

TEST_F(VisitorSettingsTest, CloneIsAnExactCopy) {
    SettingsProbe a;
    a.count = 9;
    a.SetWarningLevel(GrWarningLevel::eWarning);
    a.SetAllowSignOff(true);
    a.SetLogging(false);
    a.GetOrCreateVariableAttributes()->SetAttribute("Text", GString("Customer"));
    std::unique_ptr<GOVisitorBase> c(a.CreateClone());
    // The cast proves that the clone has the full derived type, not merely that of its base.
    auto* b = dynamic_cast<SettingsProbe*>(c.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->count, 9);
    EXPECT_EQ(b->GetWarningLevel(), GrWarningLevel::eWarning);
    EXPECT_TRUE(b->GetAllowSignOff());
    EXPECT_FALSE(b->GetLogging());
    EXPECT_EQ(b->GetVersion(), 3);
    ASSERT_TRUE(b->GetVariableAttributes());
    EXPECT_NE(b->GetVariableAttributes(), a.GetVariableAttributes());  // its own copy
    EXPECT_TRUE(*b->GetVariableAttributes() == *a.GetVariableAttributes());

    // Saved forms are equal.
    GOVisitorSettings sa(NewDict()), sb(NewDict());
    // Comparing the written dictionaries also covers stored settings that none of the getters
    // above looks at.
    a.Save(sa);
    b->Save(sb);
    EXPECT_EQ(sa.GetDict().Unparse().Str(), sb.GetDict().Unparse().Str());
}

TEST_F(VisitorSettingsTest, ReportCustomiserIsOwnedCopiedAndStored) {
    SettingsProbe a;
    EXPECT_EQ(a.GetReportCustomiser(), nullptr);
    // Building the tool is what gives the visitor its customiser; before that the getter returned
    // null. Tool and visitor then share one object, so the override set through the tool belongs
    // to the visitor.
    GOCustomiseRDBMessagesTool tool(a);
    ASSERT_TRUE(tool.GetCustomiser());
    EXPECT_EQ(a.GetReportCustomiser(), tool.GetCustomiser());
    tool.GetCustomiser()->UpdateOverrideStrings({{1202001, GString("Font %FontName% must be embedded")}}, true);

    std::unique_ptr<GOVisitorBase> c(a.CreateClone());
    ASSERT_TRUE(c->GetReportCustomiser());
    EXPECT_NE(c->GetReportCustomiser(), a.GetReportCustomiser());  // its own copy
    EXPECT_TRUE(*c->GetReportCustomiser() == *a.GetReportCustomiser());

    GOVisitorSettings s(NewDict());
    a.Save(s);
    // Key 100009 holds the customiser, and its absence means that there are no overrides.
    EXPECT_TRUE(s.GetDict().Has(100009));
    SettingsProbe b;
    b.Load(s);
    ASSERT_TRUE(b.GetReportCustomiser());
    GString text;
    EXPECT_TRUE(b.GetReportCustomiser()->GetOverrideString(1202001, text));
    EXPECT_EQ(text, GString("Font %FontName% must be embedded"));
    EXPECT_TRUE(b.GetReportCustomiser()->GetVariablesUsed());

    // A visitor without overrides writes no key 100009.
    SettingsProbe plain;
    GOVisitorSettings s2(NewDict());
    plain.Save(s2);
    EXPECT_FALSE(s2.GetDict().Has(100009));
}

TEST_F(VisitorSettingsTest, AttributesKeepTheirDeclaredTypes) {
    SettingsProbe p;
    EXPECT_TRUE(p.HasAttribute("Flag"));
    EXPECT_FALSE(p.HasAttribute("Missing"));
    EXPECT_EQ(p.GetAttribute("Ratio").GetType(), GValue::kDouble);
    EXPECT_TRUE(p.GetAttribute("Missing").IsNull());
    // An unknown name is refused rather than added, so the set of attributes stays as
    // InitializeAttributes declared it.
    EXPECT_FALSE(p.SetAttribute("Missing", GValue(1L)));
    EXPECT_FALSE(p.SetAttribute("Flag", GValue(GString("yes"))));  // no text into a bool
    EXPECT_TRUE(p.SetAttribute("Ratio", GValue(2L)));              // numbers convert
    EXPECT_EQ(p.GetAttribute("Ratio").GetType(), GValue::kDouble);
    EXPECT_TRUE(p.SetAttribute("Count", GValue(42L)));
    // SetAttribute changes only the attribute. The field count still holds its old value until
    // UpdateSelf copies 42 over.
    p.UpdateSelf();
    EXPECT_EQ(p.count, 42);
    EXPECT_DOUBLE_EQ(p.ratio, 2.0);
    p.count = 1;
    // The opposite direction: the attributes are rebuilt from the fields, so the 1 just assigned
    // replaces the 42 held by the attribute.
    p.ReinitializeAttributes();
    EXPECT_EQ(p.GetAttribute("Count").GetLong(), 1);
}

TEST_F(VisitorSettingsTest, VariableAttributesObjectForm) {
    GOVariableAttributesDict d;
    EXPECT_FALSE(d.HasAttributes());
    d.SetAttribute("31000", GString("RestrictionName"));
    d.SetAttribute("Enabled", GString("UseIt"));
    d.SetAttribute("Gone", GString("x"));
    d.SetAttribute("Gone", nullptr);  // removes
    GSet<GName> names;
    d.GetAllAttributeNames(names);
    EXPECT_EQ(names, (GSet<GName>{GName("31000"), GName("Enabled")}));

    // The round trip through a document object must also bring back "31000" as the same name,
    // although it consists of digits only.
    GOVariableAttributesDict back = GOVariableAttributesDict::FromGAObject(d.ToGAObject(fDoc));
    EXPECT_TRUE(back == d);
    // Anything but a dictionary reads as no bindings.
    EXPECT_FALSE(GOVariableAttributesDict::FromGAObject(GAObject::Null()).HasAttributes());
    GAArray notDict(fDoc);
    EXPECT_FALSE(GOVariableAttributesDict::FromGAObject(notDict).HasAttributes());
}

struct EngineVisitorCase {
    const char* name;
    std::function<GOVisitorBase*()> make;
};
void PrintTo(const EngineVisitorCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one from VisitorSettingsTest.
class EngineVisitorRoundTrip : public VisitorSettingsTest, public ::testing::WithParamInterface<EngineVisitorCase> {};

// Saving an engine visitor, loading a fresh one of the same id from the dictionary and
// saving again gives the same dictionary.
TEST_P(EngineVisitorRoundTrip, SavedFormIsStable) {
    std::unique_ptr<GOVisitorBase> a(GetParam().make());
    GOVisitorSettings s1(NewDict());
    a->Save(s1);
    // Cloning supplies a visitor of the right class and id without a second factory; Load then
    // runs on it before the second save.
    std::unique_ptr<GOVisitorBase> b(a->CreateClone());
    GOVisitorSettings s2(NewDict());
    b->Load(s1);
    b->Save(s2);
    EXPECT_EQ(s1.GetDict().Unparse().Str(), s2.GetDict().Unparse().Str());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineVisitorRoundTrip,
    ::testing::Values(
        EngineVisitorCase{"operator", [] { return (GOVisitorBase*)new GOVSelectOperator(GOVSelectOperator::kJoin); }},
        EngineVisitorCase{"roll", [] { return (GOVisitorBase*)new GOVSelectOperatorRoll(4, 3); }},
        EngineVisitorCase{"save", [] { return (GOVisitorBase*)new GOVSelectSave(GString("QVZL:Saved_1")); }},
        EngineVisitorCase{"context id", [] { return (GOVisitorBase*)new GOVSetReportContext(4309740L); }},
        EngineVisitorCase{"context name",
                          [] { return (GOVisitorBase*)new GOVSetReportContext(GString("R: %Context%")); }},
        EngineVisitorCase{"objects",
                          [] {
                              return (GOVisitorBase*)new GOVSelectObjects(
                                  std::vector<GOVObjectRef>{GOVObjectRef::Content(2, 5), GOVObjectRef::Page(1)});
                          }}),
    ParamCaseName());

TEST_F(VisitorSettingsTest, LoadedOperatorActsWithItsStoredCode) {
    GOVSelectOperator a(GOVSelectOperator::kComplement);
    GOVisitorSettings s(NewDict());
    a.Save(s);
    GOVSelectOperator b(GOVSelectOperator::kNewSelectionOfAll);
    b.Load(s);
    // Load must replace the constructor's operation by the stored code, 5 for a complement. What
    // the operator says it removes has to follow that code too.
    EXPECT_EQ(b.GetOperation(), 5);
    EXPECT_EQ(b.GetRemovedPreviousSelections(), 1);
}

}  // namespace
