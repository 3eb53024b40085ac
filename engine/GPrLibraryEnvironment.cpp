#include "GPrLibraryEnvironment.h"

#include "GDCException.h"
#include "GFileSystemBase.h"

#include <cstdlib>

#include <sys/stat.h>

long GPrLibraryStatus::GetLastMessageID() const {
    if (!fErrors.IsEmpty()) return fErrors.Last();
    if (!fWarnings.IsEmpty()) return fWarnings.Last();
    return 0;
}

void GPrLibraryStatus::SetMessages(const GException& e) {
    fMessage = e.GetFullDescription();
    GStringPool::TempLanguageForcer english(GBuffer("enUS"));
    fEnglishMessage = e.GetFullDescription();
}

void GPrLibraryStatus::Clear() {
    fMessage.Clear();
    fEnglishMessage.Clear();
    fErrors.Clear();
    fWarnings.Clear();
}

GPrLibraryStatus& GetLibraryStatus() {
    static GPrLibraryStatus* status = new GPrLibraryStatus;  // lives until the process ends
    return *status;
}

namespace {
// The base framework's own temporary folder: what special path -2 held before the engine
// first entered its folder there. Later starts build their default on it again instead of on
// the previous start's folder.
GPathName gBaseTemp;
GPathName gEnteredTemp;

GPathName BaseTempFolder() {
    GPathName current = GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp);
    if (!current.IsEmpty() && current != gEnteredTemp) gBaseTemp = current;
    if (gBaseTemp.IsEmpty()) return GFileSystemBase::GetSpecialPath(GFileSystemBase::kSystemTempFolder);
    return gBaseTemp;
}

// Whether the folder last entered was made by the start that entered it (and so is empty).
bool gEnteredTempIsNew = false;

// Creates the folder when missing and proves it writable with a test file. A GException in
// either step fails the test; a false result of creating or removing the test file does not.
// `made` tells whether the folder was made here.
bool TryUseFolder(const GPathName& folder, bool& made) {
    made = false;
    try {
        // Made at once where its parent is: a folder made here is new and empty. Otherwise
        // (it is there already, or a parent is missing) it is looked at and made as before.
        made = ::mkdir(folder.GetNativePath().c_str(), 0777) == 0;
        if (!made && !GFileSystemBase::TryFolderExists(folder)) GFileSystemBase::CreateFolder(folder);
        GPathName probe = folder.Child(kGPrWriteTestFileName);
        // A probe left behind by a process that died in the middle of this test would make
        // the folder look unwritable (a folder just made holds none).
        if (!made) GFileSystemBase::TryToRemoveFile(probe);
        GFileSystemBase::CreateFile(probe);
        GFileSystemBase::RemoveFile(probe);
        return true;
    } catch (const GException&) {
        return false;
    }
}
}  // namespace

void SetUpLibraryTempFolder(const GPathName& tempLocation, const GString& applicationName,
                            const GString& tempFolderName) {
    GPathName fallback = BaseTempFolder();
    if (!applicationName.IsEmpty()) fallback = fallback.Child(applicationName);
    fallback = fallback.Child(tempFolderName);
    GPathName chosen = tempLocation.IsEmpty() ? fallback : tempLocation.Child(tempFolderName);

    bool made = false;
    if (!TryUseFolder(chosen, made)) {
        GetLibraryStatus().AddWarning(kGPrWarnTempFolder);
        if (chosen == fallback) throw GDCException(kDCErrorTemporaryFolderUnusable);
        chosen = fallback;
        if (!TryUseFolder(chosen, made)) throw GDCException(kDCErrorTemporaryFolderUnusable);
    }
    GFileSystemBase::SetSpecialPath(kGPrPathLibraryTemp, chosen);
    gEnteredTemp = chosen;
    gEnteredTempIsNew = made;
}

bool LibraryTempFolderIsNew() {
    return gEnteredTempIsNew &&
           GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp) == gEnteredTemp;
}

GPathName GetPreferencesRoot() {
    GPathName root = GFileSystemBase::GetSpecialPath(kGPrPathPreferencesRoot);
    if (!root.IsEmpty()) return root;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && *config)
        root = GPathName(config);
    else if (home && *home)
        root = GPathName(home).Child(".config");
    else
        root = GFileSystemBase::GetSpecialPath(GFileSystemBase::kSystemTempFolder);
    root = root.Child("TarvexTask");
    GFileSystemBase::SetSpecialPath(kGPrPathPreferencesRoot, root);
    return root;
}

bool InitializeLibraryEnvironment(const GPathName& tempLocation, const GString& applicationName,
                                  const GString& tempFolderName) {
    SetUpLibraryTempFolder(tempLocation, applicationName, tempFolderName);

    GPathName resources = GFileSystemBase::GetSpecialPath(kGPrPathResources);
    GFileSystemBase::SetSpecialPath(kGPrPathResourceProfiles, resources.Child("PDF Profiles"));
    GFileSystemBase::SetSpecialPath(kGPrPathResourceActionLists, resources.Child("Action Lists"));
    GFileSystemBase::SetSpecialPath(kGPrPathResourceVariableSets, resources.Child("Variable Sets"));

    GPathName prefs = GetPreferencesRoot().Child(kGPrPrefsFolderName);
    GFileSystemBase::SetSpecialPath(kGPrPathPrefsProfiles, prefs.Child("PDF Profiles"));
    GFileSystemBase::SetSpecialPath(kGPrPathPrefsVariableSets, prefs.Child("Variable Sets"));
    GFileSystemBase::SetSpecialPath(kGPrPathPrefsActionLists, prefs.Child("Action Lists"));
    return true;
}

void EnterLibraryResourcePaths(const GPathName& programFolder, const GPathName& resourcesFolder,
                               const GPathName& languageFolder, const GPathName& xyzProfile) {
    GPrLibraryStatus& status = GetLibraryStatus();

    GPathName resources = resourcesFolder;
    if (resources.IsEmpty() || !GFileSystemBase::TryFolderExists(resources)) {
        if (!resources.IsEmpty()) status.AddWarning(kGPrWarnResourcesFolder);
        resources = programFolder.Child("Resources");
    }
    GFileSystemBase::SetSpecialPath(kGPrPathResources, resources);

    GPathName language = languageFolder;
    if (language.IsEmpty() || !GFileSystemBase::TryFolderExists(language)) {
        if (!language.IsEmpty()) status.AddWarning(kGPrWarnLanguageFolder);
        language = resources.Child("Lng");
    }
    if (GFileSystemBase::TryFolderExists(language)) {
        GFileSystemBase::SetSpecialPath(kGPrPathLanguage, language);
    } else {
        status.AddWarning(kGPrWarnNoLanguageFiles);
    }

    GPathName xyz = xyzProfile;
    if (xyz.IsEmpty() || !GFileSystemBase::TryFileExists(xyz)) {
        if (!xyz.IsEmpty()) status.AddWarning(kGPrWarnXYZProfile);
        xyz = resources.Child(kGPrXYZProfileLeaf);
    }
    if (!GFileSystemBase::TryFileExists(xyz)) {
        GDCException e(kDCErrorNoXYZProfile);
        e.SetLocationPath(xyz);
        throw e;
    }
    GFileSystemBase::SetSpecialPath(kGPrPathXYZProfile, xyz);
}
