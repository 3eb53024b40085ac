#pragma once
#include <memory>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <QVariant>

#include "GName.h"
#include "GNonCopyable.h"

class GvEnvironment;

// The arguments of an operator: its children in the operator graph, evaluated on demand.
class GvArguments : GNonCopyable {
public:
    virtual ~GvArguments() = default;
    virtual int GetCount() = 0;
    // Indices from 0 to GetCount() - 1; any other index, and a position that holds no
    // operator, gives a null value.
    virtual QVariant GetAt(int index) = 0;
};

// Base of every variable operator. An operator names its kind and the environment that
// evaluates it, evaluates to a value, clones itself and may carry data that the
// variable-set file keeps in an "OperatorData" element. The data element last read is kept
// and written back unchanged while nobody changes the operator, so that data this program
// does not understand survives a read and a write.
class GvOperator : GNonCopyable {
public:
    GvOperator() = default;
    virtual ~GvOperator();

    virtual GName GetID() const = 0;
    // "com.brenmoor.environment.default" unless the operator needs another environment.
    virtual GName GetEnvironmentID() const;
    virtual void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) = 0;
    virtual std::unique_ptr<GvOperator> Clone() const = 0;
    virtual bool HasData() const { return false; }
    // Writes the data's child elements and sets the data version.
    virtual void WriteData(xmlTextWriterPtr writer, int& version);
    // Reads the data from the children of the element (null: defaults only); answers
    // whether data of that version is understood.
    virtual bool ReadData(xmlNode* element, int version) {
        (void)element;
        return version == 1;
    }

    // Keeps a copy of the element (when given), stores the version and reads the data.
    bool ReadDataFromNode(xmlNode* element, int version);
    bool IsDataSupported() const { return fDataSupported; }
    bool HasDataToWrite() const { return HasUnchangedData() ? true : HasData(); }
    bool HasUnchangedData() const { return fSavedData != nullptr && !fChanged; }
    // Marks the data as changed, so that it is written anew by WriteData.
    void SetChanged();
    // Writes the kept element's content verbatim while unchanged, else WriteData.
    void WriteDataToWriter(xmlTextWriterPtr writer, int& version);
    // Raises GvException 4380112 naming this operator when a writer call failed.
    void CheckWriteResult(int result) const;
    int GetDataVersion() const { return fDataVersion; }

private:
    void WriteNodeContent(xmlTextWriterPtr writer, const xmlNode* element, bool top) const;

    xmlDocPtr fSavedData = nullptr;  // a document whose root is the copy of the data element
    int fDataVersion = 1;
    bool fChanged = false;
    bool fDataSupported = true;
};

using GvOperatorPtr = std::shared_ptr<GvOperator>;

// Well-known ids.
extern const GName kGvDefaultEnvironmentID;     // "com.brenmoor.environment.default"
extern const GName kGvJavascriptEnvironmentID;  // "com.brenmoor.environment.javascript"
extern const GName kGvVariableEnvironmentID;    // "com.brenmoor.environment.variable"
extern const GName kGvConstantOperatorID;       // "com.brenmoor.operator.constant"
