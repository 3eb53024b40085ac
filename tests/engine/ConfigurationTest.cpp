/*
 * Checks that a setting made on a GPrConfig is stored there and reaches the process-wide services
 * (units, string pool, preferences, fonts, colour, sealmark settings) just while that
 * configuration is current. A table of settings is run through the current and locked
 * combinations, and the later tests cover switching, deletion, copies, refused values, defaults
 * and preferences. The services outlive a configuration, so the tests first put them at a known
 * other value and only then look for a change. The fixture starts and stops the engine around its
 * tests, while the language file test at the end starts the engine itself, because it has to
 * replace the resource folder before the start.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "EngineTestSupport.h"
#include "GCColorManipulation.h"
#include "GDCException.h"
#include "GFFileManager.h"
#include "GFileSystemBase.h"
#include "GFontserviceLayer.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrLibraryEnvironment.h"
#include "GPreferences.h"
#include "GStringPool.h"
#include "GUnitSupport.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwCoreLayer.h"
#include "GrReportLayer.h"
#include "GsmCertificationLayer.h"

namespace fs = std::filesystem;
using E = GCColorManipulationEnums;

namespace {
class ConfigurationFixture : public StartedEngineTest<> {
protected:
    // The framework is initialised before the base class starts the engine, and TearDown undoes
    // the two in reverse order.
    void SetUp() override {
        InitializeEngineFramework();
        StartedEngineTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the lines below would go on with an engine that did not start.
        if (HasFatalFailure()) return;
        // The folder must really exist, because AddFontPath refuses a missing one with error 2020.
        // The layout file below is needed for the same reason: SetReportLayoutFile answers a
        // missing file with 2018.
        fs::create_directories(scratch.Path() / "fonts");
        std::ofstream(scratch.Path() / "layout.prefs") << "#BEGINPREFS\n#ENDPREFS\n";
        // A second language for the language setter.
        GStringPool::GetInstance().AddString(GBuffer("deDE"), 10002216, GString("gesperrt"));
    }
    void TearDown() override {
        StopPreflightEngine();
        FinalizeEngineFramework();
        // The string pool is a singleton that later tests share, and some of them expect enUS as
        // the language of a new configuration.
        GStringPool::GetInstance().SetLanguage(GBuffer("enUS"));
    }

    GFFileManager& UserFonts() { return GPrInterface::GetEngineFontManager(2); }
    // Looks in the live font manager and not in the configuration, so it tells whether a folder
    // was applied, not merely stored.
    bool HasUserFont(const fs::path& folder) {
        const auto& folders = UserFonts().GetFolders();
        return std::find(folders.begin(), folders.end(), GPathName(folder)) != folders.end();
    }
};

// One setting: how to change it, how to put the process-wide service back to a value no
// row sets, and how to see the new value in the configuration and in the service.
struct SettingCase {
    const char* name;
    // Also called on a locked configuration, where it must throw GDCException 2216.
    std::function<void(GPrConfig&)> set;
    // Has to leave the service at a value for which applied gives false, or the locked and the not
    // current passes would fail.
    std::function<void()> resetService;
    // Must give false before set has run, since the locked pass expects exactly that after the
    // refusal.
    std::function<bool(GPrConfig&)> stored;
    std::function<bool()> applied;  // null: the setting is not applied to a service
    // Gives the setting a value other than its default first (null: nothing to do).
    std::function<void(GPrConfig&)> prepare = nullptr;
};

// Preferences hold text, so callers compare with "7" or "12" and not with numbers.
GBuffer MaxItemsPref() {
    GBuffer value;
    GPreferences::Get(-3, GBuffer("TarvexReport"), GBuffer("MaxNumReportItems"), value);
    return value;
}
}  // namespace

// Each row runs four times: not current or current, each unlocked and locked. An unlocked setter
// must store its value in both cases but touch the service only for the current configuration, and
// a locked one must change neither.
TEST_F(ConfigurationFixture, EverySetterAgainstLockedAndCurrent) {
    fs::path fonts = scratch.Path() / "fonts";
    fs::path layout = scratch.Path() / "layout.prefs";
    // A reference, so that the rows reset and read the live settings. With a copy, applied would
    // never see what the engine wrote.
    GsmSealmarkServiceSettings& service = GetSealmarkServiceSettings();
    // The values of a row follow the member order of SettingCase: name, set, resetService, stored,
    // applied and, if needed, prepare. Lambdas with [&] refer to the locals above, so the table
    // must not outlive this test body. A new row needs a value that differs both from the
    // configuration's default and from what resetService writes.
    const std::vector<SettingCase> cases = {
        {"units", [](GPrConfig& c) { c.GetPreflight().SetUnits(GUnitSupport::kCentimeter); },
         [] { GUnitSupport::SetDefaultUnitCode(GUnitSupport::kPoint); },
         [](GPrConfig& c) { return c.GetPreflight().GetUnits() == GUnitSupport::kCentimeter; },
         [] { return GUnitSupport::GetDefaultUnitCode() == GUnitSupport::kCentimeter; }},
        {"language", [](GPrConfig& c) { c.GetPreflight().SetLanguage(GString("deDE")); },
         [] { GStringPool::GetInstance().SetLanguage(GBuffer("enUS")); },
         [](GPrConfig& c) { return c.GetPreflight().GetLanguage() == GString("deDE"); },
         [] { return GStringPool::GetInstance().GetLanguage() == "deDE"; }},
        {"help URL template",
         [](GPrConfig& c) { c.GetPreflight().SetReportHelpURLTemplate(GString("https://help/%1")); },
         [] { SetWebHelpURLTemplate(GString()); },
         [](GPrConfig& c) { return c.GetPreflight().GetReportHelpURLTemplate() == GString("https://help/%1"); },
         [] { return GetWebHelpURLTemplate() == GString("https://help/%1"); }},
        {"report layout", [&](GPrConfig& c) { c.GetPreflight().SetReportLayoutFile(GPathName(layout)); },
         [] { SetDefaultReportLayout(GPathName()); },
         [&](GPrConfig& c) { return c.GetPreflight().GetReportLayoutFile() == GPathName(layout); },
         [&] { return GetDefaultReportLayout() == GPathName(layout); }},
        {"max report items", [](GPrConfig& c) { c.GetPreflight().SetMaxReportItems(7); },
         [] { GPreferences::Remove(-3, GBuffer("TarvexReport"), GBuffer("MaxNumReportItems")); },
         [](GPrConfig& c) { return c.GetPreflight().GetMaxReportItems() == 7; }, [] { return MaxItemsPref() == "7"; }},
        {"operator",
         [](GPrConfig& c) { c.GetPreflight().SetOperatorInfo(GcwPersonalInfo(GString("Ann"), GString("a@x"))); },
         [] { GcwCoreLayer::SetOperatorInfo(GcwPersonalInfo()); },
         [](GPrConfig& c) { return c.GetPreflight().GetOperatorInfo().GetName() == GString("Ann"); },
         [] { return GcwCoreLayer::GetOperatorInfo().GetEmail() == GString("a@x"); }},
        {"system",
         [](GPrConfig& c) {
             // The stored check reads back the first argument and the applied check the third, so
             // between them they notice an object that arrives only in part.
             c.GetPreflight().SetSystemInfo(GcwSystemInfo(GString("App"), GString("1"), GString("OS")));
         },
         [] { GcwCoreLayer::SetSystemInfo(GcwSystemInfo()); },
         [](GPrConfig& c) { return c.GetPreflight().GetSystemInfo().GetApplication() == GString("App"); },
         [] { return GcwCoreLayer::GetSystemInfo().GetOperatingSystem() == GString("OS"); }},
        {"registration", [](GPrConfig& c) { c.GetPreflight().SetRegistrationText2(GString("serial")); },
         [] { GcwCertifyWorkflowInterface::GetInstance().SetRegistrationInfo(GcwRegistrationInfo(), -1); },
         [](GPrConfig& c) { return c.GetPreflight().GetRegistrationInfo().GetText(2) == GString("serial"); },
         [] {
             // The reset wrote -1 as the workflow ID. Comparing it with the facade's ID shows that
             // applying the text also registers the engine's own workflow, which a check of the
             // text alone would miss.
             auto& wf = GcwCertifyWorkflowInterface::GetInstance();
             return wf.GetRegistrationInfo().GetText(2) == GString("serial") &&
                    wf.GetRegistrationWorkflowID() == GetEngineFacade()->GetWorkflowID();
         }},
        {"service host", [](GPrConfig& c) { c.GetPreflight().SetSealmarkHost(GString("cert.example")); },
         [&] { service.host.Clear(); },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkHost() == "cert.example"; },
         [&] { return service.host == "cert.example"; }},
        {"service port below 1", [](GPrConfig& c) { c.GetPreflight().SetSealmarkPort(0); }, [&] { service.port = 99; },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkPort() == 21; }, [&] { return service.port == 21; },
         [](GPrConfig& c) { c.GetPreflight().SetSealmarkPort(8021); }},
        {"service port", [](GPrConfig& c) { c.GetPreflight().SetSealmarkPort(990); }, [&] { service.port = 99; },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkPort() == 990; }, [&] { return service.port == 990; }},
        {"service user", [](GPrConfig& c) { c.GetPreflight().SetSealmarkServerUser(GString("svc")); },
         [&] { service.serverUser.Clear(); },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkServerUser() == "svc"; },
         [&] { return service.serverUser == "svc"; }},
        {"service password", [](GPrConfig& c) { c.GetPreflight().SetSealmarkServerPassword(GString("s3cret")); },
         [&] { service.serverPassword.Clear(); },
         [](GPrConfig& c) { return c.GetPreflight().HasSealmarkServerPassword(); },
         [&] { return service.serverPassword == "s3cret"; }},
        {"service time-out below 1", [](GPrConfig& c) { c.GetPreflight().SetSealmarkTimeout(-5); },
         [&] { service.timeout = 99; }, [](GPrConfig& c) { return c.GetPreflight().GetSealmarkTimeout() == 3; },
         [&] { return service.timeout == 3; }, [](GPrConfig& c) { c.GetPreflight().SetSealmarkTimeout(30); }},
        {"service user name", [](GPrConfig& c) { c.GetPreflight().SetSealmarkUserName(GString("Bo")); },
         [&] { service.userName.Clear(); },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkUserName() == GString("Bo"); },
         [&] { return service.userName == GString("Bo"); }},
        {"service e-mail", [](GPrConfig& c) { c.GetPreflight().SetSealmarkUserEmail(GString("bo@x")); },
         [&] { service.userEmail.Clear(); },
         [](GPrConfig& c) { return c.GetPreflight().GetSealmarkUserEmail() == GString("bo@x"); },
         [&] { return service.userEmail == GString("bo@x"); }},
        {"font folder", [&](GPrConfig& c) { c.AddFontPath(GPathName(fonts)); }, [&] { UserFonts().RemoveAll(); },
         [&](GPrConfig& c) { return c.GetFontPaths().Find(GPathName(fonts)) == 0; },
         [&] { return HasUserFont(fonts); }},
        {"font-service key", [](GPrConfig& c) { c.SetFontServiceKey(GString("key")); },
         [] { GFontServiceManager::GetInstance().SetAuthenticationKey(GString()); },
         [](GPrConfig& c) { return c.GetFontServiceKey() == GString("key"); },
         [] { return GFontServiceManager::GetInstance().GetAuthenticationKey() == GString("key"); }},
        {"colour engine", [](GPrConfig& c) { c.SetColorEngineType(3); },
         [] { GCColorManipulation::GetInstance().SetLevelEngineType(1); },
         [](GPrConfig& c) { return c.GetColorEngineType() == 3; },
         [] { return GCColorManipulation::GetInstance().GetLevelEngineType() == 3; }},
        {"black point", [](GPrConfig& c) { c.SetBlackPointCompensation(true); },
         [] { GCColorManipulation::GetInstance().SetLevelBlackPointCompensation(false); },
         [](GPrConfig& c) { return c.GetBlackPointCompensation(); },
         [] { return GCColorManipulation::GetInstance().GetLevelBlackPointCompensation(); }},
        {"colour management",
         [](GPrConfig& c) {
             // The stored check below uses plain numbers: slot 1 is kCategoryImages and intent 3
             // is kIntentSaturation. A slot holds null until it is set, so that check tests the
             // pointer first. In the locked pass it then gives false instead of dereferencing
             // null.
             GDCColorManagement cm;
             cm.SetEnabled(true);
             cm.SetRenderingIntent(E::kIntentSaturation);
             c.SetColorManagement(E::kCategoryImages, cm);
         },
         [] { GCColorManipulation::GetInstance().SetLevelRenderingIntent(0, E::kCategoryImages); },
         [](GPrConfig& c) { return c.GetColorManagement(1) && c.GetColorManagement(1)->GetRenderingIntent() == 3; },
         [] { return GCColorManipulation::GetInstance().GetLevelRenderingIntent(1) == E::kIntentSaturation; }},
        {"temporary folder", [&](GPrConfig& c) { c.GetPreflight().SetTempFolder(GPathName(fonts)); }, [] {},
         [&](GPrConfig& c) { return c.GetPreflight().GetTempFolder() == GPathName(fonts); }, nullptr},
        {"certification parameters",
         [](GPrConfig& c) {
             // The configuration takes ownership of the parameters. The mode set here reads back
             // as 0 and the uncertify row expects 2. As both rows must be false in the locked
             // pass, the default mode has to be neither of them.
             auto params = std::make_unique<GPrCertifiedWFParams>();
             params->SetCertifyMode(GPrCertifiedWFParams::kMakeCertified);
             c.GetPreflight().SetCertifiedWFParams(std::move(params));
         },
         [] {}, [](GPrConfig& c) { return c.GetPreflight().GetCertifiedWFParams().GetCertifyMode() == 0; }, nullptr},
        {"uncertify", [](GPrConfig& c) { c.GetPreflight().ResetCertifiedWFParamsToUncertify(); }, [] {},
         [](GPrConfig& c) { return c.GetPreflight().GetCertifiedWFParams().GetCertifyMode() == 2; }, nullptr},
    };

    for (const SettingCase& row : cases) {
        for (bool current : {false, true}) {
            for (bool locked : {false, true}) {
                // Adds the row and the combination to the message of any failure in this pass,
                // which the shared checks below could not tell by themselves.
                SCOPED_TRACE(std::string(row.name) + (current ? " current" : " not current") +
                             (locked ? " locked" : ""));
                // Both configurations are new in each pass, so no value from an earlier row or
                // combination can satisfy a check. When config is not current, other is, so the
                // setter runs beside a different active configuration.
                GPrConfig* other = manager->CreateConfig();
                GPrConfig* config = manager->CreateConfig();
                // Needed where the value under test equals the default. The port starts at 21 and
                // SetSealmarkPort(0) also stores 21, so the row first stores 8021: a refused call
                // leaves 8021, an accepted one gives 21. The time-out row does the same with 30,
                // as -5 becomes the default 3. This must come before Lock, which would refuse the
                // preparation too.
                if (row.prepare) row.prepare(*config);
                // Comes before Lock because the manager refuses to make a locked configuration
                // current.
                manager->SetCurrentConfig(current ? config : other);
                if (locked) config->Lock();
                // Comes after SetCurrentConfig, which applies the stored settings and would
                // overwrite the reset. In the current port pass the service goes from 8021 to 99
                // here, and only the setter can then bring it to 21.
                row.resetService();
                if (locked) {
                    try {
                        row.set(*config);
                        ADD_FAILURE() << "a locked configuration took the setting";
                    } catch (const GDCException& e) {
                        EXPECT_EQ(e.GetErrorID(), 2216);
                    }
                    // Read while the lock is still held: a refused setter must leave the stored
                    // value alone, and getters have to work on a locked configuration.
                    EXPECT_FALSE(row.stored(*config));
                    if (row.applied) {
                        EXPECT_FALSE(row.applied());
                    }
                    // With the lock still on, the cleanup below would throw: 2216 for switching
                    // away from config and 3601 for deleting it.
                    config->Unlock();
                } else {
                    row.set(*config);
                    EXPECT_TRUE(row.stored(*config));
                    if (row.applied) {
                        // The service must show the new value if config is current and keep the
                        // reset value if it is not. Both directions matter: an inactive
                        // configuration that leaked into the service would fail here as well.
                        EXPECT_EQ(row.applied(), current);
                    }
                }
                // The switch deactivates config, which takes its fonts and colour settings out of
                // the services before the next pass starts.
                manager->SetCurrentConfig(other);
                manager->DeleteConfig(config);
                manager->DeleteConfig(other);
            }
        }
    }
    // Configurations register with the manager when created, so a count of 0 shows that each pass
    // deleted both of its own.
    EXPECT_EQ(manager->GetConfigCount(), 0u);
}

// The settings are made while the configuration is inactive, so that the one call to
// SetCurrentConfig has to carry them all to the services.
TEST_F(ConfigurationFixture, MakingCurrentAppliesEverythingAndDeactivatingUndoesFontsAndColour) {
    GPrConfig* config = manager->CreateConfig();
    config->GetPreflight().SetUnits(GUnitSupport::kMillimeter);
    config->GetPreflight().SetMaxReportItems(12);
    config->AddFontPath(GPathName(scratch.Path() / "fonts"));
    config->SetFontServiceKey(GString("k"));
    GDCColorManagement cm;
    cm.SetEnabled(true);
    cm.SetRenderingIntent(E::kIntentPerceptual);
    config->SetColorManagement(E::kCategoryBoth, cm);
    // Set to points after SetUnits, so that the millimetres expected below can only come from the
    // activation.
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::kPoint);

    manager->SetCurrentConfig(config);
    EXPECT_TRUE(config->IsCurrent());
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::kMillimeter);
    EXPECT_EQ(MaxItemsPref(), "12");
    EXPECT_TRUE(HasUserFont(scratch.Path() / "fonts"));
    EXPECT_EQ(GCColorManipulation::GetInstance().GetLevelRenderingIntent(0), E::kIntentPerceptual);
    // No layout was chosen, and activation then puts the engine's own layout path in place instead
    // of leaving the service as it was.
    EXPECT_EQ(GetDefaultReportLayout(), GFileSystemBase::GetSpecialPath(kGPrPathReportLayout));

    // A folder another caller added goes too when the configuration stops being current.
    GPrInterface::GetEngineFontManager(2).Add(GPathName("/elsewhere"));
    // On a current configuration -1 removes the preference that held "12", so the key disappears
    // and the text "-1" is never stored.
    config->GetPreflight().SetMaxReportItems(-1);
    EXPECT_FALSE(GPreferences::Has(-3, GBuffer("TarvexReport"), GBuffer("MaxNumReportItems")));

    GPrConfig* next = manager->CreateConfig();
    // The new configuration has no fonts, key or colour management, so whatever the checks below
    // found in those services would be left over from the old one.
    manager->SetCurrentConfig(next);
    EXPECT_FALSE(config->IsCurrent());
    // The list is emptied as a whole, not reduced by the folders config had added. Code that adds
    // folders directly to this font manager has to add them again after a switch.
    EXPECT_TRUE(UserFonts().GetFolders().empty());
    EXPECT_FALSE(GFontServiceManager::GetInstance().HasAuthenticationKey());
    EXPECT_EQ(GCColorManipulation::GetInstance().GetLevelCMMEnabled(0), E::kStateOff);
}

// A switch needs both sides unlocked, the outgoing and the incoming configuration, and deletion
// needs its target unlocked.
TEST_F(ConfigurationFixture, LockedConfigurationsCannotBeReplacedOrDeleted) {
    GPrConfig* a = manager->CreateConfig();
    GPrConfig* b = manager->CreateConfig();
    manager->SetCurrentConfig(a);
    a->Lock();
    EXPECT_NO_THROW(manager->SetCurrentConfig(a)) << "already current: nothing happens, even when locked";
    try {
        // Here the lock of the outgoing configuration blocks the switch, with the same id 2216
        // that locked setters use.
        manager->SetCurrentConfig(b);
        ADD_FAILURE();
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2216);
    }
    // The refused switch must not have half happened: a stays current, and below it also stays
    // owned after the refused deletion.
    EXPECT_EQ(manager->GetCurrentConfig(), a);
    try {
        manager->DeleteConfig(a);
        ADD_FAILURE();
    } catch (const GDCException& e) {
        // Deletion has an id of its own, so a caller can tell it from a refused change.
        EXPECT_EQ(e.GetErrorID(), 3601);
    }
    EXPECT_TRUE(manager->Owns(a));
    a->Unlock();
    b->Lock();
    // The reverse case: a is unlocked now, and the lock on the incoming b is enough to refuse.
    EXPECT_THROW(manager->SetCurrentConfig(b), GDCException);
    b->Unlock();
    manager->DeleteConfig(a);
    // Deleting the current configuration is allowed once it is unlocked. No other one moves up in
    // its place, so callers must expect a null current configuration although b still exists.
    EXPECT_EQ(manager->GetCurrentConfig(), nullptr);
    // This object lives on the stack, so the manager must not free it. It has to check ownership
    // before deleting, and the count of 1 afterwards is b.
    GPrConfig foreign;
    manager->DeleteConfig(&foreign);  // not the manager's: ignored
    EXPECT_EQ(manager->GetConfigCount(), 1u);
}

// The copy must be deep: the nested parameters, profiles and font list are changed in the copy and
// then read from the source. The lock is taken over by the copy, but being current is not.
TEST_F(ConfigurationFixture, CopiesAreIndependentAndNeverCurrent) {
    GPrConfig* source = manager->CreateConfig();
    GDCColorManagement cm;
    cm.GetSourceProfiles()->SetRGBProfile(GPathName("/a.icc"));
    source->SetColorManagement(E::kCategoryContent, cm);
    source->GetPreflight().SetUnits(GUnitSupport::kInch);
    source->GetPreflight().GetCertifiedWFParams().SetComment(GString("first"));
    source->AddFontPath(GPathName(scratch.Path() / "fonts"));
    manager->SetCurrentConfig(source);
    // The source is both current and locked when it is copied, so the checks can tell which of the
    // two states carries over.
    source->Lock();

    GPrConfig* copy = manager->CreateConfigCopy(*source);
    EXPECT_TRUE(copy->IsLocked()) << "a copy of a locked configuration is locked";
    EXPECT_FALSE(copy->IsCurrent());
    // Without this the setters below would throw 2216, because the copy began locked.
    copy->Unlock();
    source->Unlock();
    copy->GetPreflight().SetUnits(GUnitSupport::kPica);
    copy->GetPreflight().GetCertifiedWFParams().SetComment(GString("second"));
    // Reaches the profile through two returned pointers. If the copy shared either object, the
    // source would now report /b.icc instead of /a.icc.
    copy->GetColorManagement(0)->GetSourceProfiles()->SetRGBProfile(GPathName("/b.icc"));
    copy->RemoveAllFontPaths();
    EXPECT_EQ(source->GetPreflight().GetUnits(), GUnitSupport::kInch);
    EXPECT_EQ(source->GetPreflight().GetCertifiedWFParams().GetComment(), GString("first"));
    EXPECT_EQ(source->GetColorManagement(0)->GetSourceProfiles()->GetRGBProfile(), GPathName("/a.icc"));
    EXPECT_EQ(source->GetFontPaths().GetSize(), 1u);
    // The profile was changed through those pointers and not by SetColorManagement, and the copy
    // must still report changed colour settings.
    EXPECT_TRUE(copy->AreColorSettingsChanged());
}

// Refused values must raise their own error id and leave the old value in place, apart from the
// temporary folder, which only warns. The steps share one configuration, so their order matters.
TEST_F(ConfigurationFixture, SettingChecksAndTheirFailures) {
    GPrConfig* config = manager->CreateConfig();
    manager->SetCurrentConfig(config);
    GPrConfigPreflight& preflight = config->GetPreflight();
    // Uses non-fatal failures, so one wrong id does not stop the checks after it. An exception of
    // another type is not caught here and fails the test.
    auto expectError = [](int32_t id, const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "no exception for " << id;
        } catch (const GDCException& e) {
            EXPECT_EQ(e.GetErrorID(), id);
        }
    };
    expectError(2213, [&] { preflight.SetLanguage(GString("zzZZ")); });
    EXPECT_EQ(preflight.GetLanguage(), GString("enUS"));
    try {
        preflight.SetLanguage(GString("jaJA"));
        ADD_FAILURE() << "jaJA is not installed";
    } catch (const GDCException& e) {
        // The message names the language asked for and the languages there are.
        const std::string text = e.GetDescription().GetUTF8();
        // Searches for fragments only, so the order of the installed languages and any further
        // ones in the list do not matter.
        EXPECT_NE(text.find("The language file (*.lng) for the requested language is not available."),
                  std::string::npos) << text;
        EXPECT_NE(text.find("\"jaJA\""), std::string::npos) << text;
        EXPECT_NE(text.find("installed: "), std::string::npos) << text;
        EXPECT_NE(text.find("enUS"), std::string::npos) << text;
    }
    expectError(2018, [&] { preflight.SetReportLayoutFile(GPathName(scratch.Path() / "none.prefs")); });
    // An empty path is an error here and does not restore the default, unlike the empty path given
    // to SetTempFolder below.
    expectError(2018, [&] { preflight.SetReportLayoutFile(GPathName()); });
    expectError(2020, [&] { config->AddFontPath(GPathName("relative/fonts")); });
    expectError(2020, [&] { config->AddFontPath(GPathName(scratch.Path() / "no-such-folder")); });
    config->AddFontPath(GPathName(scratch.Path() / "fonts"));
    config->AddFontPath(GPathName(scratch.Path() / "fonts"));
    // The second call with the same folder is accepted without an error and adds nothing.
    EXPECT_EQ(config->GetFontPaths().GetSize(), 1u);

    // The temporary folder: empty restores the library folder; an impossible one keeps the
    // old value and only warns.
    preflight.SetTempFolder(GPathName(scratch.Path() / "made" / "here"));
    // Neither made nor here existed, so the setter has to create the missing parents too.
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "made" / "here"));
    // An ordinary file where a parent folder is needed makes plainfile/sub impossible to create.
    std::ofstream(scratch.Path() / "plainfile") << "x";
    // Cleared so that the warning found afterwards can only stem from the next call.
    GetLibraryStatus().Clear();
    preflight.SetTempFolder(GPathName(scratch.Path() / "plainfile" / "sub"));
    EXPECT_EQ(preflight.GetTempFolder(), GPathName(scratch.Path() / "made" / "here"));
    EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), kGPrWarnTempFolder);
    preflight.SetTempFolder(GPathName());
    EXPECT_EQ(preflight.GetTempFolder(), GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp));

    // The configuration check: a font folder that went away gives 3608 once, before the
    // preflight part's ids (3605: nothing to run).
    fs::remove(scratch.Path() / "fonts");
    int32_t count = 0;
    // With a null array the call only asks for the number of ids: count goes in as 0 and comes
    // back as 2, without an exception. The false result says that problems were found.
    EXPECT_FALSE(config->CheckConfiguration(nullptr, count));
    EXPECT_EQ(count, 2);
    int32_t ids[2] = {0, 0};
    // count works in both directions, as the capacity of ids on entry and the number of ids on
    // return, so it has to be set again before each call.
    count = 2;
    config->CheckConfiguration(ids, count);
    EXPECT_EQ(ids[0], 3608);
    EXPECT_EQ(ids[1], 3605);
    count = 1;
    EXPECT_THROW(config->CheckConfiguration(ids, count), GDCException) << "capacity 1 with two ids: 2204";
    // With a real array 0 is a capacity and too small, so this throws, while the null query above
    // accepted the same 0.
    count = 0;
    EXPECT_THROW(config->CheckConfiguration(ids, count), GDCException) << "capacity 0 with one id: 2204";
}

TEST_F(ConfigurationFixture, NewPreflightConfigurationResetsSystemInfoAndStartsWithDefaults) {
    // A foreign value is put in place first, so that the reset done by CreateConfig can be seen.
    // It happens on creation, although the configuration is never made current.
    GcwCoreLayer::SetSystemInfo(GcwSystemInfo(GString("Other"), GString("0"), GString("none")));
    GPrConfig* config = manager->CreateConfig();
    EXPECT_EQ(GcwCoreLayer::GetSystemInfo(), GcwDefaultSystemInfo::GetDefaultSystemInfo());
    const GPrConfigPreflight& p = config->GetPreflight();
    EXPECT_EQ(p.GetUnits(), 0);
    EXPECT_EQ(p.GetLanguage(), GString("enUS"));
    EXPECT_EQ(p.GetSealmarkPort(), 21);
    EXPECT_EQ(p.GetSealmarkTimeout(), 3);
    // The same -1 that removes the preference when it is set on a current configuration.
    EXPECT_EQ(p.GetMaxReportItems(), -1);
    EXPECT_EQ(p.GetRegistrationInfo().GetText(0), GString("Orbweave"));
    EXPECT_EQ(p.GetTempFolder(), GFileSystemBase::GetSpecialPath(kGPrPathLibraryTemp));
    EXPECT_EQ(config->GetColorEngineType(), -1);
    EXPECT_EQ(config->GetColorManagement(0), nullptr);
    // Index 7 gives null just as the unset slot 0 does, and no exception, so callers must test the
    // pointer before using it.
    EXPECT_EQ(config->GetColorManagement(7), nullptr);
    // No built-in service credentials: without preferences they are empty.
    EXPECT_TRUE(p.GetSealmarkHost().IsEmpty());
    EXPECT_TRUE(p.GetSealmarkServerUser().IsEmpty());
    EXPECT_FALSE(p.HasSealmarkServerPassword());
}

TEST_F(ConfigurationFixture, ServiceCredentialsComeFromThePreferences) {
    // Written before CreateConfig, since the new configuration is expected to show these values
    // before it is made current.
    GPreferences::Set(-5, GBuffer("SealmarkService"), GBuffer("Host"), GBuffer("cert.example.org"));
    GPreferences::Set(-5, GBuffer("SealmarkService"), GBuffer("ServerUser"), GBuffer("worker"));
    GPreferences::Set(-5, GBuffer("SealmarkService"), GBuffer("ServerPassword"), GBuffer("pw"));
    GPrConfig* config = manager->CreateConfig();
    EXPECT_EQ(config->GetPreflight().GetSealmarkHost(), "cert.example.org");
    EXPECT_EQ(config->GetPreflight().GetSealmarkServerUser(), "worker");
    EXPECT_TRUE(config->GetPreflight().HasSealmarkServerPassword());
    manager->SetCurrentConfig(config);
    // The configuration only tells whether a password exists. Its text can be checked in the
    // service settings, and these receive it once the configuration is current.
    EXPECT_EQ(GetSealmarkServiceSettings().serverPassword, "pw");
    // Preferences are shared by the whole process. Left in place, this section would break the
    // test that expects empty credentials in a new configuration.
    GPreferences::GetPrefModule(-5)->RemoveSection(GBuffer("SealmarkService"));
}

TEST_F(ConfigurationFixture, MarkAllConfigsChangedInvalidatesEveryConfiguration) {
    GPrConfig* a = manager->CreateConfig();
    GPrConfig* b = manager->CreateConfig();
    // Both flags are cleared first, or the checks could pass without the call. Neither
    // configuration is current, so the marking must reach inactive ones too.
    a->GetPreflight().ClearInvalidated();
    b->GetPreflight().ClearInvalidated();
    manager->MarkAllConfigsChanged();
    EXPECT_TRUE(a->GetPreflight().IsInvalidated());
    EXPECT_TRUE(b->GetPreflight().IsInvalidated());
}

TEST_F(ConfigurationFixture, UnreadablePreferencesFilesRaiseAndLeaveConfigurationsWorking) {
    fs::path garbage = scratch.Path() / "garbage.prefs";
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: 2 bytes, 6 for #BEGIN, 1 line break and 9 for the rest make 18. Binary mode keeps
    // the line break as one byte.
    std::ofstream(garbage, std::ios::binary) << std::string("\x00\xff#BEGIN\nnot prefs", 18);
    fs::path folder = scratch.Path() / "folder.prefs";
    fs::create_directory(folder);
    // The braces matter: with round brackets the statement would declare a function, construct
    // nothing and never throw.
    EXPECT_THROW(GPrefFileModule module{GPathName(garbage)}, GException);
    // A folder in the place of the file reads as no preferences at all.
    GPrefFileModule empty{GPathName(folder)};
    EXPECT_TRUE(empty.GetSections().empty());
    GPrConfig* config = manager->CreateConfig();
    // The setter writes the preference only for a current configuration, so this step is what lets
    // the last check see "3".
    manager->SetCurrentConfig(config);
    config->GetPreflight().SetMaxReportItems(3);
    EXPECT_EQ(MaxItemsPref(), "3");
}

// Runs without the fixture, because the language files must be in the resource folder before the
// engine starts.
TEST(LanguageFiles, AreReadOnFirstNeedAndMakeTheirLanguageAvailable) {
    EngineTempDir scratch;
    IsolateEngineEnvironment(scratch.Path());
    fs::path resources = CopyResources(scratch.Path());
    // The call removes a link or an empty folder but throws on a filled one, so Lng in the copied
    // resources has to be one of the former. The new folder then holds just the two files written
    // below.
    fs::remove(resources / "Lng");
    fs::create_directory(resources / "Lng");
    // One file of this product and version range, one of another product.
    std::ofstream(resources / "Lng" / "frFR.lng")
        << "#LNG frFR TL 16001\n10002216\tLa configuration est verrouill\xc3\xa9"
           "e.\n";
    // The header has XX where the French file has TL, with the same number after it. This is what
    // must keep itIT unavailable and lead to error 2213 below.
    std::ofstream(resources / "Lng" / "itIT.lng") << "#LNG itIT XX 16001\n10002216\tbloccata\n";
    GPrInitializeInfo info;
    FillStartRecord(info, resources, scratch.Path());
    StartPreflightEngine(info);
    GPrConfigurationManager* manager = GPrConfigurationManager::GetInstance();
    GPrConfig* config = manager->CreateConfig();
    // Needed for the check of the error text: the string pool changes its language only when the
    // configuration being set is current.
    manager->SetCurrentConfig(config);
    // Creating and activating a configuration in enUS must not read the files. The first request
    // for a language not yet known does.
    EXPECT_FALSE(GetEngineFacade()->AreLanguageFilesRead());
    config->GetPreflight().SetLanguage(GString("frFR"));
    EXPECT_TRUE(GetEngineFacade()->AreLanguageFilesRead());
    // Error 2216 finds its text under 10002216, that is 10000000 + 2216, in the pool's current
    // language, so the French sentence proves that the file's entries were loaded. The literal is
    // split after the last escape because a hex escape takes in every hex digit that follows, and
    // e is one.
    EXPECT_EQ(GDCException(2216).GetDescription().GetUTF8(),
              "La configuration est verrouill\xc3\xa9"
              "e.");
    try {
        config->GetPreflight().SetLanguage(GString("itIT"));
        ADD_FAILURE() << "a file of another product made its language available";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2213);
    }
    // The refused switch to itIT must leave the earlier language in force.
    EXPECT_EQ(config->GetPreflight().GetLanguage(), GString("frFR"));
    StopPreflightEngine();
    // There is no fixture here to put the shared string pool back, so the test does it itself for
    // those that follow.
    GStringPool::GetInstance().SetLanguage(GBuffer("enUS"));
}
