// The font embedding items: their visitor chains, strictness and, compiled, their runs over
// a ghostscript file whose standard fonts are not embedded.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "GFResourceFolders.h"
#include "ItemClassesTest.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontEmbedding.h"
#include "GOVSelectInRegion.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// The titles come back in list order, so comparing the result with a literal vector checks the
// sequence of the visitors as well as which ones are there.
std::vector<std::string> Titles(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(v->GetTitle().GetUTF8());
    return out;
}

// pdffonts' name and emb columns.
std::map<std::string, bool> Embedded(const std::string& path) {
    std::map<std::string, bool> out;
    // The map is keyed by name, so fonts that share a name collapse into one entry and the last
    // one listed wins. Counts taken from it are counts of distinct names.
    for (const PdfFontsEntry& font : PdfFontsList(path)) out[font.name] = font.embedded;
    return out;
}

// Hands the five embedding item classes to ItemClassesTest, so the tests can make them either
// directly by class or by type number through the item manager.
class FontEmbeddingItems : public ItemClassesTest {
protected:
    FontEmbeddingItems()
        : ItemClassesTest(ItemClassesOf<GpetFontNotEmbedded, GpetFontEmbeddedOpenType, GpetFontsEmbeddedCompletely,
                                        GpetFontsEmbeddedAcrobatFont, GpetFontsEmbeddedForComposite>()) {}
    void SetUp() override {
        // Set ahead of the base SetUp, so the metrics folder is already in place for whatever runs
        // from there on.
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
        ItemClassesTest::SetUp();
    }
};

TEST_F(FontEmbeddingItems, NotEmbeddedItemBuildsItsSelectionChain) {
    auto item = ItemWithValues<GpetFontNotEmbedded>();
    // With default values the fix is switched off: the check chain is built, but the fix list must
    // stay empty.
    GpetVisitorList checks, noFix;
    item.CreateCheckVisitors(nullptr, checks);
    item.CreateFixVisitors(nullptr, true, noFix);
    EXPECT_EQ(Titles(checks), (std::vector<std::string>{"Select text by font embedding", "Check font embedding"}));
    EXPECT_EQ(VisitorListGetCount(noFix), 0);

    item.SetParameter(GpetFontNotEmbedded::kFixOn, GValue(true));
    GpetVisitorList fix;
    item.CreateFixVisitors(nullptr, true, fix);
    // An assertion rather than an expectation, because the next line indexes element 3, which
    // exists only if all four visitors were appended.
    ASSERT_EQ(VisitorListGetCount(fix), 4);
    auto* change = dynamic_cast<GOVChangeEmbedFont*>(VisitorListGetVisitors(fix)[3]);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->GetMode(), 0);
    // The flag given as second argument to CreateFixVisitors must reach the visitor that changes
    // the font.
    EXPECT_TRUE(change->GetLogging());

    // The same item is narrowed further, so the fix switched on above is still on when narrowedFix
    // is built.
    item.SetParameter(GpetFontNotEmbedded::kExemptStandard14, GValue(true));
    item.SetParameter(GpetFontNotEmbedded::kUseRegion, GValue(true));
    item.SetParameter(GpetFontNotEmbedded::kRegionRelation, GValue(7L));
    item.SetParameter(GpetFontNotEmbedded::kFixForm, GValue(1L));
    GpetVisitorList narrowed, narrowedFix;
    item.CreateCheckVisitors(nullptr, narrowed);
    item.CreateFixVisitors(nullptr, false, narrowedFix);
    ASSERT_EQ(VisitorListGetCount(narrowed), 7);  // embedded, standard, not, and, region, and, check
    // The selections are combined in postfix order, each "and" joining the two results before it.
    // The exemption adds three visitors and the region two to the plain pair, 2 + 3 + 2 = 7, which
    // puts the region at index 4.
    auto* region = dynamic_cast<GOVSelectInRegion*>(VisitorListGetVisitors(narrowed)[4]);
    ASSERT_TRUE(region);
    // The item was given 7 but the visitor must report 1, so the parameter value is not passed
    // through unchanged.
    EXPECT_EQ(region->GetRelation(), 1);
    // Taken from the end because the selections in front of the change visitor vary in number with
    // the exemptions and the region.
    auto* subset = dynamic_cast<GOVChangeEmbedFont*>(VisitorListGetVisitors(narrowedFix).Last());
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->GetMode(), 3);
}

TEST_F(FontEmbeddingItems, OtherItemsAppendTheirVisitors) {
    struct Case {
        long type;
        long fixKey;
        size_t checks;
        size_t fixes;
    } cases[] = {{96, 18019, 1, 2}, {97, 18018, 2, 9}, {98, 18015, 2, 2}, {99, 0, 4, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(c.type));
        ASSERT_TRUE(item);
        if (c.fixKey) item->SetParameter(c.fixKey, GValue(true));
        GpetVisitorList checks, fixes;
        item->CreateCheckVisitors(nullptr, checks);
        item->CreateFixVisitors(nullptr, true, fixes);
        EXPECT_EQ(size_t(VisitorListGetCount(checks)), c.checks) << c.type;
        EXPECT_EQ(size_t(VisitorListGetCount(fixes)), c.fixes) << c.type;
    }
    auto subsets =
        ItemWithValues<GpetFontsEmbeddedCompletely>({{GpetFontsEmbeddedCompletely::kRequiredForm, GValue(0L)},
                                                     {GpetFontsEmbeddedCompletely::kFixOn, GValue(true)}});
    GpetVisitorList fix;
    subsets.CreateFixVisitors(nullptr, true, fix);
    EXPECT_EQ(VisitorListGetCount(fix), 7);
    // Required form 0 must end in mode 4, unlike the modes 0 and 3 that the not-embedded item
    // gives its change visitor.
    EXPECT_EQ(dynamic_cast<GOVChangeEmbedFont*>(VisitorListGetVisitors(fix).Last())->GetMode(), 4);
}

TEST_F(FontEmbeddingItems, NotEmbeddedStrictnessByExemptions) {
    GmProfile p;
    // The relation is stored even when the region is off, which lets the cases below show that an
    // unused relation does not affect the comparison.
    auto make = [](bool standard, bool emulatable, bool region, long relation) {
        auto item = std::make_unique<GpetFontNotEmbedded>();
        item->SetDefaults();
        item->SetParameter(GpetFontNotEmbedded::kExemptStandard14, GValue(standard));
        item->SetParameter(GpetFontNotEmbedded::kExemptEmulatable, GValue(emulatable));
        item->SetParameter(GpetFontNotEmbedded::kUseRegion, GValue(region));
        item->SetParameter(GpetFontNotEmbedded::kRegionRelation, GValue(relation));
        return item;
    };
    auto none = make(false, false, false, 2), emulatable = make(false, true, false, 2);
    // Without exemptions the item covers every font the exempting one does and more, so strictness
    // holds in this direction and fails in the other.
    EXPECT_TRUE(none->IsAtLeastAsStrictAs(*emulatable, p, p));
    EXPECT_FALSE(emulatable->IsAtLeastAsStrictAs(*none, p, p));
    EXPECT_FALSE(none->IsAtLeastAsStrictAs(*make(false, false, false, 4), p, p));  // equal exemptions
    EXPECT_TRUE(none->IsEqualTo(*make(false, false, false, 4), p, p));             // 18013 unused
    auto regionA = make(false, false, true, 1), regionB = make(true, false, true, 3);
    // By exemptions alone regionA would be the stricter one, since only regionB spares the
    // standard fonts. Relations 1 and 3 select different text, so the two cannot be ranked.
    EXPECT_FALSE(regionA->IsAtLeastAsStrictAs(*regionB, p, p));  // relations differ
    EXPECT_FALSE(regionA->IsEqualTo(*make(false, false, true, 3), p, p));
    auto fixed = make(false, false, false, 2);
    fixed->SetParameter(GpetFontNotEmbedded::kFixOn, GValue(true));
    // Turning the fix on does not change what is checked, so it must not make two items unequal.
    EXPECT_TRUE(fixed->IsEqualTo(*none, p, p));
}

TEST_F(FontEmbeddingItems, CompiledNotEmbeddedItemReportsAndEmbedsThePdffontsNoFonts) {
    RequireTools("gs", "pdffonts", "qpdf");
    const std::string dir = ::testing::TempDir();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before ghostscript reads it.
    std::ofstream(dir + "items-fonts.ps")
        << "%!PS\n"
           "/Helvetica findfont 20 scalefont setfont 72 700 moveto (Hello World) show\n"
           "/Times-Bold findfont 16 scalefont setfont 72 650 moveto (Times text) show\n"
           "/NimbusSans-Bold findfont 14 scalefont setfont 72 550 moveto (Embedded bold) show\n"
           "showpage\n";
    const std::string in = dir + "items-fonts.pdf";
    // The parameters given after -c must take effect before the page is drawn, and -f ends them
    // and names the file to run. NeverEmbed lists two of the three fonts, leaving NimbusSans-Bold
    // as the embedded counterexample.
    RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(in) +
                   " -c '<< /NeverEmbed [/Helvetica /Times-Bold] >> setdistillerparams' -f " +
                   ShellQuote(dir + "items-fonts.ps"));
    size_t notEmbedded = 0;
    for (const auto& font : Embedded(in)) notEmbedded += font.second ? 0 : 1;
    // Confirms the input through pdffonts first: 1 + 1 + 0 = 2. Without exactly two such fonts the
    // finding counts below would prove nothing.
    ASSERT_EQ(notEmbedded, 2u);

    auto item = ItemWithValues<GpetFontNotEmbedded>();
    ItemTestProfile checks(item);
    EXPECT_EQ(CountFindings(RunItemProfile(checks, in), 1202001), 2u);  // one text object per font

    // The same check with the fix run directly (as a compiled fix list would).
    item.SetParameter(GpetFontNotEmbedded::kFixOn, GValue(true));
    GpetVisitorList fix;
    item.CreateFixVisitors(nullptr, true, fix);
    GOVTable table;
    // The visitors move from the list to the table here, so fix is not used again.
    table.Append(VisitorListRelease(fix));
    const std::string out = dir + "items-fonts-fixed.pdf";
    RunVisitorTable(table, in, out);
    for (const auto& font : Embedded(out)) EXPECT_TRUE(font.second) << font.first;
    EXPECT_TRUE(QpdfCheck(out));
    // The check that gave two findings on the input must give none on the output, so the item's
    // own judgement has to agree with that of pdffonts.
    EXPECT_EQ(CountFindings(RunItemProfile(checks, out), 1202001), 0u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
