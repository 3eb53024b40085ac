/*
 * Converts colours through the process-wide colour manipulation object and checks the values that
 * come out, together with the number of transforms the shared cache has built or holds. The
 * fixture sets the resources folder, empties the caches and pushes a settings level; a test then
 * alters that level, converts and compares. Expected values come from transforms made directly
 * with lcms2, from a second conversion path, or from a profile through which red turns out green.
 * Because settings, caches and the callback functor are singletons, what one test changes reaches
 * the next unless it is put back.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GCCallbackChangeColor.h"
#include "GCColorManipulation.h"
#include "GCColorTransformCache.h"
#include "GCDefaultProfileNames.h"
#include "GCICCProfileCache.h"
#include "GCInkworksLayer.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFunctor.h"
#include "IccTestSupport.h"
#include "SwappedPrimariesProfile.h"

namespace fs = std::filesystem;
using E = GCColorManipulationEnums;

namespace {
GCICCProfileRef ProfileFromBytes(const std::string& data, const char* name) {
    // lcms2 copies a memory block opened for reading, so the string need not outlive the profile.
    return std::make_shared<GCICCProfile>(cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size())),
                                          GString(name));
}

struct Pair {
    int32_t from;
    int32_t to;
};

// Colours of every type, spread over their ranges (Lab as L*, a*, b*).
std::vector<std::vector<double>> ColoursOf(int32_t type) {
    // The number of values per colour must match the type: 1 for gray, 3 for RGB and Lab, 4 for
    // CMYK. All but Lab run from 0 to 1. A type not listed gives an empty list, so a loop over it
    // would check nothing.
    switch (type) {
        case E::kColorGray:
            return {{0}, {0.18}, {0.5}, {0.73}, {1}};
        case E::kColorRGB:
            return {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2, 0.4, 0.6}, {0.5, 0.5, 0.5}};
        case E::kColorCMYK:
            return {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0.3, 0.2, 0.1, 0.05}, {1, 1, 1, 1}};
        case E::kColorLab:
            return {{0, 0, 0}, {100, 0, 0}, {50, 60, -40}, {75, -20, 30}, {30, 10, 10}};
        default:
            return {};
    }
}

// Nine of the twelve possible ordered pairs; each of the four types appears at least once as
// source and once as target.
const std::vector<Pair> kPairs = {
    {E::kColorRGB, E::kColorCMYK}, {E::kColorCMYK, E::kColorRGB},  {E::kColorRGB, E::kColorLab},
    {E::kColorLab, E::kColorCMYK}, {E::kColorGray, E::kColorCMYK}, {E::kColorCMYK, E::kColorGray},
    {E::kColorLab, E::kColorRGB},  {E::kColorRGB, E::kColorGray},  {E::kColorCMYK, E::kColorLab},
};

// A colour converted through a transform built just for it from the default profile files,
// the way the colour library built one for every colour before it kept them.
std::vector<double> FreshlyConverted(int32_t from, const std::vector<double>& values, int32_t to,
                                     cmsUInt32Number intent, cmsUInt32Number flags) {
    auto open = [](int32_t type) {
        return cmsOpenProfileFromFile(GCDefaultProfileNames::GetDefaultProfilePath(type).GetNativePath().c_str(), "r");
    };
    // The format fixes the scale as well as the layout: lcms2 takes gray and RGB doubles as 0 to
    // 1, CMYK doubles as 0 to 100 percent of ink, and Lab doubles as real L*, a*, b* values.
    auto format = [](int32_t type) -> cmsUInt32Number {
        switch (type) {
            case E::kColorGray:
                return TYPE_GRAY_DBL;
            case E::kColorRGB:
                return TYPE_RGB_DBL;
            case E::kColorCMYK:
                return TYPE_CMYK_DBL;
            default:
                return TYPE_Lab_DBL;
        }
    };
    cmsHPROFILE src = open(from), dst = open(to);
    EXPECT_TRUE(src && dst);
    cmsHTRANSFORM t = cmsCreateTransform(src, format(from), dst, format(to), intent, flags);
    // A finished transform no longer needs its profiles, so both can be closed before it is used.
    cmsCloseProfile(src);
    cmsCloseProfile(dst);
    EXPECT_TRUE(t);
    // EXPECT_TRUE does not stop the function, so this return keeps a null transform from reaching
    // cmsDoTransform.
    if (!t) return {};
    std::vector<double> in = values;
    // The tests give ink as 0 to 1 but TYPE_CMYK_DBL wants percent, so 0.3 goes in as 30.
    if (from == E::kColorCMYK)
        for (double& v : in) v *= 100.0;
    // Sized by the target type, since cmsDoTransform writes as many doubles as the output format
    // has channels.
    std::vector<double> out(size_t(GCColorManipulation::ComponentCount(to)));
    cmsDoTransform(t, in.data(), out.data(), 1);
    cmsDeleteTransform(t);
    // The reverse scaling for a CMYK target: 30 percent comes back as 0.3, the scale ConvertColor
    // is compared in.
    if (to == E::kColorCMYK)
        for (double& v : out) v /= 100.0;
    return out;
}

// Every colour of every pair with the current settings, in one list.
std::vector<std::vector<double>> ConvertAll(int32_t category = E::kCategoryContent) {
    // The order follows kPairs and then ColoursOf, so two runs can be compared with a plain ==.
    // One run gives 54 results: 21 from RGB, 18 from CMYK, 10 from Lab and 5 from gray.
    std::vector<std::vector<double>> results;
    for (const Pair& pair : kPairs)
        for (const auto& colour : ColoursOf(pair.from))
            results.push_back(GCColorManipulation::GetInstance().ConvertColor(pair.from, colour, pair.to, category));
    return results;
}
}  // namespace

// Gives each test the same starting point and undoes the changes that outlive a test. Tests change
// settings with the SetLevel calls, on the level that SetUp pushed.
class TransformCache : public ::testing::Test {
protected:
    void SetUp() override {
        GCInkworksLayer::Initialize();
        colour.Reset();
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
        // A fatal failure in SetUp makes gtest skip the test body, so missing profiles show up
        // here and not as a row of wrong colours. TearDown still runs.
        ASSERT_FALSE(GCDefaultProfileNames::GetDefaultProfilePath(E::kColorCMYK).IsEmpty())
            << "resources not assembled";
        // Some tests expect exact values from GetCount, which works only if nothing from an
        // earlier test is still kept.
        colour.ClearCache();
        colour.PushLevel();
        // Both categories are switched on because the tests convert as content and as images.
        colour.SetLevelCMMEnabled(E::kStateOn, E::kCategoryBoth);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT ended the test early, so a callback installed by the
        // test cannot stay behind for the next one.
        GFunctor<GCCallbackChangeColor>::SetFunctor(nullptr);
        // Tests lower the capacity to 2 or 1, and the cache object outlives them.
        transforms.SetCapacity(GCColorTransformCache::kDefaultCapacity);
        colour.Reset();
        // Answers the Initialize in SetUp. A test that finalizes the layer itself has to
        // initialize it again before it ends, or the calls no longer pair up.
        GCInkworksLayer::Finalize();
    }
    // Both references are bound when the fixture is constructed, so GetInstance runs before
    // GCInkworksLayer::Initialize.
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    GCColorTransformCache& transforms = GCColorTransformCache::GetInstance();
};

// Kept transforms give exactly what a transform built for the single colour gives, for
// every intent, with and without black-point compensation and for both engines.
TEST_F(TransformCache, KeptTransformsGiveTheResultsOfFreshOnes) {
    // One combination stated twice: the first three fields are set on the colour level, the last
    // two are the lcms2 arguments expected to mean the same. A change on one side needs the
    // matching change on the other.
    struct Settings {
        int32_t intent;
        bool blackPoint;
        int32_t engine;
        cmsUInt32Number lcmsIntent;
        cmsUInt32Number flags;
    };
    // The rows record the expected mapping: kIntentObject behaves as perceptual, the precise
    // engine adds cmsFLAGS_NOOPTIMIZE, and black-point compensation adds its own flag. The fourth
    // row has both flags together.
    const Settings table[] = {
        {E::kIntentObject, false, E::kEngineDefault, INTENT_PERCEPTUAL, 0},
        {E::kIntentPerceptual, true, E::kEngineLittleCMS, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION},
        {E::kIntentRelativeColorimetric, false, E::kEngineDefault, INTENT_RELATIVE_COLORIMETRIC, 0},
        {E::kIntentRelativeColorimetric, true, E::kEngineLittleCMSPrecise, INTENT_RELATIVE_COLORIMETRIC,
         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE},
        {E::kIntentSaturation, false, E::kEngineLittleCMSPrecise, INTENT_SATURATION, cmsFLAGS_NOOPTIMIZE},
        {E::kIntentAbsoluteColorimetric, false, E::kEngineDefault, INTENT_ABSOLUTE_COLORIMETRIC, 0},
    };
    for (const Settings& s : table) {
        colour.SetLevelRenderingIntent(s.intent, E::kCategoryContent);
        colour.SetLevelBlackPointCompensation(s.blackPoint);
        colour.SetLevelEngineType(s.engine);
        for (const Pair& pair : kPairs) {
            for (const auto& c : ColoursOf(pair.from)) {
                SCOPED_TRACE(testing::Message()
                             << "intent " << s.intent << " bpc " << s.blackPoint << " engine " << s.engine << " "
                             << pair.from << "->" << pair.to << " colour " << testing::PrintToString(c));
                // The doubles are compared exactly, without a tolerance, so a different intent,
                // flag or number format on either side is enough to fail.
                const std::vector<double> expected = FreshlyConverted(pair.from, c, pair.to, s.lcmsIntent, s.flags);
                // The first conversion builds the transform, the second finds it.
                EXPECT_EQ(colour.ConvertColor(pair.from, c, pair.to), expected);
                EXPECT_EQ(colour.ConvertColor(pair.from, c, pair.to), expected);
            }
        }
    }
}

TEST_F(TransformCache, ATransformIsBuiltOncePerSettingAndFoundAfterwards) {
    // The build counter belongs to the shared cache and may already be above zero, so only
    // differences are checked.
    const uint64_t before = transforms.GetBuildCount();
    // Red runs from 0 to 1 in 1000 steps. A single build for all of them shows that the colour
    // values play no part in finding a transform.
    for (int i = 0; i < 1000; ++i) colour.ConvertColor(E::kColorRGB, {i / 999.0, 0.5, 0.25}, E::kColorCMYK);
    EXPECT_EQ(transforms.GetBuildCount() - before, 1u);

    // Each setting a transform depends on gives a transform of its own; coming back to a
    // setting finds its transform again.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up, as none is undone between steps: by the third, the saturation intent,
    // black-point compensation and the precise engine are all in force. Each step therefore
    // reaches a combination not used before.
    const Change changes[] = {
        {"intent", [&] { colour.SetLevelRenderingIntent(E::kIntentSaturation, E::kCategoryContent); }},
        {"black point", [&] { colour.SetLevelBlackPointCompensation(true); }},
        {"engine", [&] { colour.SetLevelEngineType(E::kEngineLittleCMSPrecise); }},
        {"target profile",
         [&] {
             // An absolute path outside the resources folder, so this target is not the default
             // CMYK profile used by the steps before.
             colour.SetLevelICCProfile(
                 E::kColorCMYK,
                 GCICCProfileCache::GetInstance().GetProfile(GPathName("/usr/share/color/icc/ghostscript/ps_cmyk.icc")),
                 false, E::kCategoryContent);
         }},
    };
    uint64_t count = transforms.GetBuildCount();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        colour.ConvertColor(E::kColorRGB, {0.1, 0.2, 0.3}, E::kColorCMYK);
        // A second colour under the same settings must find the transform the first one built, so
        // the count goes up by one per change and not by two.
        colour.ConvertColor(E::kColorRGB, {0.3, 0.2, 0.1}, E::kColorCMYK);
        EXPECT_EQ(transforms.GetBuildCount(), count + 1);
        count = transforms.GetBuildCount();
    }
    // Back to the first settings: the first transform is found again.
    colour.SetLevelRenderingIntent(E::kIntentObject, E::kCategoryContent);
    colour.SetLevelBlackPointCompensation(false);
    colour.SetLevelEngineType(E::kEngineDefault);
    // A null profile takes the override away, so the default CMYK profile is the target again. All
    // four settings have to be back before the first transform can match.
    colour.SetLevelICCProfile(E::kColorCMYK, nullptr, false, E::kCategoryContent);
    colour.ConvertColor(E::kColorRGB, {0.1, 0.2, 0.3}, E::kColorCMYK);
    // One transform from the start and four from the changes have been built by now, so the first
    // is found only if the default capacity has room for all five.
    EXPECT_EQ(transforms.GetBuildCount(), count);
}

TEST_F(TransformCache, HoldsABoundedNumberAndLetsTheLeastRecentlyUsedGo) {
    // With room for two, the third distinct transform has to push one out.
    transforms.SetCapacity(2);
    const GCColorTransformEnd rgb = GCColorTransformEnd::OfBuiltIn(E::kColorRGB);
    // Source, intent and flags stay the same, so only the target and its format tell the requests
    // apart.
    auto get = [&](int32_t to, uint32_t format) {
        return transforms.GetTransform(rgb, TYPE_RGB_DBL, GCColorTransformEnd::OfBuiltIn(to), format, INTENT_PERCEPTUAL,
                                       0);
    };
    const uint64_t start = transforms.GetBuildCount();
    const GCColorTransformRef a = get(E::kColorLab, TYPE_Lab_DBL);
    ASSERT_TRUE(a);
    get(E::kColorGray, TYPE_GRAY_DBL);              // b
    // Comparing with the held reference shows that this very transform came back, not an equal one
    // built anew.
    EXPECT_EQ(get(E::kColorLab, TYPE_Lab_DBL), a);  // a found, now the most recent
    get(E::kColorRGB, TYPE_RGB_DBL);                // c: b goes
    EXPECT_EQ(transforms.GetCount(), 2u);
    // Three builds for a, b and c; fetching a the second time added none.
    EXPECT_EQ(transforms.GetBuildCount() - start, 3u);
    EXPECT_EQ(get(E::kColorLab, TYPE_Lab_DBL), a);  // a still there
    EXPECT_EQ(transforms.GetBuildCount() - start, 3u);
    get(E::kColorGray, TYPE_GRAY_DBL);  // b built again
    // Fetching a just before left c as the least recently used, so c makes way for b and the cache
    // holds a and b.
    EXPECT_EQ(transforms.GetBuildCount() - start, 4u);
    transforms.SetCapacity(0);  // at least one is kept
    EXPECT_EQ(transforms.GetCount(), 1u);
    // A holder keeps using a transform the cache has let go.
    transforms.Clear();
    // The transform takes RGB doubles and gives Lab doubles, so white (1, 1, 1) should come out
    // with L* near 100.
    double in[3] = {1, 1, 1}, lab[3] = {0, 0, 0};
    a->Apply(in, lab, 1);
    EXPECT_NEAR(lab[0], 100.0, 0.5);
    // Ends that name no profile give no transform.
    EXPECT_FALSE(transforms.GetTransform(GCColorTransformEnd::OfBuiltIn(E::kColorCMYK), TYPE_CMYK_DBL, rgb,
                                         TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0));
}

// The default profiles are looked up in the resources folder as it is set now.
TEST_F(TransformCache, ANewResourcesFolderIsFollowed) {
    ScratchFolder dir("inkcache");
    fs::create_directories(dir.Path() / "ICC");
    // RGB is left out on purpose: the file written below takes its place under the default RGB
    // name.
    for (int32_t type : {E::kColorGray, E::kColorCMYK, E::kColorLab})
        fs::copy_file(GCDefaultProfileNames::GetDefaultProfilePath(type).Path(),
                      dir.Path() / "ICC" / GCDefaultProfileNames::GetDefaultProfileName(type).GetUTF8());
    {
        // The inner block closes the stream, so the whole profile is on disk before a conversion
        // reads it.
        std::ofstream out(dir.Path() / "ICC" / GCDefaultProfileNames::GetDefaultRGBProfileName().GetUTF8(),
                          std::ios::binary);
        out << SwappedPrimariesProfile();
    }
    // Index 1 is a*, which is strongly positive for red and strongly negative for green. Its sign
    // tells which RGB profile was used.
    EXPECT_GT(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1], 40) << "red";
    // No cache is cleared after the switch, so the conversion itself has to notice that the folder
    // is a different one.
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(dir.Path()));
    EXPECT_LT(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1], -40) << "green";
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
    EXPECT_GT(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1], 40) << "red again";
}

TEST_F(TransformCache, TransformsGoWithTheirProfilesAndWithTheLayer) {
    colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK);
    colour.ConvertColor(E::kColorLab, {50, 0, 0}, E::kColorGray);
    EXPECT_EQ(transforms.GetCount(), 2u);
    // Both were made with profiles of the profile cache; emptying it lets them go.
    GCICCProfileCache::GetInstance().Clear();
    EXPECT_EQ(transforms.GetCount(), 0u);

    colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK);
    // The images category has the same settings as content here, so it shares the transform and
    // the count stays at 1.
    colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK, E::kCategoryImages);
    EXPECT_EQ(transforms.GetCount(), 1u);
    // This is the second start after the one in SetUp. The first Finalize below therefore leaves
    // one start open, and the second closes the last.
    GCInkworksLayer::Initialize();
    GCInkworksLayer::Finalize();
    EXPECT_EQ(transforms.GetCount(), 1u) << "only the last stop empties the caches";
    GCInkworksLayer::Finalize();
    EXPECT_EQ(transforms.GetCount(), 0u);
    GCInkworksLayer::Initialize();  // for TearDown
}

// A profile file that changed is read again; conversions then use the new profile, never
// a transform of the old one.
TEST_F(TransformCache, AChangedProfileFileGetsNewTransforms) {
    ScratchFolder dir("inkcache");
    const GPathName path(dir.Path() / "rgb.icc");
    const std::string swapped = SwappedPrimariesProfile();
    fs::copy_file(GCDefaultProfileNames::GetDefaultProfilePath(E::kColorRGB).Path(), path.Path());
    // The level holds the profile object it is given, not the path, which is why it is set again
    // after the file has changed.
    colour.SetLevelICCProfile(E::kColorRGB, GCICCProfileCache::GetInstance().GetProfile(path), true,
                              E::kCategoryContent);
    EXPECT_GT(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1], 40) << "red";
    {
        // Same path, new content: a profile cache that went by the path alone would hand back the
        // old profile.
        std::ofstream out(path.Path(), std::ios::binary | std::ios::trunc);
        out << swapped;
    }
    colour.SetLevelICCProfile(E::kColorRGB, GCICCProfileCache::GetInstance().GetProfile(path), true,
                              E::kCategoryContent);
    EXPECT_LT(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1], -40) << "green";
}

// A profile that is gone may leave its memory to the next one; the next one never gets the
// transforms of the one before.
TEST_F(TransformCache, AProfileMadeAfterAnotherOneWasDroppedGetsItsOwnTransforms) {
    const std::string swapped = SwappedPrimariesProfile();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Even rounds use sRGB and odd rounds the swapped profile. Each profile follows one of the
        // other kind, so a transform left over from the round before would give a* the wrong sign.
        const bool swap = round % 2 == 1;
        GCICCProfileRef p = swap ? ProfileFromBytes(swapped, "swapped")
                                 : std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB"));
        colour.SetLevelICCProfile(E::kColorRGB, p, true, E::kCategoryContent);
        // The test gives up its own reference here and the level's at the end of the round, so it
        // keeps no profile alive when the next one is made.
        p.reset();
        const double a = colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorLab)[1];
        if (swap) {
            EXPECT_LT(a, -40);
        } else {
            EXPECT_GT(a, 40);
        }
        colour.SetLevelICCProfile(E::kColorRGB, nullptr, true, E::kCategoryContent);
    }
}

TEST_F(TransformCache, AProfileOfTheWrongTypeFailsEveryTime) {
    // An RGB profile stands in as the CMYK target, so its three channels cannot fit the four the
    // conversion asks for.
    colour.SetLevelICCProfile(
        E::kColorCMYK,
        GCICCProfileCache::GetInstance().GetProfile(GCDefaultProfileNames::GetDefaultProfilePath(E::kColorRGB)), false,
        E::kCategoryContent);
    const uint64_t before = transforms.GetBuildCount();
    // Each call has to throw, including those that meet the remembered failure and build nothing.
    for (int i = 0; i < 3; ++i) EXPECT_THROW(colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK), GException);
    EXPECT_EQ(transforms.GetBuildCount() - before, 1u) << "the failure is remembered";
    std::vector<uint8_t> out(4);
    const uint8_t red[] = {255, 0, 0};
    // The sample conversion reports the same unusable profile by returning false where
    // ConvertColor throws.
    EXPECT_FALSE(
        colour.ConvertSamplesInOneTransform(E::kColorRGB, red, 1, E::kColorCMYK, out.data(), E::kCategoryContent));
}

TEST_F(TransformCache, SamplesAgreeWithSingleColours) {
    // Set for both categories because the last comparison converts as images; with different
    // intents the results could not be expected to agree.
    colour.SetLevelRenderingIntent(E::kIntentRelativeColorimetric, E::kCategoryBoth);
    std::vector<uint8_t> rgb;
    // The three channels move differently, so the pixels are not just grays: pixel 10 is (40, 225,
    // 100) and pixel 63 is (252, 66, 129).
    for (int i = 0; i < 64; ++i) {
        rgb.push_back(uint8_t(i * 4));
        rgb.push_back(uint8_t(255 - i * 3));
        rgb.push_back(uint8_t(i * i % 256));
    }
    for (int32_t to : {E::kColorCMYK, E::kColorGray, E::kColorLab}) {
        SCOPED_TRACE(to);
        const std::vector<uint8_t> pixelByPixel = colour.ConvertSamples(E::kColorRGB, rgb, to);
        const size_t n = size_t(GCColorManipulation::ComponentCount(to));
        // Fatal, because the loops below index the result by pixel and component.
        ASSERT_EQ(pixelByPixel.size(), 64 * n);
        for (size_t p = 0; p < 64; ++p) {
            const std::vector<double> single = colour.ConvertColor(
                E::kColorRGB, {rgb[3 * p] / 255.0, rgb[3 * p + 1] / 255.0, rgb[3 * p + 2] / 255.0}, to);
            for (size_t c = 0; c < n; ++c) {
                // Follows the 8-bit Lab encoding: L* 100 becomes 255, and a* and b* are shifted by
                // 128, so -20 becomes 108. Other types scale 0 to 1 onto 0 to 255.
                const double s =
                    to == E::kColorLab ? (c == 0 ? single[c] * 2.55 : single[c] + 128.0) : single[c] * 255.0;
                // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 and then 128. The
                // clamp comes before the cast because converting an out-of-range double to uint8_t
                // is undefined.
                EXPECT_EQ(pixelByPixel[p * n + c], uint8_t(std::clamp(s + 0.5, 0.0, 255.0))) << p << " " << c;
            }
        }
        // One transform of 8-bit samples comes within a few steps of that.
        std::vector<uint8_t> whole(64 * n, 0);
        ASSERT_TRUE(
            colour.ConvertSamplesInOneTransform(E::kColorRGB, rgb.data(), 64, to, whole.data(), E::kCategoryImages));
        // Both sides are whole bytes, so 4.5 lets them differ by at most 4.
        for (size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(whole[i], pixelByPixel[i], 4.5) << i;
    }
}

namespace {
// Leaves the colour values alone and returns true. The test needs it only so that a callback is
// installed.
class Counting : public GCCallbackChangeColor {
public:
    bool ChangeColor(int32_t, double*, int) override { return true; }
};
}  // namespace

// Where it does not apply, one-transform sample conversion says so and leaves the output alone.
TEST_F(TransformCache, OneTransformForSamplesOnlyWhereItApplies) {
    const std::string broken = "this is no ICC profile";
    // The cases keep pointers to these two buffers, so they are declared outside the table and
    // live as long as it does.
    const GBuffer brokenProfile(broken);
    const GBuffer swapped(SwappedPrimariesProfile());
    // setUp runs on a level pushed for that case alone. A null source means no embedded profile,
    // and applies is the expected return value.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        int32_t to;
        const GBuffer* source;
        bool applies;
    };
    const Case cases[] = {
        {"managed", [] {}, E::kColorCMYK, nullptr, true},
        {"content off, images on", [&] { colour.SetLevelCMMEnabled(E::kStateOff, E::kCategoryContent); }, E::kColorCMYK,
         nullptr, false},
        {"no conversion engine", [&] { colour.SetLevelEngineType(E::kEngineNoConversion); }, E::kColorCMYK, nullptr,
         false},
        {"colour callback", [] { GFunctor<GCCallbackChangeColor>::SetFunctor(new Counting); }, E::kColorCMYK, nullptr,
         false},
        {"not a colour type", [] {}, 5, nullptr, false},
        {"broken embedded profile", [] {}, E::kColorCMYK, &brokenProfile, false},
        {"embedded profile", [] {}, E::kColorLab, &swapped, true},
    };
    const uint8_t red[] = {255, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings made by a case vanish with its level. The callback functor is not part of the
        // level and is removed separately at the end of the loop.
        colour.PushLevel();
        c.setUp();
        // Filled with 7 so that untouched output can be recognised; four bytes are enough for
        // CMYK, the widest target.
        std::vector<uint8_t> out(4, 7);
        EXPECT_EQ(
            colour.ConvertSamplesInOneTransform(E::kColorRGB, red, 1, c.to, out.data(), E::kCategoryContent, c.source),
            c.applies);
        if (!c.applies) {
            EXPECT_EQ(out, std::vector<uint8_t>(4, 7));
        } else if (c.source) {
            // Byte 1 of 8-bit Lab is a* plus 128, so a value below 88 means a* under -40.
            EXPECT_LT(int(out[1]), 128 - 40) << "red through the swapped profile is green";
        } else {
            // Byte 1 of CMYK is magenta, on a scale of 0 to 255.
            EXPECT_GT(out[1], 150) << "magenta of red";
        }
        GFunctor<GCCallbackChangeColor>::SetFunctor(nullptr);
        colour.PopLevel();
    }
}

// Threads converting at once, while the cache keeps building and dropping transforms, get
// what one thread gets.
TEST_F(TransformCache, ThreadsConvertingAtOnceGetWhatOneThreadGets) {
    // Only the sample conversion below runs as images; ConvertAll keeps to the content settings.
    colour.SetLevelRenderingIntent(E::kIntentRelativeColorimetric, E::kCategoryImages);
    std::vector<uint8_t> rgb;
    // 37 has no common factor with 256, so the bytes go through all 256 values before they repeat:
    // 0, 37, 74 and so on.
    for (int i = 0; i < 3 * 500; ++i) rgb.push_back(uint8_t(i * 37 % 256));
    // The reference results are made on this thread before any worker starts, and the workers only
    // read them.
    const std::vector<std::vector<double>> expected = ConvertAll();
    std::vector<uint8_t> expectedSamples(500 * 4);
    ASSERT_TRUE(colour.ConvertSamplesInOneTransform(E::kColorRGB, rgb.data(), 500, E::kColorCMYK,
                                                    expectedSamples.data(), E::kCategoryImages));

    // With room for one, the nine pairs of ConvertAll keep pushing each other out; the default
    // capacity lets threads share kept transforms.
    for (size_t capacity : {size_t(1), GCColorTransformCache::kDefaultCapacity}) {
        SCOPED_TRACE(capacity);
        colour.ClearCache();
        transforms.SetCapacity(capacity);
        std::atomic<int> mismatches{0};
        auto work = [&](int seed) {
            for (int round = 0; round < 10; ++round) {
                // The seed staggers the clearing: thread 0 clears in rounds 0, 4 and 8, thread 1
                // in 3 and 7. For any round number exactly one of the four threads clears, while
                // the others may be converting.
                if ((round + seed) % 4 == 0) GCColorManipulation::GetInstance().ClearCache();
                // Workers only count differences, in an atomic, and the check is made once after
                // they finish. A round can add two.
                if (ConvertAll() != expected) ++mismatches;
                std::vector<uint8_t> samples(500 * 4, 0);
                if (!GCColorManipulation::GetInstance().ConvertSamplesInOneTransform(
                        E::kColorRGB, rgb.data(), 500, E::kColorCMYK, samples.data(), E::kCategoryImages) ||
                    samples != expectedSamples)
                    ++mismatches;
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
        // The workers use locals of this block by reference, so all of them must be joined before
        // it ends.
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(mismatches.load(), 0);
    }
}
