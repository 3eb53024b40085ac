/*
 * Carries an operator's data element from reading to writing. ReadDataFromNode copies the element
 * into a document the operator owns, then lets the derived class parse the original.
 * WriteDataToWriter replays that copy with its version until SetChanged is called; from then on,
 * or when nothing was kept, it calls WriteData. Failed writer calls become exceptions through
 * CheckWriteResult.
 */
#include "GvOperator.h"

#include <string>

#include "GvException.h"

const GName kGvDefaultEnvironmentID("com.brenmoor.environment.default");
const GName kGvJavascriptEnvironmentID("com.brenmoor.environment.javascript");
const GName kGvVariableEnvironmentID("com.brenmoor.environment.variable");
const GName kGvConstantOperatorID("com.brenmoor.operator.constant");

namespace {
const xmlChar* OperatorXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// "prefix:name" for namespaced nodes, else the name.
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string out;
    if (ns && ns->prefix) {
        out = reinterpret_cast<const char*>(ns->prefix);
        out += ':';
    }
    out += name ? reinterpret_cast<const char*>(name) : "";
    return out;
}
}  // namespace

GvOperator::~GvOperator() {
    if (fSavedData) xmlFreeDoc(fSavedData);
}

GName GvOperator::GetEnvironmentID() const {
    return kGvDefaultEnvironmentID;
}

void GvOperator::WriteData(xmlTextWriterPtr, int& version) {
    version = 1;
}

// With a null element an earlier copy is dropped and ReadData still runs, so that the derived
// class can fall back to its defaults.
bool GvOperator::ReadDataFromNode(xmlNode* element, int version) {
    if (fSavedData) {
        xmlFreeDoc(fSavedData);
        fSavedData = nullptr;
    }
    if (element) {
        // The copy lives in a document of its own, so it does not depend on the file's.
        fSavedData = xmlNewDoc(OperatorXml("1.0"));
        if (!fSavedData) throw GException(kGErrOutOfMemory);
        xmlNodePtr copy = xmlDocCopyNode(element, fSavedData, 1);
        if (!copy) {
            xmlFreeDoc(fSavedData);
            // The pointer is cleared before the throw, or the destructor would free the document a
            // second time.
            fSavedData = nullptr;
            throw GException(kGErrOutOfMemory);
        }
        xmlDocSetRootElement(fSavedData, copy);
        // Must come before ReadData, which may call SetChanged itself; clearing the flag
        // afterwards would undo that.
        fChanged = false;
    }
    fDataVersion = version;
    fDataSupported = ReadData(element, version);
    return fDataSupported;
}

void GvOperator::SetChanged() {
    fChanged = true;
    fDataSupported = true;
}

// The libxml2 writer returns -1 on failure and otherwise a count that may be 0, so only negative
// results are errors.
void GvOperator::CheckWriteResult(int result) const {
    if (result < 0) throw GvException(kGvMsgOperatorSaveError, GString(GetID().Str()));
}

void GvOperator::WriteDataToWriter(xmlTextWriterPtr writer, int& version) {
    if (!HasUnchangedData()) {
        WriteData(writer, version);
        return;
    }
    // Indentation is off during the replay, since the kept text nodes already hold the whitespace
    // and added line breaks would alter the content.
    CheckWriteResult(xmlTextWriterSetIndent(writer, 0));
    WriteNodeContent(writer, xmlDocGetRootElement(fSavedData), true);
    // The content is unchanged, so it keeps the version it was read with, even one that ReadData
    // did not understand.
    version = fDataVersion;
    CheckWriteResult(xmlTextWriterSetIndent(writer, 1));
    CheckWriteResult(xmlTextWriterSetIndentString(writer, OperatorXml("")));
}

// Writes attributes and children but not the element's own tags. The caller must have just started
// the element, because attributes cannot follow content.
void GvOperator::WriteNodeContent(xmlTextWriterPtr writer, const xmlNode* element, bool top) const {
    // Namespace declarations first, so that prefixed names below stay bound. On the kept
    // element itself they are those its file declared further up; the default namespace is
    // then the writer's own and is not repeated.
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        if (top && !ns->prefix) continue;
        std::string name = ns->prefix ? std::string("xmlns:") + reinterpret_cast<const char*>(ns->prefix) : "xmlns";
        CheckWriteResult(
            xmlTextWriterWriteAttribute(writer, OperatorXml(name.c_str()), ns->href ? ns->href : OperatorXml("")));
    }
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, a->children, 1);
        int result = xmlTextWriterWriteAttribute(writer, OperatorXml(QualifiedName(a->name, a->ns).c_str()),
                                                 value ? value : OperatorXml(""));
        // The string belongs to this function, so it is freed before the check that may throw.
        if (value) xmlFree(value);
        CheckWriteResult(result);
    }
    for (const xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                CheckWriteResult(
                    xmlTextWriterStartElement(writer, OperatorXml(QualifiedName(child->name, child->ns).c_str())));
                WriteNodeContent(writer, child, false);
                CheckWriteResult(xmlTextWriterEndElement(writer));
                break;
            case XML_TEXT_NODE:
                CheckWriteResult(xmlTextWriterWriteString(writer, child->content ? child->content : OperatorXml("")));
                break;
            case XML_CDATA_SECTION_NODE:
                CheckWriteResult(xmlTextWriterWriteCDATA(writer, child->content ? child->content : OperatorXml("")));
                break;
            case XML_COMMENT_NODE:
                CheckWriteResult(xmlTextWriterWriteComment(writer, child->content ? child->content : OperatorXml("")));
                break;
            default:
                // Other node kinds, such as processing instructions, stop the save instead of
                // being dropped silently.
                throw GvException(kGvMsgOperatorSaveError, GString(GetID().Str()));
        }
    }
}
