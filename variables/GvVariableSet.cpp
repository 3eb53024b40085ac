/*
 * Keeps an ordered set of uniquely named variables, reports edits through Qt signals, and reads
 * and writes the set as XML. fNames holds the order and fVariables the objects, and the two must
 * name the same variables. The graphs are connected to GraphChanged, so an edit inside one marks
 * the set as changed. Reading goes through BeginRead, ReadContents and EndRead: elements are
 * gathered in fRead first and linked by id at the end, because they refer to each other. Writing
 * goes through BeginWrite, which picks the version, and WriteContents, which picks the matching
 * plain or encrypted layout.
 */
#include "GvVariableSet.h"

#include <algorithm>
#include <functional>

#include "GStringPool.h"
#include "GUnitSupport.h"
#include "GlxTreeSupport.h"
#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvQtBridge.h"
#include "GvVariableLayer.h"

namespace {
// libxml2 takes its UTF-8 text as unsigned characters. This only casts the pointer, so the text
// must outlive the call it is passed to.
const xmlChar* SetXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Part of the file format: XML compares namespace names character by character, so any change here
// makes a different root element.
const char kNamespaceUri[] = "http://www.brenmoor.com/2012/BrenmoorVariableSet";

// Takes its argument by value, so the caller's string keeps its blanks.
GString Trimmed(GString s) {
    return s.Trim();
}

// libxml2's writer functions return -1 on failure and otherwise a byte count, which may be 0 when
// output is buffered. Hence only negative results raise an error.
void CheckWrite(int result) {
    if (result < 0) throw GCustomException(kGxfMsgWriteError);
}

// The text must be UTF-8. libxml2 escapes markup characters itself, so callers pass names and
// units unescaped.
void WriteTextElement(xmlTextWriterPtr writer, const char* name, const std::string& text) {
    CheckWrite(xmlTextWriterWriteElement(writer, SetXml(name), SetXml(text.c_str())));
}
}  // namespace

GString GetDefaultVariableUnit() {
    return GString(GUnitSupport::GetSymbolForUnitCode(0).Str());
}

// Starts with an empty graph rather than a null one, because Connect, Disconnect and the copy
// constructor use the graph without a test.
GvVariable::GvVariable()
    : sourceType(kGvSourceTypeInline),
      defaultUnit(GetDefaultVariableUnit()),
      graph(std::make_shared<GvOperatorGraph>()) {}

// The new graph object matters for signals too: GraphChanged recognises a variable by its graph's
// address, so a copy sharing the graph would be reported along with the original.
GvVariable::GvVariable(const GvVariable& other)
    : name(other.name),
      userReadableNames(other.userReadableNames),
      descriptions(other.descriptions),
      sourceType(other.sourceType),
      sourceVersion(other.sourceVersion),
      resultType(other.resultType),
      defaultUnit(other.defaultUnit),
      graph(std::make_shared<GvOperatorGraph>(*other.graph)) {}

// ---------------------------------------------------------------------------------------------

GvVariableSet::GvVariableSet() : GxfXmlPreset(GString("VariableSet"), GString(kNamespaceUri), 2) {}

// GetVariable hands out shared pointers, so a graph may outlive the set. Disconnecting here stops
// its signals while the members that GraphChanged uses still exist.
GvVariableSet::~GvVariableSet() {
    for (const auto& entry : fVariables) Disconnect(*entry.second);
}

const GFileType* GvVariableSet::GetType() const {
    return GFileType::GetFromUserID(GFileType::kVariableSet);
}

GvVariablePtr GvVariableSet::GetVariable(const GString& name) const {
    auto it = fVariables.find(name);
    return it == fVariables.end() ? nullptr : it->second;
}

// Although const, it gives a modifiable variable. Writing through the reference sends no signal
// and does not mark the set as changed; the Set methods add both.
GvVariable& GvVariableSet::GetVariableRef(const GString& name) const {
    auto it = fVariables.find(name);
    if (it == fVariables.end()) throw GvException(kGvMsgNoSuchVariable, GetName(), name);
    return *it->second;
}

// Walks fNames because the map is sorted by name and would lose the set's order. The at() call
// relies on every listed name being in the map.
void GvVariableSet::GetVariableNames(int resultType, std::vector<GString>& out) const {
    out.clear();
    for (const GString& name : fNames) {
        int type = fVariables.at(name)->resultType;
        if (resultType == -1 || type == resultType || type == GvVariableTypes::kVariant) out.push_back(name);
    }
}

// Returns a free name unchanged, else appends the first free number from 2 up. With "Speed" and
// "Speed 2" in the set, "Speed" becomes "Speed 3".
GString GvVariableSet::MakeUniqueName(const GString& name) const {
    if (!HasVariable(name)) return name;
    for (long n = 2;; ++n) {
        GString candidate = name + GString(" ") + GString(n);
        if (!HasVariable(candidate)) return candidate;
    }
}

// Call this once for each graph a variable takes on: Qt keeps duplicate connections, and the slot
// would then run twice for each change.
void GvVariableSet::Connect(const GvVariable& variable) {
    connect(variable.graph.get(), &GvOperatorGraph::Changed, this, &GvVariableSet::GraphChanged);
}

void GvVariableSet::Disconnect(const GvVariable& variable) {
    disconnect(variable.graph.get(), &GvOperatorGraph::Changed, this, &GvVariableSet::GraphChanged);
}

// The name must already be unique. A duplicate would be listed twice in fNames while the map
// entry, and with it the earlier variable, is replaced.
void GvVariableSet::AppendVariable(const GvVariablePtr& variable) {
    fNames.push_back(variable->name);
    fVariables[variable->name] = variable;
    Connect(*variable);
}

// The name is both input and output: it is trimmed, replaced by a default text when empty, and
// made unique, so callers must go on with the returned value. The variable is in the set before
// VariableAdded goes out, so listeners can look it up.
void GvVariableSet::AddVariable(GString& name, const GName& sourceType, int resultType) {
    GString trimmed = Trimmed(name);
    if (trimmed.IsEmpty()) trimmed = GStringPool::GetInstance().GetString(kGvMsgNewVariable);
    name = MakeUniqueName(trimmed);
    auto variable = std::make_shared<GvVariable>();
    variable->name = name;
    variable->sourceType = sourceType;
    variable->resultType = resultType;
    AppendVariable(variable);
    emit VariableAdded(name);
    SetChanged(true);
}

// An unknown source raises an exception before anything changes. The copy keeps the original's
// types, versions, unit and texts; only the name differs. An empty name becomes the source name
// followed by the localised word for a copy.
void GvVariableSet::CopyVariable(const GString& source, GString& name) {
    const GvVariable& original = GetVariableRef(source);
    GString trimmed = Trimmed(name);
    if (trimmed.IsEmpty()) trimmed = source + GString(" ") + GStringPool::GetInstance().GetString(kGvMsgCopy);
    name = MakeUniqueName(trimmed);
    auto copy = std::make_shared<GvVariable>(original);
    copy->name = name;
    AppendVariable(copy);
    emit VariableAdded(name);
    SetChanged(true);
}

// An empty new name, or one equal to the old name after trimming, changes nothing. Otherwise
// newName receives the name really used, which may carry a number.
void GvVariableSet::RenameVariable(const GString& oldName, GString& newName) {
    const GString oldTrimmed = Trimmed(oldName);
    GvVariable& variable = GetVariableRef(oldTrimmed);
    GString target = Trimmed(newName);
    if (target.IsEmpty()) target = oldTrimmed;
    if (target == oldTrimmed) return;
    // The old entry is still in the map, so its own name counts as taken: renaming "A 2" to "A"
    // while "A" exists gives "A 3".
    target = MakeUniqueName(target);
    newName = target;
    variable.name = target;
    // Replacing in place keeps the variable's position in the set's order.
    std::replace(fNames.begin(), fNames.end(), oldTrimmed, target);
    // Holds the variable across the erase, which would otherwise drop the map's reference and
    // might destroy it. The graph stays the same, so its connection needs no renewal.
    GvVariablePtr held = fVariables[oldTrimmed];
    fVariables.erase(oldTrimmed);
    fVariables[target] = held;
    emit VariableRenamed(oldTrimmed, target);
    SetChanged(true);
}

void GvVariableSet::RemoveVariable(const GString& name) {
    auto it = fVariables.find(name);
    if (it != fVariables.end()) {
        // Others may still hold the variable, so its graph must stop reporting to this set before
        // the entry goes.
        Disconnect(*it->second);
        fVariables.erase(it);
        fNames.erase(std::remove(fNames.begin(), fNames.end(), name), fNames.end());
    }
    emit VariableRemoved(name);
    SetChanged(true);
}

namespace GvVariableSetFields {
// Stores `value` in `field`; false when the field held that value already.
template <class T, class V>
bool Store(T& field, const V& value) {
    // The false result lets the setters skip their signal and the changed flag, so storing an
    // equal value has no effect on listeners.
    if (field == value) return false;
    field = value;
    return true;
}

// Stores `text` as the text of the localised strings `field`; false when it was that text.
bool StoreText(GvLocalizedStrings& field, const GString& text) {
    if (field.GetText() == text) return false;
    field.SetText(text);
    return true;
}
}  // namespace GvVariableSetFields

// Readable names and descriptions have no signal of their own; a real change shows only in the
// changed flag.
void GvVariableSet::SetVariableUserReadableName(const GString& name, const GString& text) {
    if (GvVariableSetFields::StoreText(GetVariableRef(name).userReadableNames, text)) SetChanged(true);
}

void GvVariableSet::SetVariableUserReadableName(const GString& name, const GvLocalizedStrings& list) {
    if (GvVariableSetFields::Store(GetVariableRef(name).userReadableNames, list)) SetChanged(true);
}

void GvVariableSet::SetVariableDescription(const GString& name, const GString& text) {
    if (GvVariableSetFields::StoreText(GetVariableRef(name).descriptions, text)) SetChanged(true);
}

void GvVariableSet::SetVariableDescription(const GString& name, const GvLocalizedStrings& list) {
    if (GvVariableSetFields::Store(GetVariableRef(name).descriptions, list)) SetChanged(true);
}

// The signal goes out after the field is stored, so listeners already read the new type from the
// set.
void GvVariableSet::SetVariableResultType(const GString& name, int type) {
    if (!GvVariableSetFields::Store(GetVariableRef(name).resultType, type)) return;
    emit VariableResultTypeChanged(name, static_cast<GvVariableTypes::Result>(type));
    SetChanged(true);
}

void GvVariableSet::SetVariableDefaultUnit(const GString& name, const GString& unit) {
    if (!GvVariableSetFields::Store(GetVariableRef(name).defaultUnit, unit)) return;
    emit VariableDefaultUnitChanged(name, unit);
    SetChanged(true);
}

void GvVariableSet::SetVariableSourceVersion(const GString& name, int version) {
    if (!GvVariableSetFields::Store(GetVariableRef(name).sourceVersion, version)) return;
    emit VariableSourceVersionChanged(name, version);
    SetChanged(true);
}

// Changing the source type discards the old graph and starts an empty one. Listeners therefore get
// two signals, one for the type and one for the replaced source. Setting the same type again keeps
// the graph.
void GvVariableSet::SetVariableSourceType(const GString& name, const GName& type) {
    GvVariable& variable = GetVariableRef(name);
    if (variable.sourceType == type) return;
    Disconnect(variable);
    variable.graph = std::make_shared<GvOperatorGraph>();
    variable.sourceType = type;
    emit VariableSourceTypeChanged(name, type);
    emit VariableSourceChanged(name, true);
    Connect(variable);
    SetChanged(true);
}

void GvVariableSet::SetVariableGraph(const GString& name, const std::shared_ptr<GvOperatorGraph>& graph) {
    GvVariable& variable = GetVariableRef(name);
    // Refusing null keeps the rule that a variable has a graph. Setting the same graph again is no
    // change and sends nothing.
    if (!graph || variable.graph == graph) return;
    // The old graph must be disconnected before the pointer is replaced, since Disconnect finds
    // the graph through the variable.
    Disconnect(variable);
    variable.graph = graph;
    Connect(variable);
    emit VariableSourceChanged(name, true);
    SetChanged(true);
}

// Builds a new graph on every call, so the source counts as replaced even when the value equals
// the former one. Source type and result type stay as they were.
void GvVariableSet::SetVariableConstantValue(const GString& name, const QVariant& value) {
    auto graph = std::make_shared<GvOperatorGraph>();
    graph->AddOperator(std::make_shared<GvOperatorConstant>(value, true, false));
    SetVariableGraph(name, graph);
}

// Only a switch of the flag is passed on. Ten edits after a save send HasChangedChanged(true)
// once, so listeners that need each edit must use the other signals.
void GvVariableSet::SetChanged(bool changed) {
    if (changed == HasChanged()) return;
    GxfXmlPreset::SetChanged(changed);
    emit HasChangedChanged(changed);
}

// The flag alone does not encrypt: without a password, WritesEncrypted stays false and the set is
// written plain.
void GvVariableSet::SetEncrypted(bool encrypted) {
    if (fEncrypted == encrypted) return;
    fEncrypted = encrypted;
    SetChanged(true);
}

// Setting the current password again keeps salt and hash, so the set is not marked as changed. A
// different one gets a new salt, which must be made first because the hash is computed with it.
void GvVariableSet::SetPassword(const GString& password) {
    if (HasPassword() && HashVariableSetPassword(password, fPasswordSalt) == fPasswordHash) return;
    fPasswordSalt = NewPasswordSalt();
    fPasswordHash = HashVariableSetPassword(password, fPasswordSalt);
    SetChanged(true);
}

// A set without a password accepts none, so callers must ask HasPassword first to tell a wrong
// password from a missing one.
bool GvVariableSet::CheckPassword(const GString& password) const {
    return HasPassword() && HashVariableSetPassword(password, fPasswordSalt) == fPasswordHash;
}

// Finds the variable through sender(), which is set only while a signal is being delivered; a
// direct call would match nothing. The loop goes on after a match because several variables may
// hold the same graph. The false argument means the graph was edited, not replaced.
void GvVariableSet::GraphChanged() {
    bool any = false;
    for (const auto& entry : fVariables) {
        if (entry.second->graph.get() == sender()) {
            emit VariableSourceChanged(entry.first, false);
            any = true;
        }
    }
    if (any) SetChanged(true);
}

// ---------------------------------------------------------------------------------------------
// Reading

void GvVariableSet::BeginRead(xmlDocPtr) {
    // Must come before the map is cleared, since the graphs are reached through it and may be held
    // elsewhere.
    for (const auto& entry : fVariables) Disconnect(*entry.second);
    fNames.clear();
    fVariables.clear();
    fPasswordHash.Clear();
    fPasswordSalt.Clear();
    fEncrypted = false;
    // Also drops whatever an earlier read left behind, so ids of two documents cannot mix.
    fRead = ReadState();
}

// Only gathers data into fRead. Since linking waits for EndRead, the operators may come before or
// after the variables in the document.
void GvVariableSet::ReadContents(xmlNode* node) {
    if (!node || node->type != XML_ELEMENT_NODE) return;
    if (GlxTreeSupport::IsElement(node, "Encrypted")) {
        ReadEncryptedElement(node);
    } else if (GlxTreeSupport::IsElement(node, "Variables")) {
        for (xmlNode* child = node->children; child; child = child->next) ReadVariableElement(child);
    } else if (GlxTreeSupport::IsElement(node, "Operators")) {
        for (xmlNode* child = node->children; child; child = child->next) ReadOperatorElement(child);
    }
}

void GvVariableSet::ReadVariableElement(xmlNode* element) {
    // Blanks between elements appear as text nodes in the tree and are skipped here.
    if (element->type != XML_ELEMENT_NODE) return;
    auto variable = std::make_shared<GvVariable>();
    // Stays -1 when the variable names no root operator. ReadOperatorElement stores no negative
    // id, so such a variable ends with an empty graph.
    long rootId = -1;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (GlxTreeSupport::IsElement(child, "Name")) {
            variable->name = GlxTreeSupport::ReadText(child, true);
        } else if (GlxTreeSupport::IsElement(child, "UserReadableName")) {
            variable->userReadableNames.ReadElement(child);
        } else if (GlxTreeSupport::IsElement(child, "Description")) {
            variable->descriptions.ReadElement(child);
        } else if (GlxTreeSupport::IsElement(child, "ResultType")) {
            variable->resultType = GetResultTypeFromName(GlxTreeSupport::ReadTextUTF8(child, true));
        } else if (GlxTreeSupport::IsElement(child, "DefaultUnit")) {
            variable->defaultUnit = GlxTreeSupport::ReadText(child, true);
            if (variable->defaultUnit.IsEmpty()) variable->defaultUnit = GetDefaultVariableUnit();
        } else if (GlxTreeSupport::IsElement(child, "SourceType")) {
            variable->sourceType = GName(GlxTreeSupport::ReadTextUTF8(child, true));
        } else if (GlxTreeSupport::IsElement(child, "SourceVersion")) {
            variable->sourceVersion = GlxTreeSupport::ReadText(child, true).GetInt32();
        } else if (GlxTreeSupport::IsElement(child, "OperatorID")) {
            rootId = GlxTreeSupport::ReadText(child, true).GetInt32();
        }
    }
    variable->name.Trim();
    // Without a name the variable could not be looked up, so the element is dropped and reading
    // goes on.
    if (variable->name.IsEmpty()) return;
    fRead.variables.push_back(ReadVariable{variable, rootId});
}

void GvVariableSet::ReadOperatorElement(xmlNode* element) {
    if (element->type != XML_ELEMENT_NODE) return;
    GName type("");
    long id = -1;
    // Stays null when the operator has no data element. ReadDataFromNode is called all the same,
    // with version 1 unless the file gives another.
    xmlNode* data = nullptr;
    int version = 1;
    std::vector<long> children;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (GlxTreeSupport::IsElement(child, "OperatorType")) {
            type = GName(GlxTreeSupport::ReadTextUTF8(child, true));
        } else if (GlxTreeSupport::IsElement(child, "GUID")) {
            id = GlxTreeSupport::ReadText(child, true).GetInt32();
        } else if (GlxTreeSupport::IsElement(child, "OperatorData")) {
            data = child;
        } else if (GlxTreeSupport::IsElement(child, "Value") || GlxTreeSupport::IsElement(child, "ValueType")) {
            data = element;  // older layout: the constant's data directly in the operator
        } else if (GlxTreeSupport::IsElement(child, "OperatorVersion")) {
            version = GlxTreeSupport::ReadText(child, true).GetInt32();
        } else if (GlxTreeSupport::IsElement(child, "Children")) {
            for (xmlNode* c = child->children; c; c = c->next)
                if (GlxTreeSupport::IsElement(c, "OperatorID"))
                    children.push_back(GlxTreeSupport::ReadText(c, true).GetInt32());
        }
    }
    // Covers a missing id as well as a negative one. Negative ids must stay unused because the
    // writer marks an empty child place with -1.
    if (id < 0) return;
    GvOperatorPtr op(CreateVariableOperator(type));
    op->ReadDataFromNode(data, version);
    // When two operators carry the same id, the later one replaces the earlier, together with its
    // list of children.
    fRead.operators[id] = op;
    fRead.children[id] = children;
}

// Adds the operator with this id and everything reachable from it to the graph. The map of visited
// ids ends cycles and keeps an operator that is reached by two paths from being added twice.
void GvVariableSet::AddOperatorTreeFromIds(long id, GvOperatorGraph& graph, std::map<long, bool>& visited) {
    // Depth first without recursion, so that a very deep graph in a crafted file cannot
    // exhaust the stack.
    std::vector<long> pending{id};
    while (!pending.empty()) {
        const long current = pending.back();
        pending.pop_back();
        auto found = fRead.operators.find(current);
        // Ids without an operator, such as -1 for an absent root or child, are passed over.
        if (found == fRead.operators.end() || visited[current]) continue;
        visited[current] = true;
        const GvOperatorPtr& op = found->second;
        graph.AddOperator(op);
        const std::vector<long>& childIds = fRead.children[current];
        for (size_t i = 0; i < childIds.size(); ++i) {
            auto child = fRead.operators.find(childIds[i]);
            // The position i is kept even when an earlier child is missing: for the ids 4, -1, 7,
            // operator 7 is still set as child 2.
            if (child != fRead.operators.end()) graph.SetChild(op, static_cast<int>(i), child->second);
        }
        // Pushed in reverse because the last one pushed is taken first. The children 2 and 3 are
        // pushed as 3, 2, so 2 and its whole branch come before 3.
        for (auto it = childIds.rbegin(); it != childIds.rend(); ++it) pending.push_back(*it);
    }
}

void GvVariableSet::LinkReadVariables() {
    for (const ReadVariable& read : fRead.variables) {
        // The first variable of a name wins; later ones with the same name are left out, which
        // keeps fNames free of duplicates.
        if (HasVariable(read.variable->name)) continue;
        // Starts empty for each variable, so an operator used by two variables is added to both
        // graphs.
        std::map<long, bool> visited;
        AddOperatorTreeFromIds(read.rootId, *read.variable->graph, visited);
        fNames.push_back(read.variable->name);
        fVariables[read.variable->name] = read.variable;
    }
}

void GvVariableSet::EndRead() {
    try {
        if (fRead.ciphertext)
            ParseDecryptedDocument();
        else
            LinkReadVariables();
    } catch (...) {
        // Drops the half-read state before passing the error on, so that no operators or
        // ciphertext stay behind.
        fRead = ReadState();
        throw;
    }
    // Connecting waits until the graphs are built. Earlier, each operator added could report a
    // change and mark a freshly read set as changed.
    for (const auto& entry : fVariables) Connect(*entry.second);
    fRead = ReadState();
}

// ---------------------------------------------------------------------------------------------
// Writing

void GvVariableSet::BeginWrite(xmlTextWriterPtr) {
    // Uses the same test as WriteContents, so the version number and the layout agree.
    SetVersion(WritesEncrypted() ? 2 : 1);
}

void GvVariableSet::WriteContents(xmlTextWriterPtr writer) {
    if (WritesEncrypted())
        WriteEncryptedContents(writer);
    else
        WritePlainContents(writer);
}

// Writes the variables in set order while collecting their operators, then writes the operators in
// one list. An operator's number is its index in that list plus 1, which ties the OperatorID
// references to the GUID elements.
void GvVariableSet::WritePlainContents(xmlTextWriterPtr writer) {
    struct Written {
        GvOperatorPtr op;
        std::vector<long> children;
    };
    std::vector<Written> operators;
    if (!fNames.empty()) {
        CheckWrite(xmlTextWriterStartElement(writer, SetXml("Variables")));
        for (const GString& name : fNames) {
            const GvVariable& variable = *fVariables.at(name);
            CheckWrite(xmlTextWriterStartElement(writer, SetXml("Variable")));
            WriteTextElement(writer, "Name", variable.name.GetUTF8());
            variable.userReadableNames.WriteElements(writer, "UserReadableName");
            variable.descriptions.WriteElements(writer, "Description");
            WriteTextElement(writer, "ResultType", GetResultTypeName(variable.resultType).Str());
            // The default unit is left out; on reading, the constructor of GvVariable supplies it
            // again.
            if (variable.defaultUnit != GetDefaultVariableUnit())
                WriteTextElement(writer, "DefaultUnit", variable.defaultUnit.GetUTF8());
            WriteTextElement(writer, "SourceType", variable.sourceType.Str());
            WriteTextElement(writer, "SourceVersion", std::to_string(variable.sourceVersion));

            // Number this variable's operators depth first, an operator before its children
            // (without recursion: graphs read from files may be arbitrarily deep).
            const GvOperatorGraph& graph = *variable.graph;
            GvOperatorPtr root = graph.GetRoot();
            // Belongs to one variable, so an operator that two variables share is written once for
            // each of them, under different numbers.
            std::map<GvOperator*, long> numbers;
            auto number = [&](const GvOperatorPtr& start) -> long {
                std::vector<GvOperatorPtr> pending{start};
                while (!pending.empty()) {
                    GvOperatorPtr op = pending.back();
                    pending.pop_back();
                    // Skips empty child places and operators already numbered, which also ends the
                    // loop on a cyclic graph.
                    if (!op || numbers.count(op.get())) continue;
                    numbers[op.get()] = static_cast<long>(operators.size()) + 1;
                    operators.push_back(Written{op, {}});
                    const GvOperatorList& children = graph.GetChildren(op);
                    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
                }
                return numbers[start.get()];
            };
            if (root) {
                // Marks where this variable's operators begin. If earlier variables took the
                // numbers 1 to 3, firstNew is 3 and this root gets number 4.
                const size_t firstNew = operators.size();
                WriteTextElement(writer, "OperatorID", std::to_string(number(root)));
                // Children's numbers, now that every operator of the variable has one.
                for (size_t k = firstNew; k < operators.size(); ++k)
                    for (const GvOperatorPtr& child : graph.GetChildren(operators[k].op))
                        operators[k].children.push_back(child ? numbers[child.get()] : -1);
            }
            CheckWrite(xmlTextWriterEndElement(writer));
        }
        CheckWrite(xmlTextWriterEndElement(writer));
    }
    if (operators.empty()) return;
    CheckWrite(xmlTextWriterStartElement(writer, SetXml("Operators")));
    for (size_t i = 0; i < operators.size(); ++i) {
        const Written& w = operators[i];
        CheckWrite(xmlTextWriterStartElement(writer, SetXml("Operator")));
        WriteTextElement(writer, "OperatorType", w.op->GetID().Str());
        WriteTextElement(writer, "GUID", std::to_string(i + 1));
        // An operator without data gets neither OperatorData nor OperatorVersion, and reading then
        // falls back to version 1.
        if (w.op->HasDataToWrite()) {
            int version = 1;
            CheckWrite(xmlTextWriterStartElement(writer, SetXml("OperatorData")));
            w.op->WriteDataToWriter(writer, version);
            CheckWrite(xmlTextWriterEndElement(writer));
            // Sets the two-space indentation again, so the elements that follow do not depend on
            // the state in which the operator's own writing left the writer.
            CheckWrite(xmlTextWriterSetIndent(writer, 1));
            CheckWrite(xmlTextWriterSetIndentString(writer, SetXml("  ")));
            WriteTextElement(writer, "OperatorVersion", std::to_string(version));
        }
        if (!w.children.empty()) {
            CheckWrite(xmlTextWriterStartElement(writer, SetXml("Children")));
            for (long child : w.children) WriteTextElement(writer, "OperatorID", std::to_string(child));
            CheckWrite(xmlTextWriterEndElement(writer));
        }
        CheckWrite(xmlTextWriterEndElement(writer));
    }
    CheckWrite(xmlTextWriterEndElement(writer));
}

// Shares the variable objects with the other set instead of copying them, and replaces names and
// map together so they stay in step. It connects no graphs; EndRead does that for the variables it
// finds in the map. Password, salt, encryption flag and changed flag are not taken over.
void GvVariableSet::TakeContentsOf(GvVariableSet& other) {
    SetLocalizedName(other.GetLocalizedName());
    SetLocalizedDescription(other.GetLocalizedDescription());
    fNames = other.fNames;
    fVariables = other.fVariables;
}
