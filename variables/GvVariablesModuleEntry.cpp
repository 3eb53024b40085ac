// The variable engine's side of GvVariablesModule: what the rest of the program asks of the
// engine, answered here, where Qt may be used.
#include <QVariant>

#include "GException.h"
#include "GRange.h"
#include "GvQtBridge.h"
#include "GvVariableEngine.h"
#include "GvVariableLayer.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "GvVariablesModule.h"
#include "GvxXmlVariables.h"
#include "GxfXmlPreset.h"

namespace {
// A number as a length converted to points when the value is a number with a unit.
QVariant NumberOrLength(const QVariant& value) {
    // Text such as "10 mm" becomes a number in points, while plain "10" passes through for the
    // caller to convert. An unknown unit raises, which ConvertToGValue turns into an empty result.
    if (IsVariableLength(value)) return ConvertVariableLength(value, GString());
    return value;
}

// Holds no data of its own: each call works on the engine passed in, on the process-wide applied
// set or on local objects. One instance can therefore serve the whole process.
class VariablesModule final : public GvVariablesModule {
public:
    void StartLayer(GvVariablesLayer layer) override {
        switch (layer) {
            case kGvVariableEngineLayer:
                InitializeVariableEngineLayer();
                break;
            case kGvXmlPresetLayer:
                InitializeXmlPresetLayer();
                break;
            case kGvXmlVariableLayer:
                InitializeXmlVariableLayer();
                break;
            // kGvVariablesLayerCount is a count and not a layer, so it falls through to here and
            // does nothing.
            default:
                break;
        }
    }

    void StopLayer(GvVariablesLayer layer) override {
        switch (layer) {
            case kGvVariableEngineLayer:
                FinalizeVariableEngineLayer();
                break;
            case kGvXmlPresetLayer:
                FinalizeXmlPresetLayer();
                break;
            case kGvXmlVariableLayer:
                FinalizeXmlVariableLayer();
                break;
            default:
                break;
        }
    }

    GvVariableEngine* CreateEngine(bool useApplied, GvVariableSet* set) override {
        // A given set takes precedence, and useApplied is then ignored.
        if (set) return new GvVariableEngine(set);
        return new GvVariableEngine(useApplied);
    }

    // The interface only declares GvVariableEngine, so the deletion has to happen here, where the
    // full type and its destructor are known.
    void DeleteEngine(GvVariableEngine* engine) override { delete engine; }

    bool HasValue(GvVariableEngine& engine, const GString& name) override {
        // Looks in the cache without evaluating, so asking has no effect on the engine.
        const auto& values = engine.GetValueCache().values;
        return values.find(name) != values.end();
    }

    // The returned value is dropped, and exceptions reach the caller, unlike in ConvertToGValue.
    void EvaluateVariable(GvVariableEngine& engine, const GString& name) override { engine.EvaluateVariable(name); }

    std::unique_ptr<GValue> ConvertToGValue(GvVariableEngine& engine, const GString& name, long declaredType) override {
        // The try block spans evaluation and conversion alike, because the interface promises that
        // nothing is raised. A failed evaluation, an unknown unit or a range text that raises all
        // end as null.
        try {
            const QVariant value = engine.EvaluateVariable(name);
            switch (declaredType) {
                case GValue::kBool:
                    // The boolean and text cases have no failure test: whatever QVariant makes of
                    // the value is returned.
                    return std::make_unique<GValue>(value.toBool());
                case GValue::kBuffer:
                    return std::make_unique<GValue>(QStringToGBuffer(value.toString()));
                case GValue::kRange:
                    return std::make_unique<GValue>(GRange(QStringToGString(value.toString())));
                case GValue::kString:
                    return std::make_unique<GValue>(QStringToGString(value.toString()));
                case GValue::kLong: {
                    bool ok = false;
                    // Goes through NumberOrLength so that a text with a unit can serve as a
                    // number. When QVariant cannot convert the value, ok stays false and the
                    // result is null, not 0.
                    const int number = NumberOrLength(value).toInt(&ok);
                    if (!ok) return nullptr;
                    return std::make_unique<GValue>(static_cast<long>(number));
                }
                case GValue::kDouble: {
                    bool ok = false;
                    const double number = NumberOrLength(value).toDouble(&ok);
                    if (!ok) return nullptr;
                    return std::make_unique<GValue>(number);
                }
                default:
                    return nullptr;
            }
        } catch (const GException&) {
            return nullptr;
        } catch (...) {
            return nullptr;
        }
    }

    void SetExternalXmlFile(GvVariableEngine& engine, const GPathName& file) override {
        SetXmlVariableSourcePath(engine, kGvxExternalXml, file);
    }

    std::vector<std::pair<GString, GLngString>> EvaluationErrors(GvVariableEngine& engine,
                                                                 const GTable<GString>& names) override {
        std::vector<std::pair<GString, GLngString>> result;
        const auto& errors = GetCachedVariableErrors(engine.GetValueCache());
        if (errors.empty()) return result;
        // Names without an error are skipped. With the names b, a and errors for a and c, this
        // loop adds a and the next one adds c.
        for (const GString& name : names) {
            auto found = errors.find(name);
            if (found != errors.end()) result.emplace_back(name, found->second);
        }
        for (const auto& [name, reason] : errors)
            if (names.Find(name) < 0) result.emplace_back(name, reason);
        return result;
    }

    void SetAppliedVariableSetFile(const GPathName& file) override {
        GvAppliedVariableSet* applied = GvAppliedVariableSet::GetInstance();
        // Without an applied set instance the request is dropped silently.
        if (!applied) return;
        if (file.IsEmpty())
            applied->Clear();
        else
            applied->SetFilePath(file);
    }

    GvVariableSetFileState CheckVariableSetFile(const GPathName& file, const GTable<GString>& names,
                                                GString* missing) override {
        std::unique_ptr<GvVariableSetFile> set;
        // A standard or program exception while reading and a set that reads but is not valid all
        // leave the pointer null, so the single test below covers them.
        try {
            set = std::make_unique<GvVariableSetFile>(file);
            if (!set->IsValid()) set.reset();
        } catch (const GException&) {
            set.reset();
        } catch (const std::exception&) {
            set.reset();
        }
        if (!set) return kGvVariableSetFileInvalid;
        // Stops at the first missing name in the given order. An empty table counts as good, and
        // *missing is written in no other case.
        for (const GString& name : names)
            if (!set->GetTypedPreset().HasVariable(name)) {
                if (missing) *missing = name;
                return kGvVariableSetFileMissing;
            }
        return kGvVariableSetFileGood;
    }
};

// Must stay above the registration object: objects in one source file are initialised in order of
// declaration, so the module exists before its address is handed out.
VariablesModule gVariablesModule;

// The engine is in the process from its static initialisation on.
struct VariablesModuleRegistration {
    VariablesModuleRegistration() { RegisterVariablesModule(&gVariablesModule); }
} gVariablesModuleRegistration;
}  // namespace
