/*
 * Finds the folder for a resource name: an explicit setting first, then the process's resources
 * folder, then a path built from the environment or the current directory. The settings are shared
 * by the whole process and guarded by one mutex.
 */
#include "GFResourceFolders.h"

#include <cstdlib>

#include "GFileSystemBase.h"
#include <map>
#include <mutex>

namespace {
std::mutex gFoldersMutex;
// Hands out a reference to the shared map, so callers must hold gFoldersMutex for as long as they
// use it.
std::map<std::string, GPathName>& Overrides() {
    static std::map<std::string, GPathName> m;
    return m;
}
}  // namespace

GPathName GFResourceFolders::GetFolder(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(gFoldersMutex);
        const auto it = Overrides().find(name);
        if (it != Overrides().end()) return it->second;
    }
    // The resources folder of the process (special path 11), else the program folder's.
    const GPathName resources = GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
    if (!resources.IsEmpty()) return resources.Child(name.c_str());
    const char* root = std::getenv("QX_PROG_ZELKOR_V161");
    // An empty variable counts as unset.
    std::filesystem::path base = root && *root ? std::filesystem::path(root) : std::filesystem::current_path();
    return GPathName(base / "dat" / "Resources" / name);
}

void GFResourceFolders::SetFolder(const std::string& name, const GPathName& folder) {
    std::lock_guard<std::mutex> lock(gFoldersMutex);
    Overrides()[name] = folder;
}

void GFResourceFolders::Reset() {
    std::lock_guard<std::mutex> lock(gFoldersMutex);
    Overrides().clear();
}
