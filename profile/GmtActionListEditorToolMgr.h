#pragma once
#include "GContainers.h"
#include "GException.h"
#include "GSubject.h"

// The registry of action-list editor tools: a process-wide subject that exists while the
// action-tools layer is started. It keeps the tools it is given (never deleting them) and
// tells its observers of every registration and removal.
class GmtActionListEditorToolMgr : public GSubject {
public:
    GmtActionListEditorToolMgr() = default;
    ~GmtActionListEditorToolMgr() override = default;

    void RegisterEditorTool(void* tool);
    // Removes the first occurrence when present; the observers are told in any case.
    void UnregisterEditorTool(void* tool);
    const GTable<void*>& GetEditorTools() const { return fTools; }

private:
    GTable<void*> fTools;
};

void CreateEditorToolManager();
void DeleteEditorToolManager();
// Null outside the action-tools layer's start and stop.
GmtActionListEditorToolMgr* GetEditorToolManager();
// Adds the tool layer's text ("The version of the Preflight Profile is too recent.").
void RegisterEditorToolTexts();

// The exception of the action-list tools: its texts are the pooled texts of its id.
class GmtSimpleException : public GException {
public:
    enum : int32_t { kProfileTooRecent = 11022900 };
    explicit GmtSimpleException(int32_t id) : GException(id) {}
    GString GetDescription() const override;
    GString GetFullDescription() const override;
    GException* Clone() const override { return new GmtSimpleException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};
