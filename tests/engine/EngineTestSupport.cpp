#include "EngineTestSupport.h"

#include <cstdlib>
#include <fstream>

#include "GFileSystemBase.h"
#include "GPrLibraryEnvironment.h"

namespace fs = std::filesystem;

EngineTempDir::EngineTempDir()
{
    char pattern[] = "/tmp/engine_test_XXXXXX";
    fPath = mkdtemp(pattern);
}

EngineTempDir::~EngineTempDir()
{
    std::error_code ec;
    fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fPath, ec);
}

fs::path AssembledResources() { return fs::path(TARVEX_BINARY_DIR) / "dat" / "Resources"; }

fs::path CopyResources(const fs::path& where)
{
    fs::path copy = where / "Resources";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(AssembledResources())) {
        fs::path target = copy / entry.path().filename();
        if (entry.path().filename() == "ICC" || entry.path().filename() == "ReportTemplates")
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(fs::canonical(entry.path()), target);
    }
    return copy;
}

void IsolateEngineEnvironment(const fs::path& scratch)
{
    fs::create_directories(scratch / "prefs");
    fs::create_directories(scratch / "systemtemp");
    GFileSystemBase::SetSpecialPath(kGPrPathPreferencesRoot, GPathName(scratch / "prefs"));
    GFileSystemBase::SetSpecialPath(kGPrPathLibraryTemp, GPathName(scratch / "systemtemp"));
    GetLibraryStatus().Clear();
}

void FillStartRecord(GPrInitializeInfo& info, const fs::path& resources, const fs::path& tempLocation)
{
    info.SetTempFolder(GPathName(tempLocation));
    info.GetResourceLocation()->SetResourcesFolder(GPathName(resources));
    GPrProductInfo* product = info.GetProductInfo();
    product->SetProductName(GString("Orbweave"));
    product->SetApplicationName(GString("TarvexTask"));
    product->SetVersion(GString("16.1.1"));
    product->SetProductCode(GString("OW"));
}

std::string IccHeaderColorSpace(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[20] = {0};
    in.read(head, 20);
    return std::string(head + 16, 4);
}
