#pragma once
#include "GBuffer.h"
#include "GFileType.h"
#include "GmActionListFile.h"
#include "GpetStoreClientSupport.h"

// The preset store's client for stored action lists (file type 5): opens action-list files
// and stores the summary of their contents with them, makes new lists holding the default
// action, and acquires lists for editing.
class GmtActionDBClient : public GpetStoreClient<GmActionListFile, GmAcquiredActionList, GFileType::kActionList> {
public:
    // A new list holding the one action 1215; empty when that action is not registered.
    std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) override;

private:
    // Stores the summary of the list's contents with it.
    void Inspect(GmActionListFile& file) override;
};

// Whether the user is asked before operations on locked profiles and action lists: kept in
// the preference section "ControlPanelDialogStates" as "true" (2, allowed), "false" (0, not
// allowed) or "ask" (1).
enum GmtControlPanelState : long { kGmtStateNotAllowed = 0, kGmtStateAsk = 1, kGmtStateAllowed = 2 };

long GetControlPanelState(const GBuffer& key);
void SetControlPanelState(const GBuffer& key, long state);
void ResetControlPanelStates();
long GetExportProfileWithoutPasswordState();
long GetExportActionListWithoutPasswordState();
long GetRemoveNonEmptyRestrictionTabsState();
long GetUpgradeToV4ProfileState();
void SetExportProfileWithoutPasswordState(long state);
void SetExportActionListWithoutPasswordState(long state);
void SetRemoveNonEmptyRestrictionTabsState(long state);
void SetUpgradeToV4ProfileState(long state);
