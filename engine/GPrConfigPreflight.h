#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GPathName.h"
#include "GString.h"
#include "GPrCertifiedWFParams.h"
#include "GcwRecords.h"

class GPrConfig;

// The preflight part of a configuration: report language and units, folders, report
// defaults, operator, system and registration records, certification parameters and the
// settings of the online certification service. Every setter refuses (GDCException 2216)
// while the configuration is locked and changes nothing then; while the configuration is
// current, it applies its value to the process-wide service at once.
//
// The online service's host, server user and server password are credentials: their
// defaults come from the application preferences (section "SealmarkService", keys "Host",
// "ServerUser", "ServerPassword"; empty when not set), never from the program; they are
// kept as bytes, handed only to the service settings and never logged or written out.
class GPrConfigPreflight {
public:
    explicit GPrConfigPreflight(GPrConfig* owner = nullptr);
    // A copy is never current; it takes the locked flag and every setting.
    GPrConfigPreflight(const GPrConfigPreflight& other);
    GPrConfigPreflight& operator=(const GPrConfigPreflight& other);
    virtual ~GPrConfigPreflight() = default;

    bool IsCurrent() const { return fCurrent; }
    bool IsLocked() const { return fLocked; }
    void CheckNotLocked() const;

    void SetUnits(int32_t unit);
    int32_t GetUnits() const { return fUnits; }
    // The language must be available (after the language files are read): else 2213.
    void SetLanguage(const GString& language);
    const GString& GetLanguage() const { return fLanguage; }
    // Empty: the library's temporary folder. A folder that neither exists nor can be made
    // adds library warning 1001 and keeps the old value.
    void SetTempFolder(const GPathName& folder);
    const GPathName& GetTempFolder() const { return fTempFolder; }
    void SetReportHelpURLTemplate(const GString& urlTemplate);
    const GString& GetReportHelpURLTemplate() const { return fHelpURLTemplate; }
    // The file must exist: else 2018.
    void SetReportLayoutFile(const GPathName& file);
    const GPathName& GetReportLayoutFile() const { return fReportLayoutFile; }
    void SetMaxReportItems(int32_t count);
    int32_t GetMaxReportItems() const { return fMaxReportItems; }

    void SetOperatorInfo(const GcwPersonalInfo& info);
    const GcwPersonalInfo& GetOperatorInfo() const { return fOperator; }
    void SetSystemInfo(const GcwSystemInfo& info);
    const GcwSystemInfo& GetSystemInfo() const { return fSystem; }
    void ApplyOperatorInfo();
    void ApplySystemInfo();
    void SetRegistrationInfo(const GcwRegistrationInfo& info);
    void SetRegistrationText1(const GString& text);
    void SetRegistrationText2(const GString& text);
    void SetRegistrationText3(const GString& text);
    const GcwRegistrationInfo& GetRegistrationInfo() const { return fRegistration; }
    void ApplyRegistrationInfo();

    void SetCertifiedWFParams(std::unique_ptr<GPrCertifiedWFParams> params);
    // Made with its defaults on first use; never fails, also when locked.
    GPrCertifiedWFParams& GetCertifiedWFParams();
    void ResetCertifiedWFParams();
    void ResetCertifiedWFParamsToUncertify();

    void SetSealmarkHost(const GString& host);
    void SetSealmarkPort(int32_t port);
    void SetSealmarkServerUser(const GString& user);
    void SetSealmarkServerPassword(const GString& password);
    void SetSealmarkTimeout(int32_t seconds);
    void SetSealmarkUserName(const GString& name);
    void SetSealmarkUserEmail(const GString& email);
    const GBuffer& GetSealmarkHost() const { return fSealmarkHost; }
    int32_t GetSealmarkPort() const { return fSealmarkPort; }
    const GBuffer& GetSealmarkServerUser() const { return fSealmarkServerUser; }
    bool HasSealmarkServerPassword() const { return !fSealmarkServerPassword.IsEmpty(); }
    int32_t GetSealmarkTimeout() const { return fSealmarkTimeout; }
    const GString& GetSealmarkUserName() const { return fSealmarkUserName; }
    const GString& GetSealmarkUserEmail() const { return fSealmarkUserEmail; }
    void ApplySealmarkSettings();

    // The variable-set file whose values the runs of this configuration use.
    const GPathName& GetVariableSetFile() const { return fVariableSetFile; }
    void ApplyVariableSetFile();

    // Set by the configuration manager when every configuration must rebuild its visitor table.
    void MarkInvalidated() { fInvalidated = true; }
    bool IsInvalidated() const { return fInvalidated; }
    void ClearInvalidated() { fInvalidated = false; }

    // Activation: the current flag is set and every setting is applied, in a fixed order.
    void Activate();
    void Deactivate() { fCurrent = false; }
    void SetLocked(bool locked) { fLocked = locked; }

    // The value handed to the report writers for "MaxNumReportItems".
    static constexpr const char* kReportPrefSection = "TarvexReport";
    static constexpr const char* kMaxReportItemsKey = "MaxNumReportItems";

private:
    bool IsCurrentConfig() const;
    void ApplyConnection();
    void ApplyMaxReportItems();
    void CopySettings(const GPrConfigPreflight& other);

    GPrConfig* fOwner;
    bool fCurrent = false;
    bool fLocked = false;
    int32_t fUnits = 0;
    GcwRegistrationInfo fRegistration;
    GcwPersonalInfo fOperator;
    GcwSystemInfo fSystem;
    std::unique_ptr<GPrCertifiedWFParams> fCertifiedWFParams;
    GBuffer fSealmarkHost;
    int32_t fSealmarkPort = 21;
    GBuffer fSealmarkServerUser;
    GBuffer fSealmarkServerPassword;
    int32_t fSealmarkTimeout = 3;
    GString fSealmarkUserName;
    GString fSealmarkUserEmail;
    GPathName fTempFolder;
    GString fLanguage = GString("enUS");
    GString fHelpURLTemplate;
    GPathName fReportLayoutFile;
    int32_t fMaxReportItems = -1;
    GPathName fVariableSetFile;
    bool fInvalidated = true;

    friend class GPrConfig;
};
