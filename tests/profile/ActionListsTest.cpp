/*
 * Checks how stored action lists turn into visitors and trees, where a list may be placed, and how
 * variables bound to settings are replaced by values. The tests build a list in memory from
 * registered visitors, alter single keys where a special case is wanted, and compare the returned
 * flags or codes with a table. The registry and its id filter are shared by the whole process, so
 * the fixture fills them before each test and cleans them afterwards. The variable tests add a set
 * of constants, which a scoped context makes available while a list is instantiated or resolved.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionListTestSupport.h"
#include "CompilerTestSupport.h"
#include "GOActionRegistry.h"
#include "GOVCosmeticGroup.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GStringPool.h"
#include "GmActionListFile.h"
#include "GpetActionLists.h"
#include "GpetProfileLayers.h"
#include "GpetVariableBinding.h"
#include "GvVariableEngine.h"
#include "GvVariableLayer.h"
#include "GvVariableTypes.h"

namespace {

constexpr long kSealmarkRemover = 2101;
constexpr long kForbiddenInRestricting = 2095;
// No visitor is registered under this id, so a dictionary carrying it has to be judged by its
// fallback kind.
constexpr long kUnknownId = 930000;

// The registry knows the test actions, a change that removes the certification information
// (2101), a select with id 2095 and the bound check; the action-tools texts are pooled.
class ActionListsTest : public testing::Test {
protected:
    // An id must be registered before a list holding it can be instantiated. BoundCheck is
    // included for that reason: its lists are read back through the registry too.
    void SetUp() override {
        InitializeActionToolsLayer();
        GOActionRegistry::AddVisitor(new LabelledCheck(kTestActionCheck, "LC"));
        GOActionRegistry::AddVisitor(new LabelledFix(kTestActionFix, "LF"));
        GOActionRegistry::AddVisitor(new LabelledSettings(kTestActionSettings, "LS"));
        GOActionRegistry::AddVisitor(new LabelledInform(kTestActionInform, "LI"));
        GOActionRegistry::AddVisitor(new LabelledSelect(kTestActionSelect, "LSel"));
        GOActionRegistry::AddVisitor(new LabelledFix(kSealmarkRemover, "Unseal"));
        GOActionRegistry::AddVisitor(new LabelledSelect(kForbiddenInRestricting, "Sel2095"));
        GOActionRegistry::AddVisitor(new BoundCheck);
    }
    // The ids here must mirror those added in SetUp, or a visitor would stay registered for the
    // tests that follow. Clearing the filter also covers a test that returns before its own
    // clearing call.
    void TearDown() override {
        for (long id :
             std::initializer_list<long>{kTestActionCheck, kTestActionFix, kTestActionSettings, kTestActionInform,
                                         kTestActionSelect, kSealmarkRemover, kForbiddenInRestricting, BoundCheck::kID})
            GOActionRegistry::RemoveVisitor(id);
        GOActionRegistry::ClearActionIDFilter();
        FinalizeActionToolsLayer();
    }

    // GetActionWithID hands the caller a visitor to delete, hence the unique_ptr. A failed
    // ASSERT_TRUE leaves only this helper, not the calling test, which goes on with a list that
    // lacks the action.
    static void AppendId(long id, GmActionList& list) {
        std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
        ASSERT_TRUE(visitor) << id;
        AppendAction(*visitor, list);
    }
};

// The tree below a node as text: "a(b c)" for a group a holding b and c; actions by label,
// groups as "G".
std::string TreeText(const GmtActionTreeNode* node) {
    // The node passed in is not printed itself, so the root adds nothing to the text. A group
    // without children appears as a bare "G", with no brackets.
    std::string out;
    for (const GmtActionTreeNode* child : node->children) {
        if (!out.empty()) out += " ";
        out += child->visitor->GetID() == kGpetActionCosmeticGroup ? "G" : DescribeVisitor(*child->visitor);
        if (!child->children.IsEmpty()) out += "(" + TreeText(child) + ")";
    }
    return out;
}

// Both values are stored as given, without a range check, so that the placement test can pass
// negative and oversized ones.
GOVCosmeticGroup Group(long location, long children) {
    GOVCosmeticGroup group;
    group.SetLocationInActionList(location);
    group.SetNumberOfChildren(children);
    return group;
}

}  // namespace

// Each row changes one dictionary and expects the exact flag sum. Flags add up: an unknown id
// without a kind gives 256, and filtering it out adds 1024, which makes 1280. A retired id gives
// 512 alone, whatever its fallback kind or the filter. The flags 1, 2 and 2048 still deliver a
// visitor; the others deliver none.
TEST_F(ActionListsTest, InstantiationFlagsFollowTheTable) {
    struct Case {
        const char* what;
        long id;
        long fallbackKind;   // key 100001; 0 leaves it out
        bool filter;         // the id is filtered out
        const char* change;  // "newer", "unreadable", "badbinding" or ""
        long flags;
        bool used;
    };
    const Case cases[] = {
        {"registered, plain", kTestActionCheck, 0, false, "", 0, true},
        {"written by a newer version", kTestActionCheck, 0, false, "newer", 1, true},
        {"unreadable version table", kTestActionCheck, 0, false, "unreadable", 2, true},
        {"binding of a missing attribute", kTestActionCheck, 0, false, "badbinding", 2048, true},
        {"unknown, kind 1", kUnknownId, 1, false, "", 4, false},
        {"unknown, kind 2", kUnknownId, 2, false, "", 64, false},
        {"unknown, kind 3", kUnknownId, 3, false, "", 128, false},
        {"unknown, kind 4", kUnknownId, 4, false, "", 8, false},
        {"unknown, kind 5", kUnknownId, 5, false, "", 16, false},
        {"unknown, kind 6", kUnknownId, 6, false, "", 32, false},
        {"unknown, no kind", kUnknownId, 0, false, "", 256, false},
        {"unknown, kind outside 1..6", kUnknownId, 7, false, "", 256, false},
        {"unknown and filtered out", kUnknownId, 0, true, "", 1280, false},
        {"registered but filtered out, kind 2", kTestActionCheck, 2, true, "", 1024 + 64, false},
        {"retired 1006", 1006, 3, false, "", 512, false},
        {"retired 1211", 1211, 0, false, "", 512, false},
        {"retired 2093", 2093, 0, true, "", 512, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GmActionList list;
        GADict dict = list.NewDict();
        // Saving a real check first gives a complete dictionary. The lines below then overwrite
        // single keys, so a row differs from a plain action only in what it names.
        LabelledCheck(c.id, "x").Save(*std::make_unique<GOVisitorSettings>(GOPDFDict(dict)));
        dict.PutInteger(GOVisitorBase::kKeyActionID, c.id);
        if (c.fallbackKind) dict.PutInteger(GOVisitorBase::kKeyFallbackKind, c.fallbackKind);
        if (std::string(c.change) == "newer") dict.PutInteger(GOVisitorBase::kKeyVersions, 7);
        if (std::string(c.change) == "unreadable") dict.PutName(GOVisitorBase::kKeyVersions, GName("bad"));
        if (std::string(c.change) == "badbinding") {
            GOVariableAttributesDict bindings;
            bindings.SetAttribute(GName("NoSuchAttribute"), GString("V"));
            dict.Put(GOVisitorBase::kKeyVariableAttributes, bindings.ToGAObject(list.GetDoc()));
        }
        list.AddActionDict(dict);
        if (c.flags == kGpetActionRetired) GOActionRegistry::RemoveVisitor(c.id);  // retired: never registered
        // The range 1-2 holds none of the ids in the table, so setting it filters out the row's
        // id.
        if (c.filter) GOActionRegistry::SetActionIDFilter(GRange(GString("1-2")));

        GTable<GOVisitorBase*> visitors;
        EXPECT_EQ(InstantiateActions(list, visitors), c.flags);
        EXPECT_EQ(visitors.GetSize(), c.used ? 1u : 0u);
        // A binding to an attribute the action lacks is dropped, while the visitor itself is kept.
        if (std::string(c.change) == "badbinding" && !visitors.IsEmpty()) {
            EXPECT_FALSE(visitors[0]->GetVariableAttributes() && visitors[0]->GetVariableAttributes()->HasAttributes());
        }
        for (GOVisitorBase* v : visitors) delete v;
        // The filter must still be on here: the row with the registered but filtered-out id is
        // invalid only because of it. It is cleared afterwards so that the next row starts without
        // one.
        EXPECT_EQ(IsActionListValid(list), c.flags == 0);
        GOActionRegistry::ClearActionIDFilter();
    }
}

// Each row lists the codes for the changes, checks and restricting sections, with 0 meaning the
// list is accepted. A check together with an inform gives 3 for changes, the code of the check
// alone, not the 4 of the inform alone. Removing the certification information gives 6 there,
// where an ordinary fix gives 0. Id 2095 is refused with 8 as a restricting list although it is a
// select.
TEST_F(ActionListsTest, PlacementCodesForTheThreeSections) {
    struct Case {
        std::vector<long> actions;
        long changes, checks, restricting;
    };
    const Case cases[] = {
        {{}, 0, 0, 7},
        {{kTestActionFix}, 0, 5, 8},
        {{kTestActionCheck}, 3, 0, 8},
        {{kTestActionInform}, 4, 0, 8},
        {{kTestActionCheck, kTestActionInform}, 3, 0, 8},
        {{kSealmarkRemover}, 6, 5, 8},
        {{kTestActionSettings}, 0, 0, 8},
        {{kTestActionSelect}, 0, 0, 0},
        {{kTestActionSelect, kTestActionSelect}, 0, 0, 0},
        {{kForbiddenInRestricting}, 0, 0, 8},
        {{kTestActionSelect, kTestActionFix}, 0, 5, 8},
    };
    for (const Case& c : cases) {
        GmActionList list;
        for (long id : c.actions) AppendId(id, list);
        SCOPED_TRACE(testing::PrintToString(c.actions));
        EXPECT_EQ(CheckActionListPlacement(kGpetPlaceChanges, list), c.changes);
        EXPECT_EQ(CheckActionListPlacement(kGpetPlaceChecks, list), c.checks);
        EXPECT_EQ(CheckActionListPlacement(kGpetPlaceRestricting, list), c.restricting);
        // A section kind that is not known gets code 2, whatever the list holds, even when it is
        // empty.
        EXPECT_EQ(CheckActionListPlacement(5, list), 2);
    }
    // A select that takes every earlier selection off the stack adds none: code 9.
    GmtActionListSummary noSelection;
    // The summary is filled in by hand, which reaches code 9 without a list that has such a
    // balance.
    noSelection.hasSelect = true;
    noSelection.selectionBalance = 0;
    EXPECT_EQ(GetRestrictingListCode(noSelection), 9);

    // A list written by a newer version of an action cannot be placed anywhere.
    GmActionList newer;
    AppendId(kTestActionSelect, newer);
    GADict dict;
    // The dictionary received here refers to the stored action, so the version written into it
    // below changes the list itself.
    ASSERT_TRUE(newer.GetActionDict(0, dict));
    dict.PutInteger(GOVisitorBase::kKeyVersions, 9);
    for (long kind : {0L, 1L, 2L}) EXPECT_EQ(CheckActionListPlacement(kind, newer), 2);

    const std::vector<std::pair<long, const char*>> messages = {
        {2, "The selected Action List has been created with a more recent application and cannot be used."},
        {3, "You cannot add Action Lists containing checks into the 'Changes' section."},
        {7, "The Restricting Action List must contain one or more Select Actions."},
        {8, "The Restricting Action List contains more than just Select Actions."},
        {9, "The Restricting Action List must add a selection to the selection stack."},
        {0, ""},
        {10, ""},
    };
    for (const auto& [code, text] : messages) {
        // The message starts with old text to show that it is overwritten; for codes without a
        // text, such as 0 and 10, it must come back empty.
        GString message("old");
        GetPlacementMessage(code, message);
        EXPECT_EQ(message.GetUTF8(), text) << code;
    }
}

// Follows one tree through writing, the file format and reading. Actions and groups are stored in
// two separate sequences, so the nesting can only come back from the location and child count kept
// with each group.
TEST_F(ActionListsTest, WrittenTreeInstantiatesToTheSameTree) {
    // G(LC G(LF LS) LI) LSel
    GmtActionTree tree;
    GmtActionTreeNode* outer = tree.GetRoot()->AddChild(new GOVCosmeticGroup);
    outer->AddChild(GOActionRegistry::GetActionWithID(kTestActionCheck));
    GmtActionTreeNode* inner = outer->AddChild(new GOVCosmeticGroup);
    inner->AddChild(GOActionRegistry::GetActionWithID(kTestActionFix));
    inner->AddChild(GOActionRegistry::GetActionWithID(kTestActionSettings));
    outer->AddChild(GOActionRegistry::GetActionWithID(kTestActionInform));
    tree.GetRoot()->AddChild(GOActionRegistry::GetActionWithID(kTestActionSelect));
    const std::string expected = "G(LC G(LF LS) LI) LSel";
    // Stops here if the tree was built wrongly, since the later comparisons use the same text.
    ASSERT_EQ(TreeText(tree.GetRoot()), expected);

    GmAcquiredActionList acquired;
    GmActionList& list = *acquired.GetActionList();
    WriteActionTree(tree.GetRoot(), list);
    // The five actions and two groups are counted apart: LC, LF, LS, LI and LSel are actions, the
    // two G nodes are cosmetics.
    EXPECT_EQ(list.GetNumActions(), 5);
    EXPECT_EQ(list.GetNumCosmetics(), 2);
    EXPECT_TRUE(list.HasChanged());

    // Through a file and back, as a stored list is.
    std::unique_ptr<GmActionListFile> reread = GmActionListFile::FromBytes(GmActionListFile::ToBytes(list));
    ASSERT_TRUE(reread && reread->IsValid());
    GmtActionTree again;
    bool placed = false;
    EXPECT_EQ(InstantiateActionList(*reread->GetActionList(), again.GetRoot(), &placed), 0);
    EXPECT_TRUE(placed);
    EXPECT_EQ(TreeText(again.GetRoot()), expected);

    // Pre-order walk and clones into a table.
    GOVTable table;
    // The walk counts groups as well as actions, so five actions and two groups give 7; the root
    // is not counted.
    EXPECT_EQ(AppendActionListVisitors(again.GetRoot(), table), 7);
    EXPECT_EQ(table.GetCount(), 7u);
}

// Locations count positions in the tree as it stands, including groups placed earlier. In the
// nested case the first group takes LC and LF, giving the order G, LC, LF, LI. Location 1 is then
// LC, so the second group goes inside the first and takes that one action.
TEST_F(ActionListsTest, GroupsPlacedByStoredLocationAndChildCount) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, long>> groups;  // (location, children) in cosmetics order
        const char* tree;
    };
    const Case cases[] = {
        {"no groups", {}, "LC LF LI"},
        {"group at the front with two children", {{0, 2}}, "G(LC LF) LI"},
        {"location beyond the end goes to the end", {{99, 0}}, "LC LF LI G"},
        {"more children than follow takes what is left", {{1, 10}}, "LC G(LF LI)"},
        {"negative count takes all that is left", {{0, -1}}, "G(LC LF LI)"},
        {"negative location goes to the front", {{-4, 1}}, "G(LC) LF LI"},
        {"nested groups", {{0, 2}, {1, 1}}, "G(G(LC) LF) LI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GmActionList list;
        for (long id : std::initializer_list<long>{kTestActionCheck, kTestActionFix, kTestActionInform})
            AppendId(id, list);
        for (const auto& [location, children] : c.groups) AppendCosmetic(Group(location, children), list);
        GmtActionTree tree;
        // Odd locations and counts are brought into range rather than reported, so the flags stay
        // 0 in each case.
        EXPECT_EQ(InstantiateActionList(list, tree.GetRoot()), 0);
        EXPECT_EQ(TreeText(tree.GetRoot()), c.tree);
    }
}

// No selection gives false and an empty table; a single one gives true and is left as it is. Three
// selections get a roll and two operators appended after them, one operator fewer than there are
// selections.
TEST_F(ActionListsTest, CombiningRestrictingSelections) {
    for (long n : {0L, 1L, 3L}) {
        GTable<GOVisitorBase*> visitors;
        for (long i = 0; i < n; ++i) visitors.Add(new LabelledSelect(kTestActionSelect, "LSel"));
        EXPECT_EQ(CombineRestrictingSelections(visitors), n >= 1);
        std::vector<std::string> expected(static_cast<size_t>(n), "LSel");
        if (n == 3) expected.insert(expected.end(), {"Roll3,2", "Op7", "Op7"});
        EXPECT_EQ(Describe(visitors), expected);
        // The table holds plain pointers, so the loop deletes the selections and the appended
        // operators alike.
        for (GOVisitorBase* v : visitors) delete v;
    }
}

// ---- variables bound into actions ----

namespace {

// Adds constants that cover a length as plain text, a length with its own type, ordinary text, a
// length with an unknown unit and a word without a number. No variable called "Missing" is
// defined, and the tests rely on that.
class BoundActionListTest : public ActionListsTest {
protected:
    void SetUp() override {
        // The base SetUp has to run as well, because it registers the BoundCheck that the lists
        // refer to.
        ActionListsTest::SetUp();
        AddConstantVariable(set, "Len", QVariant("1 in"), GvVariableTypes::kString);
        AddConstantVariable(set, "LenTyped", QVariant("2 in"), GvVariableTypes::kLength);
        AddConstantVariable(set, "Text", QVariant("from variable"), GvVariableTypes::kString);
        AddConstantVariable(set, "BadLength", QVariant("12 xy"), GvVariableTypes::kString);
        AddConstantVariable(set, "Word", QVariant("wide"), GvVariableTypes::kString);
    }
    GvVariableSet set;
};

}  // namespace

// A length is converted to points for a number: "1 in" becomes 72 and "2 in" becomes 144. The same
// variable bound to the label keeps its text "1 in". An unbound setting keeps the value saved with
// the action, here 10 or "stored".
TEST_F(BoundActionListTest, ValuesReplaceTheBindings) {
    struct Case {
        const char* width;
        const char* label;
        long expectedWidth;
        const char* expectedLabel;
    };
    const Case cases[] = {
        {"Len", "Text", 72, "from variable"},
        {"LenTyped", "", 144, "stored"},
        {"", "Len", 10, "1 in"},
    };
    for (const Case& c : cases) {
        GmActionList list;
        AppendAction(MakeBoundCheck(c.width, c.label), list);
        // An action without bindings follows the bound one, to show that both are delivered, in
        // list order.
        AppendId(kTestActionFix, list);
        GpetScopedVariableContext context(&set);
        GTable<GOVisitorBase*> visitors;
        ASSERT_EQ(CreateActionListVisitors(list, context.Get(), visitors), 0) << c.width << c.label;
        ASSERT_EQ(visitors.GetSize(), 2u);
        auto* check = dynamic_cast<BoundCheck*>(visitors[0]);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->width, c.expectedWidth);
        EXPECT_EQ(check->label.GetUTF8(), c.expectedLabel);
        // The visitor made from the list carries the values only; its bindings are gone.
        EXPECT_FALSE(check->GetVariableAttributes() && check->GetVariableAttributes()->HasAttributes());
        for (GOVisitorBase* v : visitors) delete v;
        // The stored list keeps its bindings.
        EXPECT_TRUE(ActionListUsesVariables(list));
    }
}

TEST_F(BoundActionListTest, AValueThatCannotBeBoundFailsTheList) {
    // A missing variable, a length with an unknown unit and a word for a number: the list
    // fails with 4096 and nothing is appended.
    for (const char* variable : {"Missing", "BadLength", "Word"}) {
        GmActionList list;
        // The plain check comes first and could be made. The empty table below shows that it is
        // not handed over when a later action fails.
        AppendId(kTestActionCheck, list);
        AppendAction(MakeBoundCheck(variable, ""), list);
        GpetScopedVariableContext context(&set);
        GTable<GOVisitorBase*> visitors;
        EXPECT_EQ(CreateActionListVisitors(list, context.Get(), visitors), 4096) << variable;
        EXPECT_TRUE(visitors.IsEmpty()) << variable;
    }
    // Without a context a bound list cannot be made; an unbound one can.
    GmActionList bound;
    AppendAction(MakeBoundCheck("Len", ""), bound);
    GTable<GOVisitorBase*> visitors;
    EXPECT_EQ(CreateActionListVisitors(bound, nullptr, visitors), 4096);
    GmActionList plain;
    AppendAction(BoundCheck(), plain);
    // The table is reused from the failed call above; a size of 1 also shows that the failed call
    // left nothing in it.
    EXPECT_EQ(CreateActionListVisitors(plain, nullptr, visitors), 0);
    ASSERT_EQ(visitors.GetSize(), 1u);
    EXPECT_EQ(dynamic_cast<BoundCheck*>(visitors[0])->width, 10);
    delete visitors[0];
}

// Resolving changes the list itself, unlike CreateActionListVisitors. Afterwards
// InstantiateActions reads 72 from it without any context, and a second resolve finds no variables
// left.
TEST_F(BoundActionListTest, ResolvingRewritesTheListWithValues) {
    GmAcquiredActionList acquired;
    GmActionList& list = *acquired.GetActionList();
    AppendAction(MakeBoundCheck("Len", "Text"), list);
    GpetScopedVariableContext context(&set);
    EXPECT_EQ(ResolveActionListVariables(context.Get(), list), kGpetResolveApplied);
    EXPECT_FALSE(ActionListUsesVariables(list));
    GTable<GOVisitorBase*> visitors;
    EXPECT_EQ(InstantiateActions(list, visitors), 0);
    ASSERT_EQ(visitors.GetSize(), 1u);
    EXPECT_EQ(dynamic_cast<BoundCheck*>(visitors[0])->width, 72);
    delete visitors[0];
    EXPECT_EQ(ResolveActionListVariables(context.Get(), list), kGpetResolveNoVariables);

    // The dictionary holds nothing but an unknown id, so instantiation reports a flag and
    // resolving stops with that result instead of looking for variables.
    GmActionList unknown;
    GADict dict = unknown.NewDict();
    dict.PutInteger(GOVisitorBase::kKeyActionID, kUnknownId);
    unknown.AddActionDict(dict);
    EXPECT_EQ(ResolveActionListVariables(context.Get(), unknown), kGpetResolveInstantiationFlags);
}

// Four names with "Text" twice leave three in the context. "Missing" makes the resolve return
// false, yet the values of "Text" and "Len" are in the cache all the same, so one bad name does
// not hold back the others.
TEST_F(BoundActionListTest, ContextResolvesMissingNamesOnce) {
    GpetScopedVariableContext context(&set);
    GpetVariableContext& ctx = *context.Get();
    EXPECT_TRUE(VariableContextResolve(ctx));  // no names
    GTable<GOVariableAttribute> names = {GOVariableAttribute(GString("Text")), GOVariableAttribute(GString("Text")),
                                         GOVariableAttribute(GString("Missing")), GOVariableAttribute(GString("Len"))};
    VariableContextAddNames(ctx, names);
    EXPECT_EQ(ctx.names.GetSize(), 3u);
    EXPECT_FALSE(VariableContextResolve(ctx));
    auto& values = ctx.engine->GetValueCache().values;
    EXPECT_EQ(values.count(GString("Text")), 1u);
    EXPECT_EQ(values.count(GString("Len")), 1u);

    // Declared types.
    struct Case {
        const char* variable;
        long type;
        GValue expected;
    };
    // The requested type decides the conversion: "1 in" becomes 72 as a long or a double. A null
    // GValue in the last column means that no value is returned, as for an object type, an unknown
    // unit or a missing variable.
    const Case cases[] = {
        {"Len", GValue::kLong, GValue(72L)},
        {"Len", GValue::kDouble, GValue(72.0)},
        {"Text", GValue::kString, GValue(GString("from variable"))},
        {"Text", GValue::kBuffer, GValue(GBuffer("from variable"))},
        {"Text", GValue::kBool, GValue(true)},
        {"Text", GValue::kObject, GValue()},
        {"BadLength", GValue::kLong, GValue()},
        {"Missing", GValue::kString, GValue()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GValue> value = GetVariableValue(ctx, GString(c.variable), c.type);
        SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.type));
        if (c.expected.IsNull()) {
            EXPECT_FALSE(value);
        } else {
            ASSERT_TRUE(value);
            EXPECT_TRUE(*value == c.expected);
        }
    }
}
