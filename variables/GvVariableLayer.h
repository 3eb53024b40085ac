#pragma once
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "GName.h"
#include "GNonCopyable.h"
#include "GvEnvironment.h"
#include "GvOperator.h"

struct GvVariable;

// The variable layer: counted start and stop of everything the variable engine needs.
void InitializeVariableEngineLayer();
void FinalizeVariableEngineLayer();
// The application object the script engine needs, made once while the layer is started and
// none exists (a host's own application is used as it is); released by the last stop. The
// C library's numeric locale is left as it was.
void EnsureVariableApplication();

// Environment prototypes by id.
class GvEnvironmentRegistry : GNonCopyable {
public:
    void Register(std::unique_ptr<GvEnvironment> prototype);
    std::unique_ptr<GvEnvironment> Create(const GName& id) const;
    bool Has(const GName& id) const { return fPrototypes.count(id) != 0; }

private:
    std::map<GName, std::unique_ptr<GvEnvironment>> fPrototypes;
};

// Operator prototypes by id.
class GvOperatorRegistry : GNonCopyable {
public:
    void Register(const GName& id, std::unique_ptr<GvOperator> prototype);
    // The clone of the prototype, or null when the id is not registered.
    std::unique_ptr<GvOperator> Create(const GName& id) const;
    bool Has(const GName& id) const { return fPrototypes.count(id) != 0; }

private:
    std::map<GName, std::unique_ptr<GvOperator>> fPrototypes;
};

GvEnvironmentRegistry* GetVariableEnvironmentRegistry();
void RegisterVariableEnvironment(std::unique_ptr<GvEnvironment> prototype);
std::unique_ptr<GvEnvironment> CreateVariableEnvironment(const GName& id);

GvOperatorRegistry* GetVariableOperatorRegistry();
void RegisterVariableOperator(std::unique_ptr<GvOperator> prototype);
void RegisterVariableOperatorAs(const GName& id, std::unique_ptr<GvOperator> prototype);
// The clone of the registered prototype, or a GvOperatorUnknown keeping the id; never null.
std::unique_ptr<GvOperator> CreateVariableOperator(const GName& id);

// Tells whether a variable's settings are usable by this version of the software.
class GvVariableChecker : GNonCopyable {
public:
    virtual ~GvVariableChecker() = default;
    // Empty when the checker has no objection.
    virtual QString Check(const QVariant& context, const GvVariable& variable) = 0;
    // The highest source version this checker understands.
    virtual int GetMaxSupportedVersion() const { return 1; }
};

// Registers a checker for a source type (a null or empty type: for every type).
void RegisterVariableChecker(const GName& type, std::shared_ptr<GvVariableChecker> checker);
void RegisterGeneralVariableChecker(std::shared_ptr<GvVariableChecker> checker);
// Makes the type known with a checker that never objects (source version 1).
void RegisterDummyVariableChecker(const GName& type);
// The first objection of the checkers, empty when the variable is usable.
QString CheckVariable(const QVariant& context, const GvVariable& variable);
// -1 for an unknown type, else the lowest maximum version among its checkers.
int GetMaxSupportedVariableVersion(const GName& type);

// Whether the layer is started.
bool IsVariableEngineLayerStarted();
