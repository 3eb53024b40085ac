// The spot-colour items: the visitors they build, their stored form, older profiles,
// strictness and summaries, and their checks and fixes over a page of separations.
#include <gtest/gtest.h>

#include <memory>

#include "../document/DocumentItemRun.h"
#include "../document/ScopedLegacyKeys.h"
#include "ColourVisitorText.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckColorType.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetColorSpotColor.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {

using Strings = std::vector<std::string>;

std::vector<int32_t> Ids(const GTable<GLngString>& lines)
{
    std::vector<int32_t> out;
    for (const GLngString& line : lines) out.push_back(line.GetID());
    return out;
}

class SpotItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        GOVActionsLayer::Initialize();
        GpetRegisterDocumentItems();
        GpetRegisterColourItems();
    }
    void TearDown() override { GOVActionsLayer::Finalize(); }

    template <class Item> static Item Make(std::initializer_list<std::pair<long, GValue>> values = {})
    {
        Item item;
        item.SetDefaults();
        for (const auto& v : values) item.SetParameter(v.first, v.second);
        return item;
    }
    static Strings Checks(GpetProfileItem& item)
    {
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        return DescribeList(list);
    }
    static Strings Fixes(GpetProfileItem& item, bool logging = true)
    {
        GpetVisitorList list;
        item.CreateFixVisitors(nullptr, logging, list);
        return DescribeList(list);
    }
    // The item saved into an item dictionary and loaded into a new item of its type.
    static std::unique_ptr<GpetProfileItem> RoundTrip(GpetProfileItem& item, GmProfile& store, GOPDFDict* dictOut = nullptr)
    {
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item.Save(settings);
        if (dictOut) *dictOut = settings.GetDict();
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateItem(item.GetID()));
        back->Load(settings);
        return back;
    }
};

// Spot colour item ---------------------------------------------------------------------

using Spot = GpetColorSpotColor;

TEST_F(SpotItems, SpotColourSelectionCheckAndFix)
{
    struct Case {
        bool region;
        long setting;
        bool fix;
        Strings checks, fixes;
    } cases[] = {
        {false, 2, false, {"sel(1)", "check(2,12 W2)"}, {}},
        {false, 2, true, {"sel(1)", "check(2,12 W2)"}, {"sel(1)", "remap[s8>s3 -anp] L"}},
        {true, 2, true, {"region(4,1100)", "check(2,12 W2)"}, {"region(4,1100)", "remap[s8>s3 -anp] L"}},
        {true, 0, false, {"region(1,1100)", "check(2,12 W2)"}, {}},
        {true, 4, true, {"region(3,1100)", "check(2,12 W2)"}, {"region(3,1100)", "remap[s8>s3 -anp] L"}},
        {true, 9, false, {"region(1,1100)", "check(2,12 W2)"}, {}},   // outside 0..4: inside
    };
    for (const Case& c : cases) {
        auto item = Make<Spot>({{Spot::kRegionOn, GValue(c.region)}, {Spot::kRegionSetting, GValue(c.setting)},
                                {Spot::kFixOn, GValue(c.fix)}});
        EXPECT_EQ(item.GetCheckSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(item.GetFixSelectionGroup(), kGpetGroupNone);
        EXPECT_EQ(Checks(item), c.checks) << c.region << c.setting << c.fix;
        EXPECT_EQ(Fixes(item), c.fixes) << c.region << c.setting << c.fix;
    }
    auto quiet = Make<Spot>({{Spot::kFixOn, GValue(true)}});
    EXPECT_EQ(Fixes(quiet, false), (Strings{"sel(1)", "remap[s8>s3 -anp]"}));
}

TEST_F(SpotItems, SpotColourStoredFormAndMissingKeys)
{
    GmProfile store;
    auto item = Make<Spot>({{Spot::kStored11018, GValue(false)}, {Spot::kRegionOn, GValue(true)},
                            {Spot::kRegionSetting, GValue(3L)}, {Spot::kFixOn, GValue(true)}});
    GOPDFDict dict;
    auto back = RoundTrip(item, store, &dict);
    bool flag = true;
    EXPECT_TRUE(dict.GetBoolean(GAKey(11018L), flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(dict.GetIntegerValue(GAKey(11017L)), 3);
    for (long key : {11018L, 11016L, 11017L, 11057L}) {
        ASSERT_TRUE(back->GetParameter(key)) << key;
        EXPECT_TRUE(*back->GetParameter(key) == *item.GetParameter(key)) << key;
    }
    // A dictionary without the item's keys gives the defaults.
    for (long key : {11018L, 11016L, 11017L, 11057L}) dict.Remove(GAKey(key));
    GOVisitorSettings settings{dict};
    Spot missing;
    missing.Load(settings);
    EXPECT_TRUE(missing.GetBoolParameter(Spot::kStored11018));
    EXPECT_FALSE(missing.GetBoolParameter(Spot::kRegionOn));
    EXPECT_EQ(missing.GetLongParameter(Spot::kRegionSetting), 2);
    EXPECT_FALSE(missing.GetBoolParameter(Spot::kFixOn));
}

TEST_F(SpotItems, SpotColourStrictnessLooksAtTheRegion)
{
    GmProfile p;
    auto whole = Make<Spot>(), wholeOther = Make<Spot>({{Spot::kRegionSetting, GValue(3L)}, {Spot::kFixOn, GValue(true)}});
    auto region = Make<Spot>({{Spot::kRegionOn, GValue(true)}});
    auto regionFix = Make<Spot>({{Spot::kRegionOn, GValue(true)}, {Spot::kFixOn, GValue(true)}, {Spot::kStored11018, GValue(false)}});
    EXPECT_FALSE(whole.IsEqualTo(wholeOther, p, p));   // the setting counts also with the region off
    EXPECT_TRUE(region.IsEqualTo(regionFix, p, p));
    EXPECT_FALSE(whole.IsEqualTo(region, p, p));
    EXPECT_TRUE(whole.IsAtLeastAsStrictAs(region, p, p));
    EXPECT_FALSE(region.IsAtLeastAsStrictAs(whole, p, p));
    EXPECT_FALSE(whole.IsAtLeastAsStrictAs(wholeOther, p, p));
    EXPECT_FALSE(region.IsAtLeastAsStrictAs(regionFix, p, p));
}

TEST_F(SpotItems, SpotColourLegacyImport)
{
    struct Case {
        const char* section;
        const char* check;
        long result;
    } cases[] = {{"1", "1", 1}, {"1", "0", 0}, {"0", "1", 0}};
    for (const Case& c : cases) {
        ScopedLegacyKeys keys;
        GmProfile legacy;
        legacy.Put(1009, GString(c.section));
        legacy.Put(12000, GString(c.check));
        legacy.Put(12000 + ScopedLegacyKeys::kErrorOffset, GString("1"));
        legacy.Put(12001, GString("1"));
        legacy.Put(12002, GString("4"));
        legacy.Put(12200, GString("1"));
        auto item = Make<Spot>({{Spot::kStored11018, GValue(false)}});
        EXPECT_EQ(item.ImportFromLegacyProfile(legacy), c.result);
        const bool imported = c.result == 1;
        EXPECT_EQ(item.GetLongParameter(100004), imported ? 1 : 0);
        EXPECT_EQ(item.GetBoolParameter(Spot::kRegionOn), imported);
        EXPECT_EQ(item.GetLongParameter(Spot::kRegionSetting), imported ? 4 : 2);
        EXPECT_EQ(item.GetBoolParameter(Spot::kFixOn), imported);
        EXPECT_FALSE(item.GetBoolParameter(Spot::kStored11018, true));   // never imported
        for (long key : {12000L, 12001L, 12002L, 12200L}) EXPECT_FALSE(legacy.Has(key)) << key;
        EXPECT_TRUE(legacy.Has(1009));
    }
}

TEST_F(SpotItems, SpotColourSummary)
{
    struct Case {
        bool region;
        long setting;
        bool fix;
        std::vector<int32_t> checks, fixes;
    } cases[] = {
        {false, 2, false, {201510}, {}},
        {true, 2, true, {201510, 201511, 200515}, {201570}},
        {true, 3, false, {201510, 201511, 200516}, {}},
        {true, 8, false, {201510, 201511, 200513}, {}},
    };
    for (const Case& c : cases) {
        auto item = Make<Spot>({{Spot::kRegionOn, GValue(c.region)}, {Spot::kRegionSetting, GValue(c.setting)},
                                {Spot::kFixOn, GValue(c.fix)}});
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        EXPECT_EQ(Ids(summary.checkLines), c.checks);
        EXPECT_EQ(Ids(summary.fixLines), c.fixes);
    }
}

// Over a page of separations -----------------------------------------------------------

// A 200 x 200 page filling, in this order: a Gold separation, the All and None separations,
// a Cyan separation, a Silver separation off the page (at 300, 300), and DeviceCMYK.
enum SpotObject { kGold, kAll, kNone, kCyan, kSilverOff, kProcess, kSpotCount };

std::string WriteSpotPage(const std::string& path)
{
    PdfBuilder pdf;
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>";
    auto sep = [&](const char* name) { return std::string("[/Separation /") + name + " /DeviceCMYK " + tint + "]"; };
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /Sg " + sep("Gold") + " /Sa " + sep("All") +
                    " /Sn " + sep("None") + " /Sc " + sep("Cyan") + " /Ss " + sep("Silver") + " >> >>",
                "/Sg cs 1 scn 10 10 20 20 re f\n/Sa cs 0.5 scn 40 10 20 20 re f\n/Sn cs 1 scn 70 10 20 20 re f\n"
                "/Sc cs 0.7 scn 100 10 20 20 re f\n/Ss cs 1 scn 300 300 20 20 re f\n0 0 0 1 k 130 10 20 20 re f\n");
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

// The fill colour space names of the page's filled paths, in content order.
Strings FillSpaces(const std::string& path)
{
    Strings out;
    GODocument doc{GPathName(path)};
    doc.GetPage(0)->Accept([&](GOContentObject& object) {
        if (auto* p = dynamic_cast<GOPath*>(&object))
            if (p->IsFilled())
                out.push_back(GOColorSpaceSupport::GetShortColorSpaceName(*p->GetGraphicState().GetFillColor().GetColorSpace(), true)
                                  .GetUTF8());
        return true;
    });
    return out;
}

class SpotItemsOnFiles : public SpotItems {
protected:
    void SetUp() override
    {
        SpotItems::SetUp();
        GOVActor::SetInstance(new GOVDefaultActor);
        fPath = WriteSpotPage(::testing::TempDir() + "spot-items-page.pdf");
    }
    void TearDown() override
    {
        GOVActor::SetInstance(nullptr);
        SpotItems::TearDown();
    }
    // The findings of the item's messages over the file; with an output, the run saves there.
    std::vector<int32_t> Run(GpetProfileItem& item, bool fixing, const std::string& path, const std::string& output = "",
                             int32_t messageGroup = 0)
    {
        ItemTestProfile profile;
        profile.AddFixingSwitch(fixing);
        profile.Add(item);
        std::vector<int32_t> ids;
        const int32_t group = messageGroup ? messageGroup : int32_t(GOVCheckColorType::MessageID(0) / 1000);
        for (int32_t id : RunItemProfile(profile, path, output))
            if (id / 1000 == group) ids.push_back(id);
        return ids;
    }
    static bool QpdfCheckPasses(const std::string& path)
    {
        return RunTestCommand("qpdf --check " + ShellQuote(path) + " >/dev/null 2>&1; echo $?").output == "0\n";
    }
    std::string fPath;
};

TEST_F(SpotItemsOnFiles, SpotColourFixTurnsRealSpotsIntoCMYKAndKeepsAllNoneAndProcess)
{
    if (!HasTestTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    auto item = Make<Spot>();
    const auto before = Run(item, false, fPath);
    EXPECT_EQ(before.size(), 5u) << "every separation is spot colour to the check";

    // Restricted to objects inside the page, the Silver square off the page is not reported.
    auto inside = Make<Spot>({{Spot::kRegionOn, GValue(true)}, {Spot::kRegionSetting, GValue(0L)}});
    EXPECT_EQ(Run(inside, false, fPath).size(), before.size() - 1);

    item.SetParameter(Spot::kFixOn, GValue(true));
    const std::string out = ::testing::TempDir() + "spot-items-fixed.pdf";
    Run(item, true, fPath, out);
    ASSERT_TRUE(QpdfCheckPasses(out));
    const Strings spaces = FillSpaces(out);
    ASSERT_EQ(spaces.size(), size_t(kSpotCount));
    EXPECT_EQ(spaces[kGold], "CMYK");
    EXPECT_EQ(spaces[kSilverOff], "CMYK");
    EXPECT_EQ(spaces[kAll], FillSpaces(fPath)[kAll]);
    EXPECT_EQ(spaces[kNone], FillSpaces(fPath)[kNone]);
    EXPECT_EQ(spaces[kCyan], FillSpaces(fPath)[kCyan]);
    EXPECT_EQ(spaces[kProcess], "CMYK");
    EXPECT_EQ(Run(item, false, out).size(), before.size() - 2);

    // The fix restricted to the inside of the page leaves the Silver square alone.
    inside.SetParameter(Spot::kFixOn, GValue(true));
    const std::string insideOut = ::testing::TempDir() + "spot-items-fixed-inside.pdf";
    Run(inside, true, fPath, insideOut);
    const Strings insideSpaces = FillSpaces(insideOut);
    ASSERT_EQ(insideSpaces.size(), size_t(kSpotCount));
    EXPECT_EQ(insideSpaces[kGold], "CMYK");
    EXPECT_EQ(insideSpaces[kSilverOff], FillSpaces(fPath)[kSilverOff]);
}

}  // namespace
