/*
 * Supplies variables whose value is an XPath result from an XML file. An evaluation goes from
 * GvxOperator to GvxEnvironment, which looks up the path for the source key, parses the file or
 * takes it from its cache, and turns the XPath result into a QVariant; failures leave as
 * GvException. The free functions at the end build, read and check the operator graph of such a
 * variable, using GvxTransformTool to find the source below the text steps.
 * InitializeXmlVariableLayer has to run first, because it registers the environment and the
 * operator.
 */
#include "GvxXmlVariables.h"

#include <set>

#include <libxml/xpathInternals.h>

#include "GFileSystemBase.h"
#include "GStringPool.h"
#include "GlxErrorSupport.h"
#include "GlxParseSupport.h"
#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvQtBridge.h"
#include "GvVariableEngine.h"
#include "GvVariableLayer.h"
#include "GvVariableSet.h"
#include "GvxTransformTool.h"

const GName kGvxEnvironmentID("com.brenmoor.enviroment.xml");
const GName kGvxOperatorID("com.brenmoor.operator.readfromxml");
// These keys are written into graphs as child 0 of the operator and compared when a definition is
// checked, so changing their text breaks existing definitions.
const QString kGvxExternalXmlKey = QStringLiteral("ExternalXML");
const QString kGvxDocumentXmpKey = QStringLiteral("DocumentXMP");

namespace {
int gXmlLayerCount = 0;

// The numbers 4500700 to 4500703 must agree with GvxMessageIds, through which the checks fetch
// their texts.
const GStringPoolEntry kXmlVariableTexts[] = {
    {4500500, "Browse..."},
    {4500501, "Job Ticket"},
    {4500502, "XPath:"},
    {4500503, "Sample file:"},
    {4500504, "Select XPath from sample file"},
    {4500505, "XMP"},
    {4500506, "Select sample file"},
    {4500600, "Select a sample file to browse an XPath."},
    {4500601, "The selected sample file cannot be parsed."},
    {4500700, "Corrupt internal data."},
    {4500701, "Segment does not specify a character range."},
    {4500702, "Search does not contain a valid regular expression."},
    {4500703, "Not supported by this version of the software."},
    {4500750, "Text manipulation:"},
    {4500751, "Trim leading whitespace"},
    {4500752, "Trim trailing whitespace"},
    {4500753, "Merge adjacent whitespace"},
    {4500754, "Case:"},
    {4500755, "Unchanged"},
    {4500756, "Convert to lowercase"},
    {4500757, "Convert to uppercase"},
    {4500779, "After:"},
    {4500780, "Before:"},
    {4500781, "Segment:"},
    {4500782, "Search:"},
    {4500800,
     "Merge all adjacent whitespace into a single space character.\n"
     "This action will also replace all whitespace characters by a space character."},
    {4500801, "Result is everything starting after the first occurrence of the specified string (case insensitive)."},
    {4500802, "Result is everything before the last occurrence of the specified string (case insensitive)."},
    {4500803, "The substring between and including the characters indicated by the indices"},
    {4500804,
     "If the original string matches the specified regular expression (case sensitive),\n"
     "the result is the part of the string that matches the expression.\n"
     "\n"
     "Captures are supported, if any are present, the captures will be returned instead\n"
     "of the full substring. If there is more than one capture, a space is inserted in between.\n"
     "\n"
     "Examples for input \"somestringt(est)\":\n"
     "ring           \t-> ring\n"
     "RING           \t-> \n"
     "r.*gt          \t-> ringt\n"
     "a              \t-> \n"
     "some(.*)gt     \t-> strin\n"
     "(.*)string(.*) \t-> some t(est)\n"
     "t\\(.*          \t-> t(est)"},
};
static_assert(sizeof kXmlVariableTexts / sizeof kXmlVariableTexts[0] == 30, "the XML variable layer has 30 texts");

// An empty key means that there is no XML source; CheckXmlVariableDefinition tests for it.
QString KeyOfSource(int source) {
    if (source == kGvxExternalXml) return kGvxExternalXmlKey;
    if (source == kGvxDocumentXmp) return kGvxDocumentXmpKey;
    return QString();
}

// Serves parsing, context creation and XPath evaluation alike. The recorded error text goes into
// the message when there is one, so callers must not reset it before coming here.
[[noreturn]] void ThrowXmlParseError() {
    const GString message = GlxErrorSupport::GetLastError();
    if (message.IsEmpty()) throw GvException(kGvMsgXmlParseError);
    throw GvException(kGvMsgXmlParseErrorWithText, message);
}

const xmlChar* VariablesXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// The parsed file or null. The file is outside input (a job ticket): internal entities are
// substituted, external entities and DTDs are never loaded, nothing comes from the network.
xmlDocPtr ParseXmlFile(const GPathName& path) {
    return GlxParseSupport::ParseFileSafely(path);
}

// Registers the namespaces of the document's elements with the context; a default
// namespace gets the prefix "dn" in the document itself.
void RegisterDocumentNamespaces(xmlDocPtr document, xmlXPathContextPtr context) {
    // An explicit stack replaces recursion, so deep nesting of the file does not use up the call
    // stack.
    std::set<std::string> seen;
    std::vector<xmlNode*> pending;
    if (xmlNode* root = xmlDocGetRootElement(document)) pending.push_back(root);
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlNs* ns = node->ns) {
            // XPath 1.0 has no default namespace: a plain "job" matches only elements in no
            // namespace, so such elements are reached as "dn:job". The prefix is allocated with
            // xmlStrdup because xmlFreeDoc later frees it.
            if (!ns->prefix) ns->prefix = xmlStrdup(VariablesXml("dn"));
            const std::string prefix = reinterpret_cast<const char*>(ns->prefix);
            // The first use of a prefix in document order wins. If p means urn:a at the root and
            // urn:b further down, p:x in an expression refers to urn:a.
            if (seen.insert(prefix).second) xmlXPathRegisterNs(context, ns->prefix, ns->href);
        }
        // Children before following siblings: push in reverse order.
        std::vector<xmlNode*> children;
        for (xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
}

QString Utf8(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Frees an XPath result when the scope is left.
struct XPathResult {
    xmlXPathObjectPtr object;
    ~XPathResult() {
        if (object) xmlXPathFreeObject(object);
    }
};
}  // namespace

// For <a>x<b>y</b>z</a> the node a gives "x z": y belongs to b and is left out. An attribute has
// its value in text children, so the loop collects that too.
QString GetXmlNodeText(const xmlNode* node) {
    QString text =
        (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) ? QString() : Utf8(node->content);
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_TEXT_NODE || !child->content || !*child->content) continue;
        if (!text.isEmpty()) text += QChar(' ');
        text += Utf8(child->content);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

GvxEnvironment::~GvxEnvironment() {
    for (auto& entry : fDocuments) {
        // The document is fetched before its context is freed, since xmlXPathFreeContext does not
        // free the document and the pointer would be lost.
        xmlDocPtr document = entry.second->doc;
        xmlXPathFreeContext(entry.second);
        xmlFreeDoc(document);
    }
}

GName GvxEnvironment::GetID() const {
    return kGvxEnvironmentID;
}

GPathName GvxEnvironment::GetSourcePath(const QString& key) const {
    auto it = fSourcePaths.find(key);
    // An unknown key gives an empty path, which GetXPathContext reports as a source that is not
    // specified. The lookup adds no entry to the map.
    return it == fSourcePaths.end() ? GPathName() : it->second;
}

// The returned context stays owned by the environment; callers must not free it.
xmlXPathContextPtr GvxEnvironment::GetXPathContext(const QString& key) {
    const GPathName path = GetSourcePath(key);
    const bool external = key == kGvxExternalXmlKey, xmp = key == kGvxDocumentXmpKey;
    if (path.IsEmpty()) {
        if (external) throw GvException(kGvMsgExternalXmlNotSpecified);
        if (xmp) throw GvException(kGvMsgDocumentXmpNotSpecified);
        throw GvException(kGvMsgUnsupportedXmlSource, key);
    }
    // Tested before the cache, so a file that has been deleted is reported even if it was parsed
    // earlier.
    if (!GFileSystemBase::TryFileExists(path)) {
        if (external) throw GvException(kGvMsgExternalXmlNotFound, path.GetNativeString());
        if (xmp) throw GvException(kGvMsgDocumentXmpNotFound, path.GetNativeString());
        throw GvException(kGvMsgUnsupportedXmlSource, key);
    }
    // The cache goes by path, not by key: two keys with the same path share one document, and a
    // key set back to an earlier path finds its old document again. Later changes to the file on
    // disk are not seen.
    auto cached = fDocuments.find(path);
    if (cached != fDocuments.end()) return cached->second;
    xmlDocPtr document = ParseXmlFile(path);
    if (!document) ThrowXmlParseError();
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    if (!context) {
        xmlFreeDoc(document);
        ThrowXmlParseError();
    }
    // Stored before the namespaces are registered, so that the destructor frees both context and
    // document if registering throws.
    fDocuments[path] = context;
    RegisterDocumentNamespaces(document, context);
    return context;
}

void GvxEnvironment::EvaluateXPath(QVariant& out, GvArguments* arguments) {
    GlxNoStdErr silence;
    // Clears older errors, so that the text thrown by ThrowXmlParseError belongs to this
    // evaluation.
    GlxErrorSupport::ResetLastError();
    if (!arguments || arguments->GetCount() != 2) throw GvException(kGvMsgXmlParameterCount);
    xmlXPathContextPtr context = GetXPathContext(arguments->GetAt(0).toString());
    const QByteArray expression = arguments->GetAt(1).toString().toUtf8();
    // The holder frees the result on every way out, including the throws below.
    XPathResult result{xmlXPathEvalExpression(VariablesXml(expression.constData()), context)};
    if (!result.object) ThrowXmlParseError();
    switch (result.object->type) {
        case XPATH_BOOLEAN:
            out = QVariant(result.object->boolval != 0);
            return;
        case XPATH_NUMBER:
            // XPath numbers are doubles, so count(//item) with three items gives 3.0 and not an
            // integer.
            out = QVariant(result.object->floatval);
            return;
        case XPATH_STRING:
            out = QVariant(Utf8(result.object->stringval));
            return;
        default:
            break;
    }
    // A node set must hold exactly one node. None and several are separate errors, so an
    // expression such as //item needs a predicate when the file has more than one item.
    const xmlNodeSet* nodes = result.object->nodesetval;
    if (!nodes || nodes->nodeNr == 0) throw GvException(kGvMsgXPathNoValue);
    if (nodes->nodeNr > 1) throw GvException(kGvMsgXPathMultipleValues);
    out = QVariant(GetXmlNodeText(nodes->nodeTab[0]));
}

GName GvxOperator::GetID() const {
    return kGvxOperatorID;
}

GName GvxOperator::GetEnvironmentID() const {
    return kGvxEnvironmentID;
}

void GvxOperator::Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) {
    // The cast also gives null for a null environment, so both a missing and a foreign environment
    // end in the same exception.
    auto* xml = dynamic_cast<GvxEnvironment*>(environment);
    if (!xml) throw GvException(kGvMsgUnknownEnvironment, GString(kGvxEnvironmentID.Str()));
    xml->EvaluateXPath(out, arguments);
}

// ---------------------------------------------------------------------------------------------

void InitializeXmlVariableLayer() {
    // Only the first call does the work. The engine layer is started before the environment and
    // the operator are registered with it.
    if (gXmlLayerCount++ > 0) return;
    InitializeVariableEngineLayer();
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kXmlVariableTexts);
    RegisterVariableEnvironment(std::make_unique<GvxEnvironment>());
    RegisterVariableOperator(std::make_unique<GvxOperator>());
}

void FinalizeXmlVariableLayer() {
    // After two starts the first stop only lowers the count from 2 to 1, and the second stops the
    // engine layer. A stop without a start does nothing.
    if (gXmlLayerCount == 0 || --gXmlLayerCount > 0) return;
    FinalizeVariableEngineLayer();
}

// The reference belongs to the engine, so paths set through it apply to that engine's environment.
GvxEnvironment& GetXmlEnvironment(GvVariableEngine& engine) {
    auto* xml = dynamic_cast<GvxEnvironment*>(&engine.GetEnvironment(kGvxEnvironmentID));
    if (!xml) throw GvException(kGvMsgUnknownEnvironment, GString(kGvxEnvironmentID.Str()));
    return *xml;
}

void SetXmlVariableSourcePath(GvVariableEngine& engine, int source, const GPathName& path) {
    GetXmlEnvironment(engine).SetSourcePath(KeyOfSource(source), path);
}

GPathName GetXmlVariableSourcePath(GvVariableEngine& engine, int source) {
    return GetXmlEnvironment(engine).GetSourcePath(KeyOfSource(source));
}

int GetXmlVariableSource(const GvVariable& variable) {
    if (variable.sourceType == kGvSourceTypeExternalXml) return kGvxExternalXml;
    if (variable.sourceType == kGvSourceTypeDocumentXmp) return kGvxDocumentXmp;
    return kGvxNoSource;
}

QString GetXmlVariableSourceKey(const GvVariable& variable) {
    return KeyOfSource(GetXmlVariableSource(variable));
}

// Puts a new operator in place of the current source, while text steps already in the graph stay
// above it. The tool reads the graph in its constructor and so knows that place.
void SetXmlVariableDefinition(const std::shared_ptr<GvOperatorGraph>& graph, const QString& sourceKey,
                              const QString& xpath) {
    if (!graph) return;
    GvOperatorGraph::UpdateBlock block(*graph);
    GvxTransformTool tool(graph);
    auto op = std::make_shared<GvxOperator>();
    tool.SetSourceOperator(op);
    // The order is fixed: EvaluateXPath and the functions below expect the key first and the XPath
    // second.
    graph->AddChild(op, std::make_shared<GvOperatorConstant>(QVariant(sourceKey), true, false));
    graph->AddChild(op, std::make_shared<GvOperatorConstant>(QVariant(xpath), true, false));
}

// Looks through the text steps to the source. A missing graph, another kind of source, a wrong
// child count or an XPath that is not a constant all give an empty string.
QString GetXmlVariableXPath(const std::shared_ptr<GvOperatorGraph>& graph) {
    GvxTransformTool tool(graph);
    GvOperatorPtr source = tool.GetSourceOperator();
    if (!source || source->GetID() != kGvxOperatorID || !graph) return QString();
    const GvOperatorList& children = graph->GetChildren(source);
    if (children.size() != 2) return QString();
    auto* constant = dynamic_cast<GvOperatorConstant*>(children[1].get());
    return constant ? constant->GetValue().toString() : QString();
}

// Returns the first problem found, or an empty string. The source type is tested first, then the
// text settings, then the operator and its two constants.
QString CheckXmlVariableDefinition(const GvVariable& variable) {
    const QString key = GetXmlVariableSourceKey(variable);
    if (key.isEmpty()) return GetPoolQString(kGvxMsgNotSupported);
    GvxTransformTool tool(variable.graph);
    const QString problem = tool.Validate();
    if (!problem.isEmpty()) return problem;
    GvOperatorPtr source = tool.GetSourceOperator();
    // A definition without a source passes. A null graph also ends here, so variable.graph can be
    // used below.
    if (!source) return QString();
    if (source->GetID() != kGvxOperatorID) return GetPoolQString(kGvxMsgNotSupported);
    const GvOperatorList& children = variable.graph->GetChildren(source);
    if (children.size() != 2) return GetPoolQString(kGvxMsgNotSupported);
    auto* keyConstant = dynamic_cast<GvOperatorConstant*>(children[0].get());
    auto* xpathConstant = dynamic_cast<GvOperatorConstant*>(children[1].get());
    // The key in the graph must agree with the source type: a variable of the external XML type
    // whose child 0 is "DocumentXMP" is rejected.
    if (!keyConstant || !xpathConstant || keyConstant->GetValue().toString() != key)
        return GetPoolQString(kGvxMsgNotSupported);
    return QString();
}
