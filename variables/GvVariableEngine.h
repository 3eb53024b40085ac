#pragma once
#include <memory>
#include <unordered_map>

#include <QVariant>

#include "GDateTime.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GStringPool.h"
#include "GSubject.h"
#include "GfmFile.h"
#include "GfmFileDatabase.h"
#include "GvEnvironment.h"
#include "GxfXmlPreset.h"

class GvVariableSet;

using GvVariableSetFile = GxfXmlPresetFile<GvVariableSet>;
using GvAcquiredVariableSetFile = GfmAcquiredFileT<GvVariableSetFile>;

// The values and errors an engine has met, by variable name. A name is never in both.
struct GvVariableValueCache {
    std::unordered_map<GString, QVariant, GStringHash> values;
    std::unordered_map<GString, GLngString, GStringHash> errors;
};

// The process-wide variable set in use: a set handed over directly, or the set read from a
// variable-set file, re-read when the file changes.
class GvAppliedVariableSet : public GObserver, GNonCopyable {
public:
    static GvAppliedVariableSet* GetInstance();

    void SetFilePath(const GPathName& path);
    void Clear() { SetFilePath(GPathName()); }
    void SetVariableSet(std::unique_ptr<GvVariableSet> set);
    bool HasVariableSet() const { return fDirectSet != nullptr || !fFilePath.IsEmpty(); }
    const GPathName& GetFilePath() const { return fFilePath; }
    // The held set, else the set of the (re)loaded file, else null.
    GvVariableSet* GetVariableSet();
    GvAcquiredVariableSetFile* GetAcquiredFile();
    void Update(GSubject* subject, int32_t message, void* data) override;

    ~GvAppliedVariableSet() override;

private:
    friend void CreateAppliedVariableSet();
    friend void DestroyAppliedVariableSet();
    GvAppliedVariableSet() = default;
    void StopObserving();

    std::unique_ptr<GvVariableSet> fDirectSet;
    GPathName fFilePath;
    std::unique_ptr<GvAcquiredVariableSetFile> fAcquiredFile;
    GfmFileDatabase* fObservedDatabase = nullptr;
    GDateTime fFileTime;
};

void CreateAppliedVariableSet();
void DestroyAppliedVariableSet();

// Evaluates variables by name, of its own set or of the applied set, caching values and errors.
class GvVariableEngine : GNonCopyable {
public:
    explicit GvVariableEngine(bool useAppliedSet);
    explicit GvVariableEngine(GvVariableSet* set);
    virtual ~GvVariableEngine();

    // Raises GvException 4380100 when there is no set.
    GvVariableSet& GetVariableSet() const;
    bool HasVariableSet() const;
    void SetVariableSet(GvVariableSet* set);

    QVariant EvaluateVariable(const GString& name);
    void SetVariableValue(const GString& name, const QVariant& value);
    void ForgetVariableValue(const GString& name);
    void ClearValueCache();
    GvVariableValueCache& GetValueCache() { return fValueCache; }
    GvEnvironmentSet& GetEnvironmentSet();
    // Raises GvException 4380102 for an id no registered environment has.
    GvEnvironment& GetEnvironment(const GName& id);

private:
    GvVariableSet* fVariableSet = nullptr;
    bool fUseAppliedSet = false;
    std::unique_ptr<GvEnvironmentSet> fEnvironmentSet;
    GvVariableValueCache fValueCache;
};

inline std::unordered_map<GString, QVariant, GStringHash>& GetCachedVariableValues(GvVariableValueCache& cache) {
    return cache.values;
}
inline std::unordered_map<GString, GLngString, GStringHash>& GetCachedVariableErrors(GvVariableValueCache& cache) {
    return cache.errors;
}
