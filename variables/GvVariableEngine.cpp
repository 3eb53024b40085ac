/*
 * Evaluates variables by name and decides which set they come from: the engine's own set first,
 * then the process-wide applied set if the engine was made to use it. The applied set is either
 * handed over directly or read from a file on first use and again after a change.
 * CreateAppliedVariableSet must run before engines can find the applied set. Environments and
 * cached values belong to one engine, so a value set in one does not show in another.
 */
#include "GvVariableEngine.h"

#include "GFileSystemBase.h"
#include "GException.h"
#include "GfmtToolsLayer.h"
#include "GvException.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"

namespace {
GvAppliedVariableSet* gAppliedSet = nullptr;
// The acquired file answered while a set is held directly: an empty set.
GvAcquiredVariableSetFile* gEmptyAcquiredFile = nullptr;
}  // namespace

void CreateAppliedVariableSet() {
    if (gAppliedSet) return;
    gAppliedSet = new GvAppliedVariableSet;
    gEmptyAcquiredFile = new GvAcquiredVariableSetFile(GPathName(), false);
}

void DestroyAppliedVariableSet() {
    delete gAppliedSet;
    gAppliedSet = nullptr;
    delete gEmptyAcquiredFile;
    gEmptyAcquiredFile = nullptr;
}

GvAppliedVariableSet* GvAppliedVariableSet::GetInstance() {
    return gAppliedSet;
}

// Clearing the path also detaches from the observed database, which would otherwise be left with a
// deleted observer.
GvAppliedVariableSet::~GvAppliedVariableSet() {
    SetFilePath(GPathName());
}

void GvAppliedVariableSet::StopObserving() {
    if (fObservedDatabase) fObservedDatabase->Detach(this);
    fObservedDatabase = nullptr;
}

// A path and a direct set exclude each other: this drops the direct set, and SetVariableSet
// empties the path.
void GvAppliedVariableSet::SetFilePath(const GPathName& path) {
    StopObserving();
    fAcquiredFile.reset();
    fDirectSet.reset();
    fFilePath = path;
}

void GvAppliedVariableSet::SetVariableSet(std::unique_ptr<GvVariableSet> set) {
    StopObserving();
    fAcquiredFile.reset();
    fDirectSet = std::move(set);
    fFilePath = GPathName();
}

GvAcquiredVariableSetFile* GvAppliedVariableSet::GetAcquiredFile() {
    if (fDirectSet) return gEmptyAcquiredFile;
    // Without an observed database nothing reports a change, so the file's time is compared on
    // each call. With one, Update drops the file instead.
    if (fAcquiredFile && !fObservedDatabase) {
        try {
            if (GFileSystemBase::GetModificationDateTime(fFilePath) != fFileTime) fAcquiredFile.reset();
        } catch (const GException&) {
            // A file that went missing is read again; one that was already missing stays as it is.
            if (fAcquiredFile->IsValid()) fAcquiredFile.reset();
        }
    }
    // Reached on first use and after a change has dropped the file. With an empty path nothing is
    // loaded and the result is null.
    if (!fFilePath.IsEmpty() && !fAcquiredFile) {
        fAcquiredFile = std::make_unique<GvAcquiredVariableSetFile>(fFilePath, true);
        GfmtFileDatabaseTool* tool =
            GfmtToolsLayer::GetFileDatabaseTool(GFileType::GetFromUserID(GFileType::kVariableSet));
        if (tool && tool->GetDatabase().DoesInclude(fFilePath)) {
            fObservedDatabase = &tool->GetDatabase();
            fObservedDatabase->Attach(this);
        } else {
            fObservedDatabase = nullptr;
            try {
                fFileTime = GFileSystemBase::GetModificationDateTime(fFilePath);
            } catch (const GException&) {
                fFileTime = GDateTime(true);
            }
        }
    }
    return fAcquiredFile.get();
}

// A call can reload the file, so do not keep the pointer of an earlier call across a later one.
GvVariableSet* GvAppliedVariableSet::GetVariableSet() {
    if (fDirectSet) return fDirectSet.get();
    GvAcquiredVariableSetFile* file = GetAcquiredFile();
    return file ? &file->GetTypedFile().GetTypedPreset() : nullptr;
}

void GvAppliedVariableSet::Update(GSubject*, int32_t message, void*) {
    if (message != GfmFileDatabase::kMessageFilesChanged) return;
    StopObserving();
    // The file is only dropped here; the next GetAcquiredFile reads it and decides anew whether to
    // observe or to compare times.
    fAcquiredFile.reset();
}

// ---------------------------------------------------------------------------------------------

GvVariableEngine::GvVariableEngine(bool useAppliedSet) : fUseAppliedSet(useAppliedSet) {}

// The engine does not delete this set, so the caller must keep it alive for as long as the engine
// uses it.
GvVariableEngine::GvVariableEngine(GvVariableSet* set) : fVariableSet(set) {}

GvVariableEngine::~GvVariableEngine() = default;

GvVariableSet& GvVariableEngine::GetVariableSet() const {
    if (fVariableSet) return *fVariableSet;
    if (fUseAppliedSet && GvAppliedVariableSet::GetInstance()) {
        if (GvVariableSet* set = GvAppliedVariableSet::GetInstance()->GetVariableSet()) return *set;
    }
    throw GvException(kGvMsgNoAppliedSet);
}

// For the applied set this can read the file, since it asks for the set itself and not just for a
// path.
bool GvVariableEngine::HasVariableSet() const {
    if (fVariableSet) return true;
    return fUseAppliedSet && GvAppliedVariableSet::GetInstance() &&
           GvAppliedVariableSet::GetInstance()->GetVariableSet() != nullptr;
}

void GvVariableEngine::SetVariableSet(GvVariableSet* set) {
    fVariableSet = set;
    ClearValueCache();
}

GvEnvironmentSet& GvVariableEngine::GetEnvironmentSet() {
    if (!fEnvironmentSet) {
        fEnvironmentSet = std::make_unique<GvEnvironmentSet>();
        fEnvironmentSet->Add(std::make_unique<GvEnvironmentVariable>(this, fEnvironmentSet.get(), &fValueCache));
    }
    return *fEnvironmentSet;
}

GvEnvironment& GvVariableEngine::GetEnvironment(const GName& id) {
    return GetEnvironmentSet().Get(id);
}

QVariant GvVariableEngine::EvaluateVariable(const GString& name) {
    auto& environment = static_cast<GvEnvironmentVariable&>(GetEnvironmentSet().Get(kGvVariableEnvironmentID));
    return environment.EvaluateVariable(name);
}

void GvVariableEngine::SetVariableValue(const GString& name, const QVariant& value) {
    QVariant stored = value;
    // Asked first because GetVariableSet raises without a set. A name the set does not know keeps
    // its value as given; a known one is converted to the variable's result type.
    if (HasVariableSet()) {
        if (GvVariablePtr variable = GetVariableSet().GetVariable(name))
            stored = ConvertToResultType(value, variable->resultType);
    }
    fValueCache.values[name] = stored;
    // An earlier error must go, or the name would be in both maps.
    fValueCache.errors.erase(name);
}

void GvVariableEngine::ForgetVariableValue(const GString& name) {
    fValueCache.values.erase(name);
    fValueCache.errors.erase(name);
}

void GvVariableEngine::ClearValueCache() {
    // Assigned in place because the variable environment was given the address of fValueCache.
    fValueCache = GvVariableValueCache();
}
