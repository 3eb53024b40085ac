/*
 * Exercises a tool that shows a chain of text operators as plain settings and rebuilds the chain
 * in the graph when a setting changes. The graph is the shared state: the tool writes operators
 * into it, a second tool reads the same settings back from it, and Evaluate runs it from the root
 * to check the resulting text. The variable layer has to be initialized around each test. The last
 * test reads the tool's slots from its Qt meta object.
 */
#include <QMetaMethod>

#include "GvOperatorLibrary.h"
#include "GvxTransformTool.h"
#include "GvxXmlVariables.h"
#include "VariablesTestSupport.h"

namespace {
// The tool's texts come with the XML variable layer.
class TransformToolTest : public testing::Test {
protected:
    void SetUp() override { InitializeXmlVariableLayer(); }
    void TearDown() override { FinalizeXmlVariableLayer(); }

    std::shared_ptr<GvOperatorGraph> graph = std::make_shared<GvOperatorGraph>();
    // The doubled blanks at the start, middle and end let each whitespace setting show its own
    // effect.
    GvOperatorPtr source = Const(QVariant("  Some  Text: Value-42  "));

    QVariant Evaluate() {
        GvEnvironmentSet environments;
        return GvOperatorEngine::EvaluateGraph(environments, *graph);
    }
};
}  // namespace

TEST_F(TransformToolTest, SettingsBuildTheChainInItsFixedOrder) {
    graph->AddOperator(source);
    GvxTransformTool tool(graph);
    EXPECT_EQ(tool.GetSourceOperator(), source);
    // Counts from here on, so adding the source is left out and each effective setter adds one.
    ChangeCounter changes(*graph);
    tool.SetAfter("text:");
    tool.SetTrimLeadingWhitespace(true);
    EXPECT_EQ(changes.count, 2);
    GvOperatorPtr root = graph->GetRoot();
    // SetAfter came first, yet its operator stands above the trim. The order of calls does not
    // decide the order of steps.
    ASSERT_EQ(root->GetID(), GvOperatorIds::kSubstringAfter);
    ASSERT_EQ(graph->GetChildren(root).size(), 2u);
    // The parameter is child 0 and the text to work on is child 1.
    EXPECT_EQ(static_cast<GvOperatorConstant&>(*graph->GetChild(root, 0)).GetValue(), QVariant("text:"));
    GvOperatorPtr trim = graph->GetChild(root, 1);
    EXPECT_EQ(trim->GetID(), GvOperatorIds::kTrimLeading);
    EXPECT_EQ(graph->GetChildren(trim), GvOperatorList{source});
    EXPECT_EQ(tool.GetSourceOperator(), source);
    // Trimming gives "Some  Text: Value-42  ". "text:" is found regardless of case, and what
    // follows it keeps its leading blank.
    EXPECT_EQ(Evaluate(), QVariant(" Value-42  "));

    // A new tool on the same graph recovers the settings from the operators alone.
    GvxTransformTool reread(graph);
    EXPECT_TRUE(reread.GetTrimLeadingWhitespace());
    EXPECT_EQ(reread.GetAfter(), QString("text:"));
    EXPECT_FALSE(reread.GetTrimTrailingWhitespace());
    EXPECT_TRUE(reread.GetSearch().isEmpty());

    tool.SetAfter("text:");  // unchanged: no rebuild
    EXPECT_EQ(changes.count, 2);

    tool.SetTrimTrailingWhitespace(true);
    tool.SetNormalizeWhitespace(true);
    tool.SetCaseTransform(GvxTransformTool::kLowerCase);
    // The text reaching this step is " value-42", and the result is the part matched by the group,
    // "42".
    tool.SetSearch("([0-9]+)");
    EXPECT_EQ(Evaluate(), QVariant("42"));
    tool.SetSearch("");
    // Positions count from 1 and include both ends. The blank left behind "text:" is position 1 of
    // " value-42", so 2 to 6 is "value".
    tool.SetSegment("2-6");
    EXPECT_EQ(Evaluate(), QVariant("value"));

    tool.SetTrimLeadingWhitespace(false);
    tool.SetTrimTrailingWhitespace(false);
    tool.SetNormalizeWhitespace(false);
    tool.SetCaseTransform(GvxTransformTool::kUnchanged);
    tool.SetAfter("");
    tool.SetSegment("");
    // With every setting back at its neutral value, the source itself is the root again.
    EXPECT_EQ(graph->GetRoot(), source);
    EXPECT_EQ(graph->GetOperators().size(), 1u);  // the transforms and their parameters are gone
}

TEST_F(TransformToolTest, ReadingChainsAndTheirEnds) {
    auto upper = CreateToUpperCaseOperator(), lower = CreateToLowerCaseOperator();
    graph->AddChild(upper, source);
    EXPECT_EQ(GvxTransformTool(graph).GetCaseTransform(), GvxTransformTool::kUpperCase);
    graph->ReplaceOperator(upper, lower);
    EXPECT_EQ(GvxTransformTool(graph).GetCaseTransform(), GvxTransformTool::kLowerCase);

    // A substring.after with one child ends the chain as the source.
    auto lone = std::make_shared<GvOperatorGraph>();
    // The step needs its search text as child 0 and its input as child 1, so a single child cannot
    // be read as a setting.
    auto after = CreateSubstringAfterOperator();
    lone->AddChild(after, source);
    GvxTransformTool tool(lone);
    EXPECT_TRUE(tool.GetAfter().isEmpty());
    EXPECT_EQ(tool.GetSourceOperator(), after);
}

TEST_F(TransformToolTest, WithoutSourceTheLowestStepWaitsForOne) {
    GvxTransformTool tool(graph);
    tool.SetCaseTransform(GvxTransformTool::kUpperCase);
    tool.SetAfter("x");
    EXPECT_EQ(tool.GetSourceOperator(), nullptr);
    // The position names the operator that will receive the source, here the lowest step, which
    // has no children yet.
    GvOperatorPtr upper = tool.GetPosition().parent;
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->GetID(), GvOperatorIds::kToUpperCase);
    EXPECT_TRUE(graph->GetChildren(upper).empty());
    tool.SetSourceOperator(Const(QVariant("axb")));
    // "axb" becomes "AXB" first. "x" then matches the capital X, leaving "B".
    EXPECT_EQ(Evaluate(), QVariant("B"));
}

TEST_F(TransformToolTest, Validation) {
    GvxTransformTool tool(graph);
    EXPECT_TRUE(tool.Validate().isEmpty());
    tool.SetSearch("(unbalanced");
    EXPECT_EQ(tool.Validate(), QString("Search does not contain a valid regular expression."));
    tool.SetSegment("x-y");
    // The search is still unbalanced, but the message is about the segment alone.
    EXPECT_EQ(tool.Validate(), QString("Segment does not specify a character range."));
    tool.SetSegment("1-3");
    // The escaped parenthesis is a literal character, so the expression is balanced.
    tool.SetSearch("t\\(.*");
    EXPECT_TRUE(tool.Validate().isEmpty());
}

TEST_F(TransformToolTest, SlotsAreTheEightSetters) {
    GvxTransformTool tool;
    const QMetaObject* meta = tool.metaObject();
    EXPECT_STREQ(meta->className(), "GvxTransformTool");
    QStringList slotNames;
    // Starting at methodOffset skips the methods inherited from QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot) slotNames << QString::fromLatin1(meta->method(i).name());
    // The meta object lists slots in declaration order, so reordering the declarations fails this
    // too.
    EXPECT_EQ(slotNames, QStringList({"SetTrimLeadingWhitespace", "SetTrimTrailingWhitespace", "SetNormalizeWhitespace",
                                      "SetCaseTransform", "SetAfter", "SetBefore", "SetSegment", "SetSearch"}));
}
