// The ICC tag items: their visitors with and without the profile's colour-management item,
// strictness, stored form, older profiles and summary, and their checks and fixes over a
// file with ICC-tagged colour (profiles made by the colour engine).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <lcms2.h>
#include <qpdf/QPDF.hh>

#include "../document/DocumentItemRun.h"
#include "../document/ScopedLegacyKeys.h"
#include "ColourItemRunTest.h"
#include "ColourVisitorText.h"
#include "GCColorManipulation.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckfixStrings.h"
#include "GOVICCTagVisitors.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetColorICCTagItems.h"
#include "GpetColorManagement.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GException.h"
#include "HostilePdfs.h"
#include "PdfBuilder.h"
#include "SavedPdfCheck.h"
#include "SRGBProfileBytes.h"
#include "TestRGBProfiles.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {
// Asks Little CMS for the size with a null buffer first and then writes into a string of that
// size. It closes the handle, so the caller must not use it afterwards.
std::string Bytes(cmsHPROFILE handle) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(handle, nullptr, &size);
    std::string data(size, '\0');
    cmsSaveProfileToMem(handle, &data[0], &size);
    cmsCloseProfile(handle);
    return data;
}
// An RGB profile other than sRGB (gamma 1.8), with its own description.
cmsHPROFILE MakeOtherRGB() {
    return MakeGammaRGBProfile(1.8, "Other RGB");
}
GpetICCProfileRef Profile(cmsHPROFILE handle, const char* name) {
    return std::make_shared<GCICCProfile>(handle, GString(name));
}
GpetICCProfileRef OtherRGB() {
    return Profile(MakeOtherRGB(), "Other RGB");
}
// A null white point makes Little CMS use D50. The tables need a Lab profile beside the RGB one to
// show which of two profile keys was used.
GpetICCProfileRef Lab() {
    return Profile(cmsCreateLab4Profile(nullptr), "Lab");
}

// Turns a visitor into a short string for the tables below. The text holds the settings that the
// items choose, so a wrong profile or check type shows up as a readable difference.
std::string Describe(const GOVisitorBase& v) {
    if (auto* s = dynamic_cast<const GOVSelectType*>(&v)) {
        // The items select paths as two types at once, path and subpath, so the combined value is
        // built here for the comparison.
        GOObjectType paths = GOPath::GetClassType();
        paths |= GOSubPath::GetClassType();
        if (s->GetSelectedTypes() == GOText::GetClassType()) return "text";
        if (s->GetSelectedTypes() == paths) return "paths";
        if (s->GetSelectedTypes() == GOImageInterface::GetClassType()) return "images";
        return "type?";
    }
    // Reads as tag(check type, profile)W level. The profile is "lab" for colour space 8, "rgb" for
    // anything else and "null" without one, so "tag(1,rgb)W2" is check type 1 against an RGB
    // profile at level 2.
    if (auto* c = dynamic_cast<const GOVCheckICCTag*>(&v)) {
        std::string p =
            c->GetProfile() ? std::string(c->GetProfile()->GetICCColorSpace() == 8 ? "lab" : "rgb") : "null";
        return "tag(" + std::to_string(long(c->GetCheckType())) + "," + p + ")W" +
               std::to_string(int(c->GetWarningLevel()));
    }
    // Reads as retag(ref or all, colour space type, profile), with L when the visitor logs. "ref"
    // means that the colour's tag is compared with the reference profile.
    if (auto* f = dynamic_cast<const GOVChangeICCTagColor*>(&v)) {
        std::string p =
            f->GetProfile() ? std::string(f->GetProfile()->GetICCColorSpace() == 8 ? "lab" : "rgb") : "null";
        return std::string("retag(") + (f->GetCompareWithReference() ? "ref" : "all") + "," +
               std::to_string(f->GetColorSpaceType()) + "," + p + ")" + (f->GetLogging() ? " L" : "");
    }
    if (auto* r = dynamic_cast<const GOVChangeRemoveICCTagColor*>(&v))
        return std::string("untag") + (r->GetLogging() ? " L" : "");
    return DescribeVisitor(v);
}
Strings Describe(GpetVisitorList& list) {
    Strings out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(Describe(*v));
    return out;
}

class ICCTagItems : public ColourItemRunTest {};

// The selection that the text items put in front of their checks and fixes. It must stay above
// kCases, which joins it during static initialisation: variables of one file are initialised in
// the order of their definition.
const Strings kText{"text", "paths", "sel(3)"};
// Takes the first list by value, so joining onto kText leaves kText itself unchanged.
Strings Join(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct VisitorCase {
    const char* name;
    long type;
    // Set only for items that compare with a reference. The rows for types 135 and 136 hold a 0
    // here that is not used.
    long mode;
    int cmItems;                                  // colour-management items in the profile
    std::vector<std::pair<long, long>> cm;        // their bool parameters (key, 0/1)
    std::vector<std::pair<long, char>> profiles;  // key, 'r' (other RGB) or 'l' (Lab)
    Strings checks, fixes;
};

// Types 73 and 74 need exactly one colour-management item: with none or two both lists stay empty.
// With conversion off, mode 0 still checks but has no fix, and mode 1 does nothing. Mode 1 expects
// one visitor for each of the types 0, 1, 2 and 5. In the image rows the profile under 9307 counts
// first; with 9295 off and 9398 on it is the one under 9407, and with 9399 on as well the one
// under 9406.
const VisitorCase kCases[] = {
    {"TextNoColourManagement", 73, 1, 0, {}, {}, {}, {}},
    {"TextTwoColourManagements", 73, 0, 2, {{9298, 1}}, {}, {}, {}},
    {"TextMode1ConversionOff", 73, 1, 1, {}, {{9303, 'r'}}, {}, {}},
    {"TextMode0ConversionOff", 73, 0, 1, {}, {}, Join(kText, {"tag(0,null)W2"}), {}},
    {"TextMode1SourceForTarget",
     73,
     1,
     1,
     {{9298, 1}},
     {{9302, 'r'}},
     Join(kText, {"tag(1,null)W2", "tag(1,rgb)W2", "tag(1,null)W2", "tag(1,null)W2"}),
     Join(kText, {"retag(ref,0,null) L", "retag(ref,1,rgb) L", "retag(ref,2,null) L", "retag(ref,5,null) L"})},
    {"TextMode5",
     73,
     5,
     1,
     {{9298, 1}},
     {},
     Join(kText, {"tag(0,null)W2"}),
     Join(kText, {"retag(all,0,null) L", "retag(all,1,null) L", "retag(all,2,null) L", "retag(all,5,null) L"})},
    {"ImageFollowsTextSet",
     74,
     1,
     1,
     {{9298, 1}},
     {{9307, 'l'}, {9407, 'r'}},
     {"images", "tag(1,null)W2", "tag(1,null)W2", "tag(1,null)W2", "tag(1,lab)W2"},
     {"images", "retag(ref,0,null) L", "retag(ref,1,null) L", "retag(ref,2,null) L", "retag(ref,5,lab) L"}},
    {"ImageOwnSetTargetOverSource",
     74,
     1,
     1,
     {{9295, 0}, {9398, 1}},
     {{9406, 'r'}, {9407, 'l'}},
     {"images", "tag(1,null)W2", "tag(1,null)W2", "tag(1,null)W2", "tag(1,lab)W2"},
     {"images", "retag(ref,0,null) L", "retag(ref,1,null) L", "retag(ref,2,null) L", "retag(ref,5,lab) L"}},
    {"ImageSourcesServeAsTargets",
     74,
     1,
     1,
     {{9295, 0}, {9398, 1}, {9399, 1}},
     {{9406, 'r'}, {9407, 'l'}},
     {"images", "tag(1,null)W2", "tag(1,null)W2", "tag(1,null)W2", "tag(1,rgb)W2"},
     {"images", "retag(ref,0,null) L", "retag(ref,1,null) L", "retag(ref,2,null) L", "retag(ref,5,rgb) L"}},
    {"TaggedText", 135, 0, 0, {}, {}, Join(kText, {"tag(2,null)W2"}), Join(kText, {"untag L"})},
    {"TaggedImage", 136, 0, 0, {}, {}, {"tag(2,null)W2"}, {"images", "untag L"}},
};

// GoogleTest finds this by argument lookup and prints the case name when a test fails. Without it
// the struct would be shown as raw bytes.
void PrintTo(const VisitorCase& c, std::ostream* os) {
    *os << c.name;
}

class ICCTagItemVisitors : public ICCTagItems, public ::testing::WithParamInterface<VisitorCase> {};

TEST_P(ICCTagItemVisitors, ChecksAndFixes) {
    const VisitorCase& c = GetParam();
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
    ASSERT_TRUE(item);
    // The cast holds because the types in the table are all ICC tag items. The traits name each
    // item's own parameter keys, so one test body serves all four types.
    const auto& traits = static_cast<GpetColorICCTagItem&>(*item).GetTraits();
    if (traits.reference) item->SetParameter(traits.modeKey, GValue(c.mode));
    // The fix is on in every row, so an empty fix list comes from the mode or the
    // colour-management settings, not from the switch.
    item->SetParameter(traits.fixKey, GValue(true));
    ItemTestProfile profile;
    // Adds the same settings cmItems times. With 2 the profile has two identical items, and even
    // so the tag item must append nothing.
    for (int i = 0; i < c.cmItems; ++i) {
        auto cm = ItemWithValues<GpetColorManagement>();
        for (const auto& p : c.cm) cm.SetParameter(p.first, GValue(p.second != 0));
        for (const auto& p : c.profiles) cm.SetICCProfile(p.first, p.second == 'l' ? Lab() : OtherRGB(), GString());
        profile.Add(cm);
    }
    GpetVisitorList checks, fixes;
    item->CreateCheckVisitors(&profile.Get(), checks);
    item->CreateFixVisitors(&profile.Get(), true, fixes);
    EXPECT_EQ(Describe(checks), c.checks);
    EXPECT_EQ(Describe(fixes), c.fixes);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, ICCTagItemVisitors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ICCTagItems, StrictnessEqualityStoredFormLegacyAndSummary) {
    GpetColorICCXText a, b;
    a.SetDefaults();
    b.SetDefaults();
    // Neither profile has a colour-management item, so mode 1 has no reference profile that could
    // be compared.
    GmProfile pa, pb;
    // Mode 1 is stricter than mode 0, and not the other way round. Two items in mode 0 are equal,
    // yet neither counts as at least as strict as the other. Modes 1 and 2 do not even compare
    // equal to themselves here.
    struct Case {
        long modeA, modeB;
        bool stricter, reverse, equal;
    } cases[] = {{1, 0, true, false, false},
                 {0, 0, false, false, true},
                 {2, 2, false, false, false},
                 {1, 1, false, false, false}};
    for (const Case& c : cases) {
        a.SetParameter(11087, GValue(c.modeA));
        b.SetParameter(11087, GValue(c.modeB));
        EXPECT_EQ(a.IsAtLeastAsStrictAs(b, pa, pb), c.stricter) << c.modeA << c.modeB;
        // The profiles change places together with the items, because each item has to be judged
        // with its own profile.
        EXPECT_EQ(b.IsAtLeastAsStrictAs(a, pb, pa), c.reverse) << c.modeA << c.modeB;
        EXPECT_EQ(a.IsEqualTo(b, pa, pb), c.equal) << c.modeA << c.modeB;  // mode 1 without colour management: false
    }

    // Mode 5 with the fix on gives the stored form and the summary values that differ from those
    // left by the loop above.
    a.SetParameter(11087, GValue(5L));
    a.SetParameter(11089, GValue(true));
    GOVisitorSettings settings{GOPDFDict(GAScratchDoc::GetInstance())};
    a.Save(settings);
    GpetColorICCXText back;
    back.Load(settings);
    EXPECT_TRUE(SameItemParameters(a, back));
    GpetItemSummary summary;
    a.DescribeSettings(summary);
    ASSERT_EQ(summary.checkLines.GetCount(), 2);
    EXPECT_EQ(summary.checkLines[0].GetID(), 201710);
    EXPECT_EQ(summary.checkLines[1].GetID(), 0);
    ASSERT_EQ(summary.fixLines.GetCount(), 1);
    EXPECT_EQ(summary.fixLines[0].GetID(), 201730);

    ScopedLegacyKeys keys;
    // The section is on but 13004 is "0", so the import is expected to give 0. The fix stays off
    // although 13202 is "1", and both keys are removed all the same.
    LegacyTextsProfile legacy({{1010, "1"}, {13004, "0"}, {13202, "1"}});
    auto tagged = ImportedItem<GpetColorICCTaggedText>(legacy, 0);
    EXPECT_FALSE(tagged.GetBoolParameter(11091));
    ExpectLegacyKeysRemoved(legacy, {13004, 13202});
    EXPECT_TRUE(legacy.Has(1010));
    // With the section and its three keys all at "1", the image item is imported in mode 1 with
    // its fix on.
    LegacyTextsProfile legacyX({{1010, "1"}, {13002, "1"}, {13003, "1"}, {13201, "1"}});
    auto image = ImportedItem<GpetColorICCXImage>(legacyX, 1);
    EXPECT_EQ(image.GetLongParameter(11088), 1);
    EXPECT_TRUE(image.GetBoolParameter(11090));
}

// A page with an sRGB-tagged rectangle, a device RGB rectangle and an sRGB-tagged image.
std::string WriteTaggedPdf(const std::string& path) {
    PdfBuilder pdf;
    const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
    const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
    // The length is passed because the pixel data contains zero bytes: without it the string would
    // end after the first byte. Two RGB pixels of 8 bits make 6 bytes.
    const int image =
        pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace " + space,
                      std::string("\xff\x00\x00\x00\x00\xff", 6));
    // The page shares one profile stream between CS0 and the image, so a fix for one of them must
    // not change the other through the common object. The green rectangle is untagged and must not
    // be counted.
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 " + space + " >> /XObject << /Im0 " +
                    std::to_string(image) + " 0 R >> >>",
                "/CS0 cs 1 0 0 sc 0 0 20 20 re f 0 1 0 rg 30 0 20 20 re f q 20 0 0 10 60 0 cm /Im0 Do Q");
    pdf.WriteTo(path);
    return path;
}

class ICCTagItemsOnFiles : public ICCTagItems {
protected:
    void SetUp() override {
        ICCTagItems::SetUp();
        fPath = WriteTaggedPdf(::testing::TempDir() + "icc-tags.pdf");
    }
    // Runs a profile of the item (with a colour-management item converting set 1 with the
    // other RGB profile as its RGB target, when wanted).
    std::vector<int32_t> RunItem(GpetProfileItem& item, bool withColourManagement, const std::string& path,
                                 const std::string& output = std::string()) {
        // A new profile for each call, so a test can switch the item's fix on or off between runs
        // and have the new value used.
        ItemTestProfile profile(true);
        if (withColourManagement) {
            // 9298 turns the conversion on. Without it the text item in mode 1 would append
            // nothing, as the table above shows.
            auto cm = ItemWithValues<GpetColorManagement>({{9298, GValue(true)}});
            cm.SetICCProfile(9303, OtherRGB(), GString());
            profile.Add(cm);
        }
        profile.Add(item);
        return RunItemProfile(profile, path, output);
    }
    std::string fPath;
};

TEST(TestICCProfiles, ProfilesMadeForTestsDoNotDependOnTheClock) {
    // The files of these tests hold profiles made when the file was written, and the tests
    // compare them with profiles made later: the header date must not be the time of making.
    auto year = [](cmsHPROFILE handle) {
        // Gives the creation year from the profile header, or -1 if there is no handle or the date
        // cannot be read. The null handle is tested before Little CMS is asked, and a valid one is
        // closed here.
        struct tm made = {};
        const bool known = handle && cmsGetHeaderCreationDateTime(handle, &made);
        if (handle) cmsCloseProfile(handle);
        // tm_year counts from 1900, so a stored 124 gives 2024.
        return known ? made.tm_year + 1900 : -1;
    };
    const std::string srgb = SRGBProfileBytes();
    EXPECT_EQ(year(MakeOtherRGB()), 2024);
    EXPECT_EQ(year(cmsOpenProfileFromMem(srgb.data(), cmsUInt32Number(srgb.size()))), 2024);
    // Two profiles made one after the other must match byte for byte. The retag test below relies
    // on that when it looks for the new profile in the saved file.
    EXPECT_EQ(Bytes(MakeOtherRGB()), Bytes(MakeOtherRGB()));
}

// The text item finds the tagged rectangle and the image item the tagged image, one each. Every
// item is run three times: as a check, with its fix, and as a check over the file that its fix
// saved.
TEST_F(ICCTagItemsOnFiles, TaggedItemsFindAndRemoveTags) {
    struct Case {
        long type, fixKey;
        size_t found;
    } cases[] = {{135, 11091, 1}, {136, 11092, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        EXPECT_EQ(CountFindings(RunItem(*item, false, fPath), kStrICCTagged), c.found);

        item->SetParameter(c.fixKey, GValue(true));
        // The type is part of the name so that the two passes do not overwrite each other. The
        // file of type 135 is read again after the loop.
        const std::string out = ::testing::TempDir() + "icc-untagged-" + std::to_string(c.type) + ".pdf";
        const std::vector<int32_t> ids = RunItem(*item, false, fPath, out);
        EXPECT_EQ(CountFindings(ids, kStrICCTagRemoved), c.found);
        // While the fix runs, the run reports the removed tag but does not report the tag itself
        // as found.
        EXPECT_EQ(CountFindings(ids, kStrICCTagged), 0u);
        EXPECT_TRUE(QpdfCheck(out));
        item->SetParameter(c.fixKey, GValue(false));
        EXPECT_EQ(CountFindings(RunItem(*item, false, out), kStrICCTagged), 0u);
    }
    // Both fixes leave no tag anywhere: the text fix does not touch the image.
    std::unique_ptr<GpetProfileItem> image(GetProfileItemManager()->CreateItem(136));
    // Depends on the loop above having saved the fixed file of the text item. The image item must
    // still find its tag there.
    const std::string textFixed = ::testing::TempDir() + "icc-untagged-135.pdf";
    EXPECT_EQ(CountFindings(RunItem(*image, false, textFixed), kStrICCTagged), 1u);
}

TEST_F(ICCTagItemsOnFiles, TextItemRetagsWithTheColourManagementProfile) {
    // Mode 1 compares tags with the reference profile of the colour-management item. The page's
    // sRGB tag differs from it, which makes the rectangle a finding.
    auto item = ItemWithValues<GpetColorICCXText>({{GpetColorICCXText::kReferenceMode, GValue(1L)}});
    EXPECT_EQ(CountFindings(RunItem(item, true, fPath), kStrICCTagNotReference), 1u);  // the tagged rectangle

    item.SetParameter(GpetColorICCXText::kFixOn, GValue(true));
    const std::string out = ::testing::TempDir() + "icc-retagged.pdf";
    const std::vector<int32_t> ids = RunItem(item, true, fPath, out);
    ExpectFindingCounts(ids, {{kStrICCTagChanged, 1}, {kStrICCTagNotReference, 0}});
    EXPECT_TRUE(QpdfCheck(out));

    // The saved file holds the other profile, and the image keeps its sRGB tag.
    QPDF pdf;
    pdf.processFile(out.c_str());
    int other = 0, srgb = 0;
    const std::string otherBytes = Bytes(MakeOtherRGB()), srgbBytes = SRGBProfileBytes();
    // Goes through all objects instead of following the page, so that a profile left behind under
    // another number would be counted too. Streams without an integer /N cannot be ICC profiles
    // and are skipped.
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream() || !object.getDict().getKey("/N").isInteger()) continue;
        // Decodes general filters such as Flate, so the comparison does not depend on how the
        // saved file compresses its streams.
        auto data = object.getStreamData(qpdf_dl_generalized);
        const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        if (bytes == otherBytes) ++other;
        if (bytes == srgbBytes) ++srgb;
    }
    // One stream of each kind: the rectangle now uses the new profile and the sRGB one remains for
    // the image.
    EXPECT_EQ(other, 1);
    EXPECT_EQ(srgb, 1);
    // With the fix off, the same check over the saved file must accept the new tag. This shows
    // that the profile written is the one the check compares with.
    item.SetParameter(GpetColorICCXText::kFixOn, GValue(false));
    EXPECT_EQ(CountFindings(RunItem(item, true, out), kStrICCTagNotReference), 0u);
}

TEST_F(ICCTagItemsOnFiles, DamagedTagIsReportedInModeZero) {
    PdfBuilder pdf;
    // The stream says that it has three components, but its data is not an ICC profile.
    const int junk = pdf.AddStream("/N 3", "no profile");
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(junk) + " 0 R] >> >>",
        "/CS0 cs 1 0 0 sc 0 0 20 20 re f");
    const std::string path = ::testing::TempDir() + "icc-damaged-tag.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    // No values are passed, so the item keeps its default mode, which is the mode this test is
    // about.
    auto item = ItemWithValues<GpetColorICCXText>();
    EXPECT_EQ(CountFindings(RunItem(item, true, path), kStrICCTagDamaged), 1u);
    // The same item over the undamaged file shows that a valid tag is not reported as damaged.
    EXPECT_EQ(CountFindings(RunItem(item, true, fPath), kStrICCTagDamaged), 0u);
}

TEST_F(ICCTagItemsOnFiles, IndexedImageOverATagLosesTheTag) {
    // An indexed image over an ICC-based base: the tag is reported, the removal makes the
    // base the device space (the lookup entries stay), and the file stays valid.
    PdfBuilder pdf;
    const int icc = pdf.AddStream("/N 3", SRGBProfileBytes());
    // The lookup holds two entries of three bytes, ff0000 and 00ff00, and the pixels are the
    // indexes 0 and 1. The pixel string needs its length because its first byte is zero.
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
        "/ColorSpace [/Indexed [/ICCBased " +
            std::to_string(icc) + " 0 R] 1 <ff000000ff00>]",
        std::string("\x00\x01", 2));
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>",
                "q 20 0 0 10 0 0 cm /Im0 Do Q");
    const std::string path = ::testing::TempDir() + "icc-indexed.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    auto item = ItemWithValues<GpetColorICCTaggedImage>();
    EXPECT_EQ(CountFindings(RunItem(item, false, path), kStrICCTagged), 1u);
    item.SetParameter(GpetColorICCTaggedImage::kFixOn, GValue(true));
    const std::string out = ::testing::TempDir() + "icc-indexed-fixed.pdf";
    const std::vector<int32_t> ids = RunItem(item, false, path, out);
    // The removal must be reported once and must not also be reported as failed.
    ExpectFindingCounts(ids, {{kStrICCTagNotRemoved, 0}, {kStrICCTagRemoved, 1}});
    EXPECT_TRUE(QpdfCheck(out));
    QPDF fixed;
    fixed.processFile(out.c_str());
    QPDFObjectHandle page = fixed.getAllPages().at(0);
    QPDFObjectHandle space = page.getKey("/Resources").getKey("/XObject").getKey("/Im0").getDict().getKey("/ColorSpace");
    // Compares the whole array: the base is now /DeviceRGB, while the highest index 1 and the
    // lookup string are as they were in the input.
    EXPECT_EQ(space.unparseResolved(), "[ /Indexed /DeviceRGB 1 <ff000000ff00> ]");
    item.SetParameter(GpetColorICCTaggedImage::kFixOn, GValue(false));
    EXPECT_EQ(CountFindings(RunItem(item, false, out), kStrICCTagged), 0u);
}

// Puts the six ICC items with their fixes into one profile, so their visitors also work on colours
// and spaces that an earlier fix has already changed.
TEST_F(ICCTagItems, EveryICCItemWithItsFixRunsOverHostileFilesWithoutCrashing) {
    ItemTestProfile profile(true);
    // Items 73 and 74 need one colour-management item with the conversion on. Without it they
    // would append no visitors and the run would not exercise them.
    auto cm = ItemWithValues<GpetColorManagement>({{9298, GValue(true)}});
    cm.SetICCProfile(9303, OtherRGB(), GString());
    profile.Add(cm);
    // Each entry is an item type with the parameters to set. Items 73 and 74 get different modes,
    // 1 and 0, so that both ways of checking a tag meet the damaged files.
    const std::vector<std::pair<long, std::vector<std::pair<long, GValue>>>> items = {
        {64, {{11006, GValue(true)}}},
        {67, {{11073, GValue(true)}}},
        {73, {{11087, GValue(1L)}, {11089, GValue(true)}}},
        {74, {{11088, GValue(0L)}, {11090, GValue(true)}}},
        {135, {{11091, GValue(true)}}},
        {136, {{11092, GValue(true)}}},
    };
    profile.AddOfTypes(items);
    const std::string good = RunItemProfileOverHostileFiles(profile, "icc_hostile_");
    // The helper may return an empty path, and then there is no saved file to look at. Otherwise
    // qpdf must accept the file it names.
    if (!good.empty()) {
        EXPECT_TRUE(QpdfCheck(good));
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
