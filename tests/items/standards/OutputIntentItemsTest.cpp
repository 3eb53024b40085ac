// The output intent and default colour space items and the fix kinds that write output
// intents and default colour spaces: their visitor rows per setting and version, the
// strictness comparison, the stored form, older profiles and the summary lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GADoc.h"
#include "GCICCProfile.h"
#include "GOActionRegistry.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetOutputIntentItems.h"
#include "GpetProfileItemManager.h"
#include "OutputIntentTestSupport.h"
#include "../document/DocumentItemRun.h"
#include "../document/ScopedLegacyKeys.h"

namespace {
namespace TARVEX_UNITY_ID {
using OI = GpetOutputIntent;

// The three texts of a new item as the row texts print them: identifier, registry and colour
// space, parted by bars. A row that shows "||" instead was given three empty texts.
const std::string kDefaultTexts = "CGATS TR 001|http://www.color.org|CMYK";

// One parameter to set over the defaults. Tables of these keep a case down to what makes it
// different.
struct Setting {
    long key;
    GValue value;
};

// SetDefaults comes first: a bare item has no profile yet, and defaults filled in later could undo
// the settings. The settings are applied in their order.
std::unique_ptr<GpetOutputIntent> MakeOutputIntent(const std::vector<Setting>& settings) {
    auto item = std::make_unique<GpetOutputIntent>();
    item->SetDefaults();
    for (const Setting& s : settings) item->SetParameter(s.key, s.value);
    return item;
}

class OutputIntentItems : public OutputIntentTest {};

TEST_F(OutputIntentItems, NewItemsHoldTheirDefaults) {
    auto item = MakeOutputIntent({});
    GString name;
    item->GetICCProfileName(OI::kProfile, name);
    EXPECT_FALSE(name.IsEmpty()) << "the default CMYK profile";
    // Stops the test when there is no profile, since the next line dereferences it.
    ASSERT_TRUE(item->GetICCProfile(OI::kProfile));
    // Colour space numbers as used below: 2 for gray, 3 for RGB and 4 for CMYK.
    EXPECT_EQ(item->GetICCProfile(OI::kProfile)->GetICCColorSpace(), 4);
    for (long key : {OI::kIdentifier, OI::kFixIdentifier})
        EXPECT_EQ(item->GetStringParameter(key), GString("CGATS TR 001"));
    for (long key : {OI::kColorSpace, OI::kFixColorSpace}) EXPECT_EQ(item->GetStringParameter(key), GString("CMYK"));
    // The check side and the fix side start with the same registry. The two are compared with each
    // other, so the test does not depend on its wording.
    EXPECT_EQ(item->GetStringParameter(OI::kRegistry), item->GetStringParameter(OI::kFixRegistry));

    auto defaults = ItemWithValues<GpetDefaultColorSpace>();
    const long keys[] = {GpetDefaultColorSpace::kGrayProfile, GpetDefaultColorSpace::kRGBProfile,
                         GpetDefaultColorSpace::kCMYKProfile};
    // Runs parallel to the keys above: the profile under keys[i] has to be of colour space
    // types[i].
    const int32_t types[] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(defaults.GetICCProfile(keys[i])) << keys[i];
        EXPECT_EQ(defaults.GetICCProfile(keys[i])->GetICCColorSpace(), types[i]);
    }
}

// A row reads as version, condition flag, ICC flag, the three texts and P or - for a profile.
// Texts and profile are passed along when their check is on and its rule is 0. With rules 1 and 2
// both flags stay on but the row ends in "||,-", so there is nothing to compare a document's
// values with.
TEST_F(OutputIntentItems, CheckRowsFollowFlagsAndRules) {
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        // The selection and the check carry the same settings, so the check sees what was selected
        // by the same terms. The end of the second row shows the severity: W2 by default and W3
        // once kGpetKeySeverity is 1.
        Strings rows;
    } cases[] = {
        {"Defaults", {}, {"selOI(0,0,0,||,-)", "checkOI(0,0,0,||,-) W2"}},
        {"BothRule0",
         {{OI::kVersion, GValue(4L)}, {OI::kCheckICC, GValue(true)}, {OI::kCheckConditions, GValue(true)}},
         {"selOI(4,1,1," + kDefaultTexts + ",P)", "checkOI(4,1,1," + kDefaultTexts + ",P) W2"}},
        {"BothOtherRules",
         {{OI::kCheckICC, GValue(true)},
          {OI::kICCRule, GValue(1L)},
          {OI::kCheckConditions, GValue(true)},
          {OI::kTextRule, GValue(2L)}},
         {"selOI(0,1,1,||,-)", "checkOI(0,1,1,||,-) W2"}},
        {"ErrorSeverity",
         {{kGpetKeySeverity, GValue(1L)}, {OI::kCheckConditions, GValue(true)}},
         {"selOI(0,1,0," + kDefaultTexts + ",-)", "checkOI(0,1,0," + kDefaultTexts + ",-) W3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = MakeOutputIntent(c.settings);
        GpetVisitorList list;
        item->CreateCheckVisitors(nullptr, list);
        EXPECT_EQ(DescribeOutputIntentList(list), c.rows);
    }
}

// The change row has the version, the condition and ICC flags, the texts, the profile and the
// share flag, then L for logging. Without a check both flags are on, even if one part alone is to
// be written. Once a part is checked with a rule other than 0, the flags narrow to that part: 1,0
// for conditions under text rule 1 and 0,1 for the profile under ICC rule 1.
TEST_F(OutputIntentItems, FixRowsEndWithBothUseFlagsWhereTheyCan) {
    // Differs from the default texts in all three parts, so a row shows which set was used: these
    // for an unchecked condition, the check side's texts when the condition is checked with rule
    // 0.
    const std::string fixTexts = "Fix ID|Fix registry|Gray";
    const std::vector<Setting> fixTextSettings = {{OI::kFixIdentifier, GValue(GString("Fix ID"))},
                                                  {OI::kFixRegistry, GValue(GString("Fix registry"))},
                                                  {OI::kFixColorSpace, GValue(GString("Gray"))}};
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        // Empty when neither write switch is on. Writing the profile alone empties the texts,
        // although the fix texts are set in every case.
        Strings rows;
    } cases[] = {
        {"NothingToWrite", {}, {}},
        {"ConditionOnlyTakesTheFixTexts",
         {{OI::kFixWriteConditions, GValue(true)}},
         {"selOI(0,0,0," + fixTexts + ",-)", "changeOI(0,1,1," + fixTexts + ",-,0) L"}},
        {"ICCOnlyEmptiesTheTexts",
         {{OI::kFixWriteICC, GValue(true)}},
         {"selOI(0,0,0,||,P)", "changeOI(0,1,1,||,P,0) L"}},
        {"ConditionCheckedWithOtherRule",
         {{OI::kFixWriteConditions, GValue(true)}, {OI::kCheckConditions, GValue(true)}, {OI::kTextRule, GValue(1L)}},
         {"selOI(0,1,0,||,-)", "changeOI(0,1,0,||,-,0) L"}},
        {"CheckedTextsAndProfileRule0",
         {{OI::kFixWriteConditions, GValue(true)},
          {OI::kFixWriteICC, GValue(true)},
          {OI::kCheckConditions, GValue(true)},
          {OI::kCheckICC, GValue(true)},
          {OI::kVersion, GValue(3L)}},
         {"selOI(3,1,1," + kDefaultTexts + ",P)", "changeOI(3,1,1," + kDefaultTexts + ",P,0) L"}},
        {"ICCCheckedWithOtherRule",
         {{OI::kFixWriteICC, GValue(true)}, {OI::kCheckICC, GValue(true)}, {OI::kICCRule, GValue(1L)}},
         {"selOI(0,0,1,||,-)", "changeOI(0,0,1,||,-,0) L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The common fix texts go in first and the case's own settings after them, so a case that
        // names the same key would win.
        std::vector<Setting> settings = fixTextSettings;
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        auto item = MakeOutputIntent(settings);
        GpetVisitorList list;
        item->CreateFixVisitors(nullptr, true, list);
        EXPECT_EQ(DescribeOutputIntentList(list), c.rows);
    }
}

// Shows what the version does to fixes of one kind. Kind 3 passes no profile at version 0, passes
// it without being asked at version 4 and creates nothing at version 5, even with kWriteICC on.
// Kind 14 turns version 1 into 6 in its rows and versions 3 and 4 into 7.
TEST_F(OutputIntentItems, FixKindsAppendTheirRowsPerVersion) {
    // Rows that the PDF/X form of kind 2 puts between its opening operation and the colour change.
    // The PDF/A form goes straight from one to the other.
    const Strings annotations = {"other:1771", "op(5)", "other:2210", "op(4)", "op(4)"};
    // Takes the head by value because it appends to it and returns it; the other two parts are
    // read in place.
    auto with = [](Strings head, const Strings& middle, const Strings& tail) {
        head.insert(head.end(), middle.begin(), middle.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* name;
        long kind, version;
        bool pdfx;
        // Switches that matter for kind 14: with kWriteConditions off nothing is created, but
        // kShareProfile on top of that brings both rows back, with empty texts, the profile and a
        // share flag of 1.
        std::vector<Setting> settings;
        Strings rows;
    } cases[] = {
        {"ICCProfileConditionOnly",
         3,
         0,
         true,
         {},
         {"selOI(0,0,0,||,-)", "changeOI(0,1,1," + kDefaultTexts + ",-,0) L"}},
        {"ICCProfileVersion4WritesTheProfile",
         3,
         4,
         true,
         {},
         {"selOI(4,0,0,||,-)", "changeOI(4,1,1," + kDefaultTexts + ",P,0) L"}},
        {"ICCProfileProfileOnly",
         3,
         1,
         true,
         {{GpetFixICCProfile::kWriteConditions, GValue(false)}, {GpetFixICCProfile::kWriteICC, GValue(true)}},
         {"selOI(1,0,0,||,-)", "changeOI(1,1,1,||,P,0) L"}},
        {"ICCProfileVersion5Nothing", 3, 5, true, {{GpetFixICCProfile::kWriteICC, GValue(true)}}, {}},
        {"PDFAIntentUsesTheParent",
         14,
         1,
         false,
         {},
         {"selOI(6,0,0,||,-)", "changeOI(6,1,1," + kDefaultTexts + ",P,0) L"}},
        {"PDFAIntentPart2", 14, 3, false, {}, {"selOI(7,0,0,||,-)", "changeOI(7,1,1," + kDefaultTexts + ",P,0) L"}},
        {"PDFAIntentNothing", 14, 1, false, {{GpetFixPDFAOutputIntent::kWriteConditions, GValue(false)}}, {}},
        {"PDFAIntentShareOnly",
         14,
         4,
         false,
         {{GpetFixPDFAOutputIntent::kWriteConditions, GValue(false)},
          {GpetFixPDFAOutputIntent::kShareProfile, GValue(true)}},
         {"selOI(7,0,0,||,-)", "changeOI(7,1,1,||,P,1) L"}},
        {"DefaultSpacesPDFX", 2, 1, true, {}, with({"op(1)"}, annotations, {"devcolors(SSS,0) L"})},
        {"DefaultSpacesPDFXVersion0Mask", 2, 3, true, {}, with({"op(1)"}, annotations, {"devcolors(SSS,0) L"})},
        {"DefaultSpacesPDFA", 2, 1, false, {}, {"op(1)", "devcolors(SSS,0) L"}},
        {"DefaultSpacesSecondOff",
         2,
         3,
         false,
         {{GpetFixDefaultColorSpace::kReplaceSecond, GValue(false)}},
         {"op(1)", "devcolors(S-S,0) L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(c.kind, c.version, c.pdfx));
        // Needed before the settings are applied, as an unknown pair of kind and version would
        // leave a null pointer to set them on.
        ASSERT_TRUE(fix);
        EXPECT_EQ(fix->GetID(), c.kind);
        for (const Setting& s : c.settings) fix->SetParameter(s.key, s.value);
        GpetVisitorList list;
        fix->CreateFixVisitors(nullptr, true, list);
        EXPECT_EQ(DescribeOutputIntentList(list), c.rows);
    }
    // A fix of kind 2 without the second profile gives no second space.
    std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(2, 1, false));
    // Taking the profile away gives the same S-S as switching kReplaceSecond off: the middle place
    // stays in the row but is empty. The switch itself is still on here.
    fix->SetICCProfile(GpetFixDefaultColorSpace::kSecondProfile, nullptr, GString());
    GpetVisitorList list;
    // Logging is off this time, so the expected row lacks the L that ends the rows above.
    fix->CreateFixVisitors(nullptr, false, list);
    EXPECT_EQ(DescribeOutputIntentList(list), (Strings{"op(1)", "devcolors(S-S,0)"}));
}

TEST_F(OutputIntentItems, DefaultColorSpaceRows) {
    auto item = ItemWithValues<GpetDefaultColorSpace>();
    EXPECT_EQ(item.GetFixSelectionGroup(), kGpetGroupAll);
    // One list per call, because the visitors are collected in the list they are given and the
    // counts would mix.
    GpetVisitorList checks, off, on;
    item.CreateCheckVisitors(nullptr, checks);
    EXPECT_EQ(DescribeOutputIntentList(checks), (Strings{"seldefaults(0)", "defaults(0) W2"}));
    // kFixOn is not set yet, so the fix side creates nothing, while the check rows above come
    // without any switch.
    item.CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(VisitorListGetCount(off), 0);
    item.SetParameter(GpetDefaultColorSpace::kFixOn, GValue(true));
    // Removed after the item got its defaults, so the gray and CMYK places stay filled and the RGB
    // place in the middle shows as a dash.
    item.SetICCProfile(GpetDefaultColorSpace::kRGBProfile, nullptr, GString());
    item.CreateFixVisitors(nullptr, true, on);
    EXPECT_EQ(DescribeOutputIntentList(on), (Strings{"cdefaults(S-S) L"}));
}

TEST_F(OutputIntentItems, StrictnessAndEquality) {
    // Version, ICC check, ICC rule, condition check, text rule, identifier, profile name.
    struct Item {
        long version;
        bool icc;
        long iccRule;
        bool condition;
        long textRule;
        const char* identifier;
        // Set together with the item's own default profile, so two items can differ in the name
        // while the profile is the same.
        const char* profileName;
        const char* registry;
    };
    auto make = [](const Item& s) {
        auto item = MakeOutputIntent({{OI::kVersion, GValue(s.version)},
                                      {OI::kCheckICC, GValue(s.icc)},
                                      {OI::kICCRule, GValue(s.iccRule)},
                                      {OI::kCheckConditions, GValue(s.condition)},
                                      {OI::kTextRule, GValue(s.textRule)},
                                      {OI::kIdentifier, GValue(GString(s.identifier))},
                                      {OI::kRegistry, GValue(GString(s.registry))}});
        // The profile is read from the item and set again under another name; the comparison has
        // to notice the name by itself.
        item->SetICCProfile(OI::kProfile, item->GetICCProfile(OI::kProfile), GString(s.profileName));
        return item;
    };
    const Item none{0, false, 0, false, 0, "A", "P", "r"};
    const Item both{0, true, 0, true, 0, "A", "P", "r"};
    // The registry is the single difference to the item above, and it is expected to change
    // neither result.
    const Item bothOtherRegistry{0, true, 0, true, 0, "A", "P", "other registry"};
    const Item iccOnly{0, true, 0, false, 0, "A", "P", "r"};
    const Item bothVersion3{3, true, 0, true, 0, "A", "P", "r"};
    const Item bothOtherID{0, true, 0, true, 0, "B", "P", "r"};
    const Item bothOtherProfile{0, true, 0, true, 0, "A", "Q", "r"};
    // Both rules are 1, under which names are not compared: the next item has another identifier
    // and another profile name and still counts as equal.
    const Item rule1{0, true, 1, true, 1, "A", "P", "r"};
    const Item rule1OtherID{0, true, 1, true, 1, "B", "Q", "r"};
    struct Case {
        const char* name;
        Item t, o;
        // What is expected of t against o. Strictness has a direction: both checks against the ICC
        // check alone gives true, the other way round gives false. Equality holds where t and o
        // check the same things with the same values that matter, and each equal pair in the table
        // is also as strict.
        bool strict, equal;
    } cases[] = {
        {"OtherChecksNothing", none, none, true, true},
        {"NothingIsNotStricterThanAnICCCheck", none, iccOnly, false, false},
        {"NothingIsNotStricterThanBoth", none, both, false, false},
        {"SameChecks", both, both, true, true},
        {"MoreChecks", both, iccOnly, true, false},
        {"FewerChecks", iccOnly, both, false, false},
        {"OtherVersion", both, bothVersion3, false, false},
        {"OtherIdentifier", both, bothOtherID, false, false},
        {"OtherProfileName", both, bothOtherProfile, false, false},
        {"RegistryTakesNoPart", both, bothOtherRegistry, true, true},
        {"OtherRule", both, rule1, false, false},
        {"Rule1IgnoresNames", rule1, rule1OtherID, true, true},
    };
    // Serves as the profile of both sides, so a difference in the result can come from the items
    // alone.
    GmProfile profile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make(c.t);
        auto o = make(c.o);
        EXPECT_EQ(t->IsAtLeastAsStrictAs(*o, profile, profile), c.strict);
        EXPECT_EQ(t->IsEqualTo(*o, profile, profile), c.equal);
    }
}

// Covers two items and three fixes in one table. Each is saved, loaded into a second object of its
// kind and compared by parameters, profile names and profile colour spaces.
TEST_F(OutputIntentItems, StoredFormKeepsParametersAndProfiles) {
    struct Case {
        const char* name;
        long type;  // item type, or -1 - kind for a fix
        std::vector<Setting> settings;
        // Keys under which the object holds a profile. These are compared on their own, by name
        // and by colour space.
        std::vector<long> profileKeys;
    } cases[] = {
        {"OutputIntent",
         OI::kTypeID,
         {{OI::kVersion, GValue(4L)}, {OI::kFixWriteICC, GValue(true)}, {OI::kVersion5Text, GValue(GString("ref"))}},
         {OI::kProfile}},
        {"DefaultColorSpace",
         GpetDefaultColorSpace::kTypeID,
         {{GpetDefaultColorSpace::kFixOn, GValue(true)}},
         {GpetDefaultColorSpace::kGrayProfile, GpetDefaultColorSpace::kRGBProfile,
          GpetDefaultColorSpace::kCMYKProfile}},
        {"FixDefaultSpaces",
         -1 - 2,
         {{GpetFixDefaultColorSpace::kReplaceThird, GValue(false)}},
         {GpetFixDefaultColorSpace::kFirstProfile, GpetFixDefaultColorSpace::kSecondProfile,
          GpetFixDefaultColorSpace::kThirdProfile}},
        {"FixICCProfile",
         -1 - 3,
         {{GpetFixICCProfile::kIdentifier, GValue(GString("Custom"))}, {GpetFixICCProfile::kWriteICC, GValue(true)}},
         {GpetFixICCProfile::kProfile}},
        {"FixPDFAOutputIntent",
         -1 - 14,
         {{GpetFixPDFAOutputIntent::kShareProfile, GValue(true)}},
         {GpetFixPDFAOutputIntent::kProfile}},
    };
    // Undoes the coding of the type field: values from 0 up are item types, and a negative one
    // gives the kind as -1 - type, so -3 is kind 2 and -15 is kind 14.
    auto create = [](long type) -> std::unique_ptr<GpetProfileItem> {
        if (type >= 0) return std::unique_ptr<GpetProfileItem>(GetProfileItemManager()->CreateItem(type));
        // Kind 14 is made for PDF/A and the other fixes in the table for PDF/X, each at version 1.
        return std::unique_ptr<GpetProfileItem>(GetProfileItemManager()->CreateFix(-1 - type, 1, type != -15));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = create(c.type);
        ASSERT_TRUE(item);
        for (const Setting& s : c.settings) item->SetParameter(s.key, s.value);
        GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
        item->Save(settings);
        auto back = create(c.type);
        // A new object already has default profiles, which would hide a profile that was not
        // stored. They are cleared first, so what is found after Load came from the dictionary.
        for (long key : c.profileKeys) back->SetICCProfile(key, nullptr, GString());
        back->Load(settings);
        EXPECT_TRUE(SameItemParameters(*item, *back));
        for (long key : c.profileKeys) {
            GString a, b;
            item->GetICCProfileName(key, a);
            back->GetICCProfileName(key, b);
            // Without this, two empty names would pass the comparison that follows.
            EXPECT_FALSE(b.IsEmpty()) << key;
            EXPECT_EQ(a, b) << key;
            ASSERT_TRUE(back->GetICCProfile(key)) << key;
            EXPECT_EQ(back->GetICCProfile(key)->GetICCColorSpace(), item->GetICCProfile(key)->GetICCColorSpace());
        }
    }
}

// The stored texts are read one after the other, and a key that is missing leaves the text read
// before it in force. Here the registry follows the identifier.
TEST_F(OutputIntentItems, MissingTextKeyRepeatsThePreviousText) {
    auto item = MakeOutputIntent({{OI::kIdentifier, GValue(GString("Expected ID"))}});
    GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
    item->Save(settings);
    // Takes the key out after saving, which leaves a dictionary that is complete but for this one
    // text.
    settings.GetDict().Remove(GAKey(long(OI::kRegistry)));
    auto back = MakeOutputIntent({});
    back->Load(settings);
    // The new item had a default registry of its own, so this value shows that Load replaced it
    // with the identifier read just before.
    EXPECT_EQ(back->GetStringParameter(OI::kRegistry), GString("Expected ID"));
}

TEST_F(OutputIntentItems, OlderProfiles) {
    ScopedLegacyKeys keys;
    auto cmyk = GpetOutputIntent().GetICCProfile(OI::kProfile);  // none before SetDefaults
    EXPECT_FALSE(cmyk);
    auto defaults = MakeOutputIntent({});
    // The default CMYK profile is kept for the fix cases at the end, which store it in the older
    // form.
    cmyk = defaults->GetICCProfile(OI::kProfile);
    ASSERT_TRUE(cmyk);

    {
        SCOPED_TRACE("OutputIntentWithoutStream");
        // Key 31001 switches the check on, the same key moved by kErrorOffset makes it an error,
        // 39003 gives the version, 31008 the condition check and 35004 the identifier.
        LegacyTextsProfile profile({{1029, "1"},
                                    {31001, "1"},
                                    {31001 + ScopedLegacyKeys::kErrorOffset, "1"},
                                    {39003, "4"},
                                    {31008, "1"},
                                    {35004, "FOGRA39"}});
        profile.Put(31201, GString("Some profile"));  // no stream under 31221
        profile.Put(39201, GString("kept"));
        auto item = MakeOutputIntent({});
        EXPECT_EQ(item->ImportFromLegacyProfile(profile), 1);
        EXPECT_EQ(item->GetLongParameter(kGpetKeySeverity), 1);
        EXPECT_EQ(item->GetLongParameter(OI::kVersion), 4);
        EXPECT_TRUE(item->GetBoolParameter(OI::kCheckConditions));
        EXPECT_EQ(item->GetStringParameter(OI::kIdentifier), GString("FOGRA39"));
        EXPECT_EQ(item->GetStringParameter(OI::kVersion5Text), GString("kept"));
        EXPECT_FALSE(item->GetICCProfile(OI::kProfile)) << "the default profile is dropped";
        ExpectLegacyKeysRemoved(profile, {31001L, 39003L, 31008L, 35004L, 31201L});
        // Key 39201 was read into kVersion5Text but is left in the profile, unlike the five keys
        // above.
        EXPECT_TRUE(profile.Has(39201));
    }
    {
        SCOPED_TRACE("SectionOff");
        // The two keys are present but the import is expected to return 0. The fix switch stays
        // off, and the keys are removed all the same.
        GmProfile profile;
        profile.Put(31011, GString("1"));
        profile.Put(31203, GString("1"));
        auto item = ImportedItem<GpetDefaultColorSpace>(profile, 0);
        EXPECT_FALSE(item.GetBoolParameter(GpetDefaultColorSpace::kFixOn));
        ExpectLegacyKeysRemoved(profile, {31011, 31203});
    }
    // Each case fills a profile with text keys and one ICC profile, imports it and looks at the
    // result, the switches and which keys are left.
    struct FixCase {
        const char* name;
        long kind;
        bool pdfx;
        std::vector<std::pair<long, const char*>> keys;
        long iccKey;
        // One enabling key that is on is enough: kind 3 returns 1 with 37201 at "0" and 37203 at
        // "1", and kind 2 returns 1 with one of its three keys on.
        long result;
        // Switches after the import. The share switch of kind 14 follows 40218 when the fix is on;
        // with 40204 at "0" it stays false although 40218 says "1".
        std::vector<std::pair<long, bool>> bools;
        // Gone after the import, whether it returned 1 or 0. The ICC key is among them in each
        // case, so the stored profile does not stay behind.
        std::vector<long> removed;
        // Still present afterwards. A disabled kind 14 leaves 40206 in the profile, so removing
        // every key of the range would be wrong.
        std::vector<long> kept;
    } fixes[] = {
        {"ICCProfileFromSecondEnableKey",
         3,
         true,
         {{37201, "0"}, {37203, "1"}, {37204, "Custom"}},
         37202,
         1,
         {{GpetFixICCProfile::kWriteConditions, false}, {GpetFixICCProfile::kWriteICC, true}},
         {37201, 37203, 37202, 37204},
         {}},
        {"PDFAIntentDisabled",
         14,
         false,
         {{40204, "0"}, {40206, "0"}, {40218, "1"}},
         40205,
         0,
         {{GpetFixPDFAOutputIntent::kShareProfile, false}},
         {40204, 40218, 40205},
         {40206}},
        {"PDFAIntentEnabled",
         14,
         false,
         {{40204, "1"}, {40218, "1"}, {40207, "Custom"}},
         40205,
         1,
         {{GpetFixPDFAOutputIntent::kShareProfile, true}},
         {40204, 40218, 40205, 40207},
         {}},
        {"DefaultSpacesPDFA",
         2,
         false,
         {{40210, "0"}, {40212, "1"}, {40211, "0"}},
         40300,
         1,
         {{GpetFixDefaultColorSpace::kReplaceFirst, false},
          {GpetFixDefaultColorSpace::kReplaceThird, true},
          {GpetFixDefaultColorSpace::kReplaceSecond, false}},
         {40210, 40212, 40211, 40300, 40320},
         {}},
    };
    for (const FixCase& c : fixes) {
        SCOPED_TRACE(c.name);
        GmProfile profile;
        for (const auto& [key, text] : c.keys) profile.Put(key, GString(text));
        // Adds the profile under the older key next to the text keys, so that the import finds a
        // complete entry and not just a name.
        WriteLegacyICCProfile(profile, c.iccKey, cmyk);
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(c.kind, 1, c.pdfx));
        EXPECT_EQ(fix->ImportFromLegacyProfile(profile), c.result);
        for (const auto& [key, value] : c.bools) EXPECT_EQ(fix->GetBoolParameter(key), value) << key;
        for (long key : c.removed) EXPECT_FALSE(profile.Has(key)) << key;
        for (long key : c.kept) EXPECT_TRUE(profile.Has(key)) << key;
        // The import gives the fix no severity, whatever the keys say.
        EXPECT_EQ(fix->GetLongParameter(kGpetKeySeverity), 0);
    }
}

TEST_F(OutputIntentItems, SummaryLines) {
    // Reduces summary lines to their string ids. A line of literal text, such as a profile name or
    // an identifier, has the id 0.
    auto ids = [](const GTable<GLngString>& lines) {
        std::vector<long> out;
        for (const GLngString& line : lines) out.push_back(line.GetID());
        return out;
    };
    {
        // Both checks and both write switches are on and the rules differ, 0 for the profile and 1
        // for the texts, so that the lines for either kind of rule appear in one summary.
        auto item = MakeOutputIntent({{OI::kVersion, GValue(5L)},
                                      {OI::kCheckICC, GValue(true)},
                                      {OI::kCheckConditions, GValue(true)},
                                      {OI::kTextRule, GValue(1L)},
                                      {OI::kFixWriteICC, GValue(true)},
                                      {OI::kFixWriteConditions, GValue(true)}});
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        EXPECT_EQ(ids(summary.checkLines),
                  (std::vector<long>{202910, 204290, 202912, 202915, 202976, 0, 202925, 202977}));
        EXPECT_EQ(ids(summary.fixLines), (std::vector<long>{202943, 0, 0, 202945}));
    }
    {
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(3, 4, true));
        GpetItemSummary summary;
        fix->DescribeFix(summary);
        EXPECT_EQ(ids(summary.fixLines), (std::vector<long>{204284, 202941, 202946, 0}));
        // A fix has nothing to check, so its description leaves the check lines empty.
        EXPECT_TRUE(summary.checkLines.IsEmpty());
    }
    {
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(2, 1, true));
        // With the first replacement off, the heading 204303 is followed by two pairs of label and
        // literal line instead of three.
        fix->SetParameter(GpetFixDefaultColorSpace::kReplaceFirst, GValue(false));
        GpetItemSummary summary;
        fix->DescribeFix(summary);
        EXPECT_EQ(ids(summary.fixLines), (std::vector<long>{204303, 202948, 0, 202949, 0}));
    }
}

// The visitors keep every setting, the expected profile included, through their stored
// form (action lists) and through the clones the compiler makes.
TEST_F(OutputIntentItems, VisitorsKeepTheirSettingsStoredAndCloned) {
    auto item = MakeOutputIntent({});
    // Declared before the visitors that get a raw pointer to it, so it is destroyed after them.
    const std::shared_ptr<GOColorSpaceResource> space =
        GOColorSupport::CreateGOICCSpace(*item->GetICCProfile(OI::kProfile), 0);
    ASSERT_TRUE(space);
    GTable<GString> extra;
    extra.Add(GString("GTS_PDFA1"));
    std::vector<std::unique_ptr<GOVisitorBase>> visitors;
    // The two flags are opposite here and the other way round in the next visitor, and the three
    // texts differ, so settings stored or cloned in the wrong place would show.
    visitors.emplace_back(new GOVSelectPDFXOutputIntent(3, true, false, GString("A"), GString("B"), GString("C")));
    visitors.emplace_back(
        new GOVCheckPDFXOutputIntent(4, false, true, GString(), GString(), GString("CMYK"), space.get()));
    visitors.emplace_back(new GOVChangePDFXOutputIntent(6, true, true, GString("Custom"), GString("R"), GString("CMYK"),
                                                        space.get(), extra, true));
    // The colour space sits in the middle place with null on both sides. The empty places have to
    // come back as empty and the filled one must not move.
    visitors.emplace_back(new GOVChangePDFX3DeviceColors(nullptr, space.get(), nullptr, 2));
    visitors.emplace_back(new GOVSelectDefaultColors(5));
    visitors.emplace_back(new GOVCheckDefaultColors(1));
    for (const auto& visitor : visitors) {
        // Taken before cloning and saving, and then used as the expected text for both copies.
        const std::string described = DescribeOutputIntentVisitor(*visitor);
        SCOPED_TRACE(described);
        std::unique_ptr<GOVisitorBase> clone(visitor->CreateClone());
        EXPECT_EQ(DescribeOutputIntentVisitor(*clone), described);
        GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
        visitor->Save(settings);
        // The registry makes a new visitor from the action id alone, as happens when a stored
        // action list is read. Load then has to fill in every setting, since nothing was passed to
        // a constructor.
        std::unique_ptr<GOVisitorBase> loaded(GOActionRegistry::GetActionWithID(visitor->GetID()));
        ASSERT_TRUE(loaded) << "registered under its action id";
        loaded->Load(settings);
        EXPECT_EQ(DescribeOutputIntentVisitor(*loaded), described);
    }
    // Third in the list above, the change visitor that was given the extra table. Its subtypes are
    // read directly, and a table with one entry reads as that entry's text.
    auto* change = dynamic_cast<GOVChangePDFXOutputIntent*>(visitors[2].get());
    EXPECT_EQ(change->GetExtraSubtypes(), GString("GTS_PDFA1"));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
