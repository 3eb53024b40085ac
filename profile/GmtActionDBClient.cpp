/*
 * Connects action lists to the preset store and keeps four control-panel answers in the
 * application preferences. On the store side, a new list is filled from a temporary action tree,
 * and a list's content summary is computed and set on that same list. The remaining functions
 * translate between the numbers 0, 1 and 2 and the texts "false", "ask" and "true"; the named
 * getters and setters only supply a key to the two general ones. No state is cached here, so a
 * read goes to GPreferences each time.
 */
#include "GmtActionDBClient.h"

#include "GException.h"
#include "GFileSupportBase.h"
#include "GFileType.h"
#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GPreferences.h"
#include "GSignals.h"
#include "GfmtPreferences.h"
#include "GmActionListFile.h"
#include "GpetActionLists.h"
#include "GpetStoreClientSupport.h"

namespace {

const char* const kControlPanelSection = "ControlPanelDialogStates";
constexpr int32_t kControlPanelModule = -3;
const char* const kExportProfileKey = "AllowedToExportPDFProfileWithoutPassword";
const char* const kExportActionListKey = "AllowedToExportActionListWithoutPassword";
const char* const kRemoveTabsKey = "AllowedToRemoveRestrictionTabsThatAreNotEmpty";
const char* const kUpgradeKey = "AllowedUpgradeToV4Profile";

// Values other than 2 and 0 all become "ask": setting a state of 7 stores "ask", and a later read
// gives 1.
GBuffer StateText(long state) {
    return state == kGmtStateAllowed      ? GBuffer("true")
           : state == kGmtStateNotAllowed ? GBuffer("false")
                                          : GBuffer("ask");
}

}  // namespace

void GmtActionDBClient::Inspect(GmActionListFile& file) {
    GmActionList* list = file.GetActionList();
    GmtActionListSummary s;
    SummarizeActionList(*list, s);
    // The flags are passed by position, so their order must match the parameters of
    // SetActionListSummary.
    list->SetActionListSummary(s.hasType6, s.hasChange, s.hasCheck, s.hasAction2095, s.hasInform, s.hasType5,
                               s.removesSealmarkInfo, s.hasSelect, s.hasSettings, s.selectionBalance);
}

std::unique_ptr<GfmAcquiredFile> GmtActionDBClient::CreateNewFile(const GFileType* type) {
    if (!IsOwnType(type)) return nullptr;
    return AcquireValidStoreFile<GmAcquiredActionList>([](GmAcquiredActionList& acquired) {
        // Without the default action the new list stays empty rather than holding nothing
        // where an action should be.
        if (GOVisitorBase* action = GOActionRegistry::GetActionWithID(kGpetActionNewListDefault)) {
            // The tree only carries the action into WriteActionTree and ends with this block, so
            // the list has to be written inside it.
            GmtActionTree tree;
            tree.GetRoot()->AddChild(action);
            WriteActionTree(tree.GetRoot(), *acquired.GetActionList());
        }
    });
}

long GetControlPanelState(const GBuffer& key) {
    GBuffer value;
    try {
        GPreferences::Get(kControlPanelModule, GBuffer(kControlPanelSection), key, value);
    } catch (const GException&) {
        return kGmtStateAsk;  // no application preferences: nothing stored
    }
    // Just these two texts count; an empty value or another word falls through to ask.
    if (value == GBuffer("true")) return kGmtStateAllowed;
    if (value == GBuffer("false")) return kGmtStateNotAllowed;
    return kGmtStateAsk;
}

// Unlike in the getter, an exception from the preferences reaches the caller, and the change
// signal is then not sent.
void SetControlPanelState(const GBuffer& key, long state) {
    GPreferences::Set(kControlPanelModule, GBuffer(kControlPanelSection), key, StateText(state));
    GBasicSignals::SendPreferencesChanged();
}

void ResetControlPanelStates() {
    GfmtPreferences::ResetAllMessages();
    // Writes to GPreferences directly instead of through SetControlPanelState, so one signal
    // follows the four writes. A new key must be added to this loop to be reset too.
    for (const char* key : {kExportProfileKey, kExportActionListKey, kRemoveTabsKey, kUpgradeKey})
        GPreferences::Set(kControlPanelModule, GBuffer(kControlPanelSection), GBuffer(key), GBuffer("ask"));
    GBasicSignals::SendPreferencesChanged();
}

long GetExportProfileWithoutPasswordState() {
    return GetControlPanelState(GBuffer(kExportProfileKey));
}
long GetExportActionListWithoutPasswordState() {
    return GetControlPanelState(GBuffer(kExportActionListKey));
}
long GetRemoveNonEmptyRestrictionTabsState() {
    return GetControlPanelState(GBuffer(kRemoveTabsKey));
}
long GetUpgradeToV4ProfileState() {
    return GetControlPanelState(GBuffer(kUpgradeKey));
}
void SetExportProfileWithoutPasswordState(long state) {
    SetControlPanelState(GBuffer(kExportProfileKey), state);
}
void SetExportActionListWithoutPasswordState(long state) {
    SetControlPanelState(GBuffer(kExportActionListKey), state);
}
void SetRemoveNonEmptyRestrictionTabsState(long state) {
    SetControlPanelState(GBuffer(kRemoveTabsKey), state);
}
void SetUpgradeToV4ProfileState(long state) {
    SetControlPanelState(GBuffer(kUpgradeKey), state);
}
