// The line-art items: the visitors they append and a profile holding them compiles to, their
// stored parameters, older profiles, strictness, summaries, and their checks over PDFs.
#include <memory>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetLineArtItems.h"
#include "PageItemsTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class LineArtItems : public PageItemsTest {};

template <class Item> std::unique_ptr<Item> NewItem(std::initializer_list<std::pair<long, GValue>> settings)
{
    auto item = std::make_unique<Item>();
    item->SetDefaults();
    for (const auto& s : settings) item->SetParameter(s.first, s.second);
    return item;
}

std::vector<long> Ids(const GTable<GLngString>& lines)
{
    std::vector<long> ids;
    for (size_t i = 0; i < lines.GetSize(); ++i) ids.push_back(lines[i].GetID());
    return ids;
}

// Page 1 holds paths of 6, 4 and 5 nodes and a form with a path of 7 nodes; page 2 a path of
// 7 nodes followed by damaged content.
std::string NodesPdf(const std::string& path)
{
    PdfBuilder pdf;
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 600 600]",
                                   "400 400 m 410 410 l 420 400 l 430 410 l 440 400 l 450 410 l 460 400 l S\n");
    pdf.AddPage("/MediaBox [0 0 600 600] /Resources << /XObject << /F1 " + std::to_string(form) + " 0 R >> >>",
                "10 10 m 20 20 l 30 10 l 40 20 l 50 10 l 60 20 l S\n"       // 6 nodes
                "100 100 50 50 re f\n"                                     // 4 nodes
                "200 200 m 210 210 220 190 230 200 c 240 200 l h 300 300 m 310 310 l S\n"  // 5 nodes
                "/F1 Do\n");
    pdf.AddPage("/MediaBox [0 0 600 600]", "10 10 m 20 20 l 30 10 l 40 20 l 50 10 l 60 20 l 70 10 l S\n20 l ) S q\n");
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

TEST_F(LineArtItems, NodesItemAppendsThePathLengthCheckUnderTheWholeSelection)
{
    auto item = NewItem<GpetLineArtNodes>({{23003, GValue(500L)}, {100004, GValue(2L)}});
    GpetVisitorList check, fix;
    item->CreateCheckVisitors(nullptr, check);
    item->CreateFixVisitors(nullptr, true, fix);
    EXPECT_EQ(Describe(check), Strings{"Check number of path nodes Limit=500"});
    EXPECT_TRUE(Describe(fix).empty());
    EXPECT_EQ(item->GetCheckSelectionGroup(), 0);
    EXPECT_EQ(item->GetFixSelectionGroup(), -1);

    ItemTestProfile profile;
    profile.AddFixingSwitch(true);
    profile.Add(*NewItem<GpetLineArtNodes>({}));
    Strings compiled = CompiledSequence(profile);
    const Strings expected = {" Operation=1", "Check number of path nodes Limit=1000"};
    if (compiled.size() > expected.size()) compiled.resize(expected.size());
    EXPECT_EQ(compiled, expected);
}

TEST_F(LineArtItems, NodesItemDictionaryRoundTripStrictnessAndSummary)
{
    GmProfile store;
    auto nodes = NewItem<GpetLineArtNodes>({{23003, GValue(250L)}, {100004, GValue(1L)}});
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    nodes->Save(settings);
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetID(), 102);
    EXPECT_TRUE(SameItemParameters(*back, *nodes));

    // A dictionary without the limit reads 0, not the default.
    GpetLineArtNodes missing;
    missing.SetDefaults();
    missing.ReadParameters(GOPDFDict(store.GetDoc()));
    EXPECT_EQ(missing.GetLongParameter(23003), 0);

    struct Case {
        long self, other;
        bool equal, stricter;
    } cases[] = {{500, 1000, false, true}, {500, 500, true, false}, {1000, 500, false, false}, {0, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.self) + " vs " + std::to_string(c.other));
        auto a = NewItem<GpetLineArtNodes>({{23003, GValue(c.self)}});
        auto b = NewItem<GpetLineArtNodes>({{23003, GValue(c.other)}});
        EXPECT_EQ(a->IsEqualTo(*b, store, store), c.equal);
        EXPECT_EQ(a->IsAtLeastAsStrictAs(*b, store, store), c.stricter);
    }

    GpetItemSummary summary;
    nodes->DescribeSettings(summary);
    EXPECT_EQ(Ids(summary.checkLines), (std::vector<long>{202520, 0, 202522}));
    ASSERT_EQ(summary.checkLines[1].GetParams().size(), 1u);
    EXPECT_EQ(summary.checkLines[1].GetParams()[0], GString("250"));
    EXPECT_TRUE(Ids(summary.fixLines).empty());
}

TEST_F(LineArtItems, NodesItemLegacyImport)
{
    ScopedLegacyKeys legacyKeys;
    struct Case {
        const char* name;
        const char *section, *check;
        long result, limit, severity;
    } cases[] = {
        {"on", "1", "1", 1, 750, 1},
        {"section off", "0", "1", 0, 1000, 0},
        {"check off", "1", "0", 0, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        legacy.Put(1020, GString(c.section));
        legacy.Put(23005, GString(c.check));
        legacy.Put(23005 + ScopedLegacyKeys::kErrorOffset, GString("1"));
        legacy.Put(23006, GString("750"));
        GpetLineArtNodes item;
        item.SetDefaults();
        EXPECT_EQ(item.ImportFromLegacyProfile(legacy), c.result);
        EXPECT_EQ(item.GetLongParameter(23003), c.limit);
        EXPECT_EQ(item.GetLongParameter(100004), c.severity);
        EXPECT_FALSE(legacy.Has(23005));
        EXPECT_FALSE(legacy.Has(23006));
        EXPECT_TRUE(legacy.Has(1020));
    }
}

TEST_F(LineArtItems, NodesCheckCountsEveryPathAlsoInFormsAndSurvivesDamagedContent)
{
    const std::string input = NodesPdf(TempPath("nodes.pdf"));
    const std::string before = PdfBuilder::Fingerprint(input);
    struct Case {
        long limit;
        size_t found;
    } cases[] = {{1000, 0}, {7, 0}, {6, 2}, {5, 3}, {4, 4}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ItemTestProfile profile;
        profile.AddFixingSwitch(false);
        profile.Add(*NewItem<GpetLineArtNodes>({{23003, GValue(c.limit)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrPathTooManyNodes), c.found);
    }
    EXPECT_EQ(PdfBuilder::Fingerprint(input), before);
}

}  // namespace
