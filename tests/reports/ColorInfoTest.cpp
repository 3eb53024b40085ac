#include <gtest/gtest.h>

#include "GrReportGeneratorColor.h"
#include "ReportTestSupport.h"

namespace {

using Cat = GrReportCategory;
using Lvl = GrWarningLevel;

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
    void AddSwatchRow(const GString& label, const GString& value, const GrValueColorSpace&) override {
        calls.push_back("swatch " + label.GetUTF8() + " = " + value.GetUTF8());
    }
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
    std::vector<std::string> Write(const std::vector<GrValue>& values, bool withInventory = false) {
        GrReportDatabase db;
        FindingsBuilder b(db);
        auto* c = b.Config(Cat::eColorInfo, Lvl::eInfo, "colours");
        int32_t page = 0;
        for (const GrValue& v : values) {
            GrLoggedValues& logged = b.Content(c, page++, 0);
            if (!v.IsNone()) logged.SetValue(GName("ColorSpace"), v);
        }
        if (withInventory) {
            GrLoggedValues& range = b.DocObject(b.Config(Cat::eColorSpacePageRange, Lvl::eInfo, "pages"), 1);
            range.SetValue(GName("ColorSpace"), values.front());
            range.SetValue(GName("ColorSpacePageRange"), GrValue("2-4"));
        }
        CountingGenerator g(&db);
        g.Generate();
        RecordingColor writer;
        writer.CollectColorSpacePageRanges(g.GetSortedItems());
        for (const GrReportItem* item : g.GetSortedItems())
            if (item->GetReportCategory() == Cat::eColorInfo) writer.WriteColorInfo(*item);
        return writer.calls;
    }
};

TEST_F(ColorInfoTest, DeviceNRowsCountSeparationsAndNoneChannels) {
    GrValueColorSpace n = Space("DeviceN", 64);
    n.colorants = {GString("Cyan"), GString("None"), GString("Spot 1")};
    n.alternateFamily = GName("DeviceCMYK");
    EXPECT_EQ(Write({GrValue(n)}),
              (std::vector<std::string>{"name DeviceN", "begin 0", "pages 1", "Separations = 2",
                                        "Separation Names = Cyan", " = Spot 1", "Alternate Space = DeviceCMYK",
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
    const auto calls = Write({GrValue(std::vector<GrValueColorSpace>{lab, gray, indexed, gold, icc, shading})});
    for (const char* row : {"Range = [-100.00, 100.00, -100.00, 100.00]", "Gamma = 2.20", "Base Space = DeviceRGB",
                            "Range = 255", "swatch Name = Gold", "Alternate Space = DeviceRGB",
                            "Range = [0.00, 1.00, 0.00, 1.00, 0.00, 1.00]", "ICC Name = sRGB IEC61966-2.1",
                            "ICC Space = DeviceRGB", "Pattern Type = Smooth Shading", "Base Space = DeviceCMYK"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), row), 1) << row;
    // Lab and CalGray both show their white and black points.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "White Point = [0.9505, 1.0000, 1.0890]"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Black Point = [0.0000, 0.0000, 0.0000]"), 2);
    // A Separation over RGB has no CMYK values; six spaces, one object.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end space"), 6);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end object"), 1);
}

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
    const auto calls = Write({GrValue(gold), GrValue(), GrValue(other)}, true);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pages 2-4"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pages 3"), 1);  // page index 2, not in the inventory
    // The object without a colour space adds nothing, not even its end.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end object"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin 1"), 0);
}

}  // namespace
