/*
 * Exercises the GenerateVariableSet server method and the Runename operator in-process. Most tests
 * put a method name under the key M, pass the request to HandleServerRequest, and count nodes in
 * the XML it answers with. Template names are set through a global call and stay set between
 * tests, so a test that sets them has to clear them. The last two tests skip the request: one
 * builds a set directly from a job's names, the other evaluates the operator against an
 * environment bound to a task.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sstream>

#include "GenerateVariableSet.h"
#include "GvException.h"
#include "GvVariableLayer.h"
#include "QXM_Exceptions.h"
#include "QX_TScalars.h"
#include "ServerMethod.h"
#include "TW_TemplateNames.h"
#include "TarvexTaskEntry.h"
#include "TaskVariableEnvironment.h"
#include "TaskTestSupport.h"

namespace {
// The variable layers with the task's Runename operator, as the process entry starts them.
class VariableLayerTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, not before each test. The operator test relies on these
    // registrations, since it creates the operator by its identifier.
    static void SetUpTestSuite() {
        StartVariableLayers();
        RegisterRunenameChecker();
        RegisterRunenameOperator();
    }
    static void TearDownTestSuite() {
        FinalizeXmlPresetLayer();
        FinalizeVariableEngineLayer();
    }
};

// Counts the nodes an XPath expression finds in an XML text (-1 when it is not XML).
int Count(const std::string& xml, const char* xpath) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "set.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return -1;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    // XPath 1.0 has no default namespace, so an unprefixed name would match nothing in the set.
    // Binding v here is what lets the expressions below find elements.
    xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>("v"),
                       reinterpret_cast<const xmlChar*>("http://www.brenmoor.com/2012/BrenmoorVariableSet"));
    xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), ctx);
    // A failed evaluation counts as 0, like an empty match, while text that is not XML gives -1.
    // An expected 0 therefore still fails on a broken answer.
    int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
    // The result's node set points into the document, so it is freed before the document.
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return n;
}

std::string Answer(const QX_TAny& answer) {
    return QX_DYNAMIC_CAST(QX_TDataBlock, answer).GetBytes();
}

class ListArguments : public GvArguments {
public:
    explicit ListArguments(QList<QVariant> values) : fValues(std::move(values)) {}
    int GetCount() override { return fValues.size(); }
    // An index outside the list gives an invalid QVariant instead of reading past the QList's end.
    QVariant GetAt(int i) override { return i >= 0 && i < fValues.size() ? fValues[i] : QVariant(); }

private:
    QList<QVariant> fValues;
};

}  // namespace

TEST_F(VariableLayerTest, OnlyGenerateVariableSetIsAnswered) {
    QX_TAny answer;
    QX_TDict request;
    request.Set(QX_TString("M"), QX_TAny(QX_TString("GetAnything")));
    try {
        HandleServerRequest(request, answer);
        // Reached only when nothing was thrown; FAIL then returns from the test.
        FAIL();
    } catch (const QXM_ENoSuchServerMethod& e) {
        EXPECT_EQ(e.GetText().Get8Bit(), "GetAnything");
    }
    // M now holds an integer, and the next request has no M; both must end in the cast exception,
    // not the unknown-method one.
    request.Set(QX_TString("M"), QX_TAny(QX_TInt32(1)));
    EXPECT_THROW(HandleServerRequest(request, answer), QX_EIllegalCast);
    EXPECT_THROW(HandleServerRequest(QX_TDict(), answer), QX_EIllegalCast);
    // The three refused calls share this answer, so one check covers them all.
    EXPECT_FALSE(answer.HasValue());
}

TEST_F(VariableLayerTest, ATemplateWithoutRunenamesGivesAnEmptySet) {
    QX_TDict request;
    request.Set(QX_TString("M"), QX_TAny(QX_TString("GenerateVariableSet")));
    QX_TAny answer;
    HandleServerRequest(request, answer);
    const std::string xml = Answer(answer);
    // Finding the root first shows that the 0 below means an empty set, not a missing one.
    EXPECT_EQ(Count(xml, "/v:VariableSet"), 1) << xml;
    EXPECT_EQ(Count(xml, "//v:Variable"), 0) << xml;
}

TEST_F(VariableLayerTest, TemplateRunenamesBecomeLabelledRunenameVariables) {
    TN_TNameInfo customer;
    customer.name = QX_TString("Customer");
    customer.userInfo = QX_TString("Customer name");
    TN_TNameInfo bare;
    bare.name = QX_TString("Plain");
    TW_SetTaskTemplateNames(QX_TString("TARVEXTASK"), {customer, bare}, QX_TString());
    QX_TDict request;
    request.Set(QX_TString("M"), QX_TAny(QX_TString("GenerateVariableSet")));
    QX_TAny answer;
    HandleServerRequest(request, answer);
    const std::string xml = Answer(answer);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << xml;
    EXPECT_EQ(Count(xml, "//v:Variable"), 2);
    EXPECT_EQ(Count(xml, "//v:Variable[v:SourceType='com.valtri.runename' and v:ResultType='Variant']"), 2);
    EXPECT_EQ(Count(xml, "//v:Variable[v:Name='Customer']/v:UserReadableName[.='Customer name']"), 7);
    // Without user information or a translation, a Runename is labelled with its own name.
    EXPECT_EQ(Count(xml, "//v:Variable[v:Name='Plain']/v:UserReadableName[.='Plain']"), 7);
    // Seven labels in total could still repeat one language and lack another; one per language
    // rules that out.
    for (const char* lang : kVariableSetLanguages)
        EXPECT_EQ(
            Count(xml,
                  ("//v:Variable[v:Name='Plain']/v:UserReadableName[@xml:lang='" + std::string(lang) + "']").c_str()),
            1);
    // Counts the child links, not the operators: two Runenames with one argument each give 2.
    EXPECT_EQ(Count(xml, "//v:Operator[v:OperatorType='com.valtri.operator.runename']/v:Children/v:OperatorID"), 2);
    EXPECT_EQ(
        Count(xml, "//v:Operator[v:OperatorType='com.brenmoor.operator.constant']/v:OperatorData[v:Value='Customer']"),
        1);
    // Without this, the empty-set test would find two variables if it ran afterwards.
    TW_SetTaskTemplateNames(QX_TString("TARVEXTASK"), {}, QX_TString());
}

TEST_F(VariableLayerTest, TheJobsOwnSetHasNoLabels) {
    TName names;
    names.SetValue(QX_TString("Customer"), QX_TString("ACME"));
    QX_TAny answer;
    GenerateVariableSetXml(names, answer, false);
    const std::string xml = Answer(answer);
    EXPECT_EQ(Count(xml, "//v:Variable"), 1) << xml;
    EXPECT_EQ(Count(xml, "/v:VariableSet/v:Name"), 0) << xml;
    EXPECT_EQ(Count(xml, "/v:VariableSet/v:Description"), 0) << xml;
    EXPECT_EQ(Count(xml, "//v:UserReadableName"), 0) << xml;
}

TEST_F(VariableLayerTest, TheRunenameOperatorResolvesThroughTheRunningJob) {
    // Declared first so that it is destroyed last, after the task and environment that were built
    // on it.
    TestFolder folder;
    BoundTask bound(folder, "<Runenames><Runename name=\"Customer\">ACME Ü</Runename></Runenames>");
    Environment environment(bound.task);
    EXPECT_EQ(environment.GetID(), GName("com.valtri.environment.tarvextask"));
    std::unique_ptr<GvEnvironment> copy = environment.Clone();

    std::unique_ptr<GvOperator> op = CreateVariableOperator(GName("com.valtri.operator.runename"));
    EXPECT_EQ(op->GetID(), GName("com.valtri.operator.runename"));
    EXPECT_EQ(op->GetEnvironmentID(), GName("com.valtri.environment.tarvextask"));
    QVariant out;
    ListArguments one({QVariant(QString("Customer"))});
    // Evaluating with the clone also shows that a copied environment still reaches the job's
    // Runenames.
    op->Evaluate(out, copy.get(), &one);
    EXPECT_EQ(out.toString(), QString::fromUtf8("ACME Ü"));

    ListArguments unknown({QVariant(QString("Nobody"))});
    try {
        op->Evaluate(out, copy.get(), &unknown);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetID(), 4380108);
        ASSERT_EQ(e.GetParams().size(), 1u);
        EXPECT_EQ(e.GetParams()[0].GetUTF8(), "Could not resolve the \"Nobody\" Runename");
    }
    // Zero and two arguments lie on either side of the single one accepted, and give a different
    // error from an unknown name.
    for (QList<QVariant> args : {QList<QVariant>(), QList<QVariant>{QVariant(QString("a")), QVariant(QString("b"))}}) {
        ListArguments wrong(args);
        try {
            op->Evaluate(out, copy.get(), &wrong);
            FAIL();
        } catch (const GvException& e) {
            EXPECT_EQ(e.GetID(), 4380150);
        }
    }
}
