/*
 * Follows a variable set through adding, copying, renaming, removing and changing variables, and
 * checks both the resulting state and the signals sent on the way. SignalLog turns the signals
 * into text lines, so a test can compare their order as well as their presence. Edits inside a
 * variable's operator graph also reach the set, which reports them under the variable's name.
 * Further tests cover opening and creating set files through the file factory, choosing and
 * writing localized texts, and the Qt meta data of the set and the graph.
 */
#include <libxml/parser.h>
#include <QMetaMethod>

#include "GfmFileBaseFactory.h"
#include "GvLocalizedStrings.h"
#include "VariablesTestSupport.h"

namespace {
// Records the set's signals as readable lines.
struct SignalLog {
    QStringList lines;
    // The lambdas capture this, so a log must stay where it was built. It records from its
    // construction on, which is why tests create it after their preparations.
    explicit SignalLog(GvVariableSet& set) {
        auto text = [](const GString& s) { return QString::fromStdString(s.GetUTF8()); };
        QObject::connect(&set, &GvVariableSet::VariableAdded, [=](GString n) { lines << "added " + text(n); });
        QObject::connect(&set, &GvVariableSet::VariableRemoved, [=](GString n) { lines << "removed " + text(n); });
        QObject::connect(&set, &GvVariableSet::VariableRenamed,
                         [=](GString o, GString n) { lines << "renamed " + text(o) + " " + text(n); });
        QObject::connect(&set, &GvVariableSet::VariableResultTypeChanged, [=](GString n, GvVariableTypes::Result t) {
            lines << "type " + text(n) + " " + QString::number(t);
        });
        // The flag tells a graph exchanged for another one from a graph edited in place.
        QObject::connect(&set, &GvVariableSet::VariableSourceChanged, [=](GString n, bool replaced) {
            lines << "source " + text(n) + (replaced ? " replaced" : " edited");
        });
        QObject::connect(&set, &GvVariableSet::HasChangedChanged,
                         [=](bool changed) { lines << (changed ? "changed" : "unchanged"); });
    }
};

class VariableSetEditingTest : public VariableLayerTest {
protected:
    GvVariableSet set;
    // -1 stands for every result type.
    std::vector<GString> Names(int type = -1) {
        std::vector<GString> out;
        set.GetVariableNames(type, out);
        return out;
    }
    // Joins the names with "|" in the set's own order, so one comparison covers content and order.
    std::string Joined(int type = -1) {
        std::string out;
        for (const GString& n : Names(type)) out += (out.empty() ? "" : "|") + n.GetUTF8();
        return out;
    }
};
}  // namespace

TEST_F(VariableSetEditingTest, AddingMakesNamesUnique) {
    SignalLog log(set);
    // AddVariable writes the final name back into its argument, so each call needs its own
    // GString. Names are trimmed before the comparison: "  Width  " takes "Width", the next two
    // get 2 and 3, and a blank name gets a default.
    GString a("  Width  "), b("Width"), c("Width"), empty("   ");
    set.AddVariable(a, kGvSourceTypeInline, 0);
    set.AddVariable(b, kGvSourceTypeInline, 0);
    set.AddVariable(c, kGvSourceTypeInline, 0);
    set.AddVariable(empty, kGvSourceTypeInline, 0);
    EXPECT_EQ(a.GetUTF8(), "Width");
    EXPECT_EQ(b.GetUTF8(), "Width 2");
    EXPECT_EQ(c.GetUTF8(), "Width 3");
    EXPECT_EQ(empty.GetUTF8(), "New Variable");
    EXPECT_EQ(Joined(), "Width|Width 2|Width 3|New Variable");
    EXPECT_EQ(log.lines.first(), QString("added Width"));
    EXPECT_TRUE(log.lines.contains("changed"));
}

TEST_F(VariableSetEditingTest, CopyRenameRemove) {
    GString width("Width"), height("Height");
    set.AddVariable(width, kGvSourceTypeRuleBased, 2);
    set.AddVariable(height, kGvSourceTypeInline, 0);
    set.SetVariableConstantValue(width, QVariant(5));

    GString copy("");
    // An empty target name asks the set to derive one from the original.
    set.CopyVariable(width, copy);
    EXPECT_EQ(copy.GetUTF8(), "Width copy");
    GvVariable& original = set.GetVariableRef(width);
    GvVariable& copied = set.GetVariableRef(copy);
    // The copy has its own graph, but both graphs hold the same operator objects. Changing such an
    // operator itself therefore concerns both variables, while adding or replacing operators
    // concerns one graph.
    EXPECT_NE(original.graph, copied.graph);
    EXPECT_EQ(original.graph->GetRoot(), copied.graph->GetRoot());
    EXPECT_EQ(copied.sourceType, kGvSourceTypeRuleBased);

    SignalLog log(set);
    GString target("Height");
    set.RenameVariable(width, target);
    // "Height" is taken by the other variable, so the number 2 is appended. The renamed variable
    // keeps its place at the front.
    EXPECT_EQ(target.GetUTF8(), "Height 2");
    EXPECT_EQ(Joined(), "Height 2|Height|Width copy");
    GString same("Height");
    // A variable's own name does not count as taken: it gets no number, and no signal is sent.
    set.RenameVariable(GString("Height"), same);
    EXPECT_EQ(log.lines, QStringList({"renamed Width Height 2"}));  // already changed: no second signal

    set.RemoveVariable(GString("Nothing"));
    // Removal does not raise for an unknown name, and the signal is still sent.
    EXPECT_EQ(log.lines.last(), QString("removed Nothing"));
    set.RemoveVariable(GString("Height"));
    EXPECT_EQ(Joined(), "Height 2|Width copy");
    // Where an existing variable is needed, an unknown name raises 4380101. GetVariable answers
    // null instead, so it suits a lookup that may fail.
    EXPECT_EQ(RaisedId([&] { set.GetVariableRef(GString("Height")); }), 4380101);
    GString whatever("x");
    EXPECT_EQ(RaisedId([&] { set.RenameVariable(GString("Height"), whatever); }), 4380101);
    EXPECT_EQ(RaisedId([&] { set.SetVariableResultType(GString("Height"), 1); }), 4380101);
    EXPECT_EQ(set.GetVariable(GString("Height")), nullptr);
}

TEST_F(VariableSetEditingTest, SettersSignalOnlyRealChanges) {
    GString name("V");
    set.AddVariable(name, kGvSourceTypeInline, 0);
    // Clears the flag left by AddVariable, so the next real change must send "changed" again.
    set.SetChanged(false);
    SignalLog log(set);
    // 0 is already the result type, so neither the type signal nor the changed flag fires.
    set.SetVariableResultType(name, 0);
    EXPECT_TRUE(log.lines.isEmpty());
    set.SetVariableResultType(name, 3);
    EXPECT_EQ(log.lines, QStringList({"type V 3", "changed"}));

    log.lines.clear();
    set.GetVariableRef(name).graph->AddOperator(Const(1));  // edited in place
    // The graph reports the edit to the set. The set is already marked as changed, so there is one
    // line and not two.
    EXPECT_EQ(log.lines, QStringList({"source V edited"}));
    set.SetVariableSourceType(name, kGvSourceTypeRuleBased);
    EXPECT_EQ(log.lines.last(), QString("source V replaced"));
    // Changing the source type drops the old content: the constant added above is gone.
    EXPECT_EQ(set.GetVariableRef(name).graph->GetRoot(), nullptr);  // a new empty graph

    // A removed variable's graph no longer reaches the set.
    auto graph = set.GetVariableRef(name).graph;
    set.RemoveVariable(name);
    log.lines.clear();
    graph->AddOperator(Const(2));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(VariableSetEditingTest, NamesByResultTypeIncludeVariants) {
    for (auto [name, type] : {std::pair{"N", 0}, std::pair{"S", 2}, std::pair{"V", 4}, std::pair{"T", 2}}) {
        GString n(name);
        set.AddVariable(n, kGvSourceTypeInline, type);
    }
    // A variant can hold a value of any type, so V is listed with the strings here and with the
    // numbers below. The order is the order of adding, not grouped by type.
    EXPECT_EQ(Joined(2), "S|V|T");
    EXPECT_EQ(Joined(0), "N|V");
    EXPECT_EQ(Joined(-1), "N|S|V|T");
}

TEST_F(VariableSetEditingTest, LocalizedTextsOfVariables) {
    GString name("V");
    set.AddVariable(name, kGvSourceTypeInline, 0);
    GvLocalizedStrings labels;
    SetLocalizedText(labels, GString("en"), GString("Label"));
    SetLocalizedText(labels, GString("de"), GString("Beschriftung"));
    set.SetVariableUserReadableName(name, labels);
    // Of the two texts, the English one is chosen here.
    EXPECT_EQ(set.GetVariableRef(name).GetUserReadableName().GetUTF8(), "Label");
    set.SetVariableDescription(name, GString("Only one"));
    // Setting a plain string leaves a list with one entry.
    EXPECT_EQ(set.GetVariableRef(name).descriptions.GetEntries().size(), 1u);
    EXPECT_EQ(set.GetVariableRef(name).GetDescription().GetUTF8(), "Only one");
}

TEST_F(VariableSetEditingTest, FileClientOpensVariableSets) {
    TestFolder folder("variables_client");
    GString name("V");
    set.AddVariable(name, kGvSourceTypeInline, 0);
    set.SetName(GString("Client set"));
    set.WriteToFile(GPathName(folder.File("set.xml")));
    // Well-formed XML with another root element, so the refusal below comes from the content and
    // not from the parser.
    WriteWholeFile(folder.File("other.xml"), "<Profile><Version>1</Version></Profile>");

    const GFileType* type = GFileType::GetFromUserID(42);
    GfmFileBaseFactory* factory = GfmFileBaseFactory::GetInstance();
    auto file = factory->OpenFile(GPathName(folder.File("set.xml")), type);
    ASSERT_TRUE(file);
    GString shown;
    file->GetFileProperties()->GetName(shown);
    EXPECT_EQ(shown.GetUTF8(), "Client set");
    EXPECT_FALSE(factory->OpenFile(GPathName(folder.File("other.xml")), type));
    EXPECT_FALSE(factory->AcquireFile(GPathName(folder.File("missing.xml")), type));
    EXPECT_FALSE(factory->IsLanguageDependant(type));

    auto created = factory->CreateNewFile(type);
    ASSERT_TRUE(created);
    // A new file starts without a path here. It must get one before Commit, which writes to it.
    created->GetFile().SetPath(GPathName(folder.File("sub/new.xml")));
    created->GetFile().GetFileProperties()->SetName(GString("Fresh"));
    ASSERT_TRUE(created->Commit());  // the folder is created
    // A successful commit clears the changed flag of the properties.
    EXPECT_FALSE(created->GetFile().GetFileProperties()->HasChanged());
    auto acquired = factory->AcquireFile(GPathName(folder.File("sub/new.xml")), type);
    ASSERT_TRUE(acquired);
    acquired->GetFile().GetFileProperties()->GetName(shown);
    EXPECT_EQ(shown.GetUTF8(), "Fresh");
}

TEST(GvLocalizedStrings, ElementChoiceAndWriting) {
    const char text[] = "<r><T xml:lang='fr'>fr</T><T>none</T><T xml:lang='de-AT'>at</T><T xml:lang='de-DE'>de</T></r>";
    // The length leaves out the terminating zero of the array.
    xmlDocPtr doc = xmlReadMemory(text, sizeof text - 1, nullptr, nullptr, 0);
    ASSERT_TRUE(doc);
    // The forced language applies until the end of the test, so the choice does not depend on the
    // machine's settings.
    GStringPool::TempLanguageForcer german(GBuffer("deDE"));
    int best = 0;
    GString chosen;
    // best and chosen carry over from one call to the next, and an element replaces the text when
    // it fits better. de-AT comes first, but de-DE matches the forced language exactly and wins.
    for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next) ChooseLocalizedElementText(n, best, chosen);
    EXPECT_EQ(chosen.GetUTF8(), "de");
    EXPECT_EQ(best, 6);

    GvLocalizedStrings list;
    for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next) list.ReadElement(n);
    // Freed before writing, so the list must own its texts and not point into the document.
    xmlFreeDoc(doc);
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    list.WriteElements(writer, "Name");
    // Freeing the writer flushes its output into the buffer, so this must come before the content
    // is read.
    xmlFreeTextWriter(writer);
    // All four entries are kept in reading order. The one without a language gets no xml:lang
    // attribute, and the element name comes from the caller.
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer))),
        "<Name xml:lang=\"fr\">fr</Name><Name>none</Name><Name xml:lang=\"de-AT\">at</Name><Name xml:lang=\"de-DE\">de</Name>");
    xmlBufferFree(buffer);
}

TEST(GvVariableSetMeta, QtNamesSignalsAndPresetCast) {
    GvVariableSet set;
    const QMetaObject* meta = set.metaObject();
    EXPECT_STREQ(meta->className(), "GvVariableSet");
    // The cast must give the address of the base part, which can differ from the address of the
    // set itself, so both sides go through GxfXmlPreset.
    EXPECT_EQ(set.qt_metacast("GxfXmlPreset"), static_cast<void*>(static_cast<GxfXmlPreset*>(&set)));
    QStringList signalNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta->method(i).name());
    // The signals are expected in declaration order, so moving one in the class changes this list.
    EXPECT_EQ(signalNames,
              QStringList({"VariableRenamed", "VariableRemoved", "VariableAdded", "VariableResultTypeChanged",
                           "VariableSourceTypeChanged", "VariableSourceVersionChanged", "VariableDefaultUnitChanged",
                           "VariableSourceChanged", "HasChangedChanged"}));
    GvOperatorGraph graph;
    const QMetaObject* graphMeta = graph.metaObject();
    EXPECT_STREQ(graphMeta->className(), "GvOperatorGraph");
    EXPECT_EQ(graphMeta->methodCount() - graphMeta->methodOffset(), 1);
    EXPECT_EQ(graphMeta->method(graphMeta->methodOffset()).name(), QByteArray("Changed"));
}
