/*
 * Checks how colour-management settings stored in a configuration reach the shared colour state,
 * using ICC profiles installed on the system. The fixture builds settings that name one file per
 * colour type; a test stores them in the configuration, then reads the applied levels back from
 * the colour singleton or asks the configuration check for its first relevant id. When the
 * settings are applied depends on the order of calls: at once if the configuration is already
 * current, otherwise when it becomes current. A bad profile shows up in two ways, as an exception
 * where it is applied and as id 3609 from the check.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "GCColorManipulation.h"
#include "GDCException.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrLibraryEnvironment.h"

namespace fs = std::filesystem;
using E = GCColorManipulationEnums;

namespace {
const fs::path kIcc = "/usr/share/color/icc";

// Real profiles and the colour type their headers declare (read without the colour engine).
struct RealProfile {
    fs::path path;
    int32_t type;
};

class ColorSettings : public ConfiguredEngineTest<> {
protected:
    void SetUp() override {
        ConfiguredEngineTest::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so without this
        // line the set-up would go on with an engine that did not start.
        if (HasFatalFailure()) return;
        for (const fs::path& p : {kIcc / "Gray.icc", kIcc / "sRGB.icc", kIcc / "ghostscript/default_cmyk.icc",
                                  kIcc / "ghostscript/lab.icc"}) {
            ASSERT_TRUE(fs::exists(p)) << p;
            profiles.push_back({p, IccHeaderColorType(p)});
        }
        // The headers say what the settings below rely on.
        ASSERT_EQ(profiles[0].type, E::kColorGray);
        ASSERT_EQ(profiles[1].type, E::kColorRGB);
        ASSERT_EQ(profiles[2].type, E::kColorCMYK);
        ASSERT_EQ(profiles[3].type, E::kColorLab);
    }

    // Fills the source set and leaves the target side at its default, which is to follow the
    // source. An empty GPathName leaves that slot without a profile.
    GDCColorManagement Setting(const GPathName& gray, const GPathName& rgb, const GPathName& cmyk,
                               const GPathName& lab) {
        GDCColorManagement cm;
        cm.SetEnabled(true);
        cm.SetRenderingIntent(E::kIntentPerceptual);
        GDCICCProfiles* source = cm.GetSourceProfiles();
        source->SetGrayProfile(gray);
        source->SetRGBProfile(rgb);
        source->SetCMYKProfile(cmyk);
        source->SetLabProfile(lab);
        return cm;
    }
    GDCColorManagement GoodSetting() {
        return Setting(GPathName(profiles[0].path), GPathName(profiles[1].path), GPathName(profiles[2].path),
                       GPathName(profiles[3].path));
    }
    int32_t Check() {
        int32_t ids[4] = {0};
        // Goes in as the room in ids and is read afterwards as the number of ids found. With
        // {3609, 3605} the result is 3609; with {3605} or no id at all it is 0.
        int32_t count = 4;
        config->CheckConfiguration(ids, count);
        // The colour check's id comes before the preflight part's (3605: nothing to run).
        return count && ids[0] != 3605 ? ids[0] : 0;
    }

    // Fixed order: gray, RGB, CMYK, Lab. The tests pick entries by index, so reordering the list
    // in SetUp breaks them.
    std::vector<RealProfile> profiles;
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
};
}  // namespace

TEST_F(ColorSettings, RealProfilesApplyToBothSidesWhenTargetIsSource) {
    // Made current first, so that storing the setting in the next step already applies it.
    manager->SetCurrentConfig(config);
    config->SetColorManagement(E::kCategoryBoth, GoodSetting());
    for (int32_t category : {0, 1}) {
        EXPECT_EQ(colour.GetLevelCMMEnabled(category), E::kStateOn);
        EXPECT_EQ(colour.GetLevelRenderingIntent(category), E::kIntentPerceptual);
        EXPECT_EQ(colour.GetLevelOverrideSourceProfiles(category), E::kStateOff);
        EXPECT_EQ(colour.GetLevelOverrideTargetProfiles(category), E::kStateOff);
        for (const RealProfile& p : profiles)
            for (bool source : {true, false}) {
                GCICCProfileRef set = colour.GetLevelICCProfile(p.type, source, category);
                // Fatal, because the next line dereferences the pointer.
                ASSERT_NE(set, nullptr);
                EXPECT_EQ(set->GetPathName().Path(), p.path);
                EXPECT_EQ(colour.GetLevelICCProfileState(p.type, source, category), E::kStateOn);
            }
    }
    EXPECT_FALSE(config->GetColorManagement(0)->HasTargetProfiles()) << "the target set is neither read nor made";
    EXPECT_EQ(Check(), 0);
}

TEST_F(ColorSettings, ProfileOfTheWrongColourSpaceGives2015AndCheck3609) {
    // An RGB slot naming a CMYK profile: applying raises 2015, the check reports 3609.
    GDCColorManagement wrong = Setting(GPathName(), GPathName(profiles[2].path), GPathName(), GPathName());
    // The configuration is not current yet, so this stores the setting without applying it. If it
    // were current, the exception would be raised here, outside the try block.
    config->SetColorManagement(E::kCategoryContent, wrong);
    EXPECT_EQ(Check(), 3609);
    try {
        manager->SetCurrentConfig(config);
        ADD_FAILURE() << "no exception";
    } catch (const GDCException& e) {
        EXPECT_EQ(e.GetErrorID(), 2015);
        EXPECT_EQ(e.GetLocationPath().Path(), profiles[2].path);
    }
    EXPECT_EQ(manager->GetCurrentConfig(), config) << "a failed activation leaves it current";
}

TEST_F(ColorSettings, BrokenProfileInputsNeverCrash) {
    fs::path corrupt = scratch.Path() / "corrupt.icc";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the engine reads it.
    std::ofstream(corrupt) << "not an ICC profile at all";
    fs::path folder = scratch.Path() / "folder.icc";
    fs::create_directory(folder);
    struct Case {
        const char* name;
        fs::path path;
        int32_t applyError;
    };
    // A readable file that is no profile gives 2014, while a path that yields no readable file, a
    // folder or a missing name, gives 2018. The check does not tell them apart and reports 3609
    // for each.
    const Case cases[] = {
        {"corrupt", corrupt, 2014}, {"folder", folder, 2018}, {"missing", scratch.Path() / "no.icc", 2018}};
    manager->SetCurrentConfig(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GDCColorManagement cm = Setting(GPathName(), GPathName(c.path), GPathName(), GPathName());
        try {
            // Here the configuration is current, so the exception comes from storing. The setting
            // is kept all the same, which is why the check afterwards still finds the bad profile.
            config->SetColorManagement(E::kCategoryContent, cm);
            ADD_FAILURE() << "no exception";
        } catch (const GDCException& e) {
            EXPECT_EQ(e.GetErrorID(), c.applyError);
        }
        EXPECT_EQ(Check(), 3609);
    }
}

TEST_F(ColorSettings, StoredClonesAreIndependentAndOddCategoriesStoreNothing) {
    GDCColorManagement cm = GoodSetting();
    config->SetColorManagement(E::kCategoryBoth, cm);
    // Edits the caller's object after it was stored; the stored RGB path must not follow.
    cm.GetSourceProfiles()->SetRGBProfile(GPathName("/changed.icc"));
    // Edits category 0 in place through the returned pointer. Category 1 keeps its gray path, so
    // storing for both categories makes two separate copies.
    config->GetColorManagement(0)->GetSourceProfiles()->SetGrayProfile(GPathName("/other.icc"));
    EXPECT_EQ(config->GetColorManagement(0)->GetSourceProfiles()->GetRGBProfile().Path(), profiles[1].path);
    EXPECT_EQ(config->GetColorManagement(1)->GetSourceProfiles()->GetGrayProfile().Path(), profiles[0].path);

    EXPECT_EQ(Check(), 3609) << "the gray slot of category 0 now names a missing file";
    // The path is right again, but an edit through the pointer does not pass through
    // SetColorManagement, so the cached result survives it.
    config->GetColorManagement(0)->GetSourceProfiles()->SetGrayProfile(GPathName(profiles[0].path));
    EXPECT_EQ(Check(), 3609) << "the outcome is reused until the colour settings change";
    // cm still names /changed.icc, so a result of 0 also shows that nothing of it reached
    // categories 0 and 1.
    config->SetColorManagement(7, cm);
    EXPECT_EQ(config->GetColorManagement(7), nullptr);
    EXPECT_EQ(Check(), 0) << "category 7 stores nothing but makes the next check validate again";
}

TEST_F(ColorSettings, DisabledSettingOnlySwitchesOffAndEmptyPathsStillSetTheState) {
    manager->SetCurrentConfig(config);
    // Starts from four good profiles, so a null RGB profile afterwards comes from the disabled
    // flag and not from an empty path.
    GDCColorManagement off = GoodSetting();
    off.SetEnabled(false);
    config->SetColorManagement(E::kCategoryContent, off);
    EXPECT_EQ(colour.GetLevelCMMEnabled(0), E::kStateOff);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, true, 0), nullptr);

    GDCColorManagement noLab = Setting(GPathName(), GPathName(profiles[1].path), GPathName(), GPathName());
    noLab.SetTargetSameAsSource(false);
    noLab.GetTargetProfiles()->SetCMYKProfile(GPathName(profiles[2].path));
    config->SetColorManagement(E::kCategoryContent, noLab);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorLab, true, 0), nullptr);
    // State and profile are separate: an empty path gives no profile, yet the slot's state is
    // still switched on.
    EXPECT_EQ(colour.GetLevelICCProfileState(E::kColorLab, true, 0), E::kStateOn);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, false, 0), nullptr) << "the target side has its own set";
    ASSERT_NE(colour.GetLevelICCProfile(E::kColorCMYK, false, 0), nullptr);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorCMYK, false, 0)->GetPathName().Path(), profiles[2].path);

    // Deactivation switches colour management off for both categories.
    manager->SetCurrentConfig(manager->CreateConfig());
    EXPECT_EQ(colour.GetLevelCMMEnabled(0), E::kStateOff);
    EXPECT_EQ(colour.GetLevelCMMEnabled(1), E::kStateOff);
}

TEST_F(ColorSettings, IntentZeroIsKeptWithWarning1013) {
    // Drops earlier messages, so the id read below can only come from the intent call.
    GetLibraryStatus().Clear();
    GDCColorManagement cm;
    cm.SetRenderingIntent(0);
    EXPECT_EQ(cm.GetRenderingIntent(), 0);
    EXPECT_EQ(GetLibraryStatus().GetLastMessageID(), kGPrWarnRenderingIntent);
    EXPECT_EQ(cm.GetOverrideSourceState(), 2);
    EXPECT_EQ(cm.GetOverrideTargetState(), 2);
}

TEST_F(ColorSettings, ConversionFollowsTheConfiguredProfiles) {
    manager->SetCurrentConfig(config);
    config->SetColorManagement(E::kCategoryBoth, GoodSetting());
    // With the configured sRGB and CMYK profiles, pure cyan ink comes out as a blue-green RGB.
    std::vector<double> rgb = colour.ConvertColor(E::kColorCMYK, {1, 0, 0, 0}, E::kColorRGB);
    // Guards the indexing below. The limits are loose on purpose: they tell cyan from other
    // colours without tying the test to one profile's exact numbers.
    ASSERT_EQ(rgb.size(), 3u);
    EXPECT_LT(rgb[0], 0.3);
    EXPECT_GT(rgb[2], 0.6);
}
