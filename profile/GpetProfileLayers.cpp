/*
 * Starts and stops two counted layers, one on top of the other, and serves the texts that go with
 * them. The upper layer starts the lower one with its first start and releases it with its last
 * stop; the lower one keeps its own count, so it can also be started alone. The lower layer stops
 * its libraries in the reverse of the order in which it started them. Two tables from small
 * numbers to text ids live from its first start to its last stop, and lookups outside that time
 * answer an empty string.
 */
#include "GpetProfileLayers.h"

#include "GFileType.h"
#include "GOVActionsLayer.h"
#include "GStringPool.h"
#include "GfmFileBaseFactory.h"
#include "GfmtToolsLayer.h"
#include "GmEditengineLayer.h"
#include "GmtActionDBClient.h"
#include "GmtActionListEditorToolMgr.h"
#include "GpetDBClient.h"
#include "GpetProfileItemManager.h"
#include "GrFindingsdbLayer.h"
#include "GvVariablesModule.h"

namespace {

long gProfileItemCount = 0;
// The profile-item layer adds at most one to this count, however often it is started itself.
long gActionToolsCount = 0;
// Not tied to the counted layers: neither a start nor a stop resets it.
int32_t gFixesDisabled = 0;

GDict<long, long>& RegionRelationTable() {
    static GDict<long, long> table;
    return table;
}

GDict<long, long>& IndexTable() {
    static GDict<long, long> table;
    return table;
}

const GStringPoolEntry kProfileItemTexts[] = {
    {15000, "Restrictions from %1"},
    {15001, "Export failed because local Action List Database is not visible."},
    {15002, "Not restricted"},
    {15100, "Restriction does not exists"},
    {15101, "Restriction does not exists in category"},
    {15102, "Restriction is already present in category"},
    {15103, "Not allowed for built-in \"Not restricted\""},
};

const GStringPoolEntry kActionToolsTexts[] = {
    {11022000, "Untitled"},
    {11022005, "Copy of %1"},
    {11022006, "copy"},
    {11022010, "(No ICC profiles available)"},
    {11022015, "(None)"},
    {11022016, "(Default)"},
    {11022020, "Action List %1 contains configuration errors"},
    {11022025, "ICC based RGB is used"},
    {11022030, "You cannot add Action Lists containing checks into the 'Changes' section."},
    {11022031, "You cannot add Action Lists containing informs to the 'Changes' section."},
    {11022032, "You cannot add Action Lists containing changes to the 'Checks' section."},
    {11022033, "You cannot add Action Lists that remove the Sealmark workflow information."},
    {11022034, "The selected Action List has been created with a more recent application and cannot be used."},
    {11022035, "The Restricting Action List contains more than just Select Actions."},
    {11022036, "The Restricting Action List must contain one or more Select Actions."},
    {11022037, "The Restricting Action List must add a selection to the selection stack."},
};

void FillTextTables() {
    // The text ids do not follow the order of the modes: mode 3 has 200517, while modes 4 and 5
    // have 200515 and 200516.
    const std::pair<long, long> relations[] = {{1, 200513}, {2, 200514}, {3, 200517}, {4, 200515}, {5, 200516}};
    for (const auto& [mode, text] : relations) RegionRelationTable().Set(mode, text);
    // Consecutive ids: index 0 gives 4309534 and index 8 gives 4309542.
    for (long i = 0; i <= 8; ++i) IndexTable().Set(i, 4309534 + i);
}

}  // namespace

bool InitializeProfileItemLayer() {
    if (++gProfileItemCount != 1) return true;
    // The layer below comes first, so its libraries run before this layer registers its texts and
    // client.
    InitializeActionToolsLayer();
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kProfileItemTexts);
    GfmFileBaseFactory::GetInstance()->SetClient(GFileType::GetFromUserID(GFileType::kProfile), new GpetDBClient, true);
    return true;
}

void FinalizeProfileItemLayer() {
    // Keeps the count from going below zero. At -1 the next start would only reach 0, not 1, and
    // would skip its work.
    if (gProfileItemCount <= 0) return;
    if (--gProfileItemCount != 0) return;
    // Done while the layer below still runs. The manager is made on first use, so there may be
    // none, and then this does nothing. The class registrations stay for the next manager.
    SetProfileItemManager(nullptr);
    FinalizeActionToolsLayer();
}

void InitializeActionToolsLayer() {
    if (++gActionToolsCount != 1) return;
    GfmtToolsLayer::Initialize();
    GmEditengineLayer::Initialize(3, 0);
    GOVActionsLayer::Initialize();
    StartVariablesLayer(kGvVariableEngineLayer);
    GrFindingsdbLayer::Initialize();
    FillTextTables();
    GfmFileBaseFactory::GetInstance()->SetClient(GFileType::GetFromUserID(GFileType::kActionList),
                                                 new GmtActionDBClient, true);
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kActionToolsTexts);
    RegisterEditorToolTexts();
    CreateEditorToolManager();
}

void FinalizeActionToolsLayer() {
    if (gActionToolsCount <= 0) return;
    if (--gActionToolsCount != 0) return;
    // The tool manager was created last in the start, so it goes first.
    DeleteEditorToolManager();
    // Emptied so that lookups after the stop find nothing; the next first start fills both tables
    // again.
    RegionRelationTable().Clear();
    IndexTable().Clear();
    GrFindingsdbLayer::Finalize();
    StopVariablesLayer(kGvVariableEngineLayer);
    GOVActionsLayer::Finalize();
    GmEditengineLayer::Finalize();
    GfmtToolsLayer::Finalize();
}

long GetProfileItemLayerCount() {
    return gProfileItemCount;
}
long GetActionToolsLayerCount() {
    return gActionToolsCount;
}

int32_t AreFixesDisabled() {
    return gFixesDisabled;
}
void SetFixesDisabled(int32_t disabled) {
    gFixesDisabled = disabled;
}

void ReloadProfileItemTexts() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kProfileItemTexts);
}

// Pointers obtained earlier from GetProfileItemManager are no longer valid after this call.
void ResetProfileItemManager() {
    SetProfileItemManager(nullptr);
}

// Get answers null for a missing key, which becomes the empty string. The ids in both tables fit
// easily into the 32 bits the pool takes.
GString GetTableText(const GDict<long, long>& table, long key) {
    const long* id = table.Get(key);
    return id ? GStringPool::GetInstance().GetString(static_cast<int32_t>(*id)) : GString();
}

GString GetRegionRelationTableText(long mode) {
    return GetTableText(RegionRelationTable(), mode);
}

GString GetIndexTableText(long index) {
    return GetTableText(IndexTable(), index);
}
