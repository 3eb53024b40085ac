/*
 * Writes variable sets to XML and reads them back, checking what survives, what is dropped and
 * what is refused. A variable refers to the root of its graph by an operator id, and the operators
 * are stored in a separate list whose entries name their children by id. Most tests write a file
 * into the fixture's folder, read it into a fresh set and look at the graphs. xmllint serves as a
 * second reader for the written files. Damaged input must leave an invalid, empty set, while data
 * that cannot be written makes the write fail.
 */
#include <libxml/parser.h>

#include "GStringPool.h"
#include "GvControlOperators.h"
#include "GvOperatorLibrary.h"
#include "ProcessSupport.h"
#include "VariablesTestSupport.h"
#include "OutsideJudges.h"
#include "XmllintXPath.h"

namespace {
class VariableSetFileTest : public VariableLayerTest {
protected:
    TestFolder folder{"variables_setfile"};

    // Writes the set to a file and reads it back into a new set.
    std::unique_ptr<GvVariableSet> RoundTrip(GvVariableSet& set, const std::string& leaf = "set.xml") {
        set.WriteToFile(GPathName(folder.File(leaf)));
        auto read = std::make_unique<GvVariableSet>();
        ReadXmlPresetFile(GPathName(folder.File(leaf)), *read);
        return read;
    }

    // xmllint --xpath on a written file ("" when the tool is missing).
    std::string XPath(const std::string& leaf, const std::string& expression) {
        return XmllintXPath(folder.File(leaf), expression);
    }
};

// Each oddity here serves a check below: a second variable called Shared, a variable without a
// name, operator 2 listed twice as a child, the id 99 that no operator has, and an operator
// without a GUID. Operator 4 is referred to by the second Shared alone, so it falls away together
// with that variable.
const char kHandMadeSet[] = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<VariableSet xmlns="http://example.invalid/2012/BrenmoorVariableSet">
  <Version>1</Version>
  <Name>Hand made</Name>
  <Name xml:lang="de">Handgemacht</Name>
  <Variables>
    <Variable>
      <Name>Shared</Name>
      <ResultType>Boolean</ResultType>
      <SourceType>com.brenmoor.variabletype.rulebased</SourceType>
      <SourceVersion>1</SourceVersion>
      <OperatorID>1</OperatorID>
    </Variable>
    <Variable>
      <Name>  Other  </Name>
      <UserReadableName xml:lang="en-US">Other one</UserReadableName>
      <ResultType>Whatever</ResultType>
      <DefaultUnit>mm</DefaultUnit>
      <SourceType>com.brenmoor.variabletype.rulebased</SourceType>
      <SourceVersion>1</SourceVersion>
      <OperatorID>5</OperatorID>
    </Variable>
    <Variable>
      <Name>Shared</Name>
      <ResultType>String</ResultType>
      <OperatorID>4</OperatorID>
    </Variable>
    <Variable>
      <ResultType>String</ResultType>
    </Variable>
  </Variables>
  <Operators>
    <Operator>
      <OperatorType>com.brenmoor.operator.javascript.AND</OperatorType>
      <GUID>1</GUID>
      <Children>
        <OperatorID>2</OperatorID>
        <OperatorID>2</OperatorID>
        <OperatorID>99</OperatorID>
        <OperatorID>3</OperatorID>
      </Children>
    </Operator>
    <Operator>
      <OperatorType>com.brenmoor.operator.constant</OperatorType>
      <GUID>2</GUID>
      <Value>TRUE </Value>
    </Operator>
    <Operator>
      <OperatorType>com.example.operator.future</OperatorType>
      <GUID>3</GUID>
      <OperatorData a="1"><!-- keep me --><Setting kind="x">v<![CDATA[<raw>]]></Setting><Other/></OperatorData>
      <OperatorVersion>7</OperatorVersion>
    </Operator>
    <Operator>
      <OperatorType>com.brenmoor.operator.constant</OperatorType>
      <GUID>4</GUID>
      <OperatorData><Value>dropped</Value></OperatorData>
    </Operator>
    <Operator>
      <OperatorType>com.brenmoor.operator.constant</OperatorType>
      <GUID>5</GUID>
      <OperatorData><Value>007</Value><ValueType>String</ValueType></OperatorData>
      <OperatorVersion>1</OperatorVersion>
    </Operator>
    <Operator>
      <OperatorType>com.brenmoor.operator.constant</OperatorType>
    </Operator>
  </Operators>
</VariableSet>
)XML";
}  // namespace

TEST_F(VariableSetFileTest, EmptySetWritesOnlyTheHeader) {
    GvVariableSet set;
    set.SetName(GString("Empty"));
    auto read = RoundTrip(set);
    EXPECT_TRUE(read->IsValid());
    EXPECT_EQ(read->GetName().GetUTF8(), "Empty");
    EXPECT_EQ(read->GetVariableCount(), 0u);
    // Needed before the XPath checks, since XPath gives "" when the tool is absent.
    RequireTools("xmllint");
    EXPECT_EQ(RunTestCommand("xmllint --noout " + ShellQuote(folder.File("set.xml"))).exitCode, 0);
    // Counts the children of the root. With no variables, neither the Variables nor the Operators
    // element is written.
    EXPECT_EQ(XPath("set.xml", "count(/*/*)"), "2");  // Version and Name
    // The file has a default namespace, so plain element names would match nothing in XPath 1.0.
    // Hence local-name() here and below.
    EXPECT_EQ(XPath("set.xml", "string(/*[local-name()='VariableSet']/*[local-name()='Version'])"), "1");
}

TEST_F(VariableSetFileTest, HandMadeFileIsReadTolerantly) {
    WriteWholeFile(folder.File("hand.xml"), kHandMadeSet);
    GvVariableSet set;
    ReadXmlPresetFile(GPathName(folder.File("hand.xml")), set);
    ASSERT_TRUE(set.IsValid());
    // Filling the set from a file does not count as a change.
    EXPECT_FALSE(set.HasChanged());
    std::vector<GString> names;
    set.GetVariableNames(names);
    ASSERT_EQ(names.size(), 2u);  // the duplicate and the nameless variable are dropped
    EXPECT_EQ(names[0].GetUTF8(), "Shared");
    // The blanks around the name in the file are trimmed.
    EXPECT_EQ(names[1].GetUTF8(), "Other");

    GvVariable& shared = set.GetVariableRef(GString("Shared"));
    // Of the two variables called Shared the first one stays, as its Boolean type shows. The
    // second was a String.
    EXPECT_EQ(shared.resultType, GvVariableTypes::kBoolean);
    GvOperatorPtr root = shared.graph->GetRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetID(), GvOperatorIds::kAnd);  // the older id is read as the current one
    const GvOperatorList& children = shared.graph->GetChildren(root);
    // All four references keep their position, including the one that leads nowhere.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], children[1]);  // one operator referenced twice
    EXPECT_EQ(children[2], nullptr);      // dangling id leaves an empty place
    EXPECT_EQ(children[3]->GetID(), GName("com.example.operator.future"));
    // Value stands directly in the operator, with no OperatorData and no value type. "TRUE " is
    // still read as the Boolean true, despite its capitals and the trailing blank.
    EXPECT_EQ(static_cast<GvOperatorConstant&>(*children[0]).GetValue(), QVariant(true));  // older layout

    GvVariable& other = set.GetVariableRef(GString("Other"));
    // "Whatever" is not the name of a result type, which gives -1. The variable itself is kept.
    EXPECT_EQ(other.resultType, -1);
    EXPECT_EQ(other.defaultUnit.GetUTF8(), "mm");
    EXPECT_EQ(other.userReadableNames.GetTextForLanguage(GString("en-US")).GetUTF8(), "Other one");
    // The stored value type String protects the leading zeros: the value stays "007" and does not
    // become 7.
    EXPECT_EQ(static_cast<GvOperatorConstant&>(*other.graph->GetRoot()).GetValue(), QVariant("007"));

    GvVariableEngine engine(&set);
    // AND stops at the empty place (a missing value is false) before the unknown operator.
    EXPECT_EQ(engine.EvaluateVariable(GString("Shared")), QVariant(false));
    QVariant value = engine.EvaluateVariable(GString("Other"));
    EXPECT_EQ(value, QVariant("007"));  // result type -1: unchanged
}

TEST_F(VariableSetFileTest, RewriteKeepsUnknownOperatorDataAndSharing) {
    WriteWholeFile(folder.File("hand.xml"), kHandMadeSet);
    GvVariableSet set;
    ReadXmlPresetFile(GPathName(folder.File("hand.xml")), set);
    set.WriteToFile(GPathName(folder.File("out.xml")));
    const std::string out = ReadWholeFile(folder.File("out.xml"));
    EXPECT_NE(out.find("<OperatorType>com.brenmoor.operator.and</OperatorType>"), std::string::npos);
    EXPECT_NE(out.find("<!-- keep me -->"), std::string::npos);
    EXPECT_NE(out.find("<![CDATA[<raw>]]>"), std::string::npos);
    EXPECT_NE(out.find("<OperatorVersion>7</OperatorVersion>"), std::string::npos);
    // Result type -1 has an empty name, so the element is written without content.
    EXPECT_NE(out.find("<ResultType></ResultType>"), std::string::npos);
    // The empty child place is written as -1. If it were left out, the children behind it would
    // move up and the count of four below would fail.
    EXPECT_NE(out.find("<OperatorID>-1</OperatorID>"), std::string::npos);

    GvVariableSet again;
    ReadXmlPresetFile(GPathName(folder.File("out.xml")), again);
    GvVariable& shared = again.GetVariableRef(GString("Shared"));
    const GvOperatorList& children = shared.graph->GetChildren(shared.graph->GetRoot());
    ASSERT_EQ(children.size(), 4u);
    // Both references lead to one operator again, so sharing within a graph survives the round
    // trip.
    EXPECT_EQ(children[0], children[1]);

    RequireTools("xmllint");
    EXPECT_EQ(RunTestCommand("xmllint --noout " + ShellQuote(folder.File("out.xml"))).exitCode, 0);
    // The unknown operator's data is the same document fragment before and after.
    const std::string dataPath =
        "//*[local-name()='Operator'][*[local-name()='OperatorType']='com.example.operator.future']"
        "/*[local-name()='OperatorData']";
    // Canonical form evens out differences in notation, such as how an empty element is written,
    // so the comparison is about content. It also turns CDATA sections into plain text, which is
    // why the section is searched for in the raw file above.
    auto canonical = [&](const std::string& leaf) {
        return RunTestCommand("xmllint --xpath " + ShellQuote(dataPath) + " " + ShellQuote(folder.File(leaf)) +
                              " | xmllint --c14n - 2>/dev/null")
            .output;
    };
    const std::string before = canonical("hand.xml");
    // Two failed commands would both give "" and compare equal, so the first result must hold
    // something.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, canonical("out.xml"));
    EXPECT_EQ(XPath("out.xml", "count(//*[local-name()='Operator'])"), "4");  // 1, 2 once, 3, and 5
}

TEST_F(VariableSetFileTest, OperatorsSharedBetweenVariablesAreWrittenForEach) {
    GvVariableSet set;
    auto x = Const(QVariant(5));
    AddVariableWithGraph(set, "A", GraphOf(x), GvVariableTypes::kNumber);
    // Both graphs hold the very same operator object. Each variable's graph is written separately,
    // so after reading, A and B have operators of their own.
    AddVariableWithGraph(set, "B", GraphOf(x), GvVariableTypes::kNumber);
    GString c("C");
    set.AddVariable(c, kGvSourceTypeInline, GvVariableTypes::kLength);  // empty graph, default unit
    auto read = RoundTrip(set);
    auto a = read->GetVariable(GString("A")), b = read->GetVariable(GString("B"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->graph->GetRoot(), b->graph->GetRoot());
    EXPECT_EQ(read->GetVariable(GString("C"))->graph->GetRoot(), nullptr);
    const std::string text = ReadWholeFile(folder.File("set.xml"));
    // C is a length without a unit of its own, and the element is then left out instead of being
    // written empty.
    EXPECT_EQ(text.find("DefaultUnit"), std::string::npos);
    RequireTools("xmllint");
    // The constant appears once for A and once for B.
    EXPECT_EQ(XPath("set.xml", "count(//*[local-name()='Operator'])"), "2");
    // An empty graph has no root to refer to, so the third variable gets no OperatorID.
    EXPECT_EQ(XPath("set.xml", "count(//*[local-name()='Variable'][3]/*[local-name()='OperatorID'])"), "0");
    // The children are Name, ResultType, SourceType, SourceVersion and OperatorID, so the fifth is
    // the id. The first operator written gets the number 1.
    EXPECT_EQ(XPath("set.xml", "string(//*[local-name()='Variable'][1]/*[5])"), "1");  // OperatorID after SourceVersion
}

TEST_F(VariableSetFileTest, BrokenFilesGiveInvalidSetsNotExceptions) {
    // A null text stands for a file that does not exist. The truncated file ends inside its first
    // variable, and the set must still hold none afterwards. Versions 0 and 3 are refused although
    // the files are well formed.
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"missing", nullptr},
        {"truncated", "<?xml version='1.0'?><VariableSet><Version>1</Version><Variables><Variable><Name>A"},
        {"wrong root", "<Other><Version>1</Version></Other>"},
        {"no version", "<VariableSet><Name>x</Name></VariableSet>"},
        {"version 0", "<VariableSet><Version>0</Version></VariableSet>"},
        {"too new", "<VariableSet><Version>3</Version></VariableSet>"},
        {"binary", "\x01\x02\xff\xfe garbage"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("broken.xml");
        // Removes the text of the previous case, so the case without a text finds no file wherever
        // it stands in the list.
        std::filesystem::remove(path);
        if (c.text) WriteWholeFile(path, c.text);
        GvVariableSet set;
        // An exception from here would fail the test: the caller learns of the failure through
        // IsValid.
        ReadXmlPresetFile(GPathName(path), set);
        EXPECT_FALSE(set.IsValid()) << c.name;
        EXPECT_EQ(set.GetVariableCount(), 0u) << c.name;
    }
}

TEST_F(VariableSetFileTest, OperatorDataThatCannotBeWrittenFailsTheWrite) {
    // The operator type is unknown, so its data is kept as it was read. It consists of a
    // processing instruction, which reading accepts and writing refuses with 4380112.
    const char text[] =
        "<VariableSet><Version>1</Version><Variables><Variable><Name>A</Name><OperatorID>1</OperatorID>"
        "</Variable></Variables><Operators><Operator><OperatorType>x.unknown</OperatorType><GUID>1</GUID>"
        "<OperatorData><?pi data?></OperatorData></Operator></Operators></VariableSet>";
    WriteWholeFile(folder.File("pi.xml"), text);
    GvVariableSet set;
    ReadXmlPresetFile(GPathName(folder.File("pi.xml")), set);
    ASSERT_TRUE(set.IsValid());
    EXPECT_EQ(RaisedId([&] { set.WriteToFile(GPathName(folder.File("out.xml"))); }), 4380112);
    // The file client's save answers false instead of raising.
    GvVariableSetFile file(GPathName(folder.File("pi.xml")));
    // The file is loaded from one path and saved to another, so the input is not the target of the
    // failing save.
    file.SetPath(GPathName(folder.File("saved.xml")));
    EXPECT_FALSE(file.Save());
}
