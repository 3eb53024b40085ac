/*
 * Checks which rows are written for the colour spaces that a finding's objects carry. A test makes
 * spaces by hand or reads them from PDF syntax; Write logs them in a fresh findings database, has
 * a generator sort the items and passes these to RecordingColor, whose overrides turn the calls of
 * its base class into text lines. The page ranges must be collected from the sorted items before
 * an item is written, because the page line depends on them. Tests then compare the lines, whole
 * or by counting single rows.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <qpdf/QPDF.hh>

#include "GOColor.h"
#include "GrColorSpaceDescription.h"
#include "GrReportGeneratorColor.h"
#include "ReportTestSupport.h"

namespace {

// Records the calls of the colour-information writer as lines.
class RecordingColor : public GrReportGeneratorColor {
public:
    std::vector<std::string> calls;

protected:
    void EndObject(const GrReportItem&) override { calls.push_back("end object"); }
    void BeginColorSpace(const GrReportItem&, int32_t objectIndex) override {
        calls.push_back("begin " + std::to_string(objectIndex));
    }
    void EndColorSpace(const GrReportItem&) override { calls.push_back("end space"); }
    void SetColorSpaceName(const GString& name) override { calls.push_back("name " + name.GetUTF8()); }
    void SetPageRange(const GString& text) override { calls.push_back("pages " + text.GetUTF8()); }
    void AddLabelRow(const GString& label) override { calls.push_back("label " + label.GetUTF8()); }
    void AddRow(const GString& label, const GString& value) override {
        calls.push_back(label.GetUTF8() + " = " + value.GetUTF8());
    }
    // The "swatch" prefix keeps these rows apart from plain ones with the same label, and the
    // space is stored as well so that a test can look at what was handed over for painting. With
    // an empty label the line has two blanks, as in "swatch  = Gold".
    void AddSwatchRow(const GString& label, const GString& value, const GrValueColorSpace& space) override {
        calls.push_back("swatch " + label.GetUTF8() + " = " + value.GetUTF8());
        swatches.push_back(space);
    }

public:
    std::vector<GrValueColorSpace> swatches;
};

GrValueColorSpace Space(const char* family, int32_t code) {
    GrValueColorSpace s;
    s.family = GName(family);
    s.familyCode = code;
    return s;
}

class ColorInfoTest : public ::testing::Test {
protected:
    void SetUp() override { AddReportStrings(); }

    // The calls for one colour item whose objects carry the given values.
    std::vector<std::string> Write(const std::vector<GrValue>& values, bool withInventory = false,
                                   std::vector<GrValueColorSpace>* swatches = nullptr) {
        GrReportDatabase db;
        FindingsBuilder b(db);
        auto* c = b.Config(Cat::eColorInfo, Lvl::eInfo, "colours");
        // Counts up for every value, with or without a colour space, so the third value lies on
        // page index 2 and is shown as page 3.
        int32_t page = 0;
        for (const GrValue& v : values) {
            GrLoggedValues& logged = b.Content(c, page++, 0);
            if (!v.IsNone()) logged.SetValue(GName("ColorSpace"), v);
        }
        // The inventory records the pages of the first value only, so values must not be empty
        // here, and a different space further back falls back to the page of its object.
        if (withInventory) {
            GrLoggedValues& range = b.DocObject(b.Config(Cat::eColorSpacePageRange, Lvl::eInfo, "pages"), 1);
            range.SetValue(GName("ColorSpace"), values.front());
            range.SetValue(GName("ColorSpacePageRange"), GrValue("2-4"));
        }
        CountingGenerator g(&db);
        g.Generate();
        RecordingColor writer;
        writer.CollectColorSpacePageRanges(g.GetSortedItems());
        // The sorted items can also hold the page-range inventory, which is only a source for the
        // page lines and must not be written as a colour item.
        for (const GrReportItem* item : g.GetSortedItems())
            if (item->GetReportCategory() == Cat::eColorInfo) writer.WriteColorInfo(*item);
        if (swatches) *swatches = writer.swatches;
        return writer.calls;
    }
};

// Three colorants with one called None count as two separations and one None channel. The first
// name gets the row label and the next one an empty label, which gives " = Spot 1". Without a None
// colorant the None row is left out instead of showing 0.
TEST_F(ColorInfoTest, DeviceNRowsCountSeparationsAndNoneChannels) {
    GrValueColorSpace n = Space("DeviceN", 64);
    n.colorants = {GString("Cyan"), GString("None"), GString("Spot 1")};
    n.alternateFamily = GName("DeviceCMYK");
    EXPECT_EQ(Write({GrValue(n)}),
              (std::vector<std::string>{"name DeviceN", "begin 0", "pages 1", "Separations = 2",
                                        "Separation Names = Cyan", " = Spot 1", "Alternate Space = CMYK",
                                        "None Channels = 1", "end space", "end object"}));
    n.colorants = {GString("Cyan")};
    const auto calls = Write({GrValue(n)});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "None Channels = 1"), 0);
}

TEST_F(ColorInfoTest, RowsOfEachFamily) {
    GrValueColorSpace lab = Space("Lab", 1028);
    lab.whitePoint = {0.9505, 1, 1.089};
    lab.blackPoint = {0, 0, 0};
    lab.range = {-100, 100, -100, 100};
    GrValueColorSpace gray = Space("CalGray", 1032);
    gray.whitePoint = {0.9505, 1, 1.089};
    gray.blackPoint = {0, 0, 0};
    gray.gamma = {2.2};
    GrValueColorSpace indexed = Space("Indexed", 16);
    indexed.alternateFamily = GName("DeviceRGB");
    indexed.hiVal = 255;
    GrValueColorSpace gold = Space("Separation", 32);
    gold.name = GString("Gold");
    gold.alternateFamily = GName("DeviceRGB");
    GrValueColorSpace icc = Space("ICCBased", 1152);
    icc.range = {0, 1, 0, 1, 0, 1};
    icc.name = GString("sRGB IEC61966-2.1");
    icc.alternateFamily = GName("DeviceRGB");
    GrValueColorSpace shading = Space("Pattern", 2048);
    shading.alternateFamily = GName("DeviceCMYK");
    // All six spaces go in as one value, so they belong to a single object. The alternate family
    // shows under a label that depends on the family: Base Space for Indexed and Pattern, ICC
    // Space for ICCBased, Alternate Space for Separation. That is why each row below is expected
    // exactly once although RGB is set three times.
    const auto calls = Write({GrValue(std::vector<GrValueColorSpace>{lab, gray, indexed, gold, icc, shading})});
    for (const char* row :
         {"Range = [-100.00, 100.00, -100.00, 100.00]", "Gamma = 2.20", "Base Space = RGB", "Range = 255",
          "swatch Name = Gold", "Alternate Space = RGB", "Range = [0.00, 1.00, 0.00, 1.00, 0.00, 1.00]",
          "ICC Name = sRGB IEC61966-2.1", "ICC Space = RGB", "Pattern Type = Smooth Shading", "Base Space = CMYK"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), row), 1) << row;
    // Lab and CalGray both show their white and black points.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "White Point = [0.9505, 1.0000, 1.0890]"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Black Point = [0.0000, 0.0000, 0.0000]"), 2);
    // A Separation over RGB has no CMYK values; six spaces, one object.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end space"), 6);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end object"), 1);
}

// With neither a name nor an alternate family in the ICC space, the writer puts a label row
// straight after the range. The search result is checked before it is used, since the test reads
// the element behind it.
TEST_F(ColorInfoTest, UnreadableICCProfileGivesALabelRow) {
    GrValueColorSpace icc = Space("ICCBased", 1152);
    icc.range = {0, 1};
    const auto calls = Write({GrValue(icc)});
    const auto range = std::find(calls.begin(), calls.end(), "Range = [0.00, 1.00]");
    ASSERT_NE(range, calls.end());
    EXPECT_EQ(*(range + 1), "label Invalid ICC Space");
}

TEST_F(ColorInfoTest, PagesFromTheInventoryElseTheObjectsPage) {
    GrValueColorSpace gold = Space("Separation", 32);
    gold.name = GString("Gold");
    GrValueColorSpace other = Space("Separation", 32);
    other.name = GString("Silver");
    // Three objects on page indexes 0, 1 and 2: gold is in the inventory with 2-4, the middle one
    // has no space, and silver is missing from the inventory, so it shows its own page, 3.
    const auto calls = Write({GrValue(gold), GrValue(), GrValue(other)}, true);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pages 2-4"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pages 3"), 1);  // page index 2, not in the inventory
    // The object without a colour space adds nothing, not even its end.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end object"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin 1"), 0);
}

// Colour spaces read from PDF objects, described as findings keep them, give the rows of
// their family; a Separation over DeviceCMYK shows its colorant's CMYK values from its tint
// transform, and DeviceN colorants with a space of their own get swatch rows.
class DescribedColorInfoTest : public ColorInfoTest {
protected:
    void SetUp() override {
        ColorInfoTest::SetUp();
        // qpdf needs a document before streams can be created and references resolved in it; fPdf
        // then owns the objects that the parsed spaces refer to.
        fPdf.emptyPDF();
    }
    // A space from PDF syntax; "%FN%" stands for a PostScript function stream of the
    // program, with the given domain and range.
    GrValueColorSpace Describe(std::string syntax, const std::string& program = std::string(),
                               const std::string& range = "[0 1 0 1 0 1 0 1]", const std::string& domain = "[0 1]") {
        // With a program given, syntax must contain "%FN%", as replace throws for the npos of a
        // failed search. Only the first mark is replaced, by a reference such as "5 0 R".
        if (!program.empty()) {
            QPDFObjectHandle fn = fPdf.newStream(program);
            fn.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
            fn.getDict().replaceKey("/Domain", QPDFObjectHandle::parse(domain));
            fn.getDict().replaceKey("/Range", QPDFObjectHandle::parse(range));
            const auto at = syntax.find("%FN%");
            syntax.replace(at, 4, std::to_string(fn.getObjectID()) + " 0 R");
        }
        QPDFObjectHandle object = QPDFObjectHandle::parse(&fPdf, syntax);
        return GrColorSpaceDescription::Describe(*GOColorSpaceResource::Create(object));
    }
    QPDF fPdf;
};

// The orange program, traced for tint t: dup 0.6 mul exch leaves 0.6t t, dup 0.1 mul adds 0.1t, 0
// goes on top, and 4 1 roll carries that 0 to the bottom, which gives 0, 0.6t, t, 0.1t in CMYK
// order.
TEST_F(DescribedColorInfoTest, RowsOfEachFamilyFromPdfObjects) {
    // Tint t gives C 0, M 0.6 t, Y t, K 0.1 t: at full tint 0, 0.6, 1, 0.1.
    const std::string orange = "{ dup 0.6 mul exch dup 0.1 mul 0 4 1 roll }";
    struct Case {
        const char* what;
        GrValueColorSpace space;
        std::vector<std::string> rows;  // the calls between "pages 1" and "end space"
        const char* name;
    };
    // Some rows show more than the syntax says. Lab gets 0 to 100 for its first component in front
    // of the two given ranges, and zeros for the missing black point. Indexed shows its highest
    // index: 2 for a table of three RGB entries of three bytes. In DeviceN a colorant with a space
    // of its own under /Colorants, such as Spot Orange, becomes a swatch row, while Cyan stays a
    // plain one; the first name keeps the row label either way.
    const Case cases[] = {
        {"CMYK", Describe("/DeviceCMYK"), {}, "CMYK"},
        {"RGB", Describe("/DeviceRGB"), {}, "RGB"},
        {"Gray", Describe("/DeviceGray"), {}, "Gray"},
        {"Separation over CMYK",
         Describe("[/Separation /Spot#20Orange /DeviceCMYK %FN%]", orange),
         {"swatch Name = Spot Orange", "Alternate Space = CMYK", "CMYK values = [0.00, 0.60, 1.00, 0.10]"},
         "Separation"},
        {"Separation over RGB",
         Describe("[/Separation /Green /DeviceRGB %FN%]", "{ pop 0 1 0 }", "[0 1 0 1 0 1]"),
         {"swatch Name = Green", "Alternate Space = RGB"},
         "Separation"},
        {"Indexed",
         Describe("[/Indexed /DeviceRGB 2 <FF000000FF000000FF>]"),
         {"Base Space = RGB", "Range = 2"},
         "Indexed"},
        {"Indexed over a Separation",
         Describe("[/Indexed [/Separation /Gold /DeviceCMYK %FN%] 1 <00FF>]", orange),
         {"Base Space = Separation (Gold)", "Range = 1"},
         "Indexed"},
        {"Lab",
         Describe("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -100 100] >>]"),
         {"White Point = [0.9505, 1.0000, 1.0890]", "Black Point = [0.0000, 0.0000, 0.0000]",
          "Range = [0.00, 100.00, -128.00, 127.00, -100.00, 100.00]"},
         "Lab"},
        {"DeviceN with colorant spaces",
         Describe("[/DeviceN [/Cyan /Spot#20Orange /None] /DeviceCMYK %FN% << /Colorants << /Spot#20Orange "
                  "[/Separation /Spot#20Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                  "/C1 [0 0.6 1 0.1] /N 1 >>] >> >>]",
                  "{ pop exch pop 0 0 0 }", "[0 1 0 1 0 1 0 1]", "[0 1 0 1 0 1]"),
         {"Separations = 2", "Separation Names = Cyan", "swatch  = Spot Orange", "Alternate Space = CMYK",
          "None Channels = 1"},
         "DeviceN"},
        {"DeviceN whose colorants all have spaces",
         Describe("[/DeviceN [/Spot#20Orange /Gold] /DeviceCMYK %FN% << /Colorants << /Spot#20Orange [/Separation "
                  "/Spot#20Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0.1] /N 1 "
                  ">>] /Gold [/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.8 0.6 "
                  "0] /N 1 >>] >> >>]",
                  "{ pop pop 0 0 0 0 }", "[0 1 0 1 0 1 0 1]", "[0 1 0 1]"),
         {"Separations = 2", "swatch Separation Names = Spot Orange", "swatch  = Gold", "Alternate Space = CMYK"},
         "DeviceN"},
    };
    for (const Case& c : cases) {
        std::vector<GrValueColorSpace> swatches;
        const auto calls = Write({GrValue(c.space)}, false, &swatches);
        // A case lists only the rows in the middle; the lines around them are the same for a
        // single object on page index 0. Comparing the whole sequence also catches rows that
        // should not be there.
        std::vector<std::string> expected{std::string("name ") + c.name, "begin 0", "pages 1"};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        expected.push_back("end space");
        expected.push_back("end object");
        EXPECT_EQ(calls, expected) << c.what;
        // Every swatch row hands over a Separation space that can be painted with.
        for (const GrValueColorSpace& s : swatches) {
            EXPECT_EQ(s.familyCode, 32) << c.what;
            EXPECT_TRUE(s.resource) << c.what;
        }
    }
}

TEST_F(DescribedColorInfoTest, ICCSpacesNameTheirProfileAndItsSpace) {
    std::ifstream in("/usr/share/color/icc/sRGB.icc", std::ios::binary);
    if (!in) GTEST_SKIP() << "no sRGB profile installed";
    std::stringstream bytes;
    bytes << in.rdbuf();
    QPDFObjectHandle stream = fPdf.newStream(bytes.str());
    // The dictionary of an ICCBased stream must state its number of components, 3 for this RGB
    // profile.
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    array.appendItem(QPDFObjectHandle::newName("/ICCBased"));
    array.appendItem(stream);
    const GrValueColorSpace icc = GrColorSpaceDescription::Describe(*GOColorSpaceResource::Create(array));
    const auto calls = Write({GrValue(icc)});
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[0], "name ICC");
    EXPECT_EQ(calls[3], "Range = [0.00, 1.00, 0.00, 1.00, 0.00, 1.00]");
    // The name comes from the profile installed on the machine, so only the prefix and the
    // presence of some text behind it are checked.
    EXPECT_EQ(calls[4].rfind("ICC Name = ", 0), 0u) << calls[4];
    EXPECT_GT(calls[4].size(), std::string("ICC Name = ").size());
    EXPECT_EQ(calls[5], "ICC Space = RGB");
}

}  // namespace
