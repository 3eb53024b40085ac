// Profiles whose item parameters, restrictions and embedded lists are bound to variables.
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "ActionListTestSupport.h"
#include "CompilerTestSupport.h"
#include "GFileSystemBase.h"
#include "GOActionRegistry.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GpetActionLists.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItem.h"
#include "GpetProfileLayers.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GpetVariableBinding.h"
#include "GvVariableTypes.h"

namespace {

using Labels = std::vector<std::string>;
// Also appears as the text "5000" where a binding names the parameter.
constexpr long kParam = 5000;
constexpr long kPagesCategory = 102;

// Sets up the registered items, two test actions and a set of constant variables. Fill builds a
// profile whose stored values all differ from what the variables give, so a test can tell an
// applied binding from an ignored one.
class ProfileVariablesTest : public testing::Test {
protected:
    ProfileVariablesTest() : env({42, 43, 141}) {}
    void SetUp() override {
        // The layer has to be up before the two actions are registered, and TearDown undoes this
        // in the opposite order: actions first, then the layer.
        InitializeActionToolsLayer();
        GOActionRegistry::AddVisitor(new BoundCheck);
        GOActionRegistry::AddVisitor(new BoundSelect);
        // Stored as the text "7" but typed as a number; bound parameters are expected to receive
        // the number 7.
        AddConstantVariable(set, "Count", QVariant("7"), GvVariableTypes::kNumber);
        AddConstantVariable(set, "On", QVariant(true), GvVariableTypes::kBoolean);
        AddConstantVariable(set, "Off", QVariant(false), GvVariableTypes::kBoolean);
        // A length with its unit, which becomes 72 points when applied to a width.
        AddConstantVariable(set, "Len", QVariant("1 in"), GvVariableTypes::kString);
        // The variable exists, but "xy" is no unit, so the lookup succeeds and the conversion
        // fails.
        AddConstantVariable(set, "BadLength", QVariant("12 xy"), GvVariableTypes::kString);
    }
    void TearDown() override {
        GOActionRegistry::RemoveVisitor(BoundCheck::kID);
        GOActionRegistry::RemoveVisitor(BoundSelect::kID);
        FinalizeActionToolsLayer();
    }

    // Names of the variables used for each kind of binding. The defaults all resolve, so a test
    // changes just the one it wants to break or switch off.
    struct Bindings {
        const char* item = "Count";
        const char* restriction = "On";
        const char* listEnabled = "On";
        const char* listWidth = "Len";
    };

    // A version-4 profile: item 42 with parameter 5000 bound; item 43 restricted to a
    // restriction whose enabled state is bound (stored disabled); a disabled "Checks" list
    // whose enabled state is bound and whose check's width is bound.
    void Fill(TestProfile& profile, const Bindings& b) {
        // The stored value is 1 and the variable Count gives 7, so the compiled value shows which
        // one was used.
        GADict item = profile.AddItem(42, -1, {{kParam, GValue(1L)}});
        GOVariableAttributesDict itemBindings;
        itemBindings.SetAttribute(GName("5000"), GString(b.item));
        item.Put(GOVisitorBase::kKeyVariableAttributes, itemBindings.ToGAObject(profile.Get().GetDoc()));

        profile.AddRestrictionItem(5, GString("R"), 1, false);
        profile.UseRestriction(kPagesCategory, 5, false);
        GOVariableAttributesDict restrictionBindings;
        restrictionBindings.SetAttribute(GName("Enabled"), GString(b.restriction));
        // The enabled state of a restriction is bound in the data of the category that uses it,
        // not in the restriction's own list.
        profile.Get().SetCategoryRestrictionData(kPagesCategory, 5, GName("Variables"),
                                                 restrictionBindings.ToGAObject(profile.Get().GetDoc()));
        profile.AddItem(43, 5);

        GmActionList list;
        list.SetName(GString("Bound checks"));
        AppendAction(MakeBoundCheck(b.listWidth, ""), list);
        // The first argument selects the kind of list: 1 for embedded lists, 2 for the lists
        // behind restrictions.
        profile.Get().InsertActionList(1, 0, -1, list);
        // Stored as disabled so that only the bound variable can switch the list on.
        profile.Get().EnableActionList(1, 0, false);
        profile.SetCategory(kGpetCategoryEmbeddedLists, true);
        GpetEmbeddedActionListsTool(1, &profile.Get()).SetEnabledVariable(0, GString(b.listEnabled));
    }

    CompilerTestEnvironment env;
    GvVariableSet set;
};

const BoundCheck* FindBoundCheck(const GOVTable& table) {
    // The cast is there only to call GetVisitors on a const table; nothing is changed. The first
    // match is returned and still belongs to the table, so it must not be used after the table is
    // gone.
    for (const GOVisitorBase* v : const_cast<GOVTable&>(table).GetVisitors())
        if (auto* check = dynamic_cast<const BoundCheck*>(v)) return check;
    return nullptr;
}

}  // namespace

TEST_F(ProfileVariablesTest, CollectedBindingsOfEveryKind) {
    TestProfile profile(4, 0);
    Fill(profile, Bindings());
    // The caller owns the returned table, hence the unique_ptr.
    std::unique_ptr<GTable<GOVariableAttribute>> found(GetProfileVariables(&profile.Get()));
    GTable<GString> names;
    for (const GOVariableAttribute& a : *found) names.Add(a.GetVariableName());
    // Only presence is checked, because a variable can occur more than once: "On" is bound to both
    // the restriction and the list.
    for (const char* name : {"Count", "On", "Len"}) EXPECT_GE(names.Find(GString(name)), 0) << name;
    EXPECT_TRUE(ProfileUsesVariables(&profile.Get()));
    EXPECT_EQ(CheckProfileSyntax(&profile.Get(), false), 1);

    TestProfile plain(4, 0);
    plain.AddItem(42);
    EXPECT_FALSE(ProfileUsesVariables(&plain.Get()));
    GpetScopedVariableContext context(&set);
    // With no bindings there is nothing to apply, and that counts as success.
    EXPECT_TRUE(ApplyProfileVariables(context.Get(), plain.Get()));
}

TEST_F(ProfileVariablesTest, CompilesWithTheValuesApplied) {
    TestProfile profile(4, 0);
    Fill(profile, Bindings());
    GpetScopedVariableContext context(&set);
    GOVTable table;
    GmProfile compiled;
    TempFolder temp;
    const GPathName previousTemp = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
    // The temporary folder is a process-wide setting. Pointing it at an empty folder of this test
    // makes any file left behind by the build visible below.
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, GPathName(temp.File("")));
    ASSERT_EQ(BuildVisitorTable(table, &profile.Get(), context.Get(), &compiled), 0);
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, previousTemp);
    // The file the lists were rewritten through is gone again.
    EXPECT_TRUE(std::filesystem::is_empty(temp.File("")));

    // The restriction became enabled, so 43 runs restricted; the list became enabled and
    // its check carries the length in points.
    const Labels labels = Describe(table);
    // A label "C" with the item's number stands for the item's check, and "Ctx:" with the
    // restriction's name for its context.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "C42"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "C43"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Ctx:R: %Context%"), labels.end());
    const BoundCheck* check = FindBoundCheck(table);
    ASSERT_TRUE(check);
    // "1 in" is 72 points.
    EXPECT_EQ(check->width, 72);

    // The compiled profile holds values in place of the bindings.
    GTable<GpetProfileItem*> items = FindProfileItems(kPagesCategory, 42, &compiled);
    ASSERT_EQ(items.GetSize(), 1u);
    ASSERT_TRUE(items[0]->GetParameter(kParam));
    EXPECT_EQ(items[0]->GetParameter(kParam)->GetLong(), 7);
    // Applied bindings must also be gone, since a later compilation of this profile would
    // otherwise look the variables up again.
    EXPECT_FALSE(items[0]->GetVariableAttributes() && items[0]->GetVariableAttributes()->HasAttributes());
    // FindProfileItems hands over the items it creates, so they are deleted here.
    for (GpetProfileItem* item : items) delete item;
    EXPECT_TRUE(compiled.IsCategoryRestrictionEnabled(kPagesCategory, 5));
    // The rewritten list was copied in at once, stays enabled and keeps its name.
    ASSERT_EQ(compiled.GetNumberOfActionLists(1), 1);
    EXPECT_TRUE(compiled.GetActionListEnabled(1, 0));
    EXPECT_EQ(compiled.GetActionListName(1, 0).GetUTF8(), "Bound checks");
    ASSERT_TRUE(compiled.GetActionList(1, 0));
    EXPECT_FALSE(ActionListUsesVariables(*compiled.GetActionList(1, 0)));
    EXPECT_TRUE(GpetEmbeddedActionListsTool(1, &compiled).GetEnabledVariable(0).IsEmpty());
    EXPECT_FALSE(ProfileUsesVariables(&compiled));
    // The source profile is unchanged.
    EXPECT_TRUE(ProfileUsesVariables(&profile.Get()));
}

TEST_F(ProfileVariablesTest, ListAndRestrictionSwitchedOffByTheirVariables) {
    TestProfile profile(4, 0);
    Bindings b;
    b.restriction = "Off";
    b.listEnabled = "Off";
    Fill(profile, b);
    GpetScopedVariableContext context(&set);
    GOVTable table;
    GmProfile compiled;
    ASSERT_EQ(BuildVisitorTable(table, &profile.Get(), context.Get(), &compiled), 0);
    const Labels labels = Describe(table);
    // An item whose restriction is off is left out altogether; it does not run unrestricted.
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "C43"), labels.end());
    EXPECT_FALSE(FindBoundCheck(table));
    // The disabled list stays, disabled and not rewritten.
    ASSERT_EQ(compiled.GetNumberOfActionLists(1), 1);
    EXPECT_FALSE(compiled.GetActionListEnabled(1, 0));
    // The width binding is still there because a disabled list is skipped when lists are
    // rewritten.
    EXPECT_TRUE(ActionListUsesVariables(*compiled.GetActionList(1, 0)));
}

TEST_F(ProfileVariablesTest, AFailingVariableFailsTheWorkingCopy) {
    struct Case {
        const char* what;
        Bindings bindings;
    };
    Bindings missingItem;
    missingItem.item = "Missing";
    Bindings missingRestriction;
    missingRestriction.restriction = "Missing";
    Bindings missingEnabled;
    missingEnabled.listEnabled = "Missing";
    Bindings unconvertible;
    // The list stays enabled through "On" in this case, since the width of a disabled list would
    // not be evaluated and nothing would fail.
    unconvertible.listWidth = "BadLength";
    const Case cases[] = {
        {"item parameter", missingItem},
        {"restriction enabled state", missingRestriction},
        {"list enabled state", missingEnabled},
        {"list action's length that cannot be converted", unconvertible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProfile profile(4, 0);
        Fill(profile, c.bindings);
        GpetScopedVariableContext context(&set);
        GOVTable table;
        // The compiled profile is optional; null is passed because only the error code matters.
        EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), context.Get(), nullptr), kGpetBuildWorkingCopyFailed);
    }
    // Without a context a bound profile cannot be prepared either.
    TestProfile profile(4, 0);
    Fill(profile, Bindings());
    GOVTable table;
    // The variables exist in the set, but without a context there is no way to reach them, so the
    // result is the same error.
    EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), kGpetBuildWorkingCopyFailed);
}

TEST_F(ProfileVariablesTest, RestrictingListsAreRewrittenInPlace) {
    TestProfile profile(4, 0);
    profile.AddRestrictionItem(3, GString("Other"), 1, false);
    // Keeps the position of the second restriction's list, which the steps below use to replace it
    // and to find it again.
    const long index = profile.AddRestrictionItem(6, GString("S"), 1, false);
    GmActionList list;
    list.SetName(GString("Bound selection"));
    BoundSelect select;
    // The first "Count" is the action's own attribute, the second the variable that supplies its
    // value.
    select.GetOrCreateVariableAttributes()->SetAttribute(GName("Count"), GString("Count"));
    AppendAction(select, list);
    profile.Get().DeleteActionList(2, index);
    // Inserted at the position just freed, so restriction 6 now leads to the bound selection.
    profile.Get().InsertActionList(2, index, -1, list);
    profile.UseRestriction(kPagesCategory, 6, true);
    profile.AddItem(43, 6);

    GpetScopedVariableContext context(&set);
    GOVTable table;
    GmProfile compiled;
    ASSERT_EQ(BuildVisitorTable(table, &profile.Get(), context.Get(), &compiled), 0);
    // Still two lists: the rewritten one takes the old one's place instead of being added at the
    // end.
    ASSERT_EQ(compiled.GetNumberOfActionLists(2), 2);
    EXPECT_EQ(compiled.GetActionListName(2, index).GetUTF8(), "Bound selection");
    GTable<GOVisitorBase*> visitors;
    ASSERT_TRUE(compiled.GetActionList(2, index));
    EXPECT_EQ(InstantiateActions(*compiled.GetActionList(2, index), visitors), 0);
    ASSERT_EQ(visitors.GetSize(), 1u);
    EXPECT_EQ(dynamic_cast<BoundSelect*>(visitors[0])->count, 7);
    // InstantiateActions leaves the created visitors to the caller.
    delete visitors[0];
    // With two lists at positions 0 and 1, 1 - index is the other one.
    EXPECT_EQ(compiled.GetActionList(2, 1 - index)->GetNumActions(), 1);  // the other list stays
    const Labels labels = Describe(table);
    // The context carries the restriction's name "S", not the list's name "Bound selection".
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Ctx:S: %Context%"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "C43"), labels.end());
}

TEST_F(ProfileVariablesTest, OneReadingOfTheItemsGivesTheSupportAndTheBindingsOfTheSeparateReadings) {
    // Reduces the bindings to their variable names in the order found, so the comparison below
    // also notices a changed order or a lost duplicate.
    auto names = [](const GTable<GOVariableAttribute>& found) {
        std::vector<std::string> out;
        for (const GOVariableAttribute& a : found) out.push_back(a.GetVariableName().GetUTF8());
        return out;
    };
    // Version 4.0 is the newest one accepted: 4.1 and 5.0 are refused, while 3.0 and 2.0 pass.
    const struct Case {
        const char* name;
        long major, minor;
        bool bound;           // with the bindings of Fill
        bool unknownItem;     // with an item of a type this build has no class for
        bool misplacedItem;   // with an item stored in another category than its own
        bool restrictionOff;  // item 43's restriction stays off (no variable switches it)
        bool supported;
    } cases[] = {
        {"bound", 4, 0, true, false, false, false, true},
        {"plain", 4, 0, false, false, false, false, true},
        {"plain version 3", 3, 0, false, false, false, false, true},
        {"bound with an unknown item", 4, 0, true, true, false, false, false},
        {"bound with a misplaced item", 4, 0, true, false, true, false, false},
        {"bound, newer minor", 4, 1, true, false, false, false, false},
        {"bound, newer major", 5, 0, true, false, false, false, false},
        {"restriction off without its variable", 4, 0, true, false, false, true, true},
        {"older major", 2, 0, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile profile(c.major, c.minor);
        Bindings b;
        // An empty name leaves the enabled state unbound, so the restriction keeps its stored
        // "off".
        if (c.restrictionOff) b.restriction = "";
        if (c.bound)
            Fill(profile, b);
        else
            profile.AddItem(42);
        // 95 is not among the items registered by the fixture, which are 42, 43 and 141.
        if (c.unknownItem) profile.AddItem(95);
        if (c.misplacedItem) {
            GADict item = profile.AddItem(43);
            profile.Get().SetCategoryState(101, true);
            // The same dictionary that was added to its own category is also stored in 101, where
            // item 43 does not belong.
            profile.Get().PutProblemsInCategory(101, 0, item);
        }
        GTable<GOVariableAttribute> separate;
        CollectProfileVariables(&profile.Get(), separate);
        GTable<GOVariableAttribute> together;
        EXPECT_EQ(IsProfileSupported(&profile.Get(), false, true), c.supported);
        EXPECT_EQ(IsProfileSupportedCollectingVariables(&profile.Get(), together), c.supported);
        // Holds for unsupported profiles too: the combined reading must not stop collecting at the
        // first item that makes the profile unsupported.
        EXPECT_EQ(names(together), names(separate));
        EXPECT_EQ(!separate.IsEmpty(), c.bound);
    }
}
