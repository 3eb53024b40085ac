#pragma once
#include <map>
#include <memory>

#include <libxml/xpath.h>
#include <QString>
#include <QVariant>

#include "GPathName.h"
#include "GvEnvironment.h"
#include "GvOperator.h"

class GvVariableEngine;
struct GvVariable;

// The environment of XML variables: which file belongs to which source key ("ExternalXML",
// "DocumentXMP"), and every file parsed so far (never parsed again while it lives).
class GvxEnvironment : public GvEnvironment {
public:
    GvxEnvironment() = default;
    ~GvxEnvironment() override;
    GName GetID() const override;
    // A new, empty environment: no paths, no parsed files.
    std::unique_ptr<GvEnvironment> Clone() const override { return std::make_unique<GvxEnvironment>(); }

    void SetSourcePath(const QString& key, const GPathName& path) { fSourcePaths[key] = path; }
    GPathName GetSourcePath(const QString& key) const;
    // The value of one read-from-XML operator: argument 0 the source key, argument 1 the XPath.
    void EvaluateXPath(QVariant& out, GvArguments* arguments);

private:
    xmlXPathContextPtr GetXPathContext(const QString& key);

    std::map<QString, GPathName> fSourcePaths;
    std::map<GPathName, xmlXPathContextPtr> fDocuments;  // each context owns its document
};

// Reads a value from an XML source: child 0 the source key, child 1 the XPath expression.
class GvxOperator : public GvOperator {
public:
    GName GetID() const override;
    GName GetEnvironmentID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<GvxOperator>(); }
};

// Counted start and stop of the XML variables (they start the variable layer).
void InitializeXmlVariableLayer();
void FinalizeXmlVariableLayer();

// Source numbers: 1 external XML, 2 document XMP, anything else none.
enum GvxXmlSource : int { kGvxNoSource = 0, kGvxExternalXml = 1, kGvxDocumentXmp = 2 };

void SetXmlVariableSourcePath(GvVariableEngine& engine, int source, const GPathName& path);
GPathName GetXmlVariableSourcePath(GvVariableEngine& engine, int source);
// The engine's XML environment (GvException 4380102 when the layer is not started).
GvxEnvironment& GetXmlEnvironment(GvVariableEngine& engine);
int GetXmlVariableSource(const GvVariable& variable);
QString GetXmlVariableSourceKey(const GvVariable& variable);

// Building, reading and checking the definition of an XML variable.
void SetXmlVariableDefinition(const std::shared_ptr<GvOperatorGraph>& graph, const QString& sourceKey,
                              const QString& xpath);
QString GetXmlVariableXPath(const std::shared_ptr<GvOperatorGraph>& graph);
QString CheckXmlVariableDefinition(const GvVariable& variable);

// The text of a node as XML variables read it: its own content, then its direct text
// children joined by blanks.
QString GetXmlNodeText(const xmlNode* node);

extern const GName kGvxEnvironmentID;     // "com.brenmoor.enviroment.xml"
extern const GName kGvxOperatorID;        // "com.brenmoor.operator.readfromxml"
extern const QString kGvxExternalXmlKey;  // "ExternalXML"
extern const QString kGvxDocumentXmpKey;  // "DocumentXMP"
