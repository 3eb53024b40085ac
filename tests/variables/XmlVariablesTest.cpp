/*
 * Runs XPath expressions through the variable engine against XML files that each test writes into
 * its own temporary folder, and checks the values or the exception ids that come back. A test
 * first points a source (external XML or document XMP) at a file on the engine; a read then builds
 * a one-operator graph in the variable set and evaluates it. The expected values are literals, or
 * come from xmllint and pdfinfo where a test compares with other tools. The layer has to be
 * initialized before the first read, which the fixture takes care of.
 */
#include <cmath>

#include "GvOperatorLibrary.h"
#include "GvxTransformTool.h"
#include "GvxXmlVariables.h"
#include "ProcessSupport.h"
#include "VariablesTestSupport.h"
#include "OutsideJudges.h"

namespace {
// The namespaces, the repeated Item, the text split by a child element, the entity and the empty
// element each drive an expectation below. The entity's inner &amp; is expanded as well, so Owner
// reads "Example & Co".
const char kTicket[] = R"XML(<?xml version="1.0"?>
<!DOCTYPE Job [ <!ENTITY company "Example &amp; Co"> ]>
<Job xmlns="urn:example:job" xmlns:m="urn:example:meta">
  <Count>3</Count>
  <Item id="a1">first</Item>
  <Item id="a2">second</Item>
  <Mixed>a<x>inner</x>c</Mixed>
  <Spaced>  padded value  </Spaced>
  <m:Owner>&company;</m:Owner>
  <Empty/>
</Job>
)XML";

// The members are constructed before SetUp runs and destroyed after TearDown, so the set and the
// engine exist on both sides of the layer's lifetime.
class XmlVariablesTest : public testing::Test {
protected:
    void SetUp() override { InitializeXmlVariableLayer(); }
    void TearDown() override { FinalizeXmlVariableLayer(); }

    TestFolder folder{"variables_xml"};
    GvVariableSet set;
    // Takes the address of set, so set has to stay declared above it: members are built in order
    // of declaration and destroyed in reverse.
    GvVariableEngine engine{&set};
    // Counts the variables made by Read, so that several reads in one test get the distinct names
    // X1, X2 and so on in the same set.
    int fNext = 0;

    // A variable that reads the XPath from the source key, evaluated freshly.
    QVariant Read(const QString& key, const QString& xpath) {
        GString name(("X" + std::to_string(++fNext)).c_str());
        set.AddVariable(name, kGvSourceTypeExternalXml, GvVariableTypes::kVariant);
        auto graph = std::make_shared<GvOperatorGraph>();
        // Starts from an empty graph, so the definition makes up the whole graph before the set
        // receives it.
        SetXmlVariableDefinition(graph, key, xpath);
        set.SetVariableGraph(name, graph);
        return engine.EvaluateVariable(name);
    }
    QVariant ReadTicket(const char* xpath) { return Read(kGvxExternalXmlKey, QString(xpath)); }

    // Returns everything the shell prints for three input lines: printf repeats its format for
    // each quoted argument, giving two setns commands and the xpath command. Callers therefore
    // search the output for a part instead of comparing all of it.
    std::string XmlLint(const std::string& file, const std::string& xpath) {
        // Elements of the default namespace carry the prefix "dn", as in the engine.
        std::string out = RunTestCommand("printf '%s\\n' " + ShellQuote("setns dn=urn:example:job") + " " +
                                         ShellQuote("setns m=urn:example:meta") + " " + ShellQuote("xpath " + xpath) +
                                         " | xmllint --shell " + ShellQuote(file) + " 2>/dev/null")
                              .output;
        return out;
    }
};
}  // namespace

TEST_F(XmlVariablesTest, XPathResultTypes) {
    WriteWholeFile(folder.File("job.xml"), kTicket);
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("job.xml")));
    EXPECT_EQ(GetXmlVariableSourcePath(engine, kGvxExternalXml).GetNativePath(), folder.File("job.xml"));
    // A single matching node yields its text, while count() and the comparison below yield a
    // number and a boolean.
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Count"), QVariant("3"));
    EXPECT_EQ(ReadTicket("count(/dn:Job/dn:Count)"), QVariant(1.0));
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Count = 3"), QVariant(true));
    EXPECT_EQ(ReadTicket("string(/dn:Job/dn:Count)"), QVariant("3"));
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Item[2]/@id"), QVariant("a2"));
    // Only the element's own text nodes count: "a" and "c" are joined by a space, and "inner" of
    // the child is left out.
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Mixed"), QVariant("a c"));
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Mixed/text()[2]"), QVariant("c"));
    EXPECT_EQ(ReadTicket("/dn:Job/m:Owner"), QVariant("Example & Co"));
    // An element that exists but is empty gives an empty string; a path that matches nothing
    // raises an exception instead, as XPathFailures shows.
    EXPECT_EQ(ReadTicket("/dn:Job/dn:Empty"), QVariant(""));
    // "first" is not numeric, so number() gives NaN, which equals nothing and needs isnan.
    EXPECT_TRUE(std::isnan(ReadTicket("number(/dn:Job/dn:Item[1])").toDouble()));
}

TEST_F(XmlVariablesTest, XPathFailures) {
    WriteWholeFile(folder.File("job.xml"), kTicket);
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("job.xml")));
    EXPECT_EQ(RaisedId([&] { ReadTicket("/dn:Job/dn:Nothing"); }), 4380153);
    EXPECT_EQ(RaisedId([&] { ReadTicket("/Job"); }), 4380153);  // no prefix: not the default namespace
    // Two Item elements match, and a node set with more than one node is refused rather than cut
    // to its first.
    EXPECT_EQ(RaisedId([&] { ReadTicket("/dn:Job/dn:Item"); }), 4380154);
    const int32_t syntax = RaisedId([&] { ReadTicket("/dn:Job/[["); });
    // Either of two ids is accepted for a malformed expression; the actual one is printed on
    // failure.
    EXPECT_TRUE(syntax == 4380151 || syntax == 4380152) << syntax;
    EXPECT_EQ(RaisedId([&] { Read(QString("Other"), QString("/")); }), 4380159);

    // The operator needs exactly two arguments.
    GString name("Bad");
    set.AddVariable(name, kGvSourceTypeExternalXml, GvVariableTypes::kVariant);
    // Passes the key but no XPath. The graph can be set like this; the exception comes from
    // evaluating it.
    set.SetVariableGraph(name, GraphOf(std::make_shared<GvxOperator>(), {Const(kGvxExternalXmlKey)}));
    EXPECT_EQ(RaisedId([&] { engine.EvaluateVariable(name); }), 4380150);
}

TEST_F(XmlVariablesTest, SourcesFilesAndCaching) {
    // No path has been set yet. The steps below depend on this order: no path, then a path to a
    // missing file, then a file that is not well-formed, each with its own id.
    EXPECT_EQ(RaisedId([&] { ReadTicket("/"); }), 4380155);
    EXPECT_EQ(RaisedId([&] { Read(kGvxDocumentXmpKey, QString("/")); }), 4380157);
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("missing.xml")));
    try {
        ReadTicket("/");
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetExceptionID(), 4380156);
        EXPECT_NE(e.GetDescription().GetUTF8().find("missing.xml"), std::string::npos);
    }
    SetXmlVariableSourcePath(engine, kGvxDocumentXmp, GPathName(folder.File("missing.xmp")));
    EXPECT_EQ(RaisedId([&] { Read(kGvxDocumentXmpKey, QString("/")); }), 4380158);

    WriteWholeFile(folder.File("broken.xml"), "<Job><unclosed></Job>");
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("broken.xml")));
    EXPECT_EQ(RaisedId([&] { ReadTicket("/"); }), 4380152);

    WriteWholeFile(folder.File("job.xml"), "<Job><A>1</A></Job>");
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("job.xml")));
    SetXmlVariableSourcePath(engine, kGvxDocumentXmp, GPathName(folder.File("job.xml")));
    EXPECT_EQ(ReadTicket("/Job/A"), QVariant("1"));
    WriteWholeFile(folder.File("job.xml"), "<Job><A>2</A></Job>");
    // This is the XMP source's first read of job.xml, yet it gets the old "1": the parsed document
    // is shared by both sources that name the same file.
    EXPECT_EQ(Read(kGvxDocumentXmpKey, QString("/Job/A")), QVariant("1"));  // parsed once, kept
    std::filesystem::remove(folder.File("job.xml"));
    EXPECT_EQ(RaisedId([&] { ReadTicket("/Job/A"); }), 4380156);  // existence is tested before the cache

    // Another engine's environment is a fresh clone without paths.
    GvVariableEngine other(&set);
    EXPECT_TRUE(GetXmlVariableSourcePath(other, kGvxExternalXml).IsEmpty());
}

TEST_F(XmlVariablesTest, ExternalEntitiesAreNotRead) {
    WriteWholeFile(folder.File("secret.txt"), "TOP-SECRET");
    // The entity points to a file that really exists beside the document, so its text would show
    // up in A if the entity were loaded.
    WriteWholeFile(folder.File("xxe.xml"), "<?xml version='1.0'?><!DOCTYPE Job [<!ENTITY leak SYSTEM 'file://" +
                                               folder.File("secret.txt") + "'>]><Job><A>&leak;</A><B>b</B></Job>");
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("xxe.xml")));
    QVariant value;
    try {
        value = ReadTicket("/Job/A");
    } catch (const GvException&) {
        // Refusing the document is as good as leaving the entity out.
    }
    // After an exception value is still the default QVariant, whose string is empty, so the check
    // holds on both paths.
    EXPECT_EQ(value.toString().indexOf("SECRET"), -1);
}

TEST_F(XmlVariablesTest, AgreesWithXmllint) {
    RequireTools("xmllint");
    WriteWholeFile(folder.File("job.xml"), kTicket);
    SetXmlVariableSourcePath(engine, kGvxExternalXml, GPathName(folder.File("job.xml")));
    struct Case {
        const char* xpath;
        const char* lintNeedle;  // what xmllint's shell prints for the same expression
    } cases[] = {
        {"string(/dn:Job/dn:Count)", "Object is a string : 3"},
        {"count(/dn:Job/dn:Item)", "Object is a number : 2"},
        {"/dn:Job/dn:Count = 3", "Object is a Boolean : true"},
        {"string(/dn:Job/dn:Item[@id='a2'])", "Object is a string : second"},
        {"string(/dn:Job/m:Owner)", "Object is a string : Example & Co"},
    };
    for (const Case& c : cases) {
        const std::string lint = XmlLint(folder.File("job.xml"), c.xpath);
        EXPECT_NE(lint.find(c.lintNeedle), std::string::npos) << c.xpath << "\n" << lint;
        const QVariant value = ReadTicket(c.xpath);
        // Booleans are spelled as xmllint prints them, and a number such as 2.0 becomes "2", so
        // the engine's value can be looked up in the same output that held the needle.
        const std::string mine =
            value.type() == QVariant::Bool ? (value.toBool() ? "true" : "false") : value.toString().toStdString();
        EXPECT_NE(lint.find(mine), std::string::npos) << c.xpath << " gave " << mine;
    }
}

TEST_F(XmlVariablesTest, DefinitionHelpers) {
    GString name("Ticket");
    set.AddVariable(name, kGvSourceTypeExternalXml, GvVariableTypes::kString);
    // A reference into the set: the helpers below change this variable's graph in place.
    GvVariable& variable = set.GetVariableRef(name);
    // The source and its key follow from the variable's source type alone, as no definition has
    // been set yet.
    EXPECT_EQ(GetXmlVariableSource(variable), kGvxExternalXml);
    EXPECT_EQ(GetXmlVariableSourceKey(variable), kGvxExternalXmlKey);
    EXPECT_TRUE(CheckXmlVariableDefinition(variable).isEmpty());  // no source operator yet

    SetXmlVariableDefinition(variable.graph, kGvxExternalXmlKey, QString("/dn:Job/dn:Count"));
    EXPECT_EQ(GetXmlVariableXPath(variable.graph), QString("/dn:Job/dn:Count"));
    EXPECT_TRUE(CheckXmlVariableDefinition(variable).isEmpty());

    GvxTransformTool tool(variable.graph);
    // Puts the upper-case operator above the XPath operator, so the root is no longer the source
    // and the helpers have to look further down.
    tool.SetCaseTransform(GvxTransformTool::kUpperCase);
    EXPECT_EQ(GetXmlVariableXPath(variable.graph), QString("/dn:Job/dn:Count"));  // below the chain
    SetXmlVariableDefinition(variable.graph, kGvxDocumentXmpKey, QString("/x"));
    // The variable has the external XML source type, but its definition now names the XMP key; the
    // check answers with a message, where an empty string means no objection.
    EXPECT_EQ(CheckXmlVariableDefinition(variable), QString("Not supported by this version of the software."));
    EXPECT_EQ(variable.graph->GetRoot()->GetID(), GvOperatorIds::kToUpperCase);  // the chain stayed

    GString plain("Plain");
    set.AddVariable(plain, kGvSourceTypeInline, 0);
    EXPECT_EQ(CheckXmlVariableDefinition(set.GetVariableRef(plain)),
              QString("Not supported by this version of the software."));
}

TEST_F(XmlVariablesTest, DocumentXmpFromARealPdfAgreesWithPdfinfo) {
    RequireTools("gs", "pdfinfo");
    const std::string dir = folder.path.string();
    WriteWholeFile(folder.File("doc.ps"),
                   "%!PS\n[ /Title (Quarterly Report 7) /Author (Ann Example) /DOCINFO pdfmark\nshowpage\n");
    // The steps are joined by &&, so the exit code is 0 only if the PDF was made and its metadata
    // was extracted.
    ASSERT_EQ(RunTestCommand("cd " + ShellQuote(dir) +
                             " && gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=doc.pdf doc.ps"
                             " && pdfinfo -meta doc.pdf > doc.xmp")
                  .exitCode,
              0);
    std::string info = RunTestCommand("pdfinfo " + ShellQuote(folder.File("doc.pdf"))).output;
    const size_t at = info.find("Title:");
    ASSERT_NE(at, std::string::npos);
    // Skips the 6 characters of "Title:" and stops before the line end; the next line drops the
    // blanks that pad the column.
    std::string title = info.substr(at + 6, info.find('\n', at) - at - 6);
    title.erase(0, title.find_first_not_of(' '));

    SetXmlVariableSourcePath(engine, kGvxDocumentXmp, GPathName(folder.File("doc.xmp")));
    EXPECT_EQ(Read(kGvxDocumentXmpKey, QString("//dc:title//rdf:li")), QVariant(QString::fromStdString(title)));
    // Applied to a node set, string() takes the first node in document order, so several matches
    // would not raise the exception for multiple nodes.
    EXPECT_EQ(Read(kGvxDocumentXmpKey, QString("string(//dc:creator//rdf:li)")), QVariant("Ann Example"));
}

TEST_F(XmlVariablesTest, TruncatedVariableSetFileFailsWithTheMissingVariable) {
    // Ends in the middle of a tag, so the file is not well-formed; the failure surfaces only when
    // a variable is evaluated.
    WriteWholeFile(folder.File("cut.xml"), "<?xml version='1.0'?><VariableSet><Version>1</Version><Variables><Vari");
    GvAppliedVariableSet::GetInstance()->SetFilePath(GPathName(folder.File("cut.xml")));
    GvVariableEngine applied(true);
    EXPECT_EQ(RaisedId([&] { applied.EvaluateVariable(GString("Any")); }), 4380101);
    // The applied set is reached through GetInstance and outlives the fixture, so it is cleared
    // here to keep the path from reaching later tests.
    GvAppliedVariableSet::GetInstance()->Clear();
}
