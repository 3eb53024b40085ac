// The colour-management settings visitor (what reaches the colour library's level) and the
// check for colour management that a document brings itself, run over real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <lcms2.h>

#include "ColourKindsPdf.h"
#include "FixRunSupport.h"
#include "GAStream.h"
#include "GCColorManipulation.h"
#include "GOVCheckICMPresent.h"
#include "GOVColorManagementSettings.h"
#include "GOVCheckfixStrings.h"
#include "GOVICCTagVisitors.h"
#include "GOVDefaultColorVisitors.h"
#include "GOColorSupport.h"
#include "GOColor.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GrLoggedValues.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"
#include "TestRGBProfiles.h"
#include "OutsideJudges.h"

namespace {
using E = GCColorManipulationEnums;
using V = GOVChangeColorManagement;

// Callers hand over an open lcms2 handle and do not close it themselves. The name is free text.
GCICCProfileRef MakeProfile(cmsHPROFILE handle, const char* name) {
    return std::make_shared<GCICCProfile>(handle, GString(name));
}
GCICCProfileRef SRGB() {
    return MakeProfile(cmsCreate_sRGBProfile(), "sRGB");
}
// Builds a grey profile with a D50 white point and a gamma of 2.2. lcms2 copies the curve into the
// profile, so it can be freed as soon as the profile exists.
GCICCProfileRef Gray() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE handle = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return MakeProfile(handle, "Gray 2.2");
}
GCICCProfileRef Lab() {
    // A null white point makes lcms2 use D50.
    return MakeProfile(cmsCreateLab4Profile(nullptr), "Lab");
}

// Gives each test a level of its own in the colour library. The visitor writes into that level,
// the test reads it back, and TearDown drops it again, so settings do not pass from one test to
// the next.
class ColourManagementVisitors : public ColourKindsFixRunTest {
protected:
    ColourManagementVisitors() : ColourKindsFixRunTest("cmm-kinds.pdf") {}
    void SetUp() override {
        ColourKindsFixRunTest::SetUp();
        if (HasFatalFailure()) return;
        GCColorManipulation::GetInstance().PushLevel();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: first the level, then the base fixture.
        GCColorManipulation::GetInstance().PopLevel();
        ColourKindsFixRunTest::TearDown();
    }
    // Runs the visitor over the file so that it changes the pushed level.
    void Apply(V* visitor) {
        GOVTable table;
        table.Append(visitor);
        Run(fPath, table);
    }
};

// Gives text and images different values for nearly each setting, so a value that lands in the
// wrong set fails the test. Set 1 must arrive in the content category and set 0 in the images
// category.
TEST_F(ColourManagementVisitors, EverySettingReachesTheSetItNames) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    const GCICCProfileRef rgb = SRGB(), gray = Gray(), lab = Lab();
    auto* v = new V;
    v->SetEngineType(E::kEngineLittleCMSPrecise);
    v->SetUseBlackPointCompensation(true);
    v->SetCMM(E::kStateOn, E::CategoryType(1));   // text and line art
    v->SetCMM(E::kStateOff, E::CategoryType(0));  // images
    v->SetRenderingIntent(E::kIntentSaturation, E::CategoryType(1));
    v->SetRenderingIntent(E::kIntentAbsoluteColorimetric, E::CategoryType(0));
    // Source overrides are switched on for text only and target overrides for images only. The
    // other combinations are not set, which lets the test see that a call does not spill over.
    v->SetOverrideSourceProfiles(E::kStateOn, E::CategoryType(1));
    v->SetOverrideTargetProfiles(E::kStateOn, E::CategoryType(0));
    v->SetRGBSource(rgb, V::kTextAndLineArt);
    v->SetGrayTarget(gray, V::kTextAndLineArt);
    v->SetLabSource(lab, V::kImages);
    Apply(v);

    EXPECT_EQ(colour.GetLevelEngineType(), E::kEngineLittleCMSPrecise);
    EXPECT_TRUE(colour.GetLevelBlackPointCompensation());
    EXPECT_EQ(colour.GetLevelCMMEnabled(E::kCategoryContent), E::kStateOn);
    EXPECT_EQ(colour.GetLevelCMMEnabled(E::kCategoryImages), E::kStateOff);
    EXPECT_EQ(colour.GetLevelRenderingIntent(E::kCategoryContent), E::kIntentSaturation);
    EXPECT_EQ(colour.GetLevelRenderingIntent(E::kCategoryImages), E::kIntentAbsoluteColorimetric);
    EXPECT_EQ(colour.GetLevelOverrideSourceProfiles(E::kCategoryContent), E::kStateOn);
    // Never set by the visitor, so it must still be off although the content category was switched
    // on.
    EXPECT_EQ(colour.GetLevelOverrideSourceProfiles(E::kCategoryImages), E::kStateOff);
    EXPECT_EQ(colour.GetLevelOverrideTargetProfiles(E::kCategoryImages), E::kStateOn);
    // The boolean chooses between source (true) and target (false). The comparison is between
    // shared pointers, so the level must hold the very profile object that was given, not an equal
    // one.
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, true, E::kCategoryContent), rgb);
    EXPECT_EQ(colour.GetLevelICCProfileState(E::kColorRGB, true, E::kCategoryContent), E::kStateOn);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorGray, false, E::kCategoryContent), gray);
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorLab, true, E::kCategoryImages), lab);
    // The RGB source was given for text only. For images the profile must stay null and its state
    // off.
    EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, true, E::kCategoryImages), nullptr);
    EXPECT_EQ(colour.GetLevelICCProfileState(E::kColorRGB, true, E::kCategoryImages), E::kStateOff);
}

// Covers the two flags that make one set of settings stand in for another. The targets of the text
// set are taken from its sources, and the images then take over the finished text set, so both
// categories must end up equal.
TEST_F(ColourManagementVisitors, TargetsThatAreSourcesAndImagesThatFollowTakeTheTextSettings) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    const GCICCProfileRef rgb = SRGB(), gray = Gray();
    auto* v = new V;
    v->SetCMM(E::kStateOn, E::CategoryType(1));
    // Contradicts the text setting on purpose: if the images did not follow, the loop below would
    // find colour management off for them.
    v->SetCMM(E::kStateOff, E::CategoryType(0));
    v->SetRenderingIntent(E::kIntentPerceptual, E::CategoryType(1));
    v->SetOverrideSourceProfiles(E::kStateOn, E::CategoryType(1));
    v->SetRGBSource(rgb, V::kTextAndLineArt);
    v->SetGrayTarget(gray, V::kImages);  // replaced: the images follow text and line art
    v->fTextTargetsAreSources = true;
    v->fImagesFollowTextAndLineArt = true;
    Apply(v);

    for (int32_t category : {int32_t(E::kCategoryContent), int32_t(E::kCategoryImages)}) {
        SCOPED_TRACE(category);
        EXPECT_EQ(colour.GetLevelCMMEnabled(category), E::kStateOn);
        EXPECT_EQ(colour.GetLevelRenderingIntent(category), E::kIntentPerceptual);
        EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, true, category), rgb);
        // No RGB target was ever given. It is the source profile, carried over by
        // fTextTargetsAreSources.
        EXPECT_EQ(colour.GetLevelICCProfile(E::kColorRGB, false, category), rgb);
        // Only the source override was switched on, so the flag has to carry this state to the
        // target side along with the profile.
        EXPECT_EQ(colour.GetLevelOverrideTargetProfiles(category), E::kStateOn);
        // The grey target given for the images is gone, because the text set they follow has none.
        // Following replaces the image settings and does not merge them.
        EXPECT_EQ(colour.GetLevelICCProfile(E::kColorGray, false, category), nullptr);
    }
    // The text set's target profile now converts: sRGB in, sRGB out leaves RGB as it is.
    const std::vector<double> out =
        colour.ConvertColor(E::kColorRGB, {0.2, 0.4, 0.6}, E::kColorRGB, E::kCategoryContent);
    ASSERT_EQ(out.size(), 3u);
    // The middle component goes in as 0.4 and must come back between 0.38 and 0.42, which leaves
    // room for rounding in the conversion.
    EXPECT_NEAR(out[1], 0.4, 0.02);
}

// Engine numbers can come from outside the enumeration's offered values, as 2 and 99 do here. They
// must give the default engine and not be passed on as they are.
TEST_F(ColourManagementVisitors, AnEngineTheLibraryDoesNotOfferGivesItsDefault) {
    struct Case {
        long engine;
        int32_t expected;
    } cases[] = {
        {1, E::kEngineLittleCMS}, {3, E::kEngineLittleCMSPrecise}, {2, E::kEngineDefault}, {99, E::kEngineDefault}};
    for (const Case& c : cases) {
        // Starts each case from an engine that none of them expects, so a visitor that leaves the
        // level alone cannot pass by chance.
        GCColorManipulation::GetInstance().SetLevelEngineType(E::kEngineNoConversion);
        auto* v = new V;
        v->SetEngineType(E::EngineType(c.engine));
        Apply(v);
        EXPECT_EQ(GCColorManipulation::GetInstance().GetLevelEngineType(), c.expected) << c.engine;
    }
}

// Needs no file and no colour library level, because a setter only appends a Call to the visitor's
// list. The calls must be kept in the order they were made.
TEST(ColourManagementCalls, EverySettingSetterRecordsItsOperationValueAndSet) {
    V v;
    v.SetCMM(E::kStateOff, E::CategoryType(2));
    v.SetRenderingIntent(E::kIntentSaturation, E::CategoryType(1));
    v.SetOverrideSourceProfiles(E::kStateOn, E::CategoryType(0));
    v.SetOverrideTargetProfiles(E::kStateOff, E::CategoryType(1));
    v.SetEngineType(E::kEngineLittleCMSPrecise);
    v.SetUseBlackPointCompensation(true);
    // Each entry is operation, value, set and profile. Engine and black point belong to no set and
    // are recorded with set 0, and the flag true becomes the value 1.
    const std::vector<V::Call> expected = {{V::kOpCMM, E::kStateOff, 2, nullptr},
                                           {V::kOpIntent, E::kIntentSaturation, 1, nullptr},
                                           {V::kOpOverrideSource, E::kStateOn, 0, nullptr},
                                           {V::kOpOverrideTarget, E::kStateOff, 1, nullptr},
                                           {V::kOpEngine, E::kEngineLittleCMSPrecise, 0, nullptr},
                                           {V::kOpBlackPoint, 1, 0, nullptr}};
    EXPECT_TRUE(v.GetCalls() == expected);
}

// Covers the eight profile setters through member function pointers, each for both sets. A setter
// that was copied from its neighbour with the wrong colour type or direction fails in its own row.
TEST(ColourManagementCalls, EveryProfileSetterRecordsItsColourTypeSetAndProfile) {
    using Setter = void (V::*)(const GCICCProfileRef&, V::Category);
    const struct Case {
        const char* name;
        // The setter under test; the two fields after it say what the call it records must
        // contain.
        Setter set;
        long op;
        long colorType;
    } cases[] = {
        {"GraySource", &V::SetGraySource, V::kOpSourceProfile, E::kColorGray},
        {"RGBSource", &V::SetRGBSource, V::kOpSourceProfile, E::kColorRGB},
        {"CMYKSource", &V::SetCMYKSource, V::kOpSourceProfile, E::kColorCMYK},
        {"LabSource", &V::SetLabSource, V::kOpSourceProfile, E::kColorLab},
        {"GrayTarget", &V::SetGrayTarget, V::kOpTargetProfile, E::kColorGray},
        {"RGBTarget", &V::SetRGBTarget, V::kOpTargetProfile, E::kColorRGB},
        {"CMYKTarget", &V::SetCMYKTarget, V::kOpTargetProfile, E::kColorCMYK},
        {"LabTarget", &V::SetLabTarget, V::kOpTargetProfile, E::kColorLab},
    };
    const GCICCProfileRef profile = SRGB();
    for (const Case& c : cases)
        for (V::Category set : {V::kTextAndLineArt, V::kImages}) {
            SCOPED_TRACE(std::string(c.name) + (set == V::kImages ? " images" : " text"));
            // A fresh visitor for each combination, so the list must hold exactly one call.
            V v;
            (v.*c.set)(profile, set);
            ASSERT_EQ(v.GetCalls().size(), 1u);
            // For profile calls the value field carries the colour type. SetRGBSource for images,
            // for example, records kOpSourceProfile, kColorRGB, kImages and the profile.
            EXPECT_TRUE(v.GetCalls()[0] == (V::Call{c.op, c.colorType, set, profile}));
        }
}

// Saves one visitor into a dictionary of the scratch document and loads a second one from it. The
// list must come back in the same order, with its profiles and the flag members beside it.
TEST_F(ColourManagementVisitors, StoredFormKeepsCallsProfilesAndMembers) {
    V v, back;
    v.SetEngineType(E::kEngineLittleCMS);
    v.SetCMM(E::kStateOn, E::CategoryType(0));
    v.SetRenderingIntent(E::kIntentRelativeColorimetric, E::CategoryType(0));
    // Setting a null profile is a call in its own right and must return as a call without a
    // profile, not be dropped.
    v.SetCMYKTarget(nullptr, V::kImages);
    // The last call made, which is what allows the test to fetch it with back() further down.
    v.SetRGBSource(SRGB(), V::kImages);
    v.fImageTargetsAreSources = true;
    GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
    v.Save(settings);
    back.Load(settings);

    // Fatal, since the loop indexes both lists with the same position.
    ASSERT_EQ(back.GetCalls().size(), v.GetCalls().size());
    for (size_t i = 0; i < v.GetCalls().size(); ++i) {
        const V::Call& a = v.GetCalls()[i];
        const V::Call& b = back.GetCalls()[i];
        EXPECT_EQ(a.op, b.op) << i;
        EXPECT_EQ(a.value, b.value) << i;
        EXPECT_EQ(a.category, b.category) << i;
        // The loaded profile is a new object built from stored data, so the pointers cannot be
        // compared. Here the test asks just whether a profile is there; its colour space is
        // checked after the loop.
        EXPECT_EQ(a.profile == nullptr, b.profile == nullptr) << i;
    }
    ASSERT_TRUE(back.GetCalls().back().profile);
    EXPECT_EQ(back.GetCalls().back().profile->GetICCColorSpace(), E::kColorRGB);
    EXPECT_TRUE(back.fImageTargetsAreSources);
    // The two flags that were not set must stay false, so that one stored flag is not read into
    // another.
    EXPECT_FALSE(back.fTextTargetsAreSources);
    EXPECT_FALSE(back.fImagesFollowTextAndLineArt);
}

// Fixture for the check of profiles that a document brings along. Each case writes its own file,
// so Check() takes the path.
class ICMPresent : public FixRunTest {
protected:
    std::vector<const GrLoggedValues*> Check(const std::string& path) {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckICMPresent);
        // The callers read the findings after the table is gone, so these must not belong to the
        // table.
        return Run(path, table);
    }
};

// The check gives at most one finding per document and puts the number of profiles and their names
// into its logged values. The cases cover no profile, one profile used twice, and profiles from
// two different places.
TEST_F(ICMPresent, ReportsEmbeddedProfilesOnceAndNothingWithoutThem) {
    const std::string rgb = SRGBProfileBytes();
    struct Case {
        const char* name;
        std::function<void(PdfBuilder&)> build;
        long found;  // -1: no finding
        // Text that must occur somewhere in the logged names; it is not compared as a whole.
        const char* names;
    };
    const Case cases[] = {
        {"DeviceColourOnly", [](PdfBuilder& pdf) { pdf.AddPage("/MediaBox [0 0 50 50]", "1 0 0 rg 0 0 10 10 re f"); },
         -1, ""},
        {"ICCBasedSpaceTwice",
         [&](PdfBuilder& pdf) {
             // Both pages refer to this one stream under different resource names, CS0 and CS1.
             // The expected count is 1, so profiles are counted and not their uses.
             const int icc = pdf.AddStream("/N 3", rgb);
             const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
             pdf.AddPage("/MediaBox [0 0 50 50] /Resources << /ColorSpace << /CS0 " + space + " >> >>",
                         "/CS0 cs 1 0 0 sc 0 0 10 10 re f");
             pdf.AddPage("/MediaBox [0 0 50 50] /Resources << /ColorSpace << /CS1 " + space + " >> >>",
                         "/CS1 cs 0 1 0 sc 0 0 10 10 re f");
         },
         1, "sRGB"},
        {"OutputIntentAndDamagedProfile",
         [&](PdfBuilder& pdf) {
             const int icc = pdf.AddStream("/N 3", rgb);
             // These bytes cannot be read as a profile, but the stream is still used by an
             // ICCBased space and must be counted. Together with the profile of the output intent
             // that makes 2.
             const int junk = pdf.AddStream("/N 4", "not an ICC profile");
             // No page object is painted with this profile. It counts because the output intent in
             // the catalog refers to it.
             pdf.SetCatalogEntries("/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /DestOutputProfile " +
                                   std::to_string(icc) + " 0 R >>]");
             pdf.AddPage("/MediaBox [0 0 50 50] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(junk) +
                             " 0 R] >> >>",
                         "/CS0 cs 0 0 0 1 sc 0 0 10 10 re f");
         },
         2, "sRGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        c.build(pdf);
        const std::string path = ::testing::TempDir() + std::string("icm-") + c.name + ".pdf";
        ASSERT_TRUE(pdf.WriteTo(path));
        const auto found = Check(path);
        // Has to leave before the code below, which reads found[0].
        if (c.found < 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const GrValue* count = found[0]->GetValue(GName("ICCProfiles"));
        const GrValue* names = found[0]->GetValue(GName("ICCNames"));
        // Both values must be present before they are followed as pointers.
        ASSERT_TRUE(count && names);
        EXPECT_EQ(count->GetInt(), c.found);
        EXPECT_NE(names->GetString().GetUTF8().find(c.names), std::string::npos) << names->GetString().GetUTF8();
    }
}

}  // namespace

namespace {

// Fixture for removing and replacing ICC tags. The tests write their own small files, run a fix
// and compare the rendered result with the input.
class ICCTagFixes : public FixRunTest {
protected:
    // A page with an sRGB-tagged rectangle of mid-tone colour and an sRGB-tagged image.
    std::string WriteTagged() {
        PdfBuilder pdf;
        const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
        const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
        // Two RGB pixels of three bytes each, 40 80 c0 and c0 80 40. The values are mid-tones
        // because black and full white would look the same under another tone curve and would hide
        // a wrong profile.
        const int image =
            pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace " + space,
                          std::string("\x40\x80\xc0\xc0\x80\x40", 6));
        // The rectangle fills the lower half of the page and the image is scaled to 100 by 50 and
        // moved into the upper half, so both take an equal share in the render difference.
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 " + space + " >> /XObject << /Im0 " +
                        std::to_string(image) + " 0 R >> >>",
                    "/CS0 cs 0.4 0.5 0.6 sc 0 0 100 50 re f q 100 0 0 50 0 50 cm /Im0 Do Q");
        const std::string path = ::testing::TempDir() + "icc-tag-fixes.pdf";
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }
    // A fixed file that passes qpdf, looks as its input did and has no ICC tag left.
    void ExpectSoundAndUntagged(const std::string& in, const std::string& out) {
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_LT(RenderDifference(in, out), 3.0);  // sRGB and device RGB render alike
        GOVTable check;
        check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // kAnyTag asks for tags of whatever profile, so an empty result means that none was left
        // behind or swapped for another.
        check.Append(new GOVCheckICCTag(GOVCheckICCTag::kAnyTag));
        EXPECT_TRUE(Run(out, check).empty());
    }
};

// Runs two fixes on the same input. Removal must keep the look, since the tag is sRGB; a new tag
// must change it, since the stored numbers stay and only their meaning is replaced.
TEST_F(ICCTagFixes, RemovalKeepsTheLookAndRetaggingWithAnotherProfileChangesIt) {
    const std::string path = WriteTagged();
    {
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVChangeRemoveICCTagColor);
        const std::string out = ::testing::TempDir() + "icc-tag-removed.pdf";
        std::vector<int32_t> ids;
        Run(path, table, out, &ids);
        // Counts one message ID, because the run can log other messages too. The two are the
        // rectangle and the image.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagRemoved)), 2);
        ExpectSoundAndUntagged(path, out);
    }
    {
        // A gamma of 1.0 gives a strong difference from sRGB. A component of 0.5 read as linear
        // light corresponds to about 0.735 in sRGB encoding.
        GCICCProfileRef linear = MakeProfile(MakeGammaRGBProfile(1.0), "Linear");
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        auto* change = new GOVChangeICCTagColor(true);
        change->CreateColorSpace(linear, 1);
        table.Append(change);
        const std::string out = ::testing::TempDir() + "icc-tag-linear.pdf";
        std::vector<int32_t> ids;
        Run(path, table, out, &ids);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagChanged)), 2);
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_GT(RenderDifference(path, out), 10.0);  // the same values read as much lighter colour

        // Against the linear profile as reference, nothing is left to report; against sRGB both are.
        GOVTable check;
        check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // kNotReference reports tags that differ from the given profile. The file must pass with
        // the profile that was just written, which shows that the new tag can be recognised when
        // the file is read again.
        check.Append(new GOVCheckICCTag(GOVCheckICCTag::kNotReference, linear));
        EXPECT_TRUE(Run(out, check).empty());
        GOVTable checkSRGB;
        checkSRGB.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        checkSRGB.Append(new GOVCheckICCTag(GOVCheckICCTag::kNotReference, SRGB()));
        // The counter-check: the same two objects must be reported against sRGB, so the empty
        // result above is not due to a check that sees nothing.
        EXPECT_EQ(Run(out, checkSRGB).size(), 2u);
    }
}

// Tags that are not an object's own space: the base of an Indexed space (images, fill colour,
// inline images), shadings, inline images naming a tagged resource and the fill colour of an
// image mask. The removal replaces each by its device space, keeping the look; nothing is left
// for the tag check and no failure is logged.
TEST_F(ICCTagFixes, TagsInsideIndexedSpacesShadingsAndInlineImagesAreRemoved) {
    struct Case {
        const char* name;
        // Receives the text of the ICCBased array and puts it where the case needs it.
        std::function<void(PdfBuilder&, const std::string& tag)> build;
        // Expected number of removal messages, counted per object that uses the tag and not per
        // colour space.
        int removed;
    };
    // The highest index is 1, so the table holds two RGB entries: index 0 is ff0000, a red, and
    // index 1 is 3366cc, a blue.
    const std::string lookup = "1 <ff0000 3366cc>";
    // A page that draws a 2×1 image of the two indices in a colour space.
    auto imagePage = [](PdfBuilder& pdf, const std::string& space) {
        const int image =
            pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace " + space,
                          std::string("\x00\x01", 2));
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>",
                    "q 100 0 0 100 0 0 cm /Im0 Do Q");
    };
    const Case cases[] = {
        {"IndexedImage",
         [&](PdfBuilder& pdf, const std::string& tag) { imagePage(pdf, "[/Indexed " + tag + " " + lookup + "]"); }, 1},
        {"IndexedImageWithStreamLookup",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // The same six bytes as in the text form, but as a stream object. The fix has to
             // resolve the reference to keep the two colours.
             const int table = pdf.AddStream("", std::string("\xff\x00\x00\x33\x66\xcc", 6));
             imagePage(pdf, "[/Indexed " + tag + " 1 " + std::to_string(table) + " 0 R]");
         },
         1},
        {"IndexedFillColour",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // One resource serves two rectangles, drawn with index 0 and index 1. Each rectangle
             // is an object with a tagged fill, hence 2 removals.
             pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/Indexed " + tag + " " + lookup +
                             "] >> >>",
                         "/CS0 cs 0 sc 0 0 50 100 re f 1 sc 50 0 50 100 re f");
         },
         2},
        {"Shading",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // Runs from red to 0.2 0.4 0.8, the same blue as 3366cc: 0x33 is 51, and 51 / 255 is
             // 0.2. The tag sits in the shading dictionary and not in a colour operator.
             pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Shading << /Sh0 << /ShadingType 2 /ColorSpace " + tag +
                             " /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
                             "/C1 [0.2 0.4 0.8] /N 1 >> /Extend [true true] >> >> >>",
                         "/Sh0 sh");
         },
         1},
        {"InlineImageNamingATag",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // The image data stands in the page content and names the tag through the page's
             // resources. Two pixels of three bytes make the six bytes between ID and EI.
             pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 " + tag + " >> >>",
                         "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CS0 ID " +
                             std::string("\xff\x00\x00\x33\x66\xcc", 6) + " EI Q");
         },
         1},
        {"InlineImageNamingAnIndexedSpace",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // Here the resource is an Indexed space on top of the tag, so two steps lead from the
             // inline image to the profile, and the data are the indices 0 and 1.
             pdf.AddPage(
                 "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS1 [/Indexed " + tag + " " + lookup +
                     "] >> >>",
                 "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CS1 ID " + std::string("\x00\x01", 2) + " EI Q");
         },
         1},
        {"ImageMaskFilledWithTaggedColour",
         [&](PdfBuilder& pdf, const std::string& tag) {
             // An image mask has no colour space of its own and paints with the current fill
             // colour. The byte 0f is 00001111 in binary; zero bits paint by default, so the left
             // four of the eight pixels are filled.
             const int mask =
                 pdf.AddStream("/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 1",
                               std::string("\x0f", 1));
             pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 " + tag + " >> /XObject << /M0 " +
                             std::to_string(mask) + " 0 R >> >>",
                         "/CS0 cs 0.2 0.4 0.8 sc q 100 0 0 100 0 0 cm /M0 Do Q");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // Added before the case is built, because the case needs the object number for its tag.
        const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
        c.build(pdf, "[/ICCBased " + std::to_string(icc) + " 0 R]");
        const std::string path = Write(pdf, std::string("nested-tag-") + c.name + ".pdf");

        GOVTable before;
        before.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        before.Append(new GOVCheckICCTag(GOVCheckICCTag::kAnyTag));
        // Makes sure that the check sees the nested tag in the input. Otherwise an empty result
        // after the fix would say nothing.
        EXPECT_FALSE(Run(path, before).empty());

        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVChangeRemoveICCTagColor);
        const std::string out = ::testing::TempDir() + std::string("nested-tag-removed-") + c.name + ".pdf";
        std::vector<int32_t> ids;
        Run(path, table, out, &ids);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagRemoved)), c.removed);
        // The removal count alone could be right while a further object failed, so the failure
        // message is counted as well.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagNotRemoved)), 0);
        ExpectSoundAndUntagged(path, out);
    }
}

// An inline image cannot name a profile stream of its own: retagging one with another profile
// is a fix failure, and the image keeps its tag and its look.
TEST_F(ICCTagFixes, RetaggingAnInlineImageIsAFixFailure) {
    PdfBuilder pdf;
    const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) + " 0 R] >> >>",
        "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CS0 ID " + std::string("\xff\x00\x00\x33\x66\xcc", 6) + " EI Q");
    const std::string path = Write(pdf, "inline-retag.pdf");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto* change = new GOVChangeICCTagColor(true);
    // The same linear profile that clearly changes the look in the test of ordinary images, so a
    // retagging that took place after all would show in the rendering.
    change->CreateColorSpace(MakeProfile(MakeGammaRGBProfile(1.0), "Linear"), 1);
    table.Append(change);
    const std::string out = ::testing::TempDir() + "inline-retagged.pdf";
    std::vector<int32_t> ids;
    Run(path, table, out, &ids);
    // Exactly one failure and no success for the single image on the page.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagNotChanged)), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrICCTagChanged)), 0);
    EXPECT_TRUE(QpdfCheck(out));
    // Far below the difference of more than 10 that the linear profile causes elsewhere, so the
    // image must still be shown through its old tag.
    EXPECT_LT(RenderDifference(path, out), 1.0);
}

}  // namespace

namespace {

class DefaultColourFixes : public FixRunTest {};

// A default colour space lets device colour be read through a profile without touching the page
// content. The test adds one for RGB, lets a selection and a check see its effect, and then takes
// it away again.
TEST_F(DefaultColourFixes, GivenSpaceBecomesTheDefaultAndDeviceColourCountsAsICCBased) {
    PdfBuilder pdf;
    // One rectangle in device RGB and one in device CMYK, with no default space in the resources.
    // The CMYK one serves as the control.
    pdf.AddPage("/MediaBox [0 0 100 100]", "0.2 0.4 0.6 rg 0 0 50 50 re f 0 0 0 1 k 50 0 50 50 re f");
    const std::string path = ::testing::TempDir() + "defaults-none.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    const std::string data = SRGBProfileBytes();
    std::shared_ptr<GOColorSpaceResource> srgb = GOColorSupport::CreateGOICCSpace(GBuffer(data.data(), data.size()));
    // Fatal, because the raw pointer is handed to the visitor below. The shared pointer stays
    // alive until the end of the test and so outlasts the run.
    ASSERT_TRUE(srgb);

    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // Only the middle argument, the one for RGB, is given, so grey and CMYK get no default.
    table.Append(new GOVChangeDefaultColors(nullptr, srgb.get(), nullptr));
    const std::string out = ::testing::TempDir() + "defaults-rgb.pdf";
    std::vector<int32_t> ids;
    Run(path, table, out, &ids);
    // One change is reported for the page, not one per object drawn on it.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int32_t(kStrDefaultColorsChanged)), 1);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_LT(RenderDifference(path, out), 3.0);  // an sRGB default leaves device RGB looking the same

    // The RGB rectangle is now ICC-based colour through the default space; the CMYK one is not.
    GOVTable check;
    // Selects by ICCBased although the content still says rg. The RGB rectangle is found only if
    // the selection takes the default space into account.
    check.Append(new GOVSelectByColorSpace(GOVSelectByColorSpace::kICCBased, GOVSelectByColorSpace::kICCBased,
                                           GOVSelectByColorSpace::kICCBased));
    check.Append(new GOVCheckDefaultColors);
    const auto found = Run(out, check);
    ASSERT_EQ(found.size(), 1u);
    const GrValue* space = found[0]->GetValue(GName("ColorSpace"));
    ASSERT_TRUE(space);
    // The finding names the default space that applies. Both the name and the single finding show
    // that the CMYK rectangle was left out.
    EXPECT_EQ(space->GetString().GetUTF8(), "DefaultRGB");

    // Removing the defaults again leaves nothing to report.
    GOVTable remove;
    remove.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // Built without arguments it has no spaces to set, and the defaults that are there are
    // removed.
    remove.Append(new GOVChangeDefaultColors);
    const std::string back = ::testing::TempDir() + "defaults-removed.pdf";
    Run(out, remove, back);
    EXPECT_TRUE(QpdfCheck(back));
    GOVTable checkAgain;
    // Selects everything this time. The ICCBased selection used before would come up empty once
    // the default is gone and would hide a default left in the resources.
    checkAgain.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    checkAgain.Append(new GOVCheckDefaultColors);
    EXPECT_TRUE(Run(back, checkAgain).empty());
}

}  // namespace
