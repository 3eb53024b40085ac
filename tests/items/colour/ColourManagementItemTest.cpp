// The colour-management item: the settings visitor and check it builds, its stored form,
// older profiles, comparison and summary.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <lcms2.h>

#include "../document/ScopedLegacyKeys.h"
#include "ColourItemRunTest.h"
#include "GCColorManipulation.h"
#include "GCICCProfile.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActor.h"
#include "GPathName.h"
#include "GOVActionsLayer.h"
#include "GOVCheckICMPresent.h"
#include "GOVColorManagementSettings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetColorManagement.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "PdfBuilder.h"
#include "SavedPdfCheck.h"
#include "TestRGBProfiles.h"
#include "GpetVisitorList.h"
#include "../document/DocumentItemRun.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {
using K = GpetColorManagement;
using V = GOVChangeColorManagement;
// lcms2 builds this profile in memory, so no profile file is needed. Each call makes a new object,
// so two items filled from here hold different pointers even when profile and name match.
GpetICCProfileRef SRGB() {
    return std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB"));
}
// Passing a null white point makes lcms2 use D50.
GpetICCProfileRef Lab() {
    return std::make_shared<GCICCProfile>(cmsCreateLab4Profile(nullptr), GString("Lab"));
}

// The calls of the settings visitor as short texts: "cmm(state/set)", "int(intent/set)",
// "osrc"/"otgt"(state/set), "eng(e)", "bpc(b)", "src"/"tgt"(colour type/category), then the
// members that are on ("follow", "tas1", "tas2").
Strings Describe(const V& v) {
    // Indexed directly by the call's op, so the order must match the op numbering, with 0 as an
    // unused slot. A new op needs its name added here, or the lookup runs past the end of the
    // array.
    static const char* kNames[] = {"", "cmm", "int", "osrc", "otgt", "eng", "bpc", "src", "tgt"};
    Strings out;
    for (const V::Call& c : v.GetCalls()) {
        std::string text = std::string(kNames[c.op]) + "(" + std::to_string(c.value);
        // Engine and black point apply to the visitor as a whole and have no category, so they
        // read "eng(1)" and not "eng(1/0)".
        if (c.op != V::kOpEngine && c.op != V::kOpBlackPoint) text += "/" + std::to_string(c.category);
        out.push_back(text + ")");
    }
    // These members are not recorded as calls, so they are appended after the call texts in a
    // fixed order that the expected lists in kVisitorCases must follow.
    if (v.fImagesFollowTextAndLineArt) out.push_back("follow");
    if (v.fTextTargetsAreSources) out.push_back("tas1");
    if (v.fImageTargetsAreSources) out.push_back("tas2");
    return out;
}

// Gives each test an item that already holds its defaults. The tests set only the keys they care
// about, so an expected result also depends on the default of every key left alone.
class ColourManagementItem : public ColourItemTest {
protected:
    void SetUp() override {
        ColourItemTest::SetUp();
        fItem.SetDefaults();
    }

    // The fix list's settings visitor (empty without one) and whether the check was built,
    // with the item stored in a profile so that the check finds it.
    void Build(Strings& settings, bool& check) {
        // The profile has to exist before the visitors are created, because both create calls are
        // handed the profile and not just the item.
        ItemTestProfile profile(fItem);
        GpetVisitorList fixes, checks;
        fItem.CreateFixVisitors(&profile.Get(), true, fixes);
        fItem.CreateCheckVisitors(&profile.Get(), checks);
        // Cleared first, so an empty result means that no settings visitor was built and not that
        // the caller passed an empty list.
        settings.clear();
        const auto visitors = VisitorListGetVisitors(fixes);
        // A failed ASSERT leaves only Build, not the calling test. The caller then goes on with
        // whatever the two out parameters hold at that point.
        ASSERT_LE(visitors.GetCount(), 1);
        if (!visitors.IsEmpty()) {
            auto* v = dynamic_cast<V*>(visitors[0]);
            ASSERT_TRUE(v);
            settings = Describe(*v);
        }
        const auto checkVisitors = VisitorListGetVisitors(checks);
        ASSERT_LE(checkVisitors.GetCount(), 1);
        check = !checkVisitors.IsEmpty();
        if (check) {
            auto* c = dynamic_cast<GOVCheckICMPresent*>(checkVisitors[0]);
            ASSERT_TRUE(c);
            // Checked here and not in the case table, so every case that builds a check also
            // proves its level and that sign-off is off.
            EXPECT_EQ(c->GetWarningLevel(), GrWarningLevel::FromInt(2));
            EXPECT_FALSE(c->GetAllowSignOff());
        }
    }

    K fItem;
};

// One row of the visitor table. Keys not listed keep their defaults, and both profile lists are
// applied after the parameters.
struct VisitorCase {
    const char* name;
    std::vector<std::pair<long, long>> parameters;  // key, value (bools as 0/1)
    std::vector<long> rgbProfileKeys;               // keys that get an sRGB profile
    std::vector<long> labProfileKeys;               // keys that get a Lab profile
    // Exact texts in call order. The numbers are the visitor's, not the item's stored values: 9310
    // = 3 is expected as int(2/1), 9310 = 4 as int(1/1) and 9410 = 1 as int(3/0). Likewise 9311 =
    // 3 gives eng(3), while 0 and 5 both give eng(1).
    Strings settings;
    // Independent of the settings list: with 9298 on and no profiles, the check is expected
    // although no settings visitor is built.
    bool check;
};

// The tables hold plain numbers, so this list decides which keys are passed as a bool GValue. A
// bool key used in a table but absent here would be set as a long.
const long kBoolKeys[] = {9295, 9298, 9299, 9312, 9313, 9398, 9399, 9412, 9413, 9414};
bool IsBoolKey(long key) {
    return std::find(std::begin(kBoolKeys), std::end(kBoolKeys), key) != std::end(kBoolKeys);
}

// Keys 93xx hold the text set and 94xx the image set, with 9298 and 9398 switching them on. While
// 9295 is on, its default, images follow text and the image set is ignored, as
// ImageSetIgnoredWhileFollowing shows. Even profile keys are sources and the odd key after each is
// its target: 9302 gives src(3/0), 9303 gives tgt(3/0). With 9299 or 9399 on, the targets drop out
// and tas1 or tas2 appears. The category digit runs opposite ways: text is 1 in cmm, int, osrc and
// otgt but 0 in src and tgt.
const VisitorCase kVisitorCases[] = {
    {"Defaults", {}, {}, {}, {}, false},
    {"ConversionOnWithoutProfiles", {{9298, 1}}, {}, {}, {}, true},
    {"TextSetWithRGBSourceImagesFollow",
     {{9298, 1}, {9310, 3}, {9312, 1}},
     {9302, 9303},
     {},
     {"eng(1)", "bpc(0)", "cmm(1/1)", "int(2/1)", "osrc(1/1)", "src(3/0)", "tgt(3/0)", "otgt(2/1)", "follow"},
     true},
    {"TextTargetsAreSources",
     {{9298, 1}, {9299, 1}, {9311, 3}, {9414, 1}, {9313, 1}},
     {9302, 9303},
     {},
     {"eng(3)", "bpc(1)", "cmm(1/1)", "int(0/1)", "osrc(2/1)", "src(3/0)", "follow", "tas1"},
     true},
    {"ImagesOnlyWithLabSource",
     {{9295, 0}, {9398, 1}, {9410, 1}},
     {},
     {9406},
     {"eng(1)", "bpc(0)", "cmm(2/1)", "cmm(1/0)", "int(3/0)", "osrc(2/0)", "src(8/1)", "otgt(2/0)"},
     true},
    {"ImageTargetsAreSources",
     {{9295, 0}, {9398, 1}, {9399, 1}, {9413, 1}, {9410, 7}, {9311, 5}},
     {9402, 9403},
     {},
     {"eng(1)", "bpc(0)", "cmm(2/1)", "cmm(1/0)", "int(0/0)", "osrc(2/0)", "src(3/1)", "tas2"},
     true},
    {"ImageSetIgnoredWhileFollowing", {{9398, 1}}, {9402}, {}, {}, false},
    {"BothSets",
     {{9295, 0}, {9298, 1}, {9398, 1}, {9310, 4}, {9410, 2}, {9311, 0}},
     {9303},
     {9407},
     {"eng(1)", "bpc(0)", "cmm(1/1)", "int(1/1)", "osrc(2/1)", "tgt(3/0)", "otgt(2/1)", "cmm(1/0)", "int(4/0)",
      "osrc(2/0)", "tgt(8/1)", "otgt(2/0)"},
     true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VisitorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VisitorCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourManagementVisitorCases : public ColourManagementItem, public ::testing::WithParamInterface<VisitorCase> {};

TEST_P(ColourManagementVisitorCases, SettingsVisitorAndCheck) {
    const VisitorCase& c = GetParam();
    for (const auto& p : c.parameters)
        fItem.SetParameter(p.first, IsBoolKey(p.first) ? GValue(p.second != 0) : GValue(p.second));
    // The keys pick the role and the set, so the same sRGB profile can serve as source under 9302
    // and as target under 9303.
    for (long key : c.rgbProfileKeys) fItem.SetICCProfile(key, SRGB(), GString("sRGB"));
    for (long key : c.labProfileKeys) fItem.SetICCProfile(key, Lab(), GString("Lab"));
    Strings settings;
    bool check = false;
    Build(settings, check);
    EXPECT_EQ(settings, c.settings);
    EXPECT_EQ(check, c.check);
}

// GoogleTest uses these names as test names, so each must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, ColourManagementVisitorCases, ::testing::ValuesIn(kVisitorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses values that differ from the defaults where it can, such as 9295 off, so that a key lost on
// the way through Save and Load shows up as a difference.
TEST_F(ColourManagementItem, StoredFormKeepsEveryParameterAndProfile) {
    fItem.SetParameter(9295, GValue(false));
    for (long key : {9298L, 9299L, 9312L, 9398L, 9413L, 9414L}) fItem.SetParameter(key, GValue(true));
    fItem.SetParameter(9310, GValue(3L));
    fItem.SetParameter(9410, GValue(4L));
    fItem.SetParameter(9311, GValue(2L));
    fItem.SetParameter(9411, GValue(3L));
    fItem.SetICCProfile(9302, SRGB(), GString("sRGB test"));
    fItem.SetICCProfile(9407, Lab(), GString("Lab test"));

    GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
    fItem.Save(settings);
    K back;
    // Defaults go in before Load, so a parameter that Load misses keeps its default and fails the
    // comparison with fItem.
    back.SetDefaults();
    back.Load(settings);
    EXPECT_TRUE(SameItemParameters(fItem, back));
    // Covers 16 keys, 9300 to 9307 and 9400 to 9407. Only 9302 and 9407 were set, so the other
    // fourteen also prove that loading invents no profile or name.
    for (long key = 9300; key <= 9307; ++key)
        for (long offset : {0L, 100L}) {
            GString a, b;
            fItem.GetICCProfileName(key + offset, a);
            back.GetICCProfileName(key + offset, b);
            EXPECT_EQ(a, b) << key + offset;
            // Compares only whether a profile is present, since the loaded one is a separate
            // object. What survived inside it is tested for 9407 below.
            EXPECT_EQ(fItem.GetICCProfile(key + offset) == nullptr, back.GetICCProfile(key + offset) == nullptr)
                << key + offset;
        }
    ASSERT_TRUE(back.GetICCProfile(9407));
    EXPECT_EQ(back.GetICCProfile(9407)->GetICCColorSpace(), GCColorManipulationEnums::kColorLab);
}

// Being at least as strict is not implied by equality here: two items that convert nothing are
// equal, yet the expected answer is false both ways. It is true only where one item converts and
// the other does not. When both convert, differing settings make them unequal but neither
// stricter.
TEST_F(ColourManagementItem, StrictnessAndEquality) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, long>> a, b;
        // Each name is attached to a fresh sRGB profile, so in these cases A and B differ by name
        // alone. That is enough to make sources under 9300 unequal, while targets under 9301 do
        // not count once 9299 is on.
        std::vector<std::pair<long, const char*>> namesA, namesB;
        bool aStricter, bStricter, equal;
    } cases[] = {
        {"NeitherConverts", {}, {}, {}, {}, false, false, true},
        {"FollowingImageSetDoesNotConvert", {{9398, 1}}, {}, {}, {}, false, false, true},
        {"OneConverts", {{9298, 1}}, {}, {}, {}, true, false, false},
        {"ImagesOnlyConverts", {{9295, 0}, {9398, 1}}, {}, {}, {}, true, false, false},
        {"SetTwoValuesIgnoredWhileFollowing",
         {{9298, 1}, {9410, 2}, {9412, 1}},
         {{9298, 1}},
         {},
         {},
         false,
         false,
         true},
        {"TargetsAreSourcesIgnoresTargets",
         {{9298, 1}, {9299, 1}},
         {{9298, 1}, {9299, 1}},
         {{9301, "A"}},
         {{9301, "B"}},
         false,
         false,
         true},
        {"DifferentSourceName", {{9298, 1}}, {{9298, 1}}, {{9300, "A"}}, {{9300, "B"}}, false, false, false},
        {"DifferentIntent", {{9298, 1}, {9310, 1}}, {{9298, 1}}, {}, {}, false, false, false},
        {"DifferentImageEngine",
         {{9295, 0}, {9298, 1}, {9411, 2}},
         {{9295, 0}, {9298, 1}},
         {},
         {},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        K a, b;
        a.SetDefaults();
        b.SetDefaults();
        for (const auto& p : c.a)
            a.SetParameter(p.first, IsBoolKey(p.first) ? GValue(p.second != 0) : GValue(p.second));
        for (const auto& p : c.b)
            b.SetParameter(p.first, IsBoolKey(p.first) ? GValue(p.second != 0) : GValue(p.second));
        for (const auto& n : c.namesA) a.SetICCProfile(n.first, SRGB(), GString(n.second));
        for (const auto& n : c.namesB) b.SetICCProfile(n.first, SRGB(), GString(n.second));
        GmProfile pa, pb;
        // Each question is asked in both directions with the profiles swapped along with the
        // items, so an answer that depends on the order of the operands is caught.
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, pa, pb), c.aStricter);
        EXPECT_EQ(b.IsAtLeastAsStrictAs(a, pb, pa), c.bStricter);
        EXPECT_EQ(a.IsEqualTo(b, pa, pb), c.equal);
        EXPECT_EQ(b.IsEqualTo(a, pb, pa), c.equal);
    }
}

TEST_F(ColourManagementItem, OlderProfileSettingsAreTakenAndRemoved) {
    // Older profiles store every value as text, bools as "0" and "1". Key 9299 is left out on
    // purpose of the check below that it stays at its default.
    LegacyTextsProfile legacy({{9295, "0"}, {9298, "1"}, {9310, "3"}, {9311, "2"}, {9398, "1"}, {9414, "1"}});
    WriteLegacyICCProfile(legacy, 9302, SRGB());
    WriteLegacyICCProfile(legacy, 9300, SRGB());
    // Has to come after the write above, so that the empty text is what the import finds at 9300.
    legacy.Put(9300, GString(""));  // data under 9320 but no description: no profile
    // Gives the item a profile beforehand, to show that the import clears a slot the older profile
    // leaves empty instead of keeping the earlier content.
    fItem.SetICCProfile(9300, SRGB(), GString("before"));

    EXPECT_EQ(fItem.ImportFromLegacyProfile(legacy), 1);
    EXPECT_FALSE(fItem.GetBoolParameter(9295));
    EXPECT_TRUE(fItem.GetBoolParameter(9298));
    EXPECT_TRUE(fItem.GetBoolParameter(9398));
    EXPECT_TRUE(fItem.GetBoolParameter(9414));
    EXPECT_FALSE(fItem.GetBoolParameter(9299));
    EXPECT_EQ(fItem.GetLongParameter(9310), 3);
    EXPECT_EQ(fItem.GetLongParameter(9311), 2);
    ASSERT_TRUE(fItem.GetICCProfile(9302));
    EXPECT_EQ(fItem.GetICCProfile(9302)->GetICCColorSpace(), GCColorManipulationEnums::kColorRGB);
    EXPECT_FALSE(fItem.GetICCProfile(9300));
    // Accepts either outcome for the cleared slot: no name entry at all, or an entry whose name is
    // empty.
    EXPECT_FALSE(fItem.HasICCProfileName(9300) && [&] {
        GString name;
        fItem.GetICCProfileName(9300, name);
        return !name.IsEmpty();
    }());
    // The profile data sits 20 above its description, 9320 for 9300 and 9322 for 9302. Both pairs
    // must be gone, including 9300, which yielded no profile.
    for (long key : {9295L, 9298L, 9300L, 9302L, 9310L, 9311L, 9320L, 9322L, 9398L, 9414L})
        EXPECT_FALSE(legacy.Has(key)) << key;
}

TEST_F(ColourManagementItem, SummaryListsTheSetsAndTheEngine) {
    // Lines that carry plain text instead of a string resource have ID 0. They become -1, which
    // marks their place in the expected lists.
    auto ids = [](const GTable<GLngString>& lines) {
        std::vector<long> out;
        for (const GLngString& l : lines) out.push_back(l.GetID() == 0 ? -1 : l.GetID());
        return out;
    };
    {
        GpetItemSummary summary;
        fItem.SetParameter(9311, GValue(5L));
        fItem.SetParameter(9414, GValue(true));
        fItem.DescribeSettings(summary);
        EXPECT_EQ(ids(summary.checkLines), (std::vector<long>{11010076, 11010080, 11010120, 11010112}));
        EXPECT_TRUE(summary.fixLines.IsEmpty());
    }
    {
        GpetItemSummary summary;
        // Works on the same item as the block above, so 9414 is still on here, while 9311 is
        // overwritten below.
        fItem.SetParameter(9295, GValue(false));
        fItem.SetParameter(9298, GValue(true));
        fItem.SetParameter(9299, GValue(true));
        fItem.SetParameter(9312, GValue(true));
        fItem.SetParameter(9310, GValue(2L));
        fItem.SetParameter(9311, GValue(3L));
        fItem.SetICCProfile(9304, SRGB(), GString("My CMYK"));
        fItem.DescribeSettings(summary);
        EXPECT_EQ(ids(summary.checkLines),
                  (std::vector<long>{11010077, 11010082, 11010060, 11010064, 11010068, -1, 11010130, 11010090, 11010094,
                                     11010081, 11010120, 11010113, 11010132}));
        // Index 5 is the position of the -1 in the list above, the line that carries the profile's
        // name.
        EXPECT_EQ(summary.checkLines[5].GetText().GetUTF8(), "My CMYK");
    }
}

// The CMYK values of the filled paths of the first page, in content order.
std::vector<std::vector<double>> CMYKFills(const std::string& path) {
    // Only fills in device CMYK are collected. A path left in RGB, or moved to an ICC-based space,
    // is missing from the result, which the caller sees as a wrong count.
    std::vector<std::vector<double>> out;
    GODocument doc{GPathName(path)};
    doc.GetPage(0)->Accept([&](GOContentObject& object) {
        if (auto* p = dynamic_cast<GOPath*>(&object))
            if (p->IsFilled() &&
                p->GetGraphicState().GetFillColor().GetColorSpace()->GetType() == GOColorSpaceResource::eDeviceCMYK)
                out.push_back(p->GetGraphicState().GetFillColor().GetValues());
        return true;
    });
    return out;
}

class ColourManagementInARun : public ColourItemRunTest {
protected:
    void SetUp() override {
        ColourItemRunTest::SetUp();
        // GetInstance returns a shared object, so this switch is not part of any item. It is set
        // before each test of this fixture, for both categories.
        GCColorManipulation::GetInstance().SetLevelCMMEnabled(GCColorManipulationEnums::kStateOn,
                                                              GCColorManipulationEnums::kCategoryBoth);
    }
};

TEST_F(ColourManagementInARun, CompiledSettingsChangeHowTheFixesConvert) {
    PdfBuilder pdf;
    // A single filled rectangle, so exactly one CMYK fill is expected after conversion.
    pdf.AddPage("/MediaBox [0 0 100 100]", "0.5 0.2 0.8 rg 0 0 20 20 re f");
    const std::string path = ::testing::TempDir() + "cmm-run.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));

    // A CMYK printer profile as the target (ghostscript's, where installed).
    const GPathName cmykPath("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    auto cmyk = std::make_shared<GCICCProfile>(cmykPath);
    // Skipping returns from the test body, so nothing below runs on a machine without this profile
    // file.
    if (!cmyk->IsValid()) GTEST_SKIP() << "no CMYK profile installed";

    // The RGB item's fix converts device RGB to CMYK with the run's profiles: the
    // colour-management item converts text and line art into the CMYK profile, from sRGB
    // or from a linear RGB profile.
    auto convert = [&](bool linearSource, const std::string& out) {
        ItemTestProfile profile(true);
        K cm;
        cm.SetDefaults();
        cm.SetParameter(K::kTextConvert, GValue(true));
        // Offset 5 is the CMYK target and offset 2, below, the RGB source, following the even and
        // odd pattern of the profile keys.
        cm.SetICCProfile(K::kTextFirstProfile + 5, cmyk, GString("CMYK"));
        // The only difference between the two runs. The red value 0.5 stands for about 0.21 of
        // full light under the sRGB curve but 0.5 under gamma 1.0.
        if (linearSource) {
            cmsHPROFILE linear = MakeGammaRGBProfile(1.0);
            cm.SetICCProfile(K::kTextFirstProfile + 2, std::make_shared<GCICCProfile>(linear, GString("Linear RGB")),
                             GString());
        } else {
            cm.SetICCProfile(K::kTextFirstProfile + 2,
                             std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB")), GString());
        }
        profile.Add(cm);
        std::unique_ptr<GpetProfileItem> rgb(GetProfileItemManager()->CreateItem(50));
        rgb->SetParameter(11003, GValue(true));
        profile.Add(*rgb);
        RunItemProfile(profile, path, out);
        // EXPECT is used because ASSERT cannot appear in a lambda that returns a value. A run
        // without a fill returns an empty vector, which the size checks below turn into a failure.
        EXPECT_TRUE(QpdfCheck(out));
        const auto fills = CMYKFills(out);
        EXPECT_EQ(fills.size(), 1u);
        return fills.empty() ? std::vector<double>() : fills[0];
    };
    const std::vector<double> srgb = convert(false, ::testing::TempDir() + "cmm-run-srgb.pdf");
    const std::vector<double> linear = convert(true, ::testing::TempDir() + "cmm-run-linear.pdf");
    // Guards the indexing below, which reads components 0 to 3.
    ASSERT_EQ(srgb.size(), 4u);
    ASSERT_EQ(linear.size(), 4u);
    double difference = 0;
    for (size_t i = 0; i < 4; ++i) difference += std::abs(srgb[i] - linear[i]);
    // A linear source profile reads the same values as much lighter colour than sRGB does.
    EXPECT_GT(difference, 0.1);
    // Component 3 is black, and a lighter colour should not need more of it. The small tolerance
    // lets equal values pass, such as zero in both.
    EXPECT_LT(linear[3], srgb[3] + 1e-6);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
