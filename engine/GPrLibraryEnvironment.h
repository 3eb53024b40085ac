#pragma once
#include <cstdint>

#include "GContainers.h"
#include "GException.h"
#include "GPathName.h"
#include "GString.h"
#include "GStringPool.h"

// Special paths the engine enters (corekit's numbered table of well-known folders and files).
enum GPrSpecialPaths : int32_t {
    kGPrPathLibraryTemp = -2,      // the library's temporary folder
    kGPrPathPreferencesRoot = -4,  // the preferences root (corekit's own)
    kGPrPathCMap = 7,
    kGPrPathResources = 11,
    kGPrPathResourceProfiles = 17,
    kGPrPathPrefsProfiles = 18,
    kGPrPathResourceActionLists = 19,
    kGPrPathPrefsActionLists = 20,
    kGPrPathFontMetrics = 21,
    kGPrPathLanguage = 22,
    kGPrPathXYZProfile = 24,
    kGPrPathReportLayout = 26,
    kGPrPathResourceVariableSets = 50,
    kGPrPathPrefsVariableSets = 51,
    kGPrPathXML = 52,
};

// Library warning ids (never raised; collected in the library status).
enum GPrLibraryWarnings : int32_t {
    kGPrWarnTempFolder = 1001,
    kGPrWarnRemoveTempFolder = 1002,
    kGPrWarnNoLanguageFiles = 1005,
    kGPrWarnCMapFolder = 1006,
    kGPrWarnFontMetricsFolder = 1007,
    kGPrWarnReportLayoutFile = 1008,
    kGPrWarnXYZProfile = 1009,
    kGPrWarnLanguageFolder = 1011,
    kGPrWarnRenderingIntent = 1013,
    kGPrWarnNoReportLayout = 1017,
    kGPrWarnXMLFolder = 1021,
    kGPrWarnResourcesFolder = 1023,
};

// The process-wide record of what the engine's set-up met: the warning and error ids in the
// order they came, and the text of the last reported exception in the user's language and
// in English. Warnings of every engine start of the process accumulate until Clear.
class GPrLibraryStatus {
public:
    void AddWarning(long id) { fWarnings.Add(id); }
    void AddError(long id) { fErrors.Add(id); }
    long GetNumWarnings() const { return static_cast<long>(fWarnings.GetSize()); }
    long GetNumErrors() const { return static_cast<long>(fErrors.GetSize()); }
    const GTable<long>& GetWarnings() const { return fWarnings; }
    const GTable<long>& GetErrors() const { return fErrors; }
    long GetLastError() const { return fErrors.IsEmpty() ? 0 : fErrors.Last(); }
    // The last error id; with no error the last warning id; else 0.
    long GetLastMessageID() const;
    GString GetMessage(bool english) const { return english ? fEnglishMessage : fMessage; }
    // The exception's full description, once as it reads now and once in English.
    void SetMessages(const GException& e);
    void Clear();

private:
    GString fMessage;
    GString fEnglishMessage;
    GTable<long> fErrors;
    GTable<long> fWarnings;
};

GPrLibraryStatus& GetLibraryStatus();

// Registers the library's English message table and its three further texts. Registering
// again replaces the same texts (the pools do not grow).
void AddLibraryStringPools();
size_t GetLibraryMessageCount();

// Sets up the library's temporary folder (special path -2) below tempLocation (or, when that
// is empty or unusable, below the base framework's temporary folder / applicationName) and
// the preset folders of the resources and preferences folders. Raises GDCException 2008
// when no temporary folder can be created and written. Returns whether it entered -2.
bool InitializeLibraryEnvironment(const GPathName& tempLocation, const GString& applicationName,
                                  const GString& tempFolderName);
// Sets up only the temporary folder (the first step of InitializeLibraryEnvironment).
void SetUpLibraryTempFolder(const GPathName& tempLocation, const GString& applicationName,
                            const GString& tempFolderName);
// Whether the temporary folder now entered was made by the set-up that entered it: it is
// new and holds nothing yet.
bool LibraryTempFolderIsNew();
// The preferences root (special path -4). When nothing has entered it yet, it becomes
// $XDG_CONFIG_HOME (or ~/.config) / "TarvexTask".
GPathName GetPreferencesRoot();
// Enters special paths 11 (resources), 22 (language) and 24 (XYZ ICC profile). Raises
// GDCException 2013 when there is no XYZ ICC profile.
void EnterLibraryResourcePaths(const GPathName& programFolder, const GPathName& resourcesFolder,
                               const GPathName& languageFolder, const GPathName& xyzProfile);

// The file and folder names of the environment.
constexpr const char* kGPrLibraryTempFolderName = "TarvexLibraryTempFolder";
constexpr const char* kGPrWriteTestFileName = "BrenmoorTestFile.txt";
constexpr const char* kGPrPrefsFolderName = "Brenmoor Prefs Folder";
constexpr const char* kGPrXYZProfileLeaf = "ICC/Brenmoor XYZ Profile.icc";
