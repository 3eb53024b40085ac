#pragma once
// Shared by the tests of the page items: the item manager with the page items, the visitor
// sequence a compiled profile holds, and PDFs made with the test PDF builder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../document/DocumentItemRun.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GStringPool.h"
#include "GpetProfileItemManager.h"
#include "ContentBuilder.h"
#include "GpetVisitorList.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"

struct VisitorSequences;

class PageItemsTest : public ::testing::Test {
    friend VisitorSequences ItemSequences(GpetProfileItem& item, GmProfile* profile, bool logging);

protected:
    void SetUp() override;
    void TearDown() override;

    // The visitors of a compiled profile as "Title Attr=value ...", the general item's
    // visitors left out (those before the first visitor whose title is not an inform).
    static std::vector<std::string> CompiledSequence(ItemTestProfile& profile);
    static std::vector<std::string> Describe(const std::vector<GOVisitorBase*>& visitors);
    static std::vector<std::string> Describe(GpetVisitorList& list);
    // A file in the test's temporary folder.
    static std::string TempPath(const std::string& name);
};

// The check and the fix visitors an item builds, described as PageItemsTest::Describe does.
struct VisitorSequences {
    std::vector<std::string> check, fix;
};
VisitorSequences ItemSequences(GpetProfileItem& item, GmProfile* profile = nullptr, bool logging = true);

// The check and the fix visitors the item builds (under the profile), compared with those expected.
inline void ExpectItemVisitors(GpetProfileItem& item, const Strings& check, const Strings& fix,
                               GmProfile* profile = nullptr) {
    const VisitorSequences lists = ItemSequences(item, profile);
    EXPECT_EQ(lists.check, check);
    EXPECT_EQ(lists.fix, fix);
}

// A row of a table of page items: how the item is made and the visitors it builds.
struct ItemVisitorsCase {
    const char* name;
    std::function<std::unique_ptr<GpetProfileItem>()> make;
    Strings check, fix;
};

// A fixture for the runs over files that pdfinfo, qpdf and pdftotext judge.
template <class Base>
class WithPageTools : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        RequireTools("pdfinfo", "qpdf", "pdftotext");
    }
};

// Adds Helvetica (not embedded) and returns the page resources naming it /F1
// ("/Resources << /Font << /F1 n 0 R >> >>").
std::string HelveticaResources(PdfBuilder& pdf);

// Output of a command-line tool over a file ("pdfinfo -box -f 1 -l 9 FILE").
std::string ToolOutput(const std::string& command, const std::string& path);
// pdfinfo's page count of the file (-1 when it cannot read it).
long PdfInfoPages(const std::string& path);

// A new page item with its defaults and the given parameters.
template <class Item>
std::unique_ptr<Item> NewPageItem(std::initializer_list<std::pair<long, GValue>> settings) {
    auto item = std::make_unique<Item>();
    item->SetDefaults();
    for (const auto& s : settings) item->SetParameter(s.first, s.second);
    return item;
}

// The item's parameters written to a dictionary of the store and read by a new item of the
// class, which must then hold the same parameters; the item read.
template <class Item>
std::unique_ptr<Item> StoredAndReadBack(GpetProfileItem& item, GmProfile& store) {
    GOPDFDict dict(store.GetDoc());
    item.WriteParameters(dict);
    auto read = NewPageItem<Item>({});
    read->ReadParameters(dict);
    EXPECT_TRUE(SameItemParameters(item, *read));
    return read;
}

// A maker of new page items of the class with their defaults and the parameters.
template <class Item>
auto PageItemMaker(std::vector<std::pair<long, GValue>> settings) {
    return [settings] {
        auto item = std::make_unique<Item>();
        item->SetDefaults();
        for (const auto& s : settings) item->SetParameter(s.first, s.second);
        return item;
    };
}

// Two items of a class compared: whether the first equals the second and is at least as
// strict as it.
template <class Item>
struct ItemComparisonCase {
    const char* name;
    std::unique_ptr<Item> t, o;
    bool equal, atLeast;
};

// Compares the items of every case, each in a profile of its own.
template <class Item, size_t N>
void ExpectItemComparisons(const ItemComparisonCase<Item> (&cases)[N]) {
    GmProfile a, b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectItemComparison(*c.t, *c.o, a, b, c.equal, c.atLeast);
    }
}

// An older profile's whole-number keys, with the section switch, as the text it stores.
inline void PutLegacyNumbers(GmProfile& legacy, long sectionKey, long section,
                             const std::vector<std::pair<long, long>>& keys) {
    legacy.Put(sectionKey, GString(std::to_string(section)));
    for (const auto& k : keys) legacy.Put(k.first, GString(std::to_string(k.second)));
}

// A new item of the type imported from an older profile holding the section's numbers (see
// PutLegacyNumbers): the import must give the expected result. Null when the type is unknown.
inline std::unique_ptr<GpetProfileItem> ImportedPageItem(GmProfile& legacy, long sectionKey, long section,
                                                         const std::vector<std::pair<long, long>>& keys, long type,
                                                         long expectedResult) {
    PutLegacyNumbers(legacy, sectionKey, section, keys);
    auto item = ItemOfType(type);
    if (item) {
        EXPECT_EQ(item->ImportFromLegacyProfile(legacy), expectedResult);
    }
    return item;
}

// The first page rendered small in grey (empty when pdftoppm fails).
inline ContentBuilder::GrayImage GreyRender(const std::string& pdf) {
    return ContentBuilder::RenderFirstPage(pdf, 18);
}

// A comparison of two items with a limit and a plate mode: the plate flag, limit and plate
// count of each, and whether the first equals / is at least as strict as the second.
struct PlateLimitComparison {
    bool plateA;
    double a;
    long platesA;
    bool plateB;
    double b;
    long platesB;
    bool equal, stricter;
};

// The string ids of summary lines (0 for lines of literal text).
inline std::vector<long> SummaryIds(const GTable<GLngString>& lines) {
    std::vector<long> ids;
    for (size_t i = 0; i < lines.GetSize(); ++i) ids.push_back(lines[i].GetID());
    return ids;
}

// The string ids of the item's summary lines (check and fix) compared with those expected.
template <class Id>
void ExpectSummaryIds(GpetProfileItem& item, const std::vector<Id>& check, const std::vector<Id>& fix) {
    GpetItemSummary summary;
    item.DescribeSettings(summary);
    std::vector<Id> checkIds, fixIds;
    for (size_t i = 0; i < summary.checkLines.GetSize(); ++i) checkIds.push_back(summary.checkLines[i].GetID());
    for (size_t i = 0; i < summary.fixLines.GetSize(); ++i) fixIds.push_back(summary.fixLines[i].GetID());
    EXPECT_EQ(checkIds, check);
    EXPECT_EQ(fixIds, fix);
}
