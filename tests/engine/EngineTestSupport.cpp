/*
 * Helpers shared by the engine tests: they isolate and start the engine, run documents through it,
 * read back its results and build profiles and variable sets as input. StartEngineForTest chains
 * isolation, start record and start in the order they need, while tests that change the record
 * call the steps singly. Stopping the engine is left to the caller. The processing helpers go
 * through the engine's singleton and so need a started engine.
 */
#include "EngineTestSupport.h"

#include <cstdlib>
#include <fstream>

#include "GFileSystemBase.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GsmPreflightData.h"
#include "GPrConfigPreflight.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GODocument.h"
#include "GPrReportQuery.h"
#include "GPrLibraryEnvironment.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetProfileUtilities.h"
#include "GrRDBChain.h"
#include "ProfileBuilder.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"

namespace fs = std::filesystem;

std::unique_ptr<GrRDBChain> ProcessDocument(GODocument& document, GPrProcessInfo& info) {
    return ProcessDocument(document, info, GRange());
}

// Document and range must be set before Process runs. Ownership of the result chain moves to the
// caller, while info still refers to the document afterwards.
std::unique_ptr<GrRDBChain> ProcessDocument(GODocument& document, GPrProcessInfo& info, const GRange& pages) {
    info.SetDocument(&document);
    info.SetPageRange(pages);
    GPrInterface::GetInstance()->Process(info);
    return info.TakeRDBChain();
}

// All counts have the same type, so swapped arguments compile unnoticed; keep to the order of the
// parameters. EXPECT reports every wrong count in one run, but at the lines below, so a caller
// with several cases needs a SCOPED_TRACE.
void ExpectReportStats(const GPrReportStats& stats, int32_t errors, int32_t warnings, int32_t fixes, int32_t signOffs,
                       int32_t criticalFailures, int32_t nonCriticalFailures) {
    EXPECT_EQ(stats.GetErrors(), errors);
    EXPECT_EQ(stats.GetWarnings(), warnings);
    EXPECT_EQ(stats.GetFixes(), fixes);
    EXPECT_EQ(stats.GetSignOffs(), signOffs);
    EXPECT_EQ(stats.GetCriticalFailures(), criticalFailures);
    EXPECT_EQ(stats.GetNonCriticalFailures(), nonCriticalFailures);
}

GcwCertifyWorkflowInterface& CertifyWorkflow() {
    return GcwCertifyWorkflowInterface::GetInstance();
}

// Hands out a reference instead of the manager's pointer, so it is meant for documents that have
// preflight data.
GsmPreflightData& PreflightDataOf(const GADoc& doc) {
    return *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
}

// This folder in the build tree is shared by all tests and must stay unchanged; tests that damage
// resources work on CopyResources.
fs::path AssembledResources() {
    return fs::path(TARVEX_BINARY_DIR) / "dat" / "Resources";
}

// Builds a cheap copy that tests may damage. The target must not hold an earlier copy, because
// creating a link that already exists throws.
fs::path CopyResources(const fs::path& where) {
    fs::path copy = where / "Resources";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(AssembledResources())) {
        fs::path target = copy / entry.path().filename();
        // These two folders are really copied because tests overwrite or delete content in them.
        // The rest are links, whose removal leaves the original alone. The link target is made
        // canonical, since a relative one would be resolved from the folder of the link.
        if (entry.path().filename() == "ICC" || entry.path().filename() == "ReportTemplates")
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(fs::canonical(entry.path()), target);
    }
    return copy;
}

// Has to run before the start, which builds its own paths on these. A successful start then points
// the library temporary path at its own folder.
void IsolateEngineEnvironment(const fs::path& scratch) {
    fs::create_directories(scratch / "prefs");
    fs::create_directories(scratch / "systemtemp");
    GFileSystemBase::SetSpecialPath(kGPrPathPreferencesRoot, GPathName(scratch / "prefs"));
    GFileSystemBase::SetSpecialPath(kGPrPathLibraryTemp, GPathName(scratch / "systemtemp"));
    GetLibraryStatus().Clear();
}

void FillStartRecord(GPrInitializeInfo& info, const fs::path& resources, const fs::path& tempLocation) {
    info.SetTempFolder(GPathName(tempLocation));
    // Only the root is given, so the single folders come from it unless the caller sets them
    // afterwards.
    info.GetResourceLocation()->SetResourcesFolder(GPathName(resources));
    GPrProductInfo* product = info.GetProductInfo();
    product->SetProductName(GString("Orbweave"));
    // This name ends up in file and folder names, such as TarvexTaskFontInfo_TL16_Job.dat, which
    // tests compare literally.
    product->SetApplicationName(GString("TarvexTask"));
    product->SetVersion(GString("16.1.1"));
    product->SetProductCode(GString("OW"));
}

void StartEngineForTest(const fs::path& scratch) {
    IsolateEngineEnvironment(scratch);
    GPrInitializeInfo info;
    FillStartRecord(info, AssembledResources(), scratch);
    StartPreflightEngine(info);
}

// Ids come in log order with repeats kept. Without a database the list is empty, and logs without
// a configuration are skipped, so there can be fewer ids than logs.
std::vector<int32_t> LoggedMessageIDs(GrRDBChain& chain, bool libraryMessagesOnly) {
    std::vector<int32_t> ids;
    GrReportDatabase* db = chain.GetPreflightRDB(false);
    if (!db) return ids;
    for (size_t i = 0; i < db->GetNumLogs(); ++i) {
        GrRecordConfiguration* config = db->GetLog(i).configuration;
        if (!config) continue;
        if (libraryMessagesOnly && config->GetReportCategory() != GrReportCategory::eAnticipatedFailure) continue;
        ids.push_back(config->GetContext().GetStringID());
    }
    return ids;
}

void FillSwitchedListProfile(GmProfile& profile, const GString& listName, const std::vector<long>& actionIDs,
                             const GString& variable) {
    profile.SetVersion(4, 0);
    AddDefaultProfileItems(&profile);
    GmActionList list;
    ProfileBuilder::FillActionList(list, listName, actionIDs);
    // The list must be inserted before the calls below, which address it by its position 0. It is
    // switched off, and its enabled state is then tied to the variable.
    profile.InsertActionList(1, 0, -1, list);
    profile.EnableActionList(1, 0, false);
    profile.SetCategoryState(kGpetCategoryEmbeddedLists, true);
    GpetEmbeddedActionListsTool(1, &profile).SetEnabledVariable(0, variable);
}

void WriteConstantVariableSet(const fs::path& file, const GString& name, int resultType, const QVariant& value) {
    GvVariableSet set;
    GString variable(name);
    // The variable is added first because its value is then set by name.
    set.AddVariable(variable, kGvSourceTypeInline, resultType);
    set.SetVariableConstantValue(variable, value);
    set.WriteToFile(GPathName(file));
}

// Asks twice: the call without a buffer only yields the number of ids, the second fills a vector
// of that size. With two findings the first call leaves count at 2. The configuration must not
// change in between.
std::vector<int32_t> CheckConfigurationIds(GPrConfigPreflight& preflight) {
    int32_t count = 0;
    preflight.CheckConfiguration(nullptr, count, nullptr);
    std::vector<int32_t> ids(static_cast<size_t>(count));
    preflight.CheckConfiguration(ids.data(), count, nullptr);
    return ids;
}
