/*
 * Exercises the groundwork of an engine start: exceptions that find their texts, the status that
 * collects warnings and errors, and the functions that enter temporary, resource and preset
 * folders as special paths. An engine error's text is stored in the string pool under its id plus
 * 10000000, so error 2010 reads text 10002010. The pool, the special paths and the library status
 * are shared by the whole process, so a test sees what earlier ones left there. Tests that need
 * texts therefore register them first, and those that enter folders start from an isolated
 * environment with a cleared status.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GPrLibraryEnvironment.h"
#include "GStringPool.h"

namespace fs = std::filesystem;

TEST(EngineExceptions, CarryTheirIdAndTellTheLibraryMessage) {
    // The descriptions compared below come from the string pool, so the texts have to be
    // registered before they are read.
    AddLibraryStringPools();
    try {
        throw GDCException(2216);
    } catch (const GException& e) {
        // The handler catches the base class, as general callers do; the cast shows that the
        // engine type and its id survive this.
        const auto* engine = dynamic_cast<const GDCException*>(&e);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetErrorID(), 2216);
        // The framework's own exception id stays that of a default GException; the engine's number
        // is available only through GetErrorID.
        EXPECT_EQ(e.GetExceptionID(), GException().GetExceptionID());
        EXPECT_EQ(e.GetDescription().GetUTF8(), "The current configuration is locked and cannot be changed.");
        // An engine error has a single text, which serves as both the short and the long one and
        // so appears twice. The plain framework error below has two different texts and shows
        // which line each fills.
        EXPECT_EQ(FormatEngineError(e).GetUTF8(),
                  "Error 2216: The current configuration is locked and cannot be changed.\n"
                  "The current configuration is locked and cannot be changed.");
    }
    // A base-framework error in the same two-line form.
    GException plain(4242, GString("short"), GString("long text"));
    EXPECT_EQ(FormatEngineError(plain).GetUTF8(), "Error 4242: short\nlong text");
    // Copies keep the id (thrown by value, caught by reference).
    GDCException original(3601);
    // Clone hands over a new object, which the unique_ptr deletes. Casting to a reference throws
    // std::bad_cast if the copy had been reduced to its base class.
    std::unique_ptr<GException> copy(original.Clone());
    EXPECT_EQ(dynamic_cast<GDCException&>(*copy).GetErrorID(), 3601);
}

TEST(EngineExceptions, VariableExceptionNamesTheFirstMissingVariable) {
    // The argument given for %1 is an empty string, which is why the expected description ends
    // with a space after "variable".
    GStringPool::GetInstance().AddString(GBuffer("enUS"), 4380004, GString("undefined variable %1"));
    GPrVariableException::MissingVariables missing;
    missing.Set(GString("Customer"), GLngString(4380004, {GString()}));
    missing.Set(GString("Order"), GLngString(4380004, {GString()}));
    GPrVariableException e(3503, missing);
    EXPECT_EQ(e.GetErrorID(), 3503);
    EXPECT_EQ(e.GetDescription().GetUTF8(), "Customer: undefined variable ");

    GPrVariableException empty(3503, GPrVariableException::MissingVariables());
    // With no missing variable to name, the description falls back to the general text of error
    // 3503, stored as 10003503.
    EXPECT_EQ(empty.GetDescription().GetUTF8(), GLngString(10003503).GetText().GetUTF8());
}

TEST(LibraryMessages, EveryRowHasATextAndRegisteringAgainReplaces) {
    AddLibraryStringPools();
    GStringPool& pool = GStringPool::GetInstance();
    for (int32_t id : {10000000, 10001001, 10001023, 10002008, 10002010, 10002011, 10002013, 10002014, 10002015,
                       10002022, 10003601, 10003609, 10007006, 10008014, 10009999, 10100000, 921032})
        EXPECT_FALSE(pool.GetString(GBuffer("enUS"), id).IsEmpty()) << id;
    EXPECT_GT(GetLibraryMessageCount(), 180u);
    // Registering again must overwrite the changed text. This also puts the shared pool back in
    // order for the tests that compare this same message.
    pool.AddString(GBuffer("enUS"), 10002010, GString("changed"));
    AddLibraryStringPools();
    EXPECT_EQ(pool.GetString(GBuffer("enUS"), 10002010).GetUTF8(),
              "No CMap folder found in the Resources folder or the given location.");
}

TEST(LibraryStatus, LastMessagePrefersErrorsAndMessagesKeepEnglish) {
    GPrLibraryStatus status;
    EXPECT_EQ(status.GetLastMessageID(), 0);
    status.AddWarning(1006);
    status.AddWarning(1017);
    // While there are no errors, the latest warning is the last message: 1017, not 1006. One error
    // then takes precedence, without altering the number of warnings.
    EXPECT_EQ(status.GetLastMessageID(), 1017);
    EXPECT_EQ(status.GetLastError(), 0);
    status.AddError(2010);
    EXPECT_EQ(status.GetLastMessageID(), 2010);
    EXPECT_EQ(status.GetNumWarnings(), 2);

    AddLibraryStringPools();
    // Only this one message gets a text in the second language, which is enough to tell the two
    // stored versions apart.
    GStringPool::GetInstance().AddString(GBuffer("xxXX"), 10002010, GString("Kein CMap-Ordner"));
    GStringPool::GetInstance().SetLanguage(GBuffer("xxXX"));
    // The texts are fetched now, while the second language is active. The language is switched
    // back before they are read, so the German text below can only come from what the status
    // stored.
    status.SetMessages(GDCException(2010));
    GStringPool::GetInstance().SetLanguage(GBuffer("enUS"));
    EXPECT_EQ(status.GetMessage(false).GetUTF8(), "Kein CMap-Ordner");
    EXPECT_EQ(status.GetMessage(true).GetUTF8(), "No CMap folder found in the Resources folder or the given location.");
    // Clearing removes the stored texts as well as the collected ids.
    status.Clear();
    EXPECT_EQ(status.GetLastMessageID(), 0);
    EXPECT_TRUE(status.GetMessage(true).IsEmpty());
}

class LibraryEnvironment : public ::testing::Test {
protected:
    // Repeated for each test because the status and the special paths outlive the fixture;
    // warnings left by one test would otherwise be counted in the next.
    void SetUp() override { IsolateEngineEnvironment(scratch.Path()); }
    EngineTempDir scratch;
};

TEST_F(LibraryEnvironment, TemporaryFolderBelowTheLocationOrTheBaseFolder) {
    // With a usable location the library folder lies directly below it and the application name is
    // not part of the path.
    SetUpLibraryTempFolder(GPathName(scratch.Path()), GString("TarvexTask"), GString(kGPrLibraryTempFolderName));
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp).Path(), scratch.Path() / kGPrLibraryTempFolderName);
    EXPECT_EQ(GetLibraryStatus().GetNumWarnings(), 0);

    // An empty location: the base framework's folder / application / folder name, also on a
    // later call (the previous library folder is not taken as the base).
    for (int round = 0; round < 2; ++round) {
        SetUpLibraryTempFolder(GPathName(), GString("TarvexTask"), GString(kGPrLibraryTempFolderName));
        // If the second round took the first round's folder as its base, the path would contain
        // "TarvexTask" and the folder name twice.
        EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp).Path(),
                  scratch.Path() / "systemtemp" / "TarvexTask" / kGPrLibraryTempFolderName);
    }
}

TEST_F(LibraryEnvironment, NoUsableFolderAtAllRaises2008) {
    std::ofstream(scratch.Path() / "file") << "x";
    // The base folder itself is a file: neither the location nor the default can be made.
    GFileSystemBase::SetSpecialPath(kGPrPathLibraryTemp, GPathName(scratch.Path() / "file"));
    try {
        // Both candidates would lie below a regular file, where no folder can be made, so the
        // fallback fails as well.
        SetUpLibraryTempFolder(GPathName(scratch.Path() / "file"), GString("A"), GString(kGPrLibraryTempFolderName));
        FAIL() << "no exception";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2008);
    }
    // The failed location is recorded as a warning, while 2008 travels in the exception alone: an
    // error in the status would take precedence here.
    EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), kGPrWarnTempFolder);
}

TEST_F(LibraryEnvironment, ResourceEntriesWarnAndFallBack) {
    fs::path program = scratch.Path() / "program";
    fs::create_directories(program / "Resources" / "ICC");
    // Plain text is enough for this file, since entering the path does not depend on a valid ICC
    // profile.
    std::ofstream(program / "Resources" / kGPrXYZProfileLeaf) << "profile bytes";

    // A given resources folder that does not exist: 1023 and program / "Resources"; no
    // "Lng" there: 1005 and special path 22 stays unset.
    GFileSystemBase::RemoveSpecialPath(kGPrPathLanguage);
    EnterLibraryResourcePaths(GPathName(program), GPathName(scratch.Path() / "missing"), GPathName(),
                              GPathName(scratch.Path() / "missing.icc"));
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathResources).Path(), program / "Resources");
    EXPECT_TRUE(GFileSystemBase::GetSpecialPath(kGPrPathLanguage).IsEmpty());
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(kGPrPathXYZProfile).Path(), program / "Resources" / kGPrXYZProfileLeaf);
    // The warnings keep the order in which the entries are handled: 1023 for the missing resources
    // folder, 1005 for "Lng", and 1009 for the given "missing.icc", which is replaced by the
    // default profile.
    EXPECT_EQ(GetLibraryStatus().GetWarnings().Items(), (std::vector<long>{1023, 1005, 1009}));

    // Empty entries add no warnings.
    GetLibraryStatus().Clear();
    // An empty path means "not given" and goes straight to the default, whereas a path that was
    // given but does not exist also leaves a warning. The status was cleared first because
    // warnings accumulate over calls.
    EnterLibraryResourcePaths(GPathName(program), GPathName(), GPathName(), GPathName());
    EXPECT_EQ(GetLibraryStatus().GetNumWarnings(), 1);  // only 1005: still no "Lng"

    // No XYZ profile anywhere: 2013 naming the default path.
    fs::remove(program / "Resources" / kGPrXYZProfileLeaf);
    try {
        EnterLibraryResourcePaths(GPathName(program), GPathName(), GPathName(), GPathName());
        FAIL() << "no exception";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2013);
        // The exception carries the path that was tried last, so that a caller can tell the user
        // which file is needed.
        EXPECT_EQ(e.GetLocationPath().Path(), program / "Resources" / kGPrXYZProfileLeaf);
    }
}

TEST_F(LibraryEnvironment, PresetFoldersOfResourcesAndPreferences) {
    // The resource preset folders are derived from this path, so it has to be set before the
    // environment is initialised. "/res" need not exist, since the paths are only put together.
    GFileSystemBase::SetSpecialPath(kGPrPathResources, GPathName("/res"));
    InitializeLibraryEnvironment(GPathName(scratch.Path()), GString("TarvexTask"), GString(kGPrLibraryTempFolderName));
    fs::path prefs = scratch.Path() / "prefs" / kGPrPrefsFolderName;
    const std::pair<int32_t, fs::path> expected[] = {
        {kGPrPathResourceProfiles, "/res/PDF Profiles"},      {kGPrPathResourceActionLists, "/res/Action Lists"},
        {kGPrPathResourceVariableSets, "/res/Variable Sets"}, {kGPrPathPrefsProfiles, prefs / "PDF Profiles"},
        {kGPrPathPrefsActionLists, prefs / "Action Lists"},   {kGPrPathPrefsVariableSets, prefs / "Variable Sets"}};
    for (const auto& [id, path] : expected) EXPECT_EQ(GFileSystemBase::GetSpecialPath(id).Path(), path) << id;
    EXPECT_FALSE(fs::exists(prefs)) << "preset folders are entered, not made";
}
