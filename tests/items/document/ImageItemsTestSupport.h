#pragma once
// Shared pieces of the image item tests: items with parameters, visitor lists described as
// text, profiles made of real items, and compiled runs over files.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "DocumentItemRun.h"
#include "ItemClassesTest.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetAlternateImages.h"
#include "GpetDocumentEncoding.h"
#include "GpetGeneral.h"
#include "GpetImageBitDepth.h"
#include "GpetImageCompression.h"
#include "GpetImageGeometry.h"
#include "GpetItemIdentities.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "ProcessSupport.h"
#include "VisitorClassName.h"

namespace imageitems {

template <class Item>
Item Make(std::initializer_list<std::pair<long, GValue>> params = {}) {
    return ItemWithValues<Item>(params);
}

// "GOVCheckRotated(3 true)": the class and the settings the visitor stores (keys 1, 2, ...).
inline std::string Describe(const GOVisitorBase& visitor) {
    std::string text = VisitorClassName(visitor);
    GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    visitor.Save(settings);
    std::string args;
    for (long key = 1; key <= 16; ++key) {
        const GAObject value = settings.GetDict().Get(GAKey(key));
        if (value.IsNull()) continue;
        args += (args.empty() ? "" : " ") + value.Unparse().Str();
    }
    return text + "(" + args + ")";
}

inline std::vector<std::string> Describe(const GTable<GOVisitorBase*>& visitors) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : visitors) out.push_back(Describe(*v));
    return out;
}

inline std::vector<std::string> Describe(GpetVisitorList& list) {
    return Describe(VisitorListGetVisitors(list));
}

// A current-format profile holding real items; items can be added as they are made.
class ItemProfile : public ItemTestProfile {
public:
    using ItemTestProfile::Add;
    // Adding stores the item's settings and leaves the item as it is.
    void Add(const GpetProfileItem& item) { ItemTestProfile::Add(const_cast<GpetProfileItem&>(item)); }
};

// The item classes the image tests put into profiles.
inline ItemClassesTest::ItemClasses ImageItemClasses() {
    return ItemClassesOf<GpetImagesAlternateImages, GpetImagesColorGrayCmpr, GpetImagesBlackWhiteCmpr,
                         GpetImageJPEGCompRatio, GpetDocumentEncoding, GpetGeneral, GpetImages16BitsPerChannel,
                         GpetImagesFlipped, GpetImagesRotatedImage, GpetImagesScaled, GpetImagesSkewed>();
}

// The visitors' layer and the item classes of this library, for one test.
class ImageItemsTest : public ItemClassesTest {
protected:
    ImageItemsTest() : ItemClassesTest(ImageItemClasses()) {}
    // The image tests make their items by class (imageitems::Make), not by type.
    template <class Item>
    static Item Make(std::initializer_list<std::pair<long, GValue>> params = {}) {
        return imageitems::Make<Item>(params);
    }

    // Compiles the profile into a table; the informs the compiler always ends with (a new
    // selection and the inform visitors) are left out.
    static std::vector<std::string> Compile(ItemProfile& profile) {
        GOVTable table;
        EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 0);
        std::vector<std::string> out = Describe(table.GetVisitors());
        const auto informs = std::find(out.begin(), out.end(), "GOVInformPages()");
        if (informs != out.begin() && informs != out.end() && *(informs - 1) == "GOVSelectOperator(1)")
            out.erase(informs - 1, out.end());
        return out;
    }

    // Runs the visitors over the file, saves to output when given, and returns the string
    // ids of the findings (fix records included).
    std::vector<int32_t> Run(GpetVisitorList& list, const std::string& path,
                             const std::string& output = std::string()) {
        GOVTable table;
        table.Append(VisitorListRelease(list));
        return RunVisitorTable(table, path, output);
    }
    std::vector<int32_t> Run(ItemProfile& profile, const std::string& path, const std::string& output = std::string()) {
        return RunItemProfile(profile, path, output);
    }
};

// Findings of the image visitors (the compiler's informs left out).
inline size_t CountImageFindings(const std::vector<int32_t>& ids) {
    return size_t(
        std::count_if(ids.begin(), ids.end(), [](int32_t id) { return id / 10000 >= 130 && id / 10000 < 140; }));
}

// The rows of "pdfimages -list" (header lines left out), split into columns: page, num,
// type, width, height, color, comp, bpc, enc, interp, object, ID, x-ppi, y-ppi, size, ratio.
inline std::vector<std::vector<std::string>> ListImages(const std::string& path) {
    std::istringstream lines(RunTestCommand("pdfimages -list " + ShellQuote(path) + " 2>/dev/null").output);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) row.push_back(word);
        if (row.size() >= 9) rows.push_back(row);
    }
    return rows;
}

inline bool QpdfCheckSays0(const std::string& path) {
    return RunTestCommand("qpdf --check " + ShellQuote(path) + " >/dev/null 2>&1; echo $?").output == "0\n";
}

}  // namespace imageitems
