#include "GcwtCertifiedDocumentTool.h"

#include "GcwCoreLayer.h"

GcwtCertifiedDocumentToolManager& GcwtCertifiedDocumentToolManager::GetInstance() {
    static GcwtCertifiedDocumentToolManager* instance =
        new GcwtCertifiedDocumentToolManager;  // lives until the process ends
    return *instance;
}

GcwtCertifiedDocumentTool* GcwtCertifiedDocumentToolManager::GetTool(const GADoc& doc) {
    // Tools of closed documents are dropped first, so a new document never meets an old tool.
    for (auto it = fTools.begin(); it != fTools.end();) {
        if (!it->first.IsValid())
            it = fTools.erase(it);
        else
            ++it;
    }
    if (!GcwDocumentData::IsCertified(doc)) return nullptr;
    GADoc processed = doc;
    GcwDocumentData::BeginProcessingSession(processed, GcwCoreLayer::GetOperatorInfo(), GcwCoreLayer::GetSystemInfo());
    auto& tool = fTools[doc];
    if (!tool) tool = std::make_unique<GcwtCertifiedDocumentTool>(doc);
    return tool.get();
}
