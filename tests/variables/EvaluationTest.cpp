/*
 * Tests how GvVariableEngine turns variable graphs into values: conversion, caching, recorded
 * errors, recursion, depth limits, and reloading of the applied set. The fixture ties one engine
 * to one set; a test adds graphs to the set, asks through Eval, and reads failures through
 * RaisedId and ErrorOf. CountingOperator makes it visible how often an operator really ran.
 * Applied-set tests go through the GvAppliedVariableSet singleton instead and so share its state.
 * The plain VariableLayer tests start the layer themselves and must pair each start with a stop,
 * since one of them expects no registries on entry.
 */
#include <chrono>
#include <stdexcept>

#include <QCoreApplication>

#include "GfmtToolsLayer.h"
#include "GvControlOperators.h"
#include "GvOperatorLibrary.h"
#include "GvQtBridge.h"
#include "VariablesTestSupport.h"

namespace {
// Counts its evaluations; optionally fails or runs in another environment.
class CountingOperator : public GvOperator {
public:
    // The counter belongs to the test and must outlive the operator. Clone passes the same pointer
    // on, so evaluations of a copy are counted too. The value "throw-std" makes Evaluate raise a
    // std::runtime_error after counting, as a failure that is not a GvException.
    explicit CountingOperator(int* counter, QVariant value = QVariant(1), GName environment = kGvDefaultEnvironmentID)
        : fCounter(counter), fValue(std::move(value)), fEnvironment(environment) {}
    GName GetID() const override { return GName("test.counting"); }
    GName GetEnvironmentID() const override { return fEnvironment; }
    void Evaluate(QVariant& out, GvEnvironment*, GvArguments*) override {
        ++*fCounter;
        if (fValue.toString() == "throw-std") throw std::runtime_error("foreign failure");
        out = fValue;
    }
    std::unique_ptr<GvOperator> Clone() const override {
        return std::make_unique<CountingOperator>(fCounter, fValue, fEnvironment);
    }

private:
    int* fCounter;
    QVariant fValue;
    GName fEnvironment;
};

GvOperatorPtr VariableRef(const char* name) {
    return GvOperatorPtr(CreateVariableOperator(kGvVariableOperatorID));
}

// A variable whose value is the value of another variable.
std::shared_ptr<GvOperatorGraph> RefersTo(const char* other) {
    // The variable operator finds its target through its argument: the child constant holds the
    // name to look up.
    return GraphOf(VariableRef(other), {Const(QVariant(other))});
}

class EvaluationTest : public VariableLayerTest {
protected:
    // Declared before the engine, which keeps its address: members are built in this order and
    // destroyed in reverse, so the set outlives the engine.
    GvVariableSet set;
    GvVariableEngine engine{&set};
    QVariant Eval(const char* name) { return engine.EvaluateVariable(GString(name)); }
    std::string ErrorOf(const char* name) {
        auto it = engine.GetValueCache().errors.find(GString(name));
        return it == engine.GetValueCache().errors.end() ? std::string() : it->second.GetText().GetUTF8();
    }
};
}  // namespace

TEST_F(EvaluationTest, EmptyGraphsConvertToTheirResultType) {
    for (auto [name, type, expected] : {std::tuple{"N", 0, QVariant(0)}, std::tuple{"S", 2, QVariant("")},
                                        std::tuple{"B", 3, QVariant(false)}, std::tuple{"V", 4, QVariant()}}) {
        GString n(name);
        // No operator is added, so there is nothing to evaluate and the result comes from the
        // conversion alone. Type 4 has no default of its own and leaves the QVariant invalid.
        set.AddVariable(n, kGvSourceTypeRuleBased, type);
        EXPECT_EQ(Eval(name), expected) << name;
    }
}

TEST_F(EvaluationTest, ValuesAreCachedAndConverted) {
    int count = 0;
    // Lengths come out in points: 10 mm is 10 * 72 / 25.4, about 28.35. The unit in the text wins
    // over the default unit set next; reading the 10 as inches would give 720.
    AddVariableWithGraph(set, "Len", GraphOf(std::make_shared<CountingOperator>(&count, QVariant("10 mm"))),
                         GvVariableTypes::kLength);
    set.SetVariableDefaultUnit(GString("Len"), GString("in"));
    const QVariant first = Eval("Len");
    EXPECT_NEAR(first.toDouble(), 10 * 72 / 25.4, 1e-9);
    EXPECT_EQ(Eval("Len"), first);
    EXPECT_EQ(count, 1);

    // The variable operator answers the cached value of another variable.
    AddVariableWithGraph(set, "Copy", RefersTo("Len"));
    EXPECT_EQ(Eval("Copy"), first);
    EXPECT_EQ(count, 1);

    engine.SetVariableValue(GString("Len"), QVariant("2 in"));  // bare conversion: no default unit
    EXPECT_DOUBLE_EQ(Eval("Len").toDouble(), 144.0);
    // A name the set does not contain has no result type to convert to, so the value is stored as
    // given.
    engine.SetVariableValue(GString("Unknown"), QVariant("as is"));
    EXPECT_EQ(engine.GetValueCache().values[GString("Unknown")], QVariant("as is"));
    engine.ClearValueCache();
    EXPECT_TRUE(engine.GetValueCache().values.empty());
}

TEST_F(EvaluationTest, SharedOperatorIsEvaluatedOncePerGraphEvaluation) {
    int count = 0;
    auto shared = std::make_shared<CountingOperator>(&count, QVariant(3));
    auto multiply = CreateMultiplyOperator();
    // The same operator object fills both argument places. Its first result is reused for the
    // second, so 3 * 3 gives 9 with a count of 1.
    AddVariableWithGraph(set, "Square", GraphOf(multiply, {shared, shared}), GvVariableTypes::kNumber);
    EXPECT_EQ(Eval("Square"), QVariant(9));
    EXPECT_EQ(count, 1);
}

TEST_F(EvaluationTest, UnaskedArgumentsAreNeverEvaluated) {
    auto failing = GvOperatorPtr(CreateVariableOperator(kGvFailOperatorID));
    // Arguments are evaluated when the operator asks for them. The condition is true, so the third
    // argument is not requested; if it were, the fail operator would raise.
    auto graph = GraphOf(CreateIfOperator(), {Const(true), Const("A"), failing});
    AddVariableWithGraph(set, "Lazy", graph, GvVariableTypes::kString);
    EXPECT_EQ(Eval("Lazy"), QVariant("A"));
}

TEST_F(EvaluationTest, FailuresAreRecordedUnderEveryVariableOfTheChain) {
    AddVariableWithGraph(set, "A", RefersTo("B"));
    AddVariableWithGraph(set, "B", RefersTo("Missing"));
    set.SetName(GString("My set"));
    // A asks for B and B asks for a variable that does not exist. Only A is evaluated directly,
    // yet B was under evaluation when the failure came, so the same text is recorded for both.
    EXPECT_EQ(RaisedId([&] { Eval("A"); }), 4380101);
    EXPECT_EQ(ErrorOf("A"), "The Variable Set 'My set' does not contain a variable named 'Missing'.");
    EXPECT_EQ(ErrorOf("B"), ErrorOf("A"));
    // Setting a value by hand removes the error of B. A is not stuck with its earlier failure: the
    // next request evaluates it again, finds the value of B and clears its own error.
    engine.SetVariableValue(GString("B"), QVariant(1));
    EXPECT_EQ(ErrorOf("B"), "");
    EXPECT_EQ(Eval("A"), QVariant(1));
    EXPECT_EQ(ErrorOf("A"), "");
}

TEST_F(EvaluationTest, RecursionIsReportedAndNotCached) {
    AddVariableWithGraph(set, "Self", RefersTo("Self"));
    EXPECT_EQ(RaisedId([&] { Eval("Self"); }), 4380111);
    // Asking again raises again, so the failed attempt left no value in the cache that could be
    // mistaken for a result.
    EXPECT_EQ(RaisedId([&] { Eval("Self"); }), 4380111);
    AddVariableWithGraph(set, "A", RefersTo("B"));
    AddVariableWithGraph(set, "B", RefersTo("A"));
    EXPECT_EQ(RaisedId([&] { Eval("A"); }), 4380111);
    // The message names the variable that was entered twice. Starting from A, the chain A, B, A
    // comes back to A, and B gets that same text.
    EXPECT_EQ(ErrorOf("A"), "Infinite recursion while evaluating 'A'.");
    EXPECT_EQ(ErrorOf("B"), ErrorOf("A"));
}

TEST_F(EvaluationTest, ScriptsPassArgumentFailuresThrough) {
    AddVariableWithGraph(set, "Upper", GraphOf(CreateToUpperCaseOperator(), {VariableRef("x")}));
    // The variable operator is child 0 of the root and has no argument yet. Giving it the constant
    // makes the graph upper case of variable "Nope", so the failure arises two levels below the
    // root and must keep its own ID.
    set.GetVariableRef(GString("Upper"))
        .graph->AddChild(set.GetVariableRef(GString("Upper"))
                             .graph->GetChild(set.GetVariableRef(GString("Upper")).graph->GetRoot(), 0),
                         Const("Nope"));
    EXPECT_EQ(RaisedId([&] { Eval("Upper"); }), 4380101);
    EXPECT_NE(ErrorOf("Upper").find("'Nope'"), std::string::npos);

    // A foreign exception inside an argument reaches the caller unchanged.
    int count = 0;
    AddVariableWithGraph(
        set, "Foreign",
        GraphOf(CreateToLowerCaseOperator(), {std::make_shared<CountingOperator>(&count, QVariant("throw-std"))}));
    EXPECT_THROW(Eval("Foreign"), std::runtime_error);
}

TEST_F(EvaluationTest, UnknownEnvironmentsOperatorsAndCycles) {
    int count = 0;
    AddVariableWithGraph(set, "Env",
                         GraphOf(std::make_shared<CountingOperator>(&count, QVariant(1), GName("test.nowhere"))));
    EXPECT_EQ(RaisedId([&] { Eval("Env"); }), 4380102);
    EXPECT_EQ(ErrorOf("Env"),
              "This variable is not fully supported by this version of the software.\n"
              "The environment 'test.nowhere' is unknown.");
    AddVariableWithGraph(set, "Op", GraphOf(GvOperatorPtr(CreateVariableOperator(GName("test.unknown.op")))));
    EXPECT_EQ(RaisedId([&] { Eval("Op"); }), 4380103);

    // R -> A -> B -> A: the evaluation stops with 4380110 instead of recursing without end.
    auto r = CreateAndOperator(), a = CreateOrOperator(), b = CreateNotOperator();
    auto graph = std::make_shared<GvOperatorGraph>();
    graph->AddChild(r, a);
    graph->AddChild(a, b);
    graph->AddChild(b, a);
    // This loop is among operators within one graph, unlike variables that refer to each other,
    // and therefore has its own ID, 4380110 instead of 4380111.
    AddVariableWithGraph(set, "Cycle", graph);
    EXPECT_EQ(RaisedId([&] { Eval("Cycle"); }), 4380110);
    RegisterDummyVariableChecker(kGvSourceTypeRuleBased);
    EXPECT_TRUE(CheckVariable(QVariant(), set.GetVariableRef(GString("Cycle"))).isEmpty());  // and the checker ends
}

TEST_F(EvaluationTest, FailOperatorMessages) {
    // The first argument is the message and the next one fills %1. With no arguments, as in
    // "Width" below, a default text naming the evaluated variable is used.
    auto withMessage =
        GraphOf(GvOperatorPtr(CreateVariableOperator(kGvFailOperatorID)), {Const("Value %1 is too big"), Const(7)});
    AddVariableWithGraph(set, "Big", withMessage);
    try {
        Eval("Big");
        // Reached only if Eval did not raise; without it the test would pass with no failure at
        // all.
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetExceptionID(), 4380108);
        EXPECT_EQ(e.GetDescription().GetUTF8(), "Value 7 is too big");
    }
    AddVariableWithGraph(set, "Width", GraphOf(GvOperatorPtr(CreateVariableOperator(kGvFailOperatorID))));
    try {
        Eval("Width");
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetDescription().GetUTF8(), "None of the conditions are met for variable 'Width'.");
    }
}

TEST_F(EvaluationTest, EnginesWithoutASet) {
    GvVariableEngine none(false);
    EXPECT_FALSE(none.HasVariableSet());
    EXPECT_EQ(RaisedId([&] { none.EvaluateVariable(GString("x")); }), 4380100);
    GvAppliedVariableSet::GetInstance()->Clear();
    GvVariableEngine applied(true);
    EXPECT_EQ(RaisedId([&] { applied.EvaluateVariable(GString("x")); }), 4380100);
    TestFolder folder("variables_missing");
    GvAppliedVariableSet::GetInstance()->SetFilePath(GPathName(folder.File("missing.xml")));
    // With a path set, the ID changes from 4380100, no set, to 4380101, variable not found. A
    // missing file thus acts like a set that lacks the variable.
    EXPECT_EQ(RaisedId([&] { applied.EvaluateVariable(GString("x")); }), 4380101);
}

TEST_F(EvaluationTest, AppliedSetReloadsWhenTheFileChanges) {
    TestFolder folder("variables_applied");
    const std::string path = folder.File("applied.xml");
    auto writeSet = [&](int value, int secondsAgo) {
        GvVariableSet file;
        AddVariableWithGraph(file, "V", GraphOf(Const(value)), GvVariableTypes::kNumber);
        AddVariableWithGraph(file, "W", GraphOf(Const(value * 10)), GvVariableTypes::kNumber);
        file.WriteToFile(GPathName(path));
        // The two writes may follow each other within the resolution of file times. Fixed ages of
        // 100 and 50 seconds make the times differ for certain, so the reload does not depend on
        // timing.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    };
    writeSet(1, 100);
    GvAppliedVariableSet& applied = *GvAppliedVariableSet::GetInstance();
    applied.SetFilePath(GPathName(path));
    EXPECT_TRUE(applied.HasVariableSet());
    GvVariableEngine engine(true);
    EXPECT_EQ(engine.EvaluateVariable(GString("V")), QVariant(1));
    writeSet(2, 50);
    // W was not asked for before, so it is evaluated against the reloaded set: 2 * 10 = 20. The
    // reload does not empty the engine's value cache, which is why V keeps its old 1.
    EXPECT_EQ(engine.EvaluateVariable(GString("W")), QVariant(20));  // the new content
    EXPECT_EQ(engine.EvaluateVariable(GString("V")), QVariant(1));   // still cached

    // Ownership moves to the applied set. A set given directly has no file behind it, so the
    // former path is forgotten, while an acquired file object still wraps the set.
    applied.SetVariableSet(std::make_unique<GvVariableSet>());
    EXPECT_TRUE(applied.HasVariableSet());
    EXPECT_TRUE(applied.GetFilePath().IsEmpty());
    ASSERT_NE(applied.GetAcquiredFile(), nullptr);
    EXPECT_EQ(applied.GetAcquiredFile()->GetTypedFile().GetTypedPreset().GetVariableCount(), 0u);
}

TEST_F(EvaluationTest, AppliedSetInsideTheDatabaseReloadsOnItsMessage) {
    TestFolder folder("variables_database");
    const std::string path = folder.File("set.xml");
    GvVariableSet file;
    AddVariableWithGraph(file, "V", GraphOf(Const(1)), GvVariableTypes::kNumber);
    file.WriteToFile(GPathName(path));
    auto* tool = GfmtToolsLayer::AddFileDatabaseFolder(GFileType::GetFromUserID(42), GPathName(folder.path.string()));
    ASSERT_NE(tool, nullptr);
    GvAppliedVariableSet& applied = *GvAppliedVariableSet::GetInstance();
    applied.SetFilePath(GPathName(path));
    GvVariableSet* first = applied.GetVariableSet();
    ASSERT_NE(first, nullptr);
    // Loading a file from a database folder registers one observer there, and its message takes
    // the place of comparing file times. The message removes the observer, and the next request
    // loads the set again.
    EXPECT_EQ(tool->GetDatabase().GetNumObservers(), 1u);
    EXPECT_EQ(applied.GetVariableSet(), first);  // no time check while observed
    tool->GetDatabase().NotifyFilesChanged();
    EXPECT_EQ(tool->GetDatabase().GetNumObservers(), 0u);
    EXPECT_NE(applied.GetVariableSet(), nullptr);
    // The singleton is not tied to this test's scope, so it is cleared while the folder still
    // exists.
    applied.Clear();
}

TEST_F(EvaluationTest, CheckerRegistry) {
    GString name("V");
    set.AddVariable(name, GName("test.type.registered"), 0);
    GvVariable& variable = set.GetVariableRef(name);
    EXPECT_EQ(GetMaxSupportedVariableVersion(GName("test.type.registered")), -1);
    EXPECT_EQ(CheckVariable(QVariant(), variable),
              QString("This variable uses the unknown variable type \"test.type.registered\" and cannot be edited."));
    // A type without a checker is reported by its readable name if it has one, here "Script
    // Expression"; otherwise the raw ID appears, as above.
    set.SetVariableSourceType(name, kGvSourceTypeScriptExpression);
    EXPECT_EQ(CheckVariable(QVariant(), set.GetVariableRef(name)),
              QString("This variable uses the unknown variable type \"Script Expression\" and cannot be edited."));
    set.SetVariableSourceType(name, GName("test.type.registered"));
    RegisterDummyVariableChecker(GName("test.type.registered"));
    EXPECT_EQ(GetMaxSupportedVariableVersion(GName("test.type.registered")), 1);
    EXPECT_TRUE(CheckVariable(QVariant(), set.GetVariableRef(name)).isEmpty());
    set.SetVariableSourceVersion(name, 2);
    EXPECT_EQ(CheckVariable(QVariant(), set.GetVariableRef(name)), GetPoolQString(4380300));

    // The data checker objects to operators whose data was not understood, before any version test.
    set.SetVariableSourceVersion(name, 1);
    auto inRange = GvOperatorPtr(CreateVariableOperator(kGvInRangeOperatorID));
    // Data of version 2 is more than this operator understands, and it remembers that. The
    // variable itself is back at version 1, which the checker supports, so the message can only
    // come from the operator.
    inRange->ReadDataFromNode(nullptr, 2);
    auto graph = GraphOf(CreateAndOperator(), {inRange});
    set.SetVariableGraph(name, graph);
    EXPECT_EQ(CheckVariable(QVariant(), set.GetVariableRef(name)), GetPoolQString(4380300));
}

TEST(VariableLayer, CountedStartAndStop) {
    EXPECT_EQ(GetVariableOperatorRegistry(), nullptr);
    FinalizeVariableEngineLayer();  // a stop without a start does nothing
    InitializeVariableEngineLayer();
    InitializeVariableEngineLayer();
    // A start makes no application object; the first script evaluation does (below: asked
    // for directly), and a second request keeps it.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EnsureVariableApplication();
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QCoreApplication* made = QCoreApplication::instance();
    EnsureVariableApplication();
    EXPECT_EQ(QCoreApplication::instance(), made);
    // Two starts were counted, so the first stop leaves one and nothing is released. The second
    // stop brings the count to zero and takes down the registries, the applied set and the
    // application object the layer made.
    FinalizeVariableEngineLayer();
    EXPECT_NE(GetVariableOperatorRegistry(), nullptr);
    EXPECT_NE(GvAppliedVariableSet::GetInstance(), nullptr);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    FinalizeVariableEngineLayer();
    EXPECT_EQ(GetVariableOperatorRegistry(), nullptr);
    EXPECT_EQ(GetVariableEnvironmentRegistry(), nullptr);
    EXPECT_EQ(GvAppliedVariableSet::GetInstance(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    InitializeVariableEngineLayer();  // builds it again
    EXPECT_NE(GetVariableOperatorRegistry(), nullptr);
    FinalizeVariableEngineLayer();
}

TEST(VariableLayer, HostApplicationIsNeitherCreatedNorReleased) {
    int argc = 1;
    char arg0[] = "host";
    char* argv[] = {arg0, nullptr};
    // Qt keeps references to argc and argv, so both must stay valid as long as the application
    // object; they are declared before it for that reason.
    QCoreApplication app(argc, argv);
    InitializeVariableEngineLayer();
    EnsureVariableApplication();
    EXPECT_EQ(QCoreApplication::instance(), &app);
    EXPECT_EQ(GetSharedObjectRefCount(&app), 0u);
    FinalizeVariableEngineLayer();
    EXPECT_EQ(QCoreApplication::instance(), &app);
}

TEST(VariableLayer, RegistriesCloneReplaceAndFallBack) {
    InitializeVariableEngineLayer();
    auto unknown = CreateVariableOperator(GName("nobody.registered.this"));
    EXPECT_EQ(unknown->GetID(), GName("nobody.registered.this"));
    EXPECT_EQ(CreateVariableEnvironment(GName("nobody.registered.this")), nullptr);
    ASSERT_NE(CreateVariableEnvironment(kGvJavascriptEnvironmentID), nullptr);

    // Registering under an ID already in use replaces the prototype, and later requests receive
    // clones of the new one. The replacement would affect other users of the registry, but the
    // stop at the end discards it.
    RegisterVariableOperator(std::make_unique<GvOperatorConstant>(QVariant(42), true, false));
    auto clone = CreateVariableOperator(kGvConstantOperatorID);
    EXPECT_EQ(static_cast<GvOperatorConstant&>(*clone).GetValue(), QVariant(42));
    EXPECT_NE(clone.get(), nullptr);
    FinalizeVariableEngineLayer();
}

TEST_F(EvaluationTest, DeepGraphsFailInsteadOfExhaustingTheStack) {
    auto chain = [](size_t depth, GvOperatorPtr (*make)()) {
        auto graph = std::make_shared<GvOperatorGraph>();
        GvOperatorPtr top = make();
        graph->AddOperator(top);
        for (size_t i = 1; i < depth; ++i) {
            GvOperatorPtr next = make();
            graph->AddChild(top, next);
            top = next;
        }
        graph->AddChild(top, Const("x"));
        return graph;
    };
    // The chain holds `depth` operators plus the constant below them. A depth of the limit minus 1
    // therefore makes exactly as many levels as the limit and still works; the limit plus 1 makes
    // two levels too many and fails with 4380104.
    AddVariableWithGraph(set, "Scripts", chain(GvOperatorEngine::kMaxEvaluationDepth - 1, CreateToUpperCaseOperator));
    EXPECT_EQ(Eval("Scripts"), QVariant("X"));
    AddVariableWithGraph(set, "Natives",
                         chain(GvOperatorEngine::kMaxEvaluationDepth + 1, CreateTrimWhitespaceOperator));
    EXPECT_EQ(RaisedId([&] { Eval("Natives"); }), 4380104);
}

TEST_F(EvaluationTest, VeryDeepFilesAreReadWrittenAndRefused) {
    // A crafted file with a chain of 20000 operators: read and written without recursion,
    // refused by the evaluation.
    std::string text =
        "<VariableSet><Version>1</Version><Variables><Variable><Name>Deep</Name><OperatorID>1</OperatorID>"
        "</Variable></Variables><Operators>";
    const int depth = 20000;
    for (int i = 1; i <= depth; ++i) {
        text += "<Operator><OperatorType>com.brenmoor.operator.whitespace.trim</OperatorType><GUID>" +
                std::to_string(i) + "</GUID>";
        // Operator i names i + 1 as its child, and the last one has none, so the chain is closed
        // within the file. The variable points at operator 1, the top, and the graph holds exactly
        // 20000 operators.
        if (i < depth) text += "<Children><OperatorID>" + std::to_string(i + 1) + "</OperatorID></Children>";
        text += "</Operator>";
    }
    text += "</Operators></VariableSet>";
    TestFolder folder("variables_deep");
    WriteWholeFile(folder.File("deep.xml"), text);
    GvVariableSet deep;
    ReadXmlPresetFile(GPathName(folder.File("deep.xml")), deep);
    ASSERT_TRUE(deep.IsValid());
    EXPECT_EQ(deep.GetVariableRef(GString("Deep")).graph->GetOperators().size(), static_cast<size_t>(depth));
    deep.WriteToFile(GPathName(folder.File("again.xml")));
    GvVariableSet again;
    ReadXmlPresetFile(GPathName(folder.File("again.xml")), again);
    EXPECT_EQ(again.GetVariableRef(GString("Deep")).graph->GetOperators().size(), static_cast<size_t>(depth));
    GvVariableEngine deepEngine(&deep);
    EXPECT_EQ(RaisedId([&] { deepEngine.EvaluateVariable(GString("Deep")); }), 4380104);
}
