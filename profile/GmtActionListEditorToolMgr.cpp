/*
 * Holds the single editor tool manager between its creation and deletion, and looks up exception
 * texts in the string pool, where RegisterEditorToolTexts must have put them first.
 */
#include "GmtActionListEditorToolMgr.h"

#include <memory>

#include "GStringPool.h"

namespace {

std::unique_ptr<GmtActionListEditorToolMgr>& Instance() {
    static std::unique_ptr<GmtActionListEditorToolMgr> manager;
    return manager;
}

const GStringPoolEntry kEditorToolTexts[] = {
    {GmtSimpleException::kProfileTooRecent, "The version of the Preflight Profile is too recent."},
};

}  // namespace

void GmtActionListEditorToolMgr::RegisterEditorTool(void* tool) {
    fTools.Add(tool);
    Notify(0);
}

void GmtActionListEditorToolMgr::UnregisterEditorTool(void* tool) {
    const long at = fTools.Find(tool);
    // A tool registered twice stays listed once after one removal.
    if (at >= 0) fTools.RemoveAt(static_cast<size_t>(at));
    Notify(0);
}

void CreateEditorToolManager() {
    // A second call destroys the previous manager with its tool table, so pointers from
    // GetEditorToolManager must not be kept across it.
    Instance() = std::make_unique<GmtActionListEditorToolMgr>();
}

void DeleteEditorToolManager() {
    Instance().reset();
}

GmtActionListEditorToolMgr* GetEditorToolManager() {
    return Instance().get();
}

void RegisterEditorToolTexts() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kEditorToolTexts);
}

GString GmtSimpleException::GetDescription() const {
    return GStringPool::GetInstance().GetString(GetExceptionID());
}

GString GmtSimpleException::GetFullDescription() const {
    return GStringPool::GetInstance().GetString(GetExceptionID());
}
