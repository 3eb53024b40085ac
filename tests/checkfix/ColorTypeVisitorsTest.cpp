// Colour-kind checks, the NChannel fix, the selection of ICC-based colour, colour
// conversion and the colour-management settings visitors, run over a real file.
#include <gtest/gtest.h>

#include "ColourKindsPdf.h"
#include "FixRunSupport.h"
#include "GCColorManipulation.h"
#include "GODocument.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVCheckColorType.h"
#include "GOVColorManagementSettings.h"
#include "GOVConvertColorVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "OutsideJudges.h"
#include "ImageXObjectEntries.h"
#include "VisitorSettingsRoundTrip.h"

namespace {
using T = GOColorSpaceResource;

// Fixture for the tests that run on colour-kinds.pdf. Its helpers take a path instead of using
// fPath directly, so a test can put the same question to the input and to the file a fix has
// written, and compare the answers.
class ColorTypeVisitors : public ColourKindsFixRunTest {
protected:
    ColorTypeVisitors() : ColourKindsFixRunTest("colour-kinds.pdf") {}

    // Findings of one check over the file.
    size_t Count(const std::string& path, long scope, long kind, bool icc = false) {
        // Visitors run in the order they are appended, so the selection has to stand before the
        // check that works on it. The two true arguments include images and limit the check to
        // colours that paint something; OnlyPaintedColoursCountUnlessAsked passes false for both.
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        auto* check = new GOVCheckColorType(scope, kind, true, true);
        // With true, ICC-based RGB counts as RGB as well, which takes the RGB row of kKindCases
        // from 4 findings to 5.
        check->SetSpecialColorRangeIncludesICC(icc);
        table.Append(check);
        return Run(path, table).size();
    }

    // The fill colour spaces of the page's filled paths and the spaces of its images, in order.
    static std::vector<GOColorSpaceResource::ColorSpaceType> Spaces(const std::string& path) {
        // The position in this vector is what identifies an object to the callers: they compare
        // the entries of two files index by index. Text, shadings and paths that are not filled
        // leave no entry, and objects beyond page 0 are not visited.
        std::vector<GOColorSpaceResource::ColorSpaceType> out;
        GODocument doc{GPathName(path)};
        doc.GetPage(0)->Accept([&](GOContentObject& object) {
            if (auto* p = dynamic_cast<GOPath*>(&object)) {
                // A filled path must have a colour space here, as must an image below, because the
                // pointer is followed directly.
                if (p->IsFilled()) out.push_back(p->GetGraphicState().GetFillColor().GetColorSpace()->GetType());
            } else if (auto* i = dynamic_cast<GOImageInterface*>(&object)) {
                out.push_back(i->GetColorSpace()->GetType());
            }
            return true;
        });
        return out;
    }
};

// One row of kKindCases: which kind to look for, whether ICC-based colour joins in, and how many
// findings that must give.
struct KindCase {
    const char* name;
    long kind;
    bool icc;
    // Counts findings, not distinct spaces. The rows overlap, because one object can be of several
    // kinds: the indexed image is found under both RGB and Indexed.
    size_t found;
};

// What each kind finds on the page (ColourKindsPdf.h lists its objects).
const KindCase kKindCases[] = {
    {"RGB", GOVCheckColorType::kRGB, false, 4},        // rectangles, shading, indexed image
    {"RGBWithICC", GOVCheckColorType::kRGB, true, 5},  // and the ICC-based rectangle
    {"CMYK", GOVCheckColorType::kCMYK, false, 5},      // two rectangles each, image, stroke
    {"Indexed", GOVCheckColorType::kIndexed, false, 1},
    {"Grey", GOVCheckColorType::kGray, false, 1},
    {"CalGray", GOVCheckColorType::kCalGray, false, 1},
    {"CalRGB", GOVCheckColorType::kCalRGB, false, 1},
    {"Lab", GOVCheckColorType::kLab, false, 1},
    {"ICCBased", GOVCheckColorType::kICCBased, false, 1},
    {"PatternShading", GOVCheckColorType::kPatternShading, false, 1},
    {"Separation", GOVCheckColorType::kSeparation, false, 1},
    {"ImpureGrey", GOVCheckColorType::kImpureGray, false, 3},  // RGB, CMYK, and the impure black
    {"ImpureBlack", GOVCheckColorType::kImpureBlack, false, 1},
    {"NChannel", GOVCheckColorType::kNChannel, false, 1},
};

// Adds the table row as a parameter while keeping the fixture's file and Count().
class ColorTypeKinds : public ColorTypeVisitors, public ::testing::WithParamInterface<KindCase> {};

// Uses the content scope, so the RGB annotation, which the next test counts separately, is not
// part of the expected numbers.
TEST_P(ColorTypeKinds, FindsTheObjectsOfItsKind) {
    const KindCase& c = GetParam();
    EXPECT_EQ(Count(fPath, GOVCheckColorType::kScopeContent, c.kind, c.icc), c.found);
}

// ParamCaseName() supplies the last part of each test's name, so a failing row can be told from
// the output.
INSTANTIATE_TEST_SUITE_P(All, ColorTypeKinds, ::testing::ValuesIn(kKindCases), ParamCaseName());

// The file holds a single NChannel object, which makes it possible to look closely at one finding:
// its message ID must be the one derived from the kind, and its logged values must describe the
// space.
TEST_F(ColorTypeVisitors, FindingsNameTheSpacesAndAnnotationsHaveTheirOwnScope) {
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kNChannel));
    std::vector<int32_t> ids;
    auto found = Run(fPath, table, "", &ids);
    // Has to be fatal, because ids[0] and found[0] are read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(ids[0], GOVCheckColorType::MessageID(GOVCheckColorType::kNChannel));
    const GrValue* space = found[0]->GetValue(GName("ColorSpace"));
    ASSERT_TRUE(space);
    // NChannel is a subtype of DeviceN in PDF, so the logged description carries the family name
    // DeviceN.
    EXPECT_NE(space->GetString().GetUTF8().find("DeviceN"), std::string::npos) << space->GetString().GetUTF8();

    // The annotation scope finds one RGB object and no CMYK, although the content scope finds five
    // CMYK objects in the same file. This shows that the scopes do not leak into each other.
    EXPECT_EQ(Count(fPath, GOVCheckColorType::kScopeAnnotations, GOVCheckColorType::kRGB), 1u);
    EXPECT_EQ(Count(fPath, GOVCheckColorType::kScopeAnnotations, GOVCheckColorType::kCMYK), 0u);
}

// Turns off both restrictions that Count() sets, so colours that are set but not painted with are
// reported too.
TEST_F(ColorTypeVisitors, OnlyPaintedColoursCountUnlessAsked) {
    // The stroked line's fill and the invisible text's fill are DeviceRGB but paint nothing.
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The result is 4, as in the RGB row of kKindCases, but for other objects. There it is two
    // rectangles, the shading and the indexed image; here the last two drop out, and the line and
    // the text take their place.
    table.Append(new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false));
    EXPECT_EQ(Run(fPath, table).size(), 4u);  // two rectangles, the line and the text; no images or shading
}

// Checks the fix from four sides: the number of changes, the validity of the file, the objects as
// written and the rendered page. Then it runs the fix on its own output.
TEST_F(ColorTypeVisitors, NChannelBecomesDeviceNAndLooksTheSame) {
    RequireTools("qpdf", "pdftoppm");
    const std::string out = ::testing::TempDir() + "colour-kinds-devicen.pdf";
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVChangeRemoveNChannel(6));
    // One finding for one change, matching the single NChannel object that kKindCases expects.
    EXPECT_EQ(Run(fPath, table, out).size(), 1u);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Count(out, GOVCheckColorType::kScopeContent, GOVCheckColorType::kNChannel), 0u);
    // Still DeviceN with both colorants, now without the NChannel subtype.
    const std::string objects =
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " - 2>/dev/null").output;
    // The qpdf options above write the file uncompressed and without object streams, so a plain
    // text search reaches the dictionaries. In the compressed output a missing /NChannel would
    // prove nothing.
    EXPECT_EQ(objects.find("/NChannel"), std::string::npos);
    EXPECT_NE(objects.find("/Subtype /DeviceN"), std::string::npos);
    EXPECT_NE(objects.find("/Cyan"), std::string::npos);
    // The limit is tight because only the description of the space changes while its colorants and
    // tint values stay.
    EXPECT_LT(RenderDifference(fPath, out), 0.5);

    // A second run finds nothing more to change.
    GOVTable again;
    // Reads the fixed file and gives no output path. A finding here would mean that the fix takes
    // its own result for something still to be changed.
    again.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    again.Append(new GOVChangeRemoveNChannel(6));
    EXPECT_EQ(Run(out, again).size(), 0u);
}

// Pairs a selection by ICC tag with a conversion that converts whatever it is given, so the set of
// changed objects shows what the selection picked.
TEST_F(ColorTypeVisitors, ICCSelectionPicksTaggedRGBObjectsForConversion) {
    RequireTools("qpdf");
    const std::string out = ::testing::TempDir() + "colour-kinds-icc-converted.pdf";
    GOVTable table;
    // The arguments are the object kinds to select, the kinds to exclude and the kinds for which
    // only RGB profiles count, as the getters in SettingsSurviveTheStoredForm show. This call
    // takes kind 1 and excludes kind 4, the images.
    table.Append(new GOVSelectByICCTagSubType(1, 4, 1));
    table.Append(new GOVChangeConvertColor(T::eDeviceCMYK, GOVChangeColorRemap::kConvertContentColors));
    EXPECT_EQ(Run(fPath, table, out).size(), 1u);
    EXPECT_TRUE(QpdfCheck(out));
    const auto before = Spaces(fPath), after = Spaces(out);
    // Equal lengths are needed before after[i] may be indexed with the positions of before.
    ASSERT_EQ(before.size(), after.size());
    // kCKICCRGB is the position of the ICC-based rectangle in Spaces(). That entry alone must turn
    // into DeviceCMYK; a change at another index means the selection was too wide.
    for (size_t i = 0; i < before.size(); ++i) {
        if (i == kCKICCRGB)
            EXPECT_EQ(after[i], T::eDeviceCMYK);
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }

    // Images only: the rectangle is not an image, and no image is ICC-based.
    GOVTable images;
    // The mirror image of the first call, with kinds 1 and 4 exchanged.
    images.Append(new GOVSelectByICCTagSubType(4, 1, 4));
    images.Append(new GOVChangeConvertColor(T::eDeviceCMYK, GOVChangeColorRemap::kConvertContentAndImages));
    EXPECT_EQ(Run(fPath, images).size(), 0u);
}

// With everything selected, the target CMYK replaces device and CIE-based colour. Separation and
// NChannel name particular inks, so they have to come through untouched.
TEST_F(ColorTypeVisitors, ConvertColorTakesEveryProcessAndCIEColourButKeepsSpots) {
    RequireTools("qpdf", "pdftoppm");
    const std::string out = ::testing::TempDir() + "colour-kinds-cmyk.pdf";
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVChangeConvertColor(T::eDeviceCMYK, GOVChangeColorRemap::kConvertContentAndImages));
    Run(fPath, table, out);
    EXPECT_TRUE(QpdfCheck(out));
    // A count of 0 for kRGB also covers the shading and the indexed image, which kKindCases lists
    // under RGB. The conversion therefore has to reach into the base of an Indexed space and into
    // shadings.
    for (long kind : {GOVCheckColorType::kRGB, GOVCheckColorType::kGray, GOVCheckColorType::kCalGray,
                      GOVCheckColorType::kCalRGB, GOVCheckColorType::kLab, GOVCheckColorType::kICCBased})
        EXPECT_EQ(Count(out, GOVCheckColorType::kScopeContent, kind), 0u) << kind;
    // Both counts equal those of the input in kKindCases, so the spot colours were neither
    // converted nor duplicated.
    EXPECT_EQ(Count(out, GOVCheckColorType::kScopeContent, GOVCheckColorType::kSeparation), 1u);
    EXPECT_EQ(Count(out, GOVCheckColorType::kScopeContent, GOVCheckColorType::kNChannel), 1u);
    EXPECT_LT(RenderDifference(fPath, out), 8.0);  // the same picture in other inks

    // A target that cannot be converted into is one logged failure and no change.
    GOVTable bad;
    bad.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    bad.Append(new GOVChangeConvertColor(T::eSeparation, GOVChangeColorRemap::kConvertContentAndImages));
    const std::string unchanged = ::testing::TempDir() + "colour-kinds-bad-target.pdf";
    // The selection holds many objects, yet the bad target is reported once and not per object.
    // The output file is still written, which lets the next line compare its spaces with those of
    // the input.
    EXPECT_EQ(Run(fPath, bad, unchanged).size(), 1u);
    EXPECT_EQ(Spaces(unchanged), Spaces(fPath));
}

// Records whether colour management is on for content colours when it runs.
class CMMProbe : public GOVSettings {
public:
    // Stores the address of the caller's vector, so a copy of the probe still records into that
    // same vector. The vector must outlive the run.
    explicit CMMProbe(std::vector<int32_t>& seen) : GOVSettings(9999), fSeen(&seen) {}
    GOV_DECLARE_CLONE(CMMProbe)

protected:
    void Apply(GOVRunScope&) override {
        // Reads the level that is current at this moment, so the position of the probe in the
        // table decides what it sees.
        fSeen->push_back(
            GCColorManipulation::GetInstance().GetLevelCMMEnabled(GCColorManipulationEnums::kCategoryContent));
    }

private:
    std::vector<int32_t>* fSeen;
};

// The colour library is a singleton, so a level left behind or changed by a run would affect
// whatever follows. The test places one probe between push and pop and another after the pop.
TEST_F(ColorTypeVisitors, ColourManagementChangesStayBetweenPushAndPop) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    // Works on a level of its own with both categories on, so the expected state after the pop is
    // known and does not depend on earlier tests.
    colour.PushLevel();
    colour.SetLevelCMMEnabled(GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kCategoryBoth);
    // Taken after the test's own push, so it is the depth the run has to return to.
    const size_t levels = colour.GetLevelCount();

    std::vector<int32_t> seen;
    GOVTable table;
    table.Append(new GOVPushCMMLevel);
    auto* off = new GOVChangeColorManagement;
    off->SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::kCategoryImages);
    off->SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::kCategoryContent);
    table.Append(off);
    table.Append(new CMMProbe(seen));
    table.Append(new GOVPopCMMLevel);
    table.Append(new CMMProbe(seen));
    Run(fPath, table);

    EXPECT_EQ(colour.GetLevelCount(), levels);
    // Without this the loop below would pass on an empty vector.
    ASSERT_FALSE(seen.empty());
    // Each pass through the table records two values, first from the probe before the pop and then
    // from the one after it. Even positions must therefore be off and odd ones on, however many
    // passes the run makes.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 == 0 ? GCColorManipulationEnums::kStateOff : GCColorManipulationEnums::kStateOn) << i;
    // The probe records content colours only, so the images, which were switched off as well, are
    // checked here.
    EXPECT_EQ(colour.GetLevelCMMEnabled(GCColorManipulationEnums::kCategoryImages), GCColorManipulationEnums::kStateOn);
    colour.PopLevel();
}

// Starts each case with both categories on and switches one set off, so the state afterwards shows
// which categories the number reached. Set 2 reaches both, and 7, which names no set, reaches
// neither.
TEST_F(ColorTypeVisitors, ColourManagementSetsAreNumberedAsTheProfilesNumberThem) {
    // Set 1 (text and line art) is the library's content category, set 0 the images.
    struct Case {
        long set;
        int32_t content, images;
    } cases[] = {{1, GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::kStateOn},
                 {0, GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kStateOff},
                 {2, GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::kStateOff},
                 {7, GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kStateOn}};
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    for (const Case& c : cases) {
        colour.PushLevel();
        colour.SetLevelCMMEnabled(GCColorManipulationEnums::kStateOn, GCColorManipulationEnums::kCategoryBoth);
        std::vector<int32_t> seen;
        GOVTable table;
        auto* off = new GOVChangeColorManagement;
        off->SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::CategoryType(c.set));
        table.Append(off);
        // There is no push or pop in this table, so the change stays on the test's own level and
        // can be read after the run.
        Run(fPath, table);
        EXPECT_EQ(colour.GetLevelCMMEnabled(GCColorManipulationEnums::kCategoryContent), c.content) << c.set;
        EXPECT_EQ(colour.GetLevelCMMEnabled(GCColorManipulationEnums::kCategoryImages), c.images) << c.set;
        // Drops the changes of this case, so the next one starts from a fresh level.
        colour.PopLevel();
    }
}

// Each pair is one visitor with settings and one built with defaults. The second is filled from
// the stored form of the first and then asked for its values, so a setting missing from saving or
// loading shows up as a default.
TEST_F(ColorTypeVisitors, SettingsSurviveTheStoredForm) {
    GOVCheckColorType check(3, GOVCheckColorType::kImpureBlack, false, true), checkBack;
    check.SetSpecialColorRangeIncludesICC(true);
    SettingsRoundTrip(check, checkBack);
    EXPECT_EQ(checkBack.GetScope(), 3);
    EXPECT_EQ(checkBack.GetColorKind(), GOVCheckColorType::kImpureBlack);
    EXPECT_FALSE(checkBack.GetIncludeImages());
    EXPECT_TRUE(checkBack.GetSpecialColorRangeIncludesICC());

    GOVChangeConvertColor convert(T::eDeviceRGB, GOVChangeColorRemap::kConvertContentColors), convertBack;
    SettingsRoundTrip(convert, convertBack);
    EXPECT_EQ(convertBack.GetTargetType(), T::eDeviceRGB);
    EXPECT_EQ(convertBack.GetConvertState(), GOVChangeColorRemap::kConvertContentColors);
    // Compares the number of entries against the original rather than a fixed number, so the test
    // need not change when the entries do.
    EXPECT_EQ(convertBack.GetEntries().size(), convert.GetEntries().size());

    GOVChangeColorManagement cmm, cmmBack;
    cmm.SetCMM(GCColorManipulationEnums::kStateOff, GCColorManipulationEnums::kCategoryImages);
    SettingsRoundTrip(cmm, cmmBack);
    EXPECT_EQ(cmmBack.GetCMMSettings(), cmm.GetCMMSettings());

    // The first and third arguments are equal, but the second differs, so an exchange with the
    // excluded kinds would be noticed.
    GOVSelectByICCTagSubType select(4, 1, 4), selectBack;
    SettingsRoundTrip(select, selectBack);
    EXPECT_EQ(selectBack.GetObjectKinds(), 4);
    EXPECT_EQ(selectBack.GetExcludedKinds(), 1);
    EXPECT_EQ(selectBack.GetRGBOnlyKinds(), 4);
}

}  // namespace

namespace {

// A page whose colour objects are damaged: an undefined colour space resource, a shading
// without a space, an image with a nonsense space, an NChannel space whose attributes are a
// dangling reference, and an annotation whose appearance is not a content stream.
std::string WriteDamagedColourPdf(const std::string& path) {
    PdfBuilder pdf;
    // The required /ColorSpace entry is left out; the rest of the axial shading is complete.
    const int shading = pdf.AddObject(
        "<< /ShadingType 2 /Coords [0 0 1 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
    const int image = pdf.AddStream(ImageEntries(1, 1, "/Nonsense", 8), std::string("\x80", 1));
    // The form's content breaks off inside a string that is never closed, after it has already set
    // red and begun a path.
    const int appearance = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "1 0 0 rg 0 0 m (open");
    const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP << /N " +
                                    std::to_string(appearance) + " 0 R >> >>");
    // The page draws with each damaged object in turn and ends with an intact red rectangle. The
    // 99 0 R in the NChannel array points to no object, since far fewer are added here.
    pdf.AddPage("/MediaBox [0 0 200 200] /Annots [" + std::to_string(annot) +
                    " 0 R] /Resources << /ColorSpace << "
                    "/NC [/DeviceN [/A /B] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] "
                    "/N 1 >> 99 0 R] >> /Shading << /Sh " +
                    std::to_string(shading) + " 0 R >> /XObject << /Im " + std::to_string(image) + " 0 R >> >>",
                "/Missing cs 1 sc 10 10 20 20 re f\n/NC cs 0.5 0.5 scn 40 10 20 20 re f\n"
                "q 70 10 20 20 re W n /Sh sh Q\nq 20 0 0 20 100 10 cm /Im Do Q\n1 0 0 rg 130 10 20 20 re f\n");
    // An EXPECT is used because the fatal ASSERT macros can stand only in functions that return
    // void.
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

// One broken object must neither throw nor stop the others from being judged, in the checks as
// well as in the fixes.
TEST_F(ColorTypeVisitors, DamagedColourObjectsAreJudgedOneByOne) {
    RequireTools("qpdf");
    const std::string damaged = WriteDamagedColourPdf(::testing::TempDir() + "colour-damaged.pdf");
    const std::string before = PdfBuilder::Fingerprint(damaged);
    // Runs through the kind values from 0 up to kNChannel, so a kind numbered above kNChannel
    // would not be covered.
    for (long kind = 0; kind <= GOVCheckColorType::kNChannel; ++kind) {
        EXPECT_NO_THROW(Count(damaged, GOVCheckColorType::kScopeContent, kind)) << kind;
        EXPECT_NO_THROW(Count(damaged, GOVCheckColorType::kScopeAnnotations, kind)) << kind;
    }
    // The undamaged red rectangle is still found.
    EXPECT_GE(Count(damaged, GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB), 1u);

    const std::string out = ::testing::TempDir() + "colour-damaged-fixed.pdf";
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVChangeRemoveNChannel(6));
    // Both fixes run in one pass over the damaged file, so the conversion also meets whatever the
    // NChannel fix left behind.
    table.Append(new GOVChangeConvertColor(T::eDeviceCMYK, GOVChangeColorRemap::kConvertContentAndImages));
    EXPECT_NO_THROW(Run(damaged, table, out));
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(PdfBuilder::Fingerprint(damaged), before);  // the input is never changed
}

}  // namespace
