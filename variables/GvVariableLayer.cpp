/*
 * Starts and stops the variable engine for the process and holds what extends it: prototypes of
 * environments and operators, and the checkers that judge a variable. Starts are counted; the
 * first builds the lower layers, the registries and the applied set, and the matching last stop
 * takes them down in reverse order. New environments and operators are clones of the prototype
 * registered under their id, so registration works only while the registries exist and is dropped
 * silently otherwise. Checkers stand outside this cycle. The Qt application is made on demand and
 * released by the last stop only if it was made here.
 */
#include "GvVariableLayer.h"

#include <clocale>
#include <mutex>
#include <string>

#include <QCoreApplication>

#include "GCorekitLayer.h"
#include "GCipherkitLayer.h"
#include "GStringPool.h"
#include "GfmFileBaseFactory.h"
#include "GfmtToolsLayer.h"
#include "GvControlOperators.h"
#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvOperatorLibrary.h"
#include "GvQtBridge.h"
#include "GvVariableEngine.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "GxfXmlPreset.h"

namespace {
int gStartCount = 0;
bool gCreatedApplication = false;
// QCoreApplication refers to argc and argv for as long as it lives, so they are globals and not
// locals of the function that makes it.
int gApplicationArgc = 1;
char gEmptyArgument[] = "";
char* gApplicationArgv[] = {gEmptyArgument, nullptr};
GvEnvironmentRegistry* gEnvironmentRegistry = nullptr;
GvOperatorRegistry* gOperatorRegistry = nullptr;

// Checkers live for the process; a restart of the layer adds to them.
struct CheckerRegistry {
    std::vector<std::shared_ptr<GvVariableChecker>> general;
    // A type counts as known to CheckVariable once it has an entry here, even if its checkers
    // never object.
    std::map<GName, std::shared_ptr<std::vector<std::shared_ptr<GvVariableChecker>>>> byType;
};
CheckerRegistry& Checkers() {
    // Allocated once and not deleted, so the checkers do not depend on the order in which statics
    // are destroyed at exit.
    static auto* registry = new CheckerRegistry;
    return *registry;
}

// An empty answer means no objection. Registering this checker makes a type known without
// examining its variables, though CheckVariable still compares the version.
class GvVariableCheckerDummy : public GvVariableChecker {
public:
    QString Check(const QVariant&, const GvVariable&) override { return QString(); }
};

// A %1 in a text is a slot to be filled in: CheckVariable puts the type's name into
// kGvMsgUnknownVariableType, so a reworded text must keep its marks.
const GStringPoolEntry kVariableMessages[] = {
    {kGvMsgNameValue, "%1: %2"},
    {kGvMsgUsedRecursively, "variable used recursively: %1"},
    {kGvMsgConfigurationIncomplete, "configuration not complete"},
    {kGvMsgUsedInOwnDefinition, "variable used in its own definition"},
    {kGvMsgUndefinedVariable, "undefined variable %1"},
    {kGvMsgUnknownVariableType, "This variable uses the unknown variable type \"%1\" and cannot be edited."},
    {kGvMsgTypeJobTicket, "Job Ticket"},
    {kGvMsgTypeTextWithVariables, "Text with Variables"},
    {kGvMsgTypeScriptExpression, "Script Expression"},
    {kGvMsgNoAppliedSet, "There is no applied Variable Set."},
    {kGvMsgNoSuchVariable, "The Variable Set '%1' does not contain a variable named '%2'."},
    {kGvMsgUnknownEnvironment,
     "This variable is not fully supported by this version of the software.\nThe environment '%1' is unknown."},
    {kGvMsgUnknownOperator,
     "This variable is not fully supported by this version of the software.\nThe operator '%1' is unknown."},
    {kGvMsgEvaluationError, "Error while evaluating variable '%1'."},
    {kGvMsgJavascriptError, "Javascript error: %1."},
    {kGvMsgNoConditionIn, "None of the conditions in '%1' are met."},
    {kGvMsgNoConditionForVariable, "None of the conditions are met for variable '%1'."},
    {kGvMsgPlainText, "%1"},
    {kGvMsgMoreThanOneRoot, "Operator graph has more than one root."},
    {kGvMsgGraphHasCycle, "Operator graph has cycli."},
    {kGvMsgInfiniteRecursion, "Infinite recursion while evaluating '%1'."},
    {kGvMsgOperatorSaveError, "Error while saving operator named '%1'."},
    {kGvMsgMissingParameters, "Missing parameters while evaluating '%1'."},
    {kGvMsgUnsupportedParameters, "Unsupported parameters while evaluating '%1'."},
    {kGvMsgUnsupportedUnit, "Unsupported unit type: %1."},
    {kGvMsgXmlParameterCount, "XML environment has invald parameter count."},
    {kGvMsgXmlParseError, "Error while parsing XML."},
    {kGvMsgXmlParseErrorWithText, "Error while parsing XML: %1."},
    {kGvMsgXPathNoValue, "The XPath doesn't refer to a value."},
    {kGvMsgXPathMultipleValues, "The XPath refers to multiple values."},
    {kGvMsgExternalXmlNotSpecified, "Source file for external XML was not specified."},
    {kGvMsgExternalXmlNotFound, "Could not find source file for external XML: %1."},
    {kGvMsgDocumentXmpNotSpecified, "Source file for document XMP was not specified."},
    {kGvMsgDocumentXmpNotFound, "Could not find source file for document XMP: %1."},
    {kGvMsgUnsupportedXmlSource, "Unsupported XML source type: %1."},
    {kGvMsgNewVariable, "New Variable"},
    {kGvMsgCopy, "copy"},
    {kGvMsgNewerSettings,
     "This variable has settings not supported by this version of the software. These may be removed when saving."},
};
// Adding or removing a text without adjusting the 38 stops the build.
static_assert(sizeof kVariableMessages / sizeof kVariableMessages[0] == 38, "the layer's table has 38 texts");

using VariableSetFile = GxfXmlPresetFile<GvVariableSet>;
using VariableSetClient = GfmFileBaseFactoryClientT<VariableSetFile, GfmAcquiredFileT<VariableSetFile>>;
}  // namespace

// Already true while the first start is still running its steps, and already false while the last
// stop takes them down, because the count changes first in both.
bool IsVariableEngineLayerStarted() {
    return gStartCount > 0;
}

// Does nothing before the layer is started or when the process already has an application, which
// is then used as it is. The lock keeps two evaluations from both finding none and each making
// one.
void EnsureVariableApplication() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (gStartCount == 0 || QCoreApplication::instance()) return;
    // Making the application sets the process locale from the environment; numbers are
    // written and read by the C library in the rest of the job, so their locale stays as the
    // job had it, whenever the first evaluation comes.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that numeric points to.
    // Restoring it keeps 1.5 written as "1.5" even where the environment's locale would write
    // "1,5".
    const std::string previousNumeric = numeric ? numeric : "C";
    new QCoreApplication(gApplicationArgc, gApplicationArgv);
    // This one use is given back in FinalizeVariableEngineLayer. Other modules can add their own,
    // so the application lives until the last of them releases it.
    AddSharedObjectRefs(QCoreApplication::instance(), 1);
    gCreatedApplication = true;
    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
}

void InitializeVariableEngineLayer() {
    // Only the call that finds 0 goes on; a further start just raises the count and needs a stop
    // of its own.
    if (gStartCount++ > 0) return;
    // The application object is made by the first evaluation that needs one (a script):
    // making it reads the locale databases and starts an event dispatcher, which most jobs
    // (no script variables) would pay for at every start.
    GCorekitLayer::Initialize();
    GCipherkitLayer::Initialize();
    GfmtToolsLayer::Initialize();
    InitializeXmlPresetLayer();
    // Both registries must exist before the registrations below, since RegisterVariableEnvironment
    // and RegisterVariableOperatorAs discard a prototype when their registry is null.
    gEnvironmentRegistry = new GvEnvironmentRegistry;
    gOperatorRegistry = new GvOperatorRegistry;
    RegisterBuiltInOperators();
    CreateAppliedVariableSet();
    GfmFileBaseFactory::GetInstance()->SetClient(GFileType::GetFromUserID(GFileType::kVariableSet),
                                                 new VariableSetClient(false), true);
    RegisterVariableEnvironment(std::make_unique<GvEnvironmentDefault>());
    RegisterVariableEnvironment(std::make_unique<GvEnvironmentJavascript>());
    RegisterVariableOperator(std::make_unique<GvOperatorConstant>());
    RegisterVariableOperator(std::make_unique<GvOperatorFail>());
    RegisterVariableOperator(std::make_unique<GvOperatorInRange>());
    RegisterVariableOperator(std::make_unique<GvOperatorVariable>());
    RegisterGeneralVariableChecker(std::make_shared<GvOperatorDataChecker>());
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kVariableMessages);
}

// After two starts the first stop lowers the count to 1 and returns; the second reaches 0 and
// takes the layer down.
void FinalizeVariableEngineLayer() {
    // An unmatched stop leaves the count at 0.
    if (gStartCount == 0 || --gStartCount > 0) return;
    // Goes first because the applied set may still be attached to a file database of the tools
    // layer, and its destructor detaches from it.
    DestroyAppliedVariableSet();
    delete gOperatorRegistry;
    // The null tells the functions below that the layer is stopped: registering then does nothing,
    // and CreateVariableOperator falls back to GvOperatorUnknown.
    gOperatorRegistry = nullptr;
    delete gEnvironmentRegistry;
    gEnvironmentRegistry = nullptr;
    FinalizeXmlPresetLayer();
    GfmtToolsLayer::Finalize();
    GCipherkitLayer::Finalize();
    GCorekitLayer::Finalize();
    // An application made by someone else is left alone. Clearing the flag lets a later start and
    // stop begin afresh.
    if (gCreatedApplication) {
        gCreatedApplication = false;
        ReleaseSharedObjectRefs(QCoreApplication::instance(), 1);
    }
}

// ---------------------------------------------------------------------------------------------

void GvEnvironmentRegistry::Register(std::unique_ptr<GvEnvironment> prototype) {
    if (!prototype) return;
    const GName id = prototype->GetID();
    // A second prototype with the same id replaces the first.
    fPrototypes[id] = std::move(prototype);
}

std::unique_ptr<GvEnvironment> GvEnvironmentRegistry::Create(const GName& id) const {
    auto it = fPrototypes.find(id);
    // The caller gets a clone of its own, so changing it leaves the prototype as registered. An
    // unknown id gives null.
    return it == fPrototypes.end() ? nullptr : it->second->Clone();
}

// The id is passed apart from the prototype, so one kind of operator can be registered under
// several ids. The clone reports its own id and not the one looked up: a GvOperatorJavascript
// registered under an older id still answers GetID with its fOperatorId.
void GvOperatorRegistry::Register(const GName& id, std::unique_ptr<GvOperator> prototype) {
    if (prototype) fPrototypes[id] = std::move(prototype);
}

std::unique_ptr<GvOperator> GvOperatorRegistry::Create(const GName& id) const {
    auto it = fPrototypes.find(id);
    return it == fPrototypes.end() ? nullptr : it->second->Clone();
}

// Null before the first start and after the last stop.
GvEnvironmentRegistry* GetVariableEnvironmentRegistry() {
    return gEnvironmentRegistry;
}

void RegisterVariableEnvironment(std::unique_ptr<GvEnvironment> prototype) {
    if (gEnvironmentRegistry) gEnvironmentRegistry->Register(std::move(prototype));
}

std::unique_ptr<GvEnvironment> CreateVariableEnvironment(const GName& id) {
    return gEnvironmentRegistry ? gEnvironmentRegistry->Create(id) : nullptr;
}

GvOperatorRegistry* GetVariableOperatorRegistry() {
    return gOperatorRegistry;
}

void RegisterVariableOperator(std::unique_ptr<GvOperator> prototype) {
    if (!prototype) return;
    // Read before the call because the order in which arguments are evaluated is not fixed: the
    // prototype could already have been moved away when GetID is called on it.
    const GName id = prototype->GetID();
    RegisterVariableOperatorAs(id, std::move(prototype));
}

void RegisterVariableOperatorAs(const GName& id, std::unique_ptr<GvOperator> prototype) {
    if (gOperatorRegistry) gOperatorRegistry->Register(id, std::move(prototype));
}

std::unique_ptr<GvOperator> CreateVariableOperator(const GName& id) {
    std::unique_ptr<GvOperator> op = gOperatorRegistry ? gOperatorRegistry->Create(id) : nullptr;
    // Callers can rely on a non-null result. An unregistered id gives an operator that keeps the
    // id and fails only when it is evaluated, so a set that contains one can still be read and
    // written.
    if (!op) op = std::make_unique<GvOperatorUnknown>(id);
    return op;
}

// ---------------------------------------------------------------------------------------------

void RegisterVariableChecker(const GName& type, std::shared_ptr<GvVariableChecker> checker) {
    // An empty type means the checker applies to variables of every known type.
    if (type.IsEmpty()) {
        RegisterGeneralVariableChecker(std::move(checker));
        return;
    }
    // The lookup creates the entry, and with it the type becomes known. Checkers are kept and
    // later run in the order they were registered; they must not be null, as they are called
    // without a test.
    auto& list = Checkers().byType[type];
    if (!list) list = std::make_shared<std::vector<std::shared_ptr<GvVariableChecker>>>();
    list->push_back(std::move(checker));
}

void RegisterGeneralVariableChecker(std::shared_ptr<GvVariableChecker> checker) {
    Checkers().general.push_back(std::move(checker));
}

void RegisterDummyVariableChecker(const GName& type) {
    RegisterVariableChecker(type, std::make_shared<GvVariableCheckerDummy>());
}

// Returns the first objection found, or an empty text when there is none. An unknown type is
// refused before a checker runs; then come the general checkers, and after them those of the type.
QString CheckVariable(const QVariant& context, const GvVariable& variable) {
    // Uses find and not the index operator, which would add an entry and so make the type known
    // just by asking.
    auto it = Checkers().byType.find(variable.sourceType);
    if (it == Checkers().byType.end()) {
        // Types without a pooled name are shown by their raw id.
        const int32_t* nameId = GetVariableSourceTypeNameId(variable.sourceType);
        const QString typeName = nameId ? GetPoolQString(*nameId) : QString::fromUtf8(variable.sourceType.GetString());
        return GetPoolQString(kGvMsgUnknownVariableType).replace(QLatin1String("%1"), typeName);
    }
    for (const auto& checker : Checkers().general) {
        QString message = checker->Check(context, variable);
        if (!message.isEmpty()) return message;
    }
    QString message;
    for (const auto& checker : *it->second) {
        if (!message.isEmpty()) break;
        // The version is tested before Check, so a checker does not see settings newer than it
        // supports. If it supports up to 2 and the variable has version 3, the newer-settings text
        // is the answer.
        if (checker->GetMaxSupportedVersion() < variable.sourceVersion)
            message = GetPoolQString(kGvMsgNewerSettings);
        else
            message = checker->Check(context, variable);
    }
    return message;
}

// The lowest limit counts because CheckVariable compares the version with each checker of the
// type: with limits 5 and 3 the result is 3, as version 4 would be refused by the second. The
// result is -1 for a type without checkers.
int GetMaxSupportedVariableVersion(const GName& type) {
    auto it = Checkers().byType.find(type);
    if (it == Checkers().byType.end() || it->second->empty()) return -1;
    int lowest = it->second->front()->GetMaxSupportedVersion();
    for (const auto& checker : *it->second) lowest = std::min(lowest, checker->GetMaxSupportedVersion());
    return lowest;
}
