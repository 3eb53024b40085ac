#pragma once
#include <map>
#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GPathName.h"
#include "GPreferences.h"
#include "GStream.h"
#include "GString.h"
#include "GVariableSubstitutionImp.h"
#include "GfmFile.h"
#include "GfmFileBaseFactory.h"
#include "GfmFileProperties.h"

class GmAcquiredProfile;
class GmProfile;

// A profile comparison configuration: the preflight profiles a certified document must meet
// and the rule for meeting them. Stored as a preference file of file type 31:
//   "ConfigProperties": "ConfigName", "ConfigDescription", "CompareMethod"
//     ("MustHaveAtLeastOneOfTheProfiles" or "MustHaveAllOfTheProfiles"),
//     "StricterProfilesAllowed", "AdditionalProfilesAllowed" ("true"/"false"), "NumProfiles";
//   "ProfileConfig": "Profile0" … one text dictionary per profile holding "ProfilePath".
class GsmProfileCompareConfig : public GfmFileProperties {
public:
    enum CompareMethod : int32_t { kAtLeastOneProfile = 0, kAllProfiles = 1 };

    // A new configuration: valid, unchanged, at least one profile, stricter and additional
    // profiles allowed, no profiles, named "Untitled".
    GsmProfileCompareConfig();
    ~GsmProfileCompareConfig() override;

    const GFileType* GetType() const override;
    bool IsValid() const override { return fValid; }
    bool HasChanged() const override { return fChanged; }
    void GetName(GString& out) const override { out = fName; }
    void SetName(const GString& name) override;
    void GetAuthor(GString&) const override {}
    void GetCompany(GString&) const override {}
    void GetDescription(GString& out) const override { out = fDescription; }
    void SetDescription(const GString& description) override;
    void GetLastChangedDate(GDateTime&) const override {}

    int32_t GetCompareMethod() const { return fCompareMethod; }
    void SetCompareMethod(int32_t method);
    bool GetStricterProfilesAllowed() const { return fStricterAllowed; }
    void SetStricterProfilesAllowed(bool allowed);
    bool GetAdditionalProfilesAllowed() const { return fAdditionalAllowed; }
    void SetAdditionalProfilesAllowed(bool allowed);

    const std::vector<std::unique_ptr<GmAcquiredProfile>>& GetProfiles() const { return fProfiles; }
    const std::vector<GPathName>& GetProfilePaths() const { return fPaths; }
    // Takes the profile: 0 added; 1 not a valid profile, 2 its file is listed already, 3 it
    // uses variables (in these cases the profile is dropped).
    int32_t AddProfile(std::unique_ptr<GmAcquiredProfile> profile);
    // Removes the profile at the index (and its path); an index out of range changes nothing.
    void RemoveProfile(size_t index);

    // Writes the configuration into the module and marks it unchanged.
    void WriteToPrefs(GPrefModule& prefs);
    // Reads the configuration from the module; it is valid only when every key is there.
    void ReadFromPrefs(const GPrefModule& prefs);

private:
    bool fValid = true;
    bool fChanged = false;
    int32_t fCompareMethod = kAtLeastOneProfile;
    bool fStricterAllowed = true;
    bool fAdditionalAllowed = true;
    std::vector<GPathName> fPaths;
    std::vector<std::unique_ptr<GmAcquiredProfile>> fProfiles;
    GString fName;
    GString fDescription;
};

// The configuration file of the preset store: reads the configuration when made on a path
// (a file that is not a preference file, or one that cannot be read, gives no configuration).
class GsmProfileCompareConfigFile : public GfmFile {
public:
    // read false: a new, empty configuration on the path.
    GsmProfileCompareConfigFile(const GPathName& path, bool read);
    ~GsmProfileCompareConfigFile() override;

    GfmFileProperties* GetFileProperties() override { return fConfig.get(); }
    const GfmFileProperties* GetFileProperties() const override { return fConfig.get(); }
    bool IsValid() const override { return fConfig && fConfig->IsValid(); }
    // Writes a valid, changed configuration to the path; true in every case.
    bool Save() override;

    GsmProfileCompareConfig* GetConfig() { return fConfig.get(); }
    const GsmProfileCompareConfig* GetConfig() const { return fConfig.get(); }

private:
    std::unique_ptr<GPrefFileModule> fPrefs;
    std::unique_ptr<GsmProfileCompareConfig> fConfig;
};

class GsmAcquiredProfileCompareConfig : public GfmAcquiredFileT<GsmProfileCompareConfigFile> {
public:
    using GfmAcquiredFileT::GfmAcquiredFileT;
    GsmProfileCompareConfigFile& GetConfigFile() { return GetTypedFile(); }
};

// The preset store's client for file type 31.
class GsmProfileCompareConfigFileFactory
    : public GfmFileBaseFactoryClientT<GsmProfileCompareConfigFile, GsmAcquiredProfileCompareConfig> {};

// Profile paths inside the default profile collection are stored with the variable
// "%BrenmoorDefaultPDFProfileCollection%", so that they follow the installation.
class GsmVariableSubstitutionImp : public GVariableSubstitutionImp {
public:
    GsmVariableSubstitutionImp() : GVariableSubstitutionImp(-1) {}
    GString ToVariables(const GString& text) const override;
    GString FromVariables(const GString& text) const override;
};

// True when both profiles have the same name and the first, compared as candidate with the
// second, is equal to it.
bool ProfilesAreSame(const GmProfile& first, const GmProfile& second);

// A text dictionary: "#BEGINDICT", one line "\"key\" \"value\"" per entry, "#ENDDICT".
bool ReadTextDict(std::map<GBuffer, GString>& dict, GBin2TextStream& stream);
void WriteTextDict(const std::map<GBuffer, GString>& dict, GText2BinStream& stream);
