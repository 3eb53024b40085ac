// The general item: its parameters and item dictionary, its legacy import and comparison,
// and its inventories compared with what poppler's tools say about the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "DocumentItemRun.h"
#include "GhostscriptSample.h"
#include "ScopedLegacyKeys.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVInformInventory.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetGeneral.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {
// Tests the general item from two sides. The first group works on the item alone: it sets
// parameters, writes them to a dictionary or imports them from older keys, and looks at the
// visitors, versions and summary lines that result. The second group compiles a profile with the
// default items, runs it over a real PDF and compares the logged findings with poppler's output or
// with the values the test wrote into the file. Dictionaries are created in the document of an
// acquired profile, so the tests keep its holder alive while they use them.
GOPDFDict Written(GpetGeneral& item, GmProfile& profile) {
    GOPDFDict dict(profile.GetDoc());
    item.WriteParameters(dict);
    return dict;
}

// Each instantiation is an ordinary function, so its address can be stored in the table below,
// which a dynamic_cast expression could not be.
template <class Visitor>
bool IsA(GOVisitorBase* v) {
    return dynamic_cast<Visitor*>(v) != nullptr;
}

// The inform classes by the names the tests give them.
const struct {
    // The table is searched from the top and the first match wins, so a class derived from another
    // listed one would have to come before it.
    bool (*is)(GOVisitorBase*);
    const char* name;
} kInformNames[] = {
    {IsA<GOVInformFonts>, "fonts"},
    {IsA<GOVInformColors>, "colours"},
    {IsA<GOVInformImages>, "images"},
    {IsA<GOVInformOPI>, "OPI"},
    {IsA<GOVInformPageBoxes>, "page boxes"},
    {IsA<GOVInformOutputIntent>, "output intent"},
    {IsA<GOVInformInks>, "inks"},
    {IsA<GOVInformLayers>, "layers"},
};

// Names the visitors in the order the item appends them. A class missing from the table becomes
// "other" and is not dropped, so an unexpected visitor breaks the caller's comparison.
std::vector<std::string> VisitorClasses(GpetGeneral& item) {
    GpetVisitorList list;
    item.CreateCheckVisitors(nullptr, list);
    std::vector<std::string> names;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) {
        std::string name = "other";
        for (const auto& inform : kInformNames)
            if (inform.is(v)) {
                name = inform.name;
                break;
            }
        names.push_back(name);
        // Checked in the helper so that each test that lists the visitors also verifies that they
        // log.
        EXPECT_TRUE(v->GetLogging());
    }
    return names;
}

TEST(GeneralItem, DefaultsGiveSevenInformsWithColoursBeforeImages) {
    auto item = ItemWithValues<GpetGeneral>();
    EXPECT_EQ(item.GetID(), 141);
    EXPECT_EQ(item.GetVersion(), 3);
    EXPECT_EQ(VisitorClasses(item),
              (std::vector<std::string>{"fonts", "colours", "images", "OPI", "page boxes", "output intent", "layers"}));
    // Of the eight informs in the table, inks is the one off by default. Switching it on and fonts
    // off keeps the count at seven but shows the place of inks: after the output intent and before
    // layers.
    item.SetParameter(GpetGeneral::kInksInventory, GValue(true));
    item.SetParameter(GpetGeneral::kFontsInventory, GValue(false));
    EXPECT_EQ(VisitorClasses(item),
              (std::vector<std::string>{"colours", "images", "OPI", "page boxes", "output intent", "inks", "layers"}));
}

// The written version is the lowest that covers the stored keys: 3 with layers on, otherwise 2
// with inks on, otherwise 1. A flag that is off is not written at all, so an item without either
// stays at version 1.
TEST(GeneralItem, TheItemDictionaryVersionFollowsInksAndLayers) {
    GmAcquiredProfile holder;
    GmProfile& profile = *holder.GetProfile();
    struct Case {
        bool inks, layers;
        long version;
    } cases[] = {{false, true, 3}, {false, false, 1}, {true, false, 2}, {true, true, 3}};
    for (const Case& c : cases) {
        auto item = ItemWithValues<GpetGeneral>(
            {{GpetGeneral::kInksInventory, GValue(c.inks)}, {GpetGeneral::kLayersInventory, GValue(c.layers)}});
        GOPDFDict dict = Written(item, profile);
        EXPECT_EQ(dict.Has(GAKey(2017L)), c.inks);
        EXPECT_EQ(dict.Has(GAKey(2018L)), c.layers);
        EXPECT_EQ(dict.GetIntegerValue(GAKey(100005L)), c.version) << c.inks << c.layers;
        EXPECT_EQ(dict.GetIntegerValue(GAKey(6011L)), 2);

        // This item gets no defaults first, so the values checked below come from reading the
        // dictionary.
        GpetGeneral read;
        read.ReadParameters(dict);
        EXPECT_EQ(read.GetBoolParameter(2017), c.inks);
        EXPECT_EQ(read.GetBoolParameter(2018), c.layers);
        EXPECT_TRUE(read.GetBoolParameter(2000));
        EXPECT_FALSE(read.GetBoolParameter(2013));
    }
    // A stored version below the key's version reads the key as false, whatever is stored.
    auto item = ItemWithValues<GpetGeneral>({{GpetGeneral::kInksInventory, GValue(true)}});
    GOPDFDict dict = Written(item, profile);
    // Inks and layers are both on when written, the latter by default, so the dictionary was at
    // version 3. Lowering the number leaves both keys in place, which shows that the version
    // decides and not the presence of a key.
    dict.PutInteger(GAKey(100005L), 1);
    GpetGeneral read;
    read.ReadParameters(dict);
    EXPECT_FALSE(read.GetBoolParameter(2017));
    EXPECT_FALSE(read.GetBoolParameter(2018));
}

// Two old keys have the opposite sense of their new parameters: 2000 with "1" gives false, and
// 38100 with "0" gives true in 2010. The others keep their sense under new numbers: 38010 becomes
// 2008, and 7000 becomes the page box 6011.
TEST(GeneralItem, LegacyKeysAreImportedAndRemoved) {
    GmAcquiredProfile holder;
    GmProfile& profile = *holder.GetProfile();
    PutLegacyTexts(profile, {{2000, "1"}, {38100, "0"}, {2002, "0"}, {38010, "1"}, {7000, "3"}});
    auto item = ImportedItem<GpetGeneral>(profile, 1);
    EXPECT_FALSE(item.GetBoolParameter(2000)) << "text 1 turns fixing off";
    EXPECT_TRUE(item.GetBoolParameter(2010));
    EXPECT_FALSE(item.GetBoolParameter(2002));
    EXPECT_TRUE(item.GetBoolParameter(2008));
    EXPECT_FALSE(item.GetBoolParameter(2003)) << "an absent key reads as 0";
    EXPECT_EQ(item.GetLongParameter(6011), 3);
    GBuffer text;
    // The return value alone matters here; the buffer is just the place the call needs for the
    // text.
    for (long key : {2000L, 38100L, 2002L, 38010L, 7000L}) EXPECT_FALSE(profile.Get(key, text)) << key;

    GmAcquiredProfile empty;
    auto untouched = ItemWithValues<GpetGeneral>();
    untouched.ImportFromLegacyProfile(*empty.GetProfile());
    EXPECT_TRUE(untouched.GetBoolParameter(2000)) << "an absent 2000 keeps its value";
}

TEST(GeneralItem, StrictnessComparesThePageBoxOnlyWhenPagesAreChecked) {
    GmAcquiredProfile a, b;
    GpetGeneral first, second;
    first.SetDefaults();
    second.SetDefaults();
    // The default page box is 2, so from here on the two items differ in this one parameter.
    second.SetParameter(GpetGeneral::kPageBox, GValue(4L));
    EXPECT_TRUE(first.IsAtLeastAsStrictAs(second, *a.GetProfile(), *b.GetProfile()));
    EXPECT_TRUE(first.IsEqualTo(second, *a.GetProfile(), *b.GetProfile()));
    // Both profiles need category 102 on before the page box counts. Then 2 against 4 makes the
    // items unequal, and the first is no longer at least as strict.
    a.GetProfile()->SetCategoryState(102, true);
    b.GetProfile()->SetCategoryState(102, true);
    EXPECT_FALSE(first.IsAtLeastAsStrictAs(second, *a.GetProfile(), *b.GetProfile()));
    EXPECT_FALSE(first.IsEqualTo(second, *a.GetProfile(), *b.GetProfile()));
    second.SetParameter(GpetGeneral::kPageBox, GValue(2L));
    EXPECT_TRUE(first.IsEqualTo(second, *a.GetProfile(), *b.GetProfile()));
    // Both page boxes are 2 by now, so this shows that differing category states do not make the
    // items unequal by themselves.
    b.GetProfile()->SetCategoryState(102, false);
    EXPECT_TRUE(first.IsEqualTo(second, *a.GetProfile(), *b.GetProfile())) << "category 102 on without items";
}

TEST(GeneralItem, DescriptionLinesFollowTheFlags) {
    auto item = ItemWithValues<GpetGeneral>();
    GpetItemSummary summary;
    item.DescribeSettings(summary);
    // Thirteen lines in all with the defaults.
    EXPECT_EQ(summary.checkLines.GetSize(), 3u + 1u + 2u + 7u);
    EXPECT_EQ(summary.checkLines[0].GetID(), 200134);
    // The list includes flags that are already off by default, such as 2017, so the empty result
    // does not depend on the defaults. With all of them off, no heading line may remain either.
    for (long key : {2000L, 2001L, 2010L, 2002L, 2003L, 2004L, 2005L, 2008L, 2009L, 2017L, 2018L})
        item.SetParameter(key, GValue(false));
    // A second summary is needed because the first still holds its thirteen lines.
    GpetItemSummary none;
    item.DescribeSettings(none);
    EXPECT_TRUE(none.checkLines.IsEmpty());
    EXPECT_TRUE(none.fixLines.IsEmpty());
}

// The inventories of a profile with the general item, run over a file ghostscript made,
// agree with poppler's tools on the same file.
class GeneralItemInventory : public PdfBuilderTestDir {
protected:
    // Runs once for the whole suite and before any profile is built, since adding the default
    // items needs their classes registered.
    static void SetUpTestSuite() {
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        GpetRegisterDocumentItems();
    }

    // Findings of the general item's profile over a file, by category.
    std::multimap<int32_t, GrLoggedValues> Run(const std::string& path) {
        // Path of the data: default items are compiled into a visitor table, the run applies it to
        // the document, and the findings land in the database. They are then copied out under
        // their report category, because the database and the document end with this function.
        GmAcquiredProfile holder;
        GmProfile& profile = *holder.GetProfile();
        profile.SetVersion(4, 0);
        AddDefaultProfileItems(&profile);
        GOVTable table;
        // A fatal assertion cannot be used in a function that returns a value, so a failed build
        // is recorded and the run goes on.
        EXPECT_EQ(BuildVisitorTable(table, &profile, nullptr, nullptr), 0);
        GODocument document{GPathName(path)};
        GOVDocModelAccess access(document);
        GrReportDatabase db;
        // The run works on the table, the access object and the database, which are therefore
        // declared before it and destroyed after it.
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        std::multimap<int32_t, GrLoggedValues> out;
        for (size_t i = 0; i < db.GetNumLogs(); ++i)
            out.emplace(db.GetLog(i).configuration->GetReportCategory(), db.GetLogValues(i));
        return out;
    }
};

TEST_F(GeneralItemInventory, FontsImagesPageBoxesAndPagesAgreeWithPoppler) {
    // pdfimages and pdfinfo are used further down too; they belong to the same poppler tools as
    // pdffonts.
    RequireTools("gs", "pdffonts");
    const std::string pdf = Path("sample.pdf");
    ASSERT_TRUE(MakeGhostscriptTwoPageSample(Path("sample.ps"), pdf, "%!PS\n", 200));
    const auto findings = Run(pdf);

    // Fonts: the names and embedding pdffonts lists.
    std::set<std::pair<std::string, bool>> ours, poppler;
    // Names and embedding go into sets, so a font reported several times counts once on either
    // side.
    auto fonts = findings.equal_range(GrReportCategory::eFontInfo);
    for (auto it = fonts.first; it != fonts.second; ++it)
        ours.emplace(it->second.GetValue(GName("FontName"))->GetString().GetUTF8(),
                     it->second.GetValue(GName("IsEmbedded"))->GetBool());
    for (const PdfFontsEntry& font : PdfFontsList(pdf)) poppler.emplace(font.name, font.embedded);
    EXPECT_EQ(ours, poppler);
    // Fixes the number as well, since two empty sets would also be equal.
    EXPECT_EQ(ours.size(), 3u);

    // Images: one finding per image drawn, with pdfimages' size and bits per component.
    std::vector<std::string> ourImages, popplerImages;
    auto images = findings.equal_range(GrReportCategory::eImageInfo);
    for (auto it = images.first; it != images.second; ++it) {
        const GrValue* size = it->second.GetValue(GName("PixelSize"));
        if (!size) continue;  // the filter inform's findings share the category
        // Page indexes start at 0 and poppler's page numbers at 1, hence the addition. A line has
        // the form "page widthxheight bits", and repeated lines are kept, so an image drawn twice
        // has to be listed twice by both sides.
        ourImages.push_back(std::to_string(it->second.GetPageIndex() + 1) + " " +
                            std::to_string(size->GetList()[0].GetInt()) + "x" +
                            std::to_string(size->GetList()[1].GetInt()) + " " +
                            std::to_string(it->second.GetValue(GName("BitsPerChannel"))->GetInt()));
    }
    for (const PdfImagesListEntry& image : PdfImagesList(pdf))
        popplerImages.push_back(std::to_string(image.page) + " " + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + " " + std::to_string(image.bpc));
    // Findings and tool output may come in different orders, so both lists are sorted before they
    // are compared.
    std::sort(ourImages.begin(), ourImages.end());
    std::sort(popplerImages.begin(), popplerImages.end());
    EXPECT_EQ(ourImages, popplerImages);
    EXPECT_EQ(ourImages.size(), 2u);

    // Page boxes: one finding per page; the media boxes pdfinfo -box prints.
    std::vector<std::string> ourBoxes;
    auto boxes = findings.equal_range(GrReportCategory::ePageBoxInfo);
    for (auto it = boxes.first; it != boxes.second; ++it) {
        GRect box = it->second.GetValue(GName("MediaBox"))->GetRect();
        std::ostringstream text;
        text << it->second.GetPageIndex() + 1 << ": " << box.Width() << "x" << box.Height();
        ourBoxes.push_back(text.str());
    }
    std::sort(ourBoxes.begin(), ourBoxes.end());
    // Equal lines are dropped after sorting, which std::unique needs as it compares neighbours
    // only. Two different sizes for one page would stay as two lines and fail the comparison.
    ourBoxes.erase(std::unique(ourBoxes.begin(), ourBoxes.end()), ourBoxes.end());
    std::vector<std::string> popplerBoxes;
    for (int page = 1; page <= 2; ++page) {
        PdfInfoBox media;
        // A page whose box pdfinfo does not give adds no line, so the comparison below then fails
        // on the missing entry.
        if (!PdfInfoPageBox(pdf, page, "MediaBox", media)) continue;
        std::ostringstream text;
        text << page << ": " << media.urx - media.llx << "x" << media.ury - media.lly;
        popplerBoxes.push_back(text.str());
    }
    EXPECT_EQ(ourBoxes, popplerBoxes);
    EXPECT_EQ(std::to_string(ourBoxes.size()), PdfInfoValue(pdf, "Pages"));
}

// Builds its own small PDF with known values, so no outside tool is needed to judge the findings.
TEST_F(GeneralItemInventory, LayersAndOutputIntentsAreListed) {
    PdfBuilder pdf;
    // The stream's bytes play no part in the assertions, which ask only whether the output intent
    // has a destination profile.
    const int icc = pdf.AddStream("/N 3", std::string(128, '\0'));
    const int layer = pdf.AddObject("<< /Type /OCG /Name (Varnish) >>");
    // Object numbers are known only after the stream and the layer have been added, so the catalog
    // text is put together afterwards. The layer is listed both in /OCGs and in the /OFF array of
    // the default configuration, which makes it exist but be switched off.
    pdf.SetCatalogEntries("/OCProperties << /OCGs [" + std::to_string(layer) + " 0 R] /D << /OFF [" +
                          std::to_string(layer) +
                          " 0 R] >> >> /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
                          "(FOGRA39) /DestOutputProfile " +
                          std::to_string(icc) + " 0 R >>]");
    // The page content does not use the layer, so the finding has to come from the catalog.
    pdf.AddPage("/MediaBox [0 0 100 100]", "0 0 10 10 re f");
    const std::string path = Path("layers.pdf");
    ASSERT_TRUE(pdf.WriteTo(path));
    const auto findings = Run(path);
    auto layers = findings.equal_range(GrReportCategory::eLayerInfo);
    // Must be fatal: with an empty range, the next line would dereference the end iterator.
    ASSERT_EQ(std::distance(layers.first, layers.second), 1);
    EXPECT_EQ(layers.first->second.GetValue(GName("LayerName"))->GetString().GetUTF8(), "Varnish");
    EXPECT_FALSE(layers.first->second.GetValue(GName("IsOn"))->GetBool());
    auto intents = findings.equal_range(GrReportCategory::eOutputIntentInfo);
    ASSERT_EQ(std::distance(intents.first, intents.second), 1);
    EXPECT_EQ(intents.first->second.GetValue(GName("OutputConditionIdentifier"))->GetString().GetUTF8(), "FOGRA39");
    EXPECT_TRUE(intents.first->second.GetValue(GName("HasDestOutputProfile"))->GetBool());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
