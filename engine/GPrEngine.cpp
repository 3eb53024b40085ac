#include "GPrEngine.h"

#include <memory>

#include "GADocioErrors.h"
#include "GBasekitLayer.h"
#include "GCColorManipulation.h"
#include "GCCallbackChangeColor.h"
#include "GOCallbackOPI.h"
#include "GCICCProfileCache.h"
#include "GCInkworksLayer.h"
#include "GDCException.h"
#include "GODocmodelLayer.h"
#include "GAFlateMemo.h"
#include "GFFileManager.h"
#include "GFFontProgram.h"
#include "GFSystemFonts.h"
#include "GFTypefaceLayer.h"
#include "GFileSupportBase.h"
#include "GFileSystemBase.h"
#include "GFileType.h"
#include "GFontserviceLayer.h"
#include "GFunctor.h"
#include "GNNetworkLayer.h"
#include "GOVActor.h"
#include "GOVChangeLoggerCertify.h"
#include "GOVLoggers.h"
#include "GPrConfigurationManager.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetPageItems.h"
#include "GpetStandardsItems.h"
#include "GPrInitializeInfo.h"
#include "GPrInterface.h"
#include "GPrLibraryEnvironment.h"
#include "GPrProgressCenter.h"
#include "GPrSMClient.h"
#include "GPreferences.h"
#include "GStringPool.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwtLayer.h"
#include "GflFlavorData.h"
#include "GlxXmlbridgeLayer.h"
#include "GrPDFReportLayer.h"
#include "GrReportLayer.h"
#include "GsmCertificationLayer.h"
#include "GpetLegacyProfiles.h"
#include "GvVariablesModule.h"

namespace {
// The bounding-box logger of the engine: it keeps nothing.
class GOVBBoxLoggerNull : public GOVBBoxLogger {
public:
    void LogBBoxes(const GRect&, const GRect&) override {}
};

// Library steps of the engine start, in start order. The stop undoes the completed ones in
// the reverse of the order the engine's libraries require.
enum LibraryStep : unsigned {
    kStepEnvironment,  // temporary folder and preset folders entered
    kStepInkworks,
    kStepDocio,
    kStepTypeface,
    kStepDocmodel,
    kStepReportLayer,
    kStepXMLReportLayer,
    kStepObjectTools,
    kStepSealtools,
    kStepNetworkLayer,
    kStepSealmarkService,
    kStepXmlVariables,
    kNumLibrarySteps
};

struct EngineState {
    bool frameworkStarted = false;
    bool librariesStep[kNumLibrarySteps] = {};
    bool librariesStarted = false;  // every library step completed
    bool configurationManager = false;
    bool progressCenter = false;
    bool colourLevelPushed = false;
    uint32_t fontBaseIndex = 0;
    uint32_t fontManagersPushed = 0;
    std::unique_ptr<GPrInterface> facade;
    GPathName defaultReportLayout;
};

EngineState& State() {
    static EngineState state;
    return state;
}

GString ApplicationFileName(GPrInitializeInfo& info) {
    return GPathName::CreateValidFileName(info.GetProductInfo()->GetApplicationName(), -1, GString("_"));
}

GString gApplicationFileName;

bool AnyEngineStep() {
    EngineState& s = State();
    for (bool step : s.librariesStep)
        if (step) return true;
    return s.configurationManager || s.progressCenter || s.facade || s.colourLevelPushed || s.fontManagersPushed > 0;
}

// Runs one stop action; a GException there is recorded and does not keep the rest of the
// stop from running.
template <class F>
void StopQuietly(F&& f) {
    try {
        f();
    } catch (const GException& e) {
        GetLibraryStatus().SetMessages(e);
    } catch (...) {
    }
}
}  // namespace

bool InitializeEngineFramework() {
    EngineState& s = State();
    if (s.frameworkStarted) return true;
    GBasekitLayer::Initialize();
    GPreferences::SetPrefModule(-3, new GPrefMemoryModule, true);
    GPreferences::SetPrefModule(-5, new GPrefMemoryModule, true);
    s.frameworkStarted = true;
    return true;
}

bool IsEngineFrameworkInitialized() {
    return State().frameworkStarted;
}

void FinalizeEngineFramework() {
    EngineState& s = State();
    if (!s.frameworkStarted) return;
    GBasekitLayer::Finalize();
    s.frameworkStarted = false;
}

GPrInterface* GetEngineFacade() {
    return State().facade.get();
}
uint32_t GetFontBaseIndex() {
    return State().fontBaseIndex;
}
bool AreEngineFontManagersPushed() {
    return State().fontManagersPushed == 3;
}
bool IsPreflightEngineStarted() {
    return AnyEngineStep();
}

GString GetFontInfoBaseName() {
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    return gApplicationFileName + GString("FontInfo_") + GString(flavor.GetProductCode().Str()) +
           GString(static_cast<long>(flavor.GetMajorVersion()));
}

void SetDefaultReportLayout(const GPathName& path) {
    State().defaultReportLayout = path;
}
GPathName GetDefaultReportLayout() {
    return State().defaultReportLayout;
}

void EnterEngineResourcePaths(GPrInitializeInfo& info) {
    GPrResourceLocation& location = *info.GetResourceLocation();
    EnterLibraryResourcePaths(info.GetProgramFolder(), location.GetResourcesFolder(), location.GetLanguageFolder(),
                              location.GetXYZICCProfile());
    GPathName resources = GFileSystemBase::GetSpecialPath(kGPrPathResources);
    GPrLibraryStatus& status = GetLibraryStatus();

    // A given entry when it exists, else (with a warning when one was given) the default.
    auto choose = [&](const GPathName& given, bool folder, long warning, const GPathName& fallback) {
        if (given.IsEmpty()) return fallback;
        if (folder ? GFileSystemBase::TryFolderExists(given) : GFileSystemBase::TryFileExists(given)) return given;
        if (!given.IsEmpty()) status.AddWarning(warning);
        return fallback;
    };
    auto requireFolder = [&](const GPathName& folder, int32_t path, int32_t error) {
        if (!GFileSystemBase::TryFolderExists(folder)) {
            GDCException e(error);
            e.SetLocationPath(folder);
            throw e;
        }
        GFileSystemBase::SetSpecialPath(path, folder);
    };

    requireFolder(choose(location.GetCMapFolder(), true, kGPrWarnCMapFolder, resources.Child("CMap")), kGPrPathCMap,
                  kDCErrorNoCMapFolder);
    requireFolder(
        choose(location.GetFontMetricsFolder(), true, kGPrWarnFontMetricsFolder, resources.Child("FontMetrics")),
        kGPrPathFontMetrics, kDCErrorNoFontMetricsFolder);

    GPathName layout = location.GetReportLayoutFile();
    bool layoutFound = !layout.IsEmpty() && GFileSystemBase::TryFileExists(layout);
    if (!layoutFound) {
        if (!layout.IsEmpty()) status.AddWarning(kGPrWarnReportLayoutFile);
        layout = resources.Child("ReportTemplates")
                     .Child("TarvexLibrary")
                     .Child("Default")
                     .Child("LibraryReportDefault.prefs");
        layoutFound = GFileSystemBase::TryFileExists(layout);
        if (!layoutFound) {
            layout = resources.Child("Report Templates").Child("Default").Child("ServerReportDefault.prefs");
            layoutFound = GFileSystemBase::TryFileExists(layout);
        }
    }
    if (layoutFound)
        GFileSystemBase::SetSpecialPath(kGPrPathReportLayout, layout);
    else
        status.AddWarning(kGPrWarnNoReportLayout);

    requireFolder(choose(location.GetXMLFolder(), true, kGPrWarnXMLFolder, resources.Child("xml")), kGPrPathXML,
                  kDCErrorNoXMLFolder);
}

void StartEngineLibraries(GPrInitializeInfo& info) {
    EngineState& s = State();
    GPrProductInfo& product = *info.GetProductInfo();

    // Product strings in the neutral table (only those that are given).
    GStringPool& pool = GStringPool::GetInstance();
    const std::pair<int32_t, GString> strings[] = {{2000000, product.GetProductName()},
                                                   {2000001, product.GetApplicationName()},
                                                   {2000003, product.GetProductCode()},
                                                   {2000006, product.GetVersion()}};
    for (const auto& [id, text] : strings)
        if (!text.IsEmpty()) pool.SetString(GBuffer(GStringPool::cNeutral), id, text);

    gApplicationFileName = ApplicationFileName(info);
    InitializeLibraryEnvironment(info.GetTempFolder(), gApplicationFileName, GString(kGPrLibraryTempFolderName));
    s.librariesStep[kStepEnvironment] = true;
    AddLibraryStringPools();
    // A folder the set-up has just made holds nothing to remove.
    if (!LibraryTempFolderIsNew())
        GFileSystemBase::TryToRemoveFolderContent(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp), -1, 10);
    SetDefaultFileTypeToDefault();

    GCInkworksLayer::Initialize();
    s.librariesStep[kStepInkworks] = true;
    GADocioLayer::Initialize();
    s.librariesStep[kStepDocio] = true;
    GFTypefaceLayer::Initialize();
    s.librariesStep[kStepTypeface] = true;
    GODocmodelLayer::Initialize();
    s.librariesStep[kStepDocmodel] = true;

    // Font caches: three managers above those already there (fallback, default, job fonts).
    GOFontFileManager& fonts = GOFontFileManager::GetInstance();
    s.fontBaseIndex = fonts.GetCount();
    GString base = GetFontInfoBaseName();
    GPathName prefs = GetPreferencesRoot();
    for (const char* ending : {"_FallBack.dat", "_Default.dat", "_Job.dat"}) {
        fonts.Push(new GFFileManager(prefs.Child(base + GString(ending))), false);
        ++s.fontManagersPushed;
    }

    // Profiles of the older key-value formats: their operations go into the profile
    // framework's hooks before the report layer starts the profile layers.
    InstallLegacyProfileSupport();
    InitializeReportLayer();
    s.librariesStep[kStepReportLayer] = true;
    GString cacheName = base;
    cacheName.Replace(GString("FontInfo"), GString("FontCache"));
    GFontserviceLayer::SetCacheFolder(prefs.Child(cacheName));
    // Fontconfig's answers to the look-ups of installed fonts are kept there too.
    GFSystemFonts::SetRecordFolder(prefs.Child(cacheName).GetNativePath());
    // Advances of the installed font programs the embedding fix embeds whole.
    GFFontProgram::SetAdvanceMemoFolder(prefs.Child(cacheName).Child(GString("Advances")).GetNativePath());
    // Compressed forms of the profiles fixes write into every document.
    GAFlateMemo::SetFolder(prefs.Child(GString("FlateCache")).GetNativePath());
    GlxXmlbridgeLayer::InitializeMultiThreading();
    InitializeXMLReportLayer();
    s.librariesStep[kStepXMLReportLayer] = true;

    GPathName alternateFonts = info.GetResourceLocation()->GetAlternateFontList();
    if (alternateFonts.IsEmpty()) {
        GPathName fallback =
            GFileSystemBase::GetSpecialPath(kGPrPathResources).Child("AlternateFonts").Child("AlternateFont.rep");
        if (GFileSystemBase::TryFileExists(fallback)) alternateFonts = fallback;
    }
    SetReportFontRepositoryPath(alternateFonts);

    GOErrorReporter::SetInstance(new GOErrorReporterDebugLog);
    GOVActor::SetInstance(new GOVDefaultActor);
    GOVBBoxLogger::SetInstance(new GOVBBoxLoggerNull);
    GOVChangeLogger::SetInstance(new GOVChangeLoggerCertify);
    // The engine's own OPI check: the "OPI missing" item asks whether the files that OPI
    // information names are found. It is not a host callback, so it adds no visitors of
    // its own to a run (only a host's callback does).
    GFunctor<GOFileCheckOPI>::SetFunctor(new GOFileCheckOPI);
    s.librariesStep[kStepObjectTools] = true;

    GcwtLayer::Initialize();
    s.librariesStep[kStepSealtools] = true;
    GcwCertifyWorkflowInterface::GetInstance().InstallClient(new GPrSMClient);

    GPathName networkFolder = info.GetNetworkLibraryFolder();
    if (networkFolder.IsEmpty() && !info.GetProgramFolder().IsEmpty() &&
        GFileSystemBase::TryFolderExists(info.GetProgramFolder()))
        networkFolder = info.GetProgramFolder();
    if (!networkFolder.IsEmpty()) SetNetworkLibraryPath(networkFolder);
    InitializeNetworkLayer(0);
    s.librariesStep[kStepNetworkLayer] = true;
    InitializeSealmarkServiceLayer();
    s.librariesStep[kStepSealmarkService] = true;
    StartVariablesLayer(kGvXmlVariableLayer);
    s.librariesStep[kStepXmlVariables] = true;

    s.librariesStarted = true;
}

void StopEngineLibraries() {
    EngineState& s = State();
    bool* step = s.librariesStep;
    if (step[kStepXmlVariables]) StopQuietly([] { StopVariablesLayer(kGvXmlVariableLayer); });
    if (step[kStepSealmarkService]) StopQuietly([] { FinalizeSealmarkServiceLayer(); });
    if (step[kStepNetworkLayer]) StopQuietly([] { FinalizeNetworkLayer(); });
    if (step[kStepObjectTools] || s.librariesStarted) {
        // The host callbacks end with the engine: a next start begins without them.
        GFunctor<GCCallbackChangeColor>::SetFunctor(nullptr);
        GFunctor<GOCallbackCheckOPI>::SetFunctor(nullptr);
        GFunctor<GOCallbackChangeOPI>::SetFunctor(nullptr);
        GFunctor<GOFileCheckOPI>::SetFunctor(nullptr);
        GOVChangeLogger::SetInstance(nullptr);
        GOVBBoxLogger::SetInstance(nullptr);
        GOVActor::SetInstance(nullptr);
        GOErrorReporter::SetInstance(nullptr);
    }
    if (step[kStepXMLReportLayer]) StopQuietly([] { FinalizeXMLReportLayer(); });
    if (step[kStepSealtools]) StopQuietly([] { GcwtLayer::Finalize(); });
    if (step[kStepReportLayer]) StopQuietly([] { FinalizeReportLayer(); });
    for (; s.fontManagersPushed > 0; --s.fontManagersPushed)
        StopQuietly([] { GOFontFileManager::GetInstance().Pop(); });
    if (step[kStepDocmodel]) StopQuietly([] { GODocmodelLayer::Finalize(); });
    if (step[kStepTypeface]) StopQuietly([] { GFTypefaceLayer::Finalize(); });
    if (step[kStepDocio]) StopQuietly([] { GADocioLayer::Finalize(); });
    if (step[kStepInkworks]) StopQuietly([] { GCInkworksLayer::Finalize(); });
    // The environment (special paths, string pools) stays for the next start; whether the
    // temporary folder is ours to empty is remembered until the stop has emptied it.
    for (unsigned i = kStepInkworks; i < kNumLibrarySteps; ++i) step[i] = false;
    s.librariesStarted = false;
}

void CreateConfigurationManagerStep() {
    GPrConfigurationManager::CreateInstance();
    State().configurationManager = true;
}

void DestroyConfigurationManagerStep() {
    if (!State().configurationManager) return;
    GPrConfigurationManager::DestroyInstance();
    State().configurationManager = false;
}

void InstallProgressCenterStep() {
    InstallProgressCenter();
    State().progressCenter = true;
}

void RemoveProgressCenterStep() {
    if (!State().progressCenter) return;
    RemoveProgressCenter();
    GProgressCenter::SetInstance(new GDefaultProgressCenter);
    State().progressCenter = false;
}

void CreateEngineFacade() {
    EngineState& s = State();
    if (s.facade) return;
    try {
        s.facade = std::make_unique<GPrInterface>();
    } catch (const GException&) {
        throw GDCException(kDCErrorFacadeNotCreated);
    }
}

void SetUpColorDefaults() {
    EngineState& s = State();
    GPathName xyz = GFileSystemBase::GetSpecialPath(kGPrPathXYZProfile);
    GPrExceptionLocation(xyz).Run([&] {
        if (xyz.IsEmpty() || !GFileSystemBase::TryFileExists(xyz)) throw GDCException(kDCErrorNoXYZProfile);
        if (!GFileSupportBase::FileIsOfType(xyz, GTypeEnums::kICCProfile)) throw GDCException(kDCErrorNotAnICCProfile);
        GCICCProfileRef profile = GCICCProfileCache::GetInstance().GetProfile(xyz);
        if (!profile->IsValid()) throw GDCException(kDCErrorNotAnICCProfile);
        if (profile->GetICCColorSpace() != GCColorManipulationEnums::kColorXYZ)
            throw GDCException(kDCErrorWrongICCColorSpace);
        GCColorManipulation::GetInstance().SetXYZICCProfile(profile);
    });

    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    colour.PushLevel();
    s.colourLevelPushed = true;
    std::vector<int32_t> engines = colour.GetAvailableEngineTypes();
    for (int32_t drop :
         {int32_t(GCColorManipulationEnums::kEngineNoConversion), int32_t(GCColorManipulationEnums::kEngineDefault)}) {
        auto it = std::find(engines.begin(), engines.end(), drop);
        if (it != engines.end()) engines.erase(it);
    }
    colour.SetLevelEngineType(engines.empty() ? GCColorManipulationEnums::kEngineDefault : engines.front());
    colour.SetLevelCMMEnabled(GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kCategoryContent);
    colour.SetLevelCMMEnabled(GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kCategoryImages);
}

void DeleteEngineFacade() {
    EngineState& s = State();
    if (s.colourLevelPushed) {
        GCColorManipulation::GetInstance().PopLevel();
        s.colourLevelPushed = false;
    }
    s.facade.reset();
}

void EmptyLibraryTempFolder() {
    EngineState& s = State();
    if (!s.librariesStep[kStepEnvironment]) return;
    try {
        GFileSystemBase::RemoveFolderContent(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp), -1, 10);
    } catch (const GException&) {
        GetLibraryStatus().AddWarning(kGPrWarnRemoveTempFolder);
    }
    s.librariesStep[kStepEnvironment] = false;
}

void RemoveAllEngineSpecialPaths() {
    GFileSystemBase::RemoveAllSpecialPaths();
}

void SetDefaultFileTypeToDefault() {
    GFileType::SetDefault(GFileType::GetFromUserID(GFileType::kDefault));
}

void StartPreflightEngine(GPrInitializeInfo& info) {
    if (AnyEngineStep()) {
        GetLibraryStatus().AddWarning(1012);
        return;
    }
    // The profile items this build can compile.
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    GpetRegisterPageItems();
    GpetRegisterStandardsItems();
    // The services of the PDF reports that the report layer starts and stops with itself.
    RegisterPDFReportLayerServices();
    try {
        EnterEngineResourcePaths(info);
        StartEngineLibraries(info);
        CreateConfigurationManagerStep();
        InstallProgressCenterStep();
        CreateEngineFacade();
        SetUpColorDefaults();
    } catch (const GException& e) {
        GPrLibraryStatus& status = GetLibraryStatus();
        if (auto* engine = dynamic_cast<const GDCException*>(&e)) status.AddError(engine->GetErrorID());
        status.SetMessages(e);
        // A start that fails stops everything it started, each library by its own step
        // flag and also when the facade or the colour defaults fail: a worker runs one job
        // after another in one process, and a half-started engine (libraries counted as
        // started, a facade without colour defaults) would make the next job's start a
        // no-op (warning 1012) over an engine that cannot work. The error still goes to the
        // caller unchanged.
        StopPreflightEngine();
        throw;
    } catch (...) {
        StopPreflightEngine();
        GRethrowAsGException();
    }
}

void StopPreflightEngine() {
    StopQuietly([] { DeleteEngineFacade(); });
    StopQuietly([] { DestroyConfigurationManagerStep(); });
    StopEngineLibraries();
    StopQuietly([] { RemoveProgressCenterStep(); });
    EmptyLibraryTempFolder();
}
