/*
 * Turns the Runenames of a name resolver into a variable set and serializes that set as XML in
 * memory. GenerateVariableSetXml sets up the writer, has BuildTaskVariableSet fill a set through
 * one AddRunenameVariable call per Runename, then lets the set write itself. With labels, each
 * variable also goes through AddLocalizedVariableTexts once per language, after the default and
 * task databases have been registered with the shared Loc instance.
 */
#include "GenerateVariableSet.h"

#include <iostream>
#include <libxml/xmlwriter.h>

#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvVariableLayer.h"
#include "GvVariableTypes.h"
#include "Loc.h"
#include "QXM_Exceptions.h"
#include "QX_TScalars.h"
#include "TaskKeys.h"

const char* const kVariableSetLanguages[7] = {"en", "de", "es", "fr", "it", "ja", "zh"};

namespace {
const char kTaskDatabase[] = "tarvextask";

GString ToGString(const QX_TString& text) {
    return GString(text.Get16Bit());
}

// A Qt text from the framework text's 8-bit characters.
QString ToQString(const QX_TString& text) {
    const std::string bytes = text.Get8Bit();
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Frees the writer and buffer on every way out.
struct XmlMemoryWriter {
    xmlBufferPtr buffer = xmlBufferCreate();
    // Relies on buffer being declared first, as members are initialized in declaration order. A
    // failed buffer leaves the writer null too, so testing the writer alone is enough.
    xmlTextWriterPtr writer = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
    ~XmlMemoryWriter() {
        // The writer goes first because freeing it can still flush pending output into the buffer.
        if (writer) xmlFreeTextWriter(writer);
        if (buffer) xmlBufferFree(buffer);
    }
};
}  // namespace

void AddLocalizedVariableTexts(GvLocalizedStrings& labels, GvLocalizedStrings& descriptions, const TName& names,
                               const QX_TString& runename, const QX_TString& language) {
    Loc& loc = Loc::Instance();
    loc.AddDatabase(names.GetLocalizationFile(runename), language);
    // The label falls back from the user's text to the translation and then to the Runename
    // itself; the description has no such last step and can stay empty.
    QX_TString label = names.GetUserInfo(runename);
    if (label.IsEmpty()) label = loc.Translate(names.GetLocalization(runename), QX_TString(), language);
    if (label.IsEmpty()) label = runename;
    QX_TString description = names.GetUserDescription(runename);
    if (description.IsEmpty()) description = loc.Translate(names.GetDescription(runename), QX_TString(), language);
    SetLocalizedText(labels, ToGString(language), ToGString(label));
    SetLocalizedText(descriptions, ToGString(language), ToGString(description));
}

void AddRunenameVariable(const TName& names, const QX_TString& runename, GvVariableSet& set, bool withLabels) {
    GvOperatorPtr runenameOperator(CreateVariableOperator(TaskKeys::kRunenameOperatorID));
    GvOperatorGraph graph;
    auto constant = std::make_shared<GvOperatorConstant>(QVariant(ToQString(runename)), true, false);
    graph.AddChild(runenameOperator, constant);

    GString name = ToGString(runename);
    // The inline source and number type are only starting values, both replaced just below.
    set.AddVariable(name, kGvSourceTypeInline, GvVariableTypes::kNumber);
    try {
        set.SetVariableResultType(name, GvVariableTypes::kVariant);
        set.SetVariableSourceType(name, TaskKeys::kRunenameSourceType);
        if (withLabels) {
            GvLocalizedStrings labels, descriptions;
            for (const char* language : kVariableSetLanguages)
                AddLocalizedVariableTexts(labels, descriptions, names, runename, QX_TString(language));
            set.SetVariableUserReadableName(name, labels);
            set.SetVariableDescription(name, descriptions);
        }
        set.GetVariableRef(name).graph->Assign(graph);
    } catch (const QX_ENoSuchKey&) {
        // A missing key drops just this variable, so no half-configured entry remains and the
        // caller's loop goes on with the next Runename.
        set.RemoveVariable(name);
    }
}

std::unique_ptr<GvVariableSet> BuildTaskVariableSet(const TName& names, bool withLabels) {
    Loc& loc = Loc::Instance();
    if (withLabels) {
        // Seven languages times two databases make 14 registrations, all done before the first
        // Translate call below.
        for (const char* language : kVariableSetLanguages) {
            loc.AddDatabase(names.GetDefaultLocalizationFile(), QX_TString(language));
            loc.AddDatabase(QX_TString(kTaskDatabase), QX_TString(language));
        }
    }
    auto set = std::make_unique<GvVariableSet>();
    if (withLabels) {
        const QX_TString english("en");
        // The set's own name and description are looked up in English only, unlike those of its
        // variables.
        set->SetName(
            ToGString(loc.Translate(QX_TString("tarvextask.label.rnvariableset"), QX_TString(kTaskDatabase), english)));
        set->SetDescription(ToGString(
            loc.Translate(QX_TString("tarvextask.description.rnvariableset"), QX_TString(kTaskDatabase), english)));
    }
    QX_TList runenames = names.GetTNames();
    QX_TConstIterator it(runenames);
    while (it.More()) AddRunenameVariable(names, QX_DYNAMIC_CAST(QX_TString, it.Next()), *set, withLabels);
    return set;
}

void GenerateVariableSetXml(const TName& names, QX_TAny& answer, bool withLabels) {
    XmlMemoryWriter xml;
    if (!xml.writer) QX_THROW(QXM_EException(QX_TString("Cannot create an XML writer")));
    xmlTextWriterSetIndent(xml.writer, 1);
    xmlTextWriterSetIndentString(xml.writer, reinterpret_cast<const xmlChar*>("  "));
    std::string failure;
    try {
        // Building comes before the document is started, so a failure in it leaves no XML in the
        // answer.
        std::unique_ptr<GvVariableSet> set = BuildTaskVariableSet(names, withLabels);
        if (xmlTextWriterStartDocument(xml.writer, nullptr, "UTF-8", nullptr) < 0)
            throw std::runtime_error("the XML writer failed");
        set->WriteXml(xml.writer);
        if (xmlTextWriterEndDocument(xml.writer) < 0) throw std::runtime_error("the XML writer failed");
    } catch (const std::exception& e) {
        failure = e.what();
        std::cerr << "Exception while creating variable set: " << failure << std::endl;
    } catch (const QX_EException& e) {
        failure = e.Print();
        std::cerr << "Exception while creating variable set: " << failure << std::endl;
    } catch (...) {
        failure = "unknown exception";
        std::cerr << "Unknown exception while creating variable set" << std::endl;
    }
    // The writer buffers its output, so without this flush the buffer could lack the tail of the
    // XML, or the partial XML after a failure.
    xmlTextWriterFlush(xml.writer);
    answer = QX_TAny(QX_TDataBlock(reinterpret_cast<const char*>(xmlBufferContent(xml.buffer)),
                                   static_cast<size_t>(xmlBufferLength(xml.buffer))));
    // Thrown only now because throwing from the handlers above would skip filling the answer.
    if (!failure.empty()) QX_THROW(QXM_EException(QX_TString("The variable set could not be created: " + failure)));
}
