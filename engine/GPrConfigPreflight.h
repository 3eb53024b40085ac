#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GDateTime.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GString.h"
#include "GStringPool.h"
#include "GPrCertifiedWFParams.h"
#include "GmActionListFile.h"
#include "GmProfileFile.h"
#include "GcwRecords.h"

class GPrConfig;
class GmAcquiredActionList;
class GmAcquiredProfile;
class GmActionList;
class GmProfile;
class GOVisitorBase;
struct GpetCompileFacts;
class GpetReadItems;
struct GpetVariableContext;

// Variable name -> description of the variables a configuration lacks.
using GPrMissingVariables = GDict<GString, GLngString, GStringHash>;

// The error ids of a configuration check: written into an array of a given capacity
// (-1 unlimited), or only counted when there is no array. Writing at the position equal
// to the capacity raises GDCException 2204.
class GPrConfigurationErrors {
public:
    GPrConfigurationErrors(int32_t* ids, int32_t capacity) : fIds(ids), fCapacity(ids ? capacity : -1) {}
    void Add(int32_t id);
    int32_t GetCount() const { return fCount; }

private:
    int32_t* fIds;
    int32_t fCapacity;
    int32_t fCount = 0;
};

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
    virtual ~GPrConfigPreflight();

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
    void MarkInvalidated();
    bool IsInvalidated() const { return fInvalidated; }
    void ClearInvalidated() { fInvalidated = false; }

    // Activation: the current flag is set and every setting is applied, in a fixed order.
    void Activate();
    void Deactivate() { fCurrent = false; }
    void SetLocked(bool locked) { fLocked = locked; }

    // --- What a run executes: profile, action lists, variable set, visitor table, checks.

    // Copies the profile (a version-2 profile is brought up to date in the copy).
    void SetProfile(const GmProfile& profile);
    // Takes the profile as it is, without a copy, shared with the caller, who changes it no
    // more while the configuration holds it (the configuration never changes it either). A
    // version-2 profile, which is brought up to date when taken, is copied (SetProfile).
    void ShareProfile(std::shared_ptr<GmAcquiredProfile> profile);
    // Locked or not a valid profile file: false, nothing changes.
    bool SetProfileFile(const GPathName& file);
    void AddActionList(const GmActionList& list);
    bool AddActionListFile(const GPathName& file);
    // An absolute path of an existing file (else 2018), tried as a profile, then as an
    // action list (neither: 2201). Locked: 2216.
    bool AddFile(const GPathName& file);
    // 1 the action lists, 2 the profile; any other kind 2211. Locked: 2216.
    void RemoveByKind(int32_t kind);
    void RemoveAllActionLists();
    void RemoveProfile();
    void RemoveProfileAndActionLists();
    // The held profile when it is valid, else null.
    GmProfile* GetProfile() const;
    const GPathName& GetProfileFile() const { return fProfileFile; }
    GTable<GmActionList*> GetActionLists() const;
    size_t GetNumActionLists() const { return fActionLists.size(); }
    // Re-reads the profile and action-list files that changed on disk since they were taken.
    void ReloadChangedFiles();
    bool IsProfileFileChanged() const;
    bool IsActionListFileChanged(size_t index) const;
    // Whether the run has work besides the profile (action lists or host callbacks) and
    // whether that work changes the document (action-list visitors of the types change 1,
    // 5 and 6, or the OPI change callback).
    void GetActionSummary(bool& hasWork, bool& changesDocument, bool* containsAction2101 = nullptr);

    // Locked: 2216; no such file: 2018; not a variable set: 3501.
    void SetVariableSetFile(const GPathName& file);
    void ClearVariableSetFile();
    bool HasVariableSetFile() const { return !fVariableSetFile.IsEmpty(); }
    void CollectVariableNames(GTable<GString>& out);
    bool UsesVariables();
    // IsProfileSupported(GetProfile(), false, true); false without a profile. Read with the
    // variable names (one reading of the items gives both) and kept as long as they are,
    // while the configuration is not invalidated.
    bool IsConfiguredProfileSupported();

    // The visitor table of one run: [certification removal] [pre-visitors] [action lists]
    // select-all [OPI change] [OPI check], then the profile's visitors or select-all, page
    // and filter informs. 0 or an engine error id; a failure leaves the table empty.
    // profileOut gets the profile the table was built from. With profileDeferred, a table
    // built from the configured profile as it is (no variables) leaves profileOut alone and
    // sets *profileDeferred: the caller copies the configured profile when it needs it.
    int32_t BuildRunVisitorTable(GOVTable& table, bool documentCertified, GTable<GOVisitorBase*>& preVisitors,
                                 GpetVariableContext* context, GmProfile* profileOut, bool* profileDeferred = nullptr);
    int32_t CompileVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut);
    int32_t AppendCachedVisitors(GOVTable& table, GmProfile* profileOut);
    // The profile a table built without variables runs: a copy of the configured profile with
    // its date written into out (out stays as it is without a configured profile).
    void CopyConfiguredProfile(GmProfile& out) const;
    int32_t RebuildVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut);
    const GOVTable& GetCachedTable() const { return fCachedTable; }
    // How often the cached table was compiled (for tests of the cache).
    long GetCompileCount() const { return fCompileCount; }

    // The preflight configuration's error ids in the fixed order 3605, 3204, 3606, 3201,
    // 3501, 3502, 3503, 3603, 3604. Results are kept until something changes.
    void CheckConfiguration(GPrConfigurationErrors& errors, GPrMissingVariables* missing);
    void CheckConfiguration(int32_t* ids, int32_t& count, GPrMissingVariables* missing);

    // The value handed to the report writers for "MaxNumReportItems".
    static constexpr const char* kReportPrefSection = "TarvexReport";
    static constexpr const char* kMaxReportItemsKey = "MaxNumReportItems";

private:
    bool IsCurrentConfig() const;
    // Stores a setting (raises when the configuration is locked) and, when this is the
    // current configuration, applies it at once.
    template <class Field, class Value, class Apply>
    void StoreSetting(Field& field, const Value& value, Apply apply) {
        CheckNotLocked();
        field = value;
        if (IsCurrentConfig()) apply();
    }
    void ApplyConnection();
    void ApplyMaxReportItems();
    void CopySettings(const GPrConfigPreflight& other);
    void CopyRunState(const GPrConfigPreflight& other);
    void ReplaceProfile(std::shared_ptr<GmAcquiredProfile> profile, const GPathName& file);
    int32_t CheckActionListSyntax();
    // The select-all that follows the action lists, then the host's OPI change and OPI check
    // visitors when their callbacks are installed.
    void AppendStandardVisitors(GOVTable& table);
    // The check's results of the table a run would get. supported: whether the configured
    // profile is supported, when the check already knows (see GpetCompileFacts).
    void ComputeTableResults(std::optional<bool> supported);
    // Compiles the cached table (runs without variables) and notes what it was built for.
    void RebuildCachedTable(std::optional<bool> supported = std::nullopt);
    // forCache: the table is the cached table, which takes the compiled visitors over (every
    // run gets clones of them); a run's own table gets clones as the public CompileVisitors.
    int32_t CompileVisitors(GpetVariableContext* context, GOVTable& table, GmProfile* profileOut,
                            const GpetCompileFacts& facts, bool forCache);
    int32_t CreateAllActionListVisitors(GpetVariableContext* context, GTable<GOVisitorBase*>& visitors);

    struct ActionListEntry {
        std::unique_ptr<GmAcquiredActionList> list;
        GDateTime stamp;
        GPathName file;
    };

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

    // Owned, or shared with the caller of ShareProfile.
    std::shared_ptr<GmAcquiredProfile> fProfile;
    // Set while a profile was given, also when its file no longer reads as one.
    bool fHasProfileHolder = false;
    GDateTime fProfileStamp;
    GPathName fProfileFile;
    std::vector<ActionListEntry> fActionLists;
    GOVTable fCachedTable;
    // The result of the cached table's compilation (0: it can be run).
    int32_t fCachedResult = 0;
    // The host callbacks installed when the cached table was compiled and when the check
    // results were computed (bits; -1 never).
    int32_t fCachedCallbacks = -1;
    int32_t fCheckedCallbacks = -1;
    bool fActionListsChanged = true;
    bool fProfileChanged = true;
    bool fVariableSetChanged = true;
    bool fNothingToRun = false;
    bool fProfileInvalid = false;
    bool fProfileNotSupported = false;
    bool fActionListInvalid = false;
    bool fTableEmpty = false;
    bool fSyntaxError = false;
    bool fVariableSetInvalid = false;
    bool fNoVariableSet = false;
    bool fVariablesMissing = false;
    GPrMissingVariables fMissingVariables{5};
    bool fNamesDirty = true;
    GTable<GString> fVariableNames;
    // Whether the profile is supported, when read with the names (IsConfiguredProfileSupported).
    std::optional<bool> fProfileSupported;
    // The profile's items as read with the names, until the cached table's compilation takes
    // them (after fProfile: they go first).
    std::unique_ptr<GpetReadItems> fReadItems;
    long fCompileCount = 0;

    friend class GPrConfig;
};
