#include "GsmCertificationLayer.h"

#include <memory>
#include <vector>

#include "GFileType.h"
#include "GOActionRegistry.h"
#include "GNNetworkLayer.h"
#include "GfmFileBaseFactory.h"
#include "GmtPCLegacyComparator.h"
#include "GStringPool.h"
#include "GpetProfileLayers.h"
#include "GsmCheckDocCertified.h"
#include "GsmPreflightData.h"
#include "GsmProfileCompareConfig.h"
#include "GsmSealmarkService.h"

namespace {
int32_t gCertificationStarts = 0;
int32_t gServiceStarts = 0;

// Counts a stop of a layer started `starts` times: true when it was the last start (the
// layer is to be taken down); a stop without a start changes nothing.
bool GsmLastStop(int32_t& starts) {
    if (starts == 0) return false;
    return --starts == 0;
}

// The module's actions, registered while the module runs.
std::vector<std::unique_ptr<GOActionRegistrar>>& Registrars() {
    static std::vector<std::unique_ptr<GOActionRegistrar>> registrars;
    return registrars;
}

const GStringPoolEntry kCertificationStrings[] = {
    {1600000, "Conforms to Preflight Profile %1"},
    {1600002, "Conforms to Preflight Profile (no Preflight Profile set)"},
    {1600010, "Brenmoor Preflight Certificate v%1"},
    {1600020, "Untitled"},
    {1600025, "This certificate was created in a newer version of the software. It cannot be read."},
    {1600030, "Certified Preflight Profile Changed"},
    {1600040, "Not a Preflight Profile"},
    {1600041,
     "There are problems reading the selected Preflight Profile. It cannot be used as a Certified "
     "Preflight Profile."},
    {1600042, "Cannot select this Preflight Profile"},
    {1600043,
     "This Preflight Profile contains Variable Names. To use it as a Certified Preflight Profile, you must "
     "run it from the Brenmoor Processing panel of Tarvex Pro. It cannot be selected from the Sealmark "
     "Panel."},
};

}  // namespace

bool InitializeCertificationLayer() {
    if (gCertificationStarts++ > 0) return true;
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kCertificationStrings);
    InitializeProfileItemLayer();
    SetPreflightDataManager(std::make_unique<GsmPreflightDataMgr>());
    // The preflight certificate type is known to the workflow even before the engine
    // installs its client, so that certificates of this type can be read and made.
    GetPreflightCertificateTypeHandle();
    GfmFileBaseFactory::GetInstance()->SetClient(GFileType::GetFromUserID(GFileType::kProfileCompareConfig),
                                                 new GsmProfileCompareConfigFileFactory, true);
    RegisterCheckDocCertifiedStrings();
    Registrars().push_back(CreateCheckDocCertifiedRegistrar());
    // Profiles of the older formats are compared by this module; the profile framework's
    // comparison reaches it through its hook for older profiles.
    InstallLegacyProfileComparison();
    return true;
}

void FinalizeCertificationLayer() {
    if (!GsmLastStop(gCertificationStarts)) return;
    RemoveLegacyProfileComparison();
    auto& registrars = Registrars();
    while (!registrars.empty()) registrars.pop_back();
    SetPreflightDataManager(nullptr);
    FinalizeProfileItemLayer();
}

int32_t GetCertificationLayerStartCount() {
    return gCertificationStarts;
}

bool InitializeSealmarkServiceLayer() {
    if (gServiceStarts++ > 0) return true;
    if (!InitializeNetworkLayer(0)) return false;
    RegisterSealmarkServiceMessages();
    return true;
}

void FinalizeSealmarkServiceLayer() {
    if (!GsmLastStop(gServiceStarts)) return;
    FinalizeNetworkLayer();
}

int32_t GetSealmarkServiceLayerStartCount() {
    return gServiceStarts;
}

GsmSealmarkServiceSettings& GetSealmarkServiceSettings() {
    static GsmSealmarkServiceSettings settings;
    return settings;
}

void SetSealmarkServiceConnection(GsmSealmarkServiceSettings& settings, const GBuffer& host, int32_t port,
                                  const GBuffer& serverUser, const GBuffer& serverPassword, int32_t timeout) {
    settings.host = host;
    settings.port = port;
    settings.serverUser = serverUser;
    settings.serverPassword = serverPassword;
    settings.timeout = timeout;
}

void SetSealmarkServiceUserEmail(GsmSealmarkServiceSettings& settings, const GString& email) {
    settings.userEmail = email;
}
