/*
 * Starts and stops the preflight engine and checks the process-wide state it leaves behind:
 * special paths, layer start counts, warnings, font managers and colour settings. The fixture
 * points preferences and temporary files into a scratch folder, and after every test it stops the
 * engine and checks that nothing is still started. Tests start the engine through StartOn, which
 * turns an engine exception into its error id, or fill a start record themselves when they need to
 * change single entries. As the state is shared by the whole process, a test can only count on a
 * fresh start because the one before it cleaned up.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "GBasekitLayer.h"
#include "GCColorManipulation.h"
#include "GDCException.h"
#include "GFFileManager.h"
#include "GFTypefaceLayer.h"
#include "GFileSystemBase.h"
#include "GFontserviceLayer.h"
#include "GNNetworkLayer.h"
#include "GODocmodelLayer.h"
#include "GOVActor.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrLibraryEnvironment.h"
#include "GPrProgressCenter.h"
#include "GPreferences.h"
#include "GStringPool.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GrReportLayer.h"
#include "GsmCertificationLayer.h"
#include "GtxTextEditLayer.h"

namespace fs = std::filesystem;
using E = GCColorManipulationEnums;

namespace {
class EngineStart : public ::testing::Test {
protected:
    // Isolation comes first, so that a later start finds its base folders inside scratch. The font
    // manager count is taken as a baseline because the process may already hold managers that are
    // not the engine's.
    void SetUp() override {
        IsolateEngineEnvironment(scratch.Path());
        fontManagersBefore = GOFontFileManager::GetInstance().GetCount();
    }
    // The stop also runs after tests that stopped the engine themselves or whose start failed, so
    // stopping an engine that is not running has to do nothing. The scratch folder still exists
    // here, since members are destroyed only after TearDown.
    void TearDown() override {
        StopPreflightEngine();
        ExpectNothingStarted();
    }

    // After a stop (or a failed start) nothing of the engine is left.
    void ExpectNothingStarted() {
        EXPECT_FALSE(IsPreflightEngineStarted());
        EXPECT_EQ(GPrConfigurationManager::GetInstance(), nullptr);
        EXPECT_EQ(GPrProgressCenter::GetInstance(), nullptr);
        EXPECT_EQ(GetEngineFacade(), nullptr);
        EXPECT_EQ(GOFontFileManager::GetInstance().GetCount(), fontManagersBefore);
        // The layers count their starts, so a layer started twice must also be stopped twice.
        // While the engine runs, the network and report layers stand at 2, and a single missed
        // stop would leave 1 here.
        EXPECT_EQ(GetNetworkLayerStartCount(), 0);
        EXPECT_EQ(GetSealmarkServiceLayerStartCount(), 0);
        EXPECT_EQ(GetReportLayerStartCount(), 0);
        EXPECT_EQ(GetTextEditLayerStartCount(), 0);
        EXPECT_EQ(GetCertificationLayerStartCount(), 0);
        EXPECT_FALSE(GODocmodelLayer::IsInitialized());
        EXPECT_FALSE(GFTypefaceLayer::IsInitialized());
        EXPECT_EQ(GCColorManipulation::GetInstance().GetLevelCount(), 0u);
    }

    // Starts on a resources folder and returns the engine error id (0 when it started).
    int32_t StartOn(const fs::path& resources, std::string* twoLines = nullptr) {
        GPrInitializeInfo info;
        FillStartRecord(info, resources, scratch.Path() / "job");
        // The location exists before the start, so the library temporary folder can be made below
        // it.
        fs::create_directories(scratch.Path() / "job");
        try {
            StartPreflightEngine(info);
            return 0;
        } catch (const GDCException& e) {
            // The text is written only on failure; after a successful start the caller's string is
            // unchanged. Exceptions of other types pass through and fail the test.
            if (twoLines) *twoLines = FormatEngineError(e).GetUTF8();
            return e.GetErrorID();
        }
    }

    EngineTempDir scratch;
    uint32_t fontManagersBefore = 0;
};

// Library messages sit in the string table at an offset of 10000000, so message 2216 is read as
// string 10002216.
std::string LibraryMessage(int32_t id) {
    return GLngString(10000000 + id).GetText().GetUTF8();
}
}  // namespace

// Repeated calls must not add up: with a count of n before, both initialisations together leave n
// + 1, and both finalisations bring it back to n. The count is compared with its earlier value
// rather than with fixed numbers.
TEST(EngineFramework, StartsOnceAndStopsOnce) {
    int before = GBasekitLayer::GetStartCount();
    EXPECT_TRUE(InitializeEngineFramework());
    EXPECT_TRUE(InitializeEngineFramework());
    EXPECT_TRUE(IsEngineFrameworkInitialized());
    EXPECT_EQ(GBasekitLayer::GetStartCount(), before + 1);
    EXPECT_NE(GPreferences::GetPrefModule(-3), nullptr);
    EXPECT_NE(GPreferences::GetPrefModule(-5), nullptr);
    FinalizeEngineFramework();
    FinalizeEngineFramework();
    EXPECT_FALSE(IsEngineFrameworkInitialized());
    EXPECT_EQ(GBasekitLayer::GetStartCount(), before);
}

TEST_F(EngineStart, StartsOnTheAssembledResourcesAndStopsCleanly) {
    fs::path temp = scratch.Path() / "job" / kGPrLibraryTempFolderName;
    // The leftover lies in a subfolder, so the check after the start also shows that whole trees
    // are removed and not just loose files.
    fs::create_directories(temp / "old");
    std::ofstream(temp / "old" / "left.tmp") << "from an earlier job";

    // This must be an ASSERT, because the lines below use the facade and the font managers of a
    // running engine.
    ASSERT_EQ(StartOn(AssembledResources()), 0);
    EXPECT_TRUE(fs::is_empty(temp)) << "the start empties the library temporary folder";
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp).Path(), temp);
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathCMap).Path(), AssembledResources() / "CMap");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathFontMetrics).Path(), AssembledResources() / "FontMetrics");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathXML).Path(), AssembledResources() / "xml");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathLanguage).Path(), AssembledResources() / "Lng");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathXYZProfile).Path(), AssembledResources() / kGPrXYZProfileLeaf);
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathReportLayout).Path(),
              AssembledResources() / "ReportTemplates/TarvexLibrary/Default/LibraryReportDefault.prefs");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathResourceProfiles).Path(), AssembledResources() / "PDF Profiles");
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathPrefsActionLists).Path(),
              scratch.Path() / "prefs" / kGPrPrefsFolderName / "Action Lists");
    // SetUp cleared the status, so any warning counted here would come from this start. A complete
    // resources folder must give none.
    EXPECT_EQ(GetLibraryStatus().GetNumWarnings(), 0);

    // Product strings, library messages, the services of a started engine.
    EXPECT_EQ(GStringPool::GetInstance().GetString(2000000).GetUTF8(), "Orbweave");
    EXPECT_EQ(LibraryMessage(2216), "The current configuration is locked and cannot be changed.");
    ASSERT_NE(GetEngineFacade(), nullptr);
    EXPECT_GT(GetEngineFacade()->GetWorkflowID(), 0);
    EXPECT_NE(GPrConfigurationManager::GetInstance(), nullptr);
    EXPECT_EQ(GPrProgressCenter::GetInstance(), GProgressCenter::PeekInstance());
    EXPECT_NE(GOVActor::GetInstance(), nullptr);
    EXPECT_EQ(GetNetworkLayerStartCount(), 2) << "engine and certification service each start it";
    EXPECT_EQ(GetReportLayerStartCount(), 2);
    EXPECT_EQ(GetTextEditLayerStartCount(), 1) << "the report layer starts the text engine once";
    EXPECT_TRUE(GODocmodelLayer::IsInitialized());
    EXPECT_TRUE(GFTypefaceLayer::IsInitialized());
    EXPECT_GE(GcwCertifyWorkflowInterface::GetInstance().GetClientCount(), 1u);

    // Font caches at the font base index, named after the application and the variant.
    ASSERT_TRUE(AreEngineFontManagersPushed());
    // The engine's managers are pushed behind those already there. With n managers before the
    // start, the fallback, default and job managers sit at n, n + 1 and n + 2, the order the
    // endings below rely on.
    EXPECT_EQ(GetFontBaseIndex(), fontManagersBefore);
    const char* endings[] = {"_FallBack.dat", "_Default.dat", "_Job.dat"};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(GOFontFileManager::GetInstance().Get(GetFontBaseIndex() + i)->GetCacheFile().Path(),
                  scratch.Path() / "prefs" / (std::string("TarvexTaskFontInfo_TL16") + endings[i]));
    EXPECT_EQ(GFontserviceLayer::GetCacheFolder().Path(), scratch.Path() / "prefs" / "TarvexTaskFontCache_TL16");

    // Colour defaults: one level, the first engine other than 4 and 0, CMM on for both categories.
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    EXPECT_EQ(colour.GetLevelCount(), 1u);
    EXPECT_EQ(colour.GetLevelEngineType(), E::kEngineLittleCMS);
    EXPECT_EQ(colour.GetLevelCMMEnabled(0), E::kStateOn);
    EXPECT_EQ(colour.GetLevelCMMEnabled(1), E::kStateOn);
    ASSERT_NE(colour.GetXYZICCProfile(), nullptr);
    EXPECT_EQ(colour.GetXYZICCProfile()->GetICCColorSpace(), E::kColorXYZ);

    // The facade loads fallback fonts on demand.
    GetEngineFacade()->EnsureCMapFonts();
    GetEngineFacade()->EnsureFontMetrics();
    EXPECT_TRUE(GetEngineFacade()->AreCMapFontsAdded());
    GFFontInfo font;
    EXPECT_TRUE(GPrInterface::GetEngineFontManager(0).FindFont(GString("NimbusSans-Regular"), font));

    // The start has already emptied the folder, so without a new file the emptiness check after
    // the stop would prove nothing.
    std::ofstream(temp / "made-during-the-job.tmp") << "x";
    StopPreflightEngine();
    ExpectNothingStarted();
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(fs::is_empty(temp)) << "the stop empties the library temporary folder";
    EXPECT_TRUE(fs::exists(scratch.Path() / "prefs" / "TarvexTaskFontInfo_TL16_FallBack.dat"))
        << "the fallback font cache is written";

    // A second job in the same process starts again.
    ASSERT_EQ(StartOn(AssembledResources()), 0);
    // The same base index as on the first start shows that the first stop took its managers away;
    // three left behind would move it up by three.
    EXPECT_EQ(GetFontBaseIndex(), fontManagersBefore);
}

// Each case damages its own copy of the resources in one way and expects one error id. The failed
// start has to undo by itself whatever it had begun, since the state is checked before any stop.
TEST_F(EngineStart, BrokenResourceFoldersFailWithTheirErrorsAndLeaveNothingStarted) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. They may remove
        // entries of the copy, but most of these are links into the assembled resources, so
        // writing through one would change the shared original.
        void (*breakIt)(const fs::path& resources);
        int32_t error;
    };
    const Case cases[] = {
        {"no CMap", [](const fs::path& r) { fs::remove(r / "CMap"); }, 2010},
        {"no FontMetrics", [](const fs::path& r) { fs::remove(r / "FontMetrics"); }, 2011},
        {"no xml", [](const fs::path& r) { fs::remove(r / "xml"); }, 2022},
        {"no XYZ profile", [](const fs::path& r) { fs::remove(r / kGPrXYZProfileLeaf); }, 2013},
        {"XYZ profile is text",
         [](const fs::path& r) { std::ofstream(r / kGPrXYZProfileLeaf, std::ios::trunc) << "not an ICC profile"; },
         2014},
        {"XYZ profile is sRGB",
         [](const fs::path& r) {
             // A readable profile of the wrong colour space gives 2015, while a file that is no
             // profile at all gives 2014.
             fs::copy_file(r / "ICC/sRGB.icc", r / kGPrXYZProfileLeaf, fs::copy_options::overwrite_existing);
         },
         2015},
        {"XYZ profile is a folder",
         [](const fs::path& r) {
             // The file has to go first, as a folder cannot be created under a name already taken.
             // A folder in its place counts as a missing profile, hence the same 2013 as for no
             // file.
             fs::remove(r / kGPrXYZProfileLeaf);
             fs::create_directory(r / kGPrXYZProfileLeaf);
         },
         2013},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case, case0, case1 and so on, keeps the damage of one case out of the next.
        fs::path where = scratch.Path() / ("case" + std::to_string(index++));
        fs::path resources = CopyResources(where);
        c.breakIt(resources);
        // SetUp clears the status only once per test. Without this, the last message id checked
        // below could stem from the case before.
        GetLibraryStatus().Clear();
        std::string twoLines;
        EXPECT_EQ(StartOn(resources, &twoLines), c.error);
        ExpectNothingStarted();
        // "Error <id>: <library message>" and then the full description.
        std::string first = "Error " + std::to_string(c.error) + ": " + LibraryMessage(c.error);
        EXPECT_EQ(twoLines.substr(0, twoLines.find('\n')), first);
        // A search that may only match at position 0 is a starts-with test, so the description may
        // go on after the library message.
        EXPECT_EQ(twoLines.substr(twoLines.find('\n') + 1).rfind(LibraryMessage(c.error), 0), 0u);
        EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), c.error);
    }
}

TEST_F(EngineStart, XYZProfileErrorsNameTheProfile) {
    fs::path resources = CopyResources(scratch.Path());
    fs::copy_file(resources / "ICC/sRGB.icc", resources / kGPrXYZProfileLeaf, fs::copy_options::overwrite_existing);
    std::string twoLines;
    ASSERT_EQ(StartOn(resources, &twoLines), 2015);
    EXPECT_NE(twoLines.find((resources / kGPrXYZProfileLeaf).string()), std::string::npos) << twoLines;
    // The colour space the file really has, read from its header without the colour engine.
    EXPECT_EQ(IccHeaderColorSpace(resources / kGPrXYZProfileLeaf), "RGB ");
}

// Entries that name missing files or folders must not stop the start: each is warned about, and
// the default below the resources folder is used where there is one.
TEST_F(EngineStart, GivenButMissingEntriesWarnAndUseTheDefaults) {
    fs::path resources = CopyResources(scratch.Path());
    // With the templates gone the report layout has no default either, which is why its special
    // path is expected to stay empty.
    fs::remove_all(resources / "ReportTemplates");
    GPrInitializeInfo info;
    FillStartRecord(info, resources, scratch.Path());
    GPrResourceLocation* location = info.GetResourceLocation();
    location->SetCMapFolder(GPathName(scratch.Path() / "nope-cmap"));
    location->SetFontMetricsFolder(GPathName(scratch.Path() / "nope-afm"));
    location->SetXMLFolder(GPathName(scratch.Path() / "nope-xml"));
    location->SetReportLayoutFile(GPathName(scratch.Path() / "nope.prefs"));
    location->SetXYZICCProfile(GPathName(scratch.Path() / "nope.icc"));
    location->SetLanguageFolder(GPathName(scratch.Path() / "nope-lng"));
    // Special paths are process-wide and could still hold a layout from an earlier start, which
    // would hide that this one sets none.
    GFileSystemBase::RemoveSpecialPath(kGPrPathReportLayout);
    StartPreflightEngine(info);
    std::vector<long> warnings = GetLibraryStatus().GetWarnings().Items();
    // Only presence is checked, so the order of the warnings and further ones are left open.
    for (long w : {1011L, 1009L, 1006L, 1007L, 1008L, 1017L, 1021L})
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), w), warnings.end()) << w;
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathCMap).Path(), resources / "CMap");
    EXPECT_TRUE(GFileSystemBase::GetSpecialPath(kGPrPathReportLayout).IsEmpty());
    EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), warnings.back());
}

TEST_F(EngineStart, TemporaryLocationThatCannotBeUsedFallsBackWithWarning1001) {
    // A file where the location's folder should be: nothing can be made below it.
    std::ofstream(scratch.Path() / "blocked") << "a file";
    GPrInitializeInfo info;
    FillStartRecord(info, AssembledResources(), scratch.Path() / "blocked");
    StartPreflightEngine(info);
    EXPECT_EQ(GetLibraryStatus().GetWarnings()[0], kGPrWarnTempFolder);
    // The fallback is built below the base temporary folder that the fixture registered, with the
    // application name from the start record as a subfolder.
    fs::path fallback = scratch.Path() / "systemtemp" / "TarvexTask" / kGPrLibraryTempFolderName;
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp).Path(), fallback);
    EXPECT_TRUE(fs::is_directory(fallback));
    // The probe file used to test whether the folder can be written must not stay behind.
    EXPECT_FALSE(fs::exists(fallback / kGPrWriteTestFileName));
}

TEST_F(EngineStart, StopAfterAFailedStartEmptiesNoForeignFolder) {
    // The base temporary folder holds somebody else's file; a start that fails before it
    // sets up the library temporary folder must not empty it.
    std::ofstream(scratch.Path() / "systemtemp" / "foreign.txt") << "keep me";
    fs::path resources = CopyResources(scratch.Path());
    fs::remove(resources / "CMap");
    EXPECT_EQ(StartOn(resources), 2010);
    // TearDown would stop the engine too, but the file has to be checked after a stop. The library
    // temporary path still names the base folder at this point, so emptying it blindly would
    // delete the file.
    StopPreflightEngine();
    EXPECT_TRUE(fs::exists(scratch.Path() / "systemtemp" / "foreign.txt"));
}

// Starts are not counted: the second one keeps the running facade and logs 1012, and the single
// stop in TearDown must still take everything down.
TEST_F(EngineStart, SecondStartWithoutStopOnlyWarns) {
    ASSERT_EQ(StartOn(AssembledResources()), 0);
    GPrInterface* facade = GetEngineFacade();
    ASSERT_EQ(StartOn(AssembledResources()), 0);
    EXPECT_EQ(GetEngineFacade(), facade);
    EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), 1012);
}

// A folder given in the record wins over the program folder, the program folder counts only if it
// exists, and otherwise the path set before stays.
TEST_F(EngineStart, NetworkLibraryFolderComesFromTheRecordOrTheProgramFolder) {
    struct Case {
        const char* name;
        fs::path networkFolder;
        fs::path programFolder;
        fs::path expected;
    };
    fs::path program = scratch.Path() / "program";
    fs::create_directories(program);
    const Case cases[] = {
        {"given", "/opt/netlib", program, "/opt/netlib"},
        {"program folder", "", program, program},
        {"program folder missing", "", scratch.Path() / "none", "/unchanged"},
        {"neither", "", "", "/unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recognisable value tells a path left alone from one the start has set.
        SetNetworkLibraryPath(GPathName("/unchanged"));
        GPrInitializeInfo info;
        FillStartRecord(info, AssembledResources(), scratch.Path());
        info.SetNetworkLibraryFolder(GPathName(c.networkFolder));
        info.SetProgramFolder(GPathName(c.programFolder));
        StartPreflightEngine(info);
        EXPECT_EQ(GetNetworkLibraryPath().Path(), c.expected);
        // Without this stop the next start would only warn, and the record of that case would have
        // no effect.
        StopPreflightEngine();
    }
    // The path belongs to the process and not to the fixture, so the marker value is cleared for
    // later tests.
    SetNetworkLibraryPath(GPathName());
}
