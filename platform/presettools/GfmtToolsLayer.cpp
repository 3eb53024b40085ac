/*
 * Counts starts and stops of the preset tools and, in between, owns one database tool per file
 * type, keyed by the type's address.
 */
#include "GfmtToolsLayer.h"

#include <map>

#include "GfmLayer.h"

namespace {
int gStartCount = 0;
std::map<const GFileType*, std::unique_ptr<GfmtFileDatabaseTool>>* gTools = nullptr;
}  // namespace

void GfmtToolsLayer::Initialize() {
    if (gStartCount++ > 0) return;
    GfmLayer::Initialize();
    gTools = new std::map<const GFileType*, std::unique_ptr<GfmtFileDatabaseTool>>;
}

void GfmtToolsLayer::Finalize() {
    // A stop without a start is ignored; after two starts, the first stop just lowers the count to
    // 1.
    if (gStartCount == 0 || --gStartCount > 0) return;
    // The tools are deleted while the file manager is still running, the reverse of the start
    // order.
    delete gTools;
    gTools = nullptr;
    GfmLayer::Finalize();
}

bool GfmtToolsLayer::IsInitialized() {
    return gStartCount > 0;
}

GfmtFileDatabaseTool* GfmtToolsLayer::GetFileDatabaseTool(const GFileType* type) {
    if (!gTools) return nullptr;
    auto it = gTools->find(type);
    return it == gTools->end() ? nullptr : it->second.get();
}

GfmtFileDatabaseTool* GfmtToolsLayer::AddFileDatabaseFolder(const GFileType* type, const GPathName& folder) {
    if (!gTools) return nullptr;
    // A new type gets an empty slot here, filled by the next line; a known type keeps its tool and
    // earlier folders.
    auto& tool = (*gTools)[type];
    if (!tool) tool = std::make_unique<GfmtFileDatabaseTool>(type);
    tool->GetDatabase().AddFolder(folder);
    tool->GetDatabase().Refresh();
    return tool.get();
}
