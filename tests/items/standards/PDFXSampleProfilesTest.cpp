// The ready-made PDF/X profiles of examples/profiles (PDFX-1a.kfp, PDFX-4.kfp): the general
// item with fixing on and the PDF/X compliance item of the version with its fix on and the
// version's default fixes. The test checks that the committed files are the profiles this
// build makes; with TARVEX_WRITE_SAMPLE_PROFILE set it writes them instead (after an
// intended change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GAArray.h"
#include "GADict.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GOVisitorBase.h"
#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetGeneral.h"
#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "PDFXProfileFile.h"
#include "StandardsItemsTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

class PDFXSampleProfiles : public StandardsItemsTest {
protected:
    void SetUp() override {
        StandardsItemsTest::SetUp();
        GpetRegisterPDFXCompliancy();  // other tests of this program put stand-ins under its type
    }
};

TEST_F(PDFXSampleProfiles, CommittedProfilesHoldThePDFXItemWithItsFixesAndCompile) {
    GpetRegisterDocumentItems();
    const struct Case {
        const char* file;
        long version;
        const char* name;
        const char* description;
    } cases[] = {
        {"PDFX-1a.kfp", 0, "PDF/X-1a:2001",
         "Checks documents against PDF/X-1a:2001 and fixes what can be fixed automatically."},
        {"PDFX-4.kfp", 4, "PDF/X-4", "Checks documents against PDF/X-4 and fixes what can be fixed automatically."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / c.file;
        if (std::getenv("TARVEX_WRITE_SAMPLE_PROFILE")) {
            fs::create_directories(path.parent_path());
            WritePDFXProfile(path, c.version, true, c.name, c.description);
        }
        ASSERT_TRUE(fs::exists(path)) << path;
        GmProfileFile file{GPathName(path)};
        ASSERT_TRUE(file.IsValid());
        GmProfile* profile = file.GetProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(GpetProfileItem::IsFixingEnabled(profile));
        GpetOwnedItems items(FindProfileItems(GpetPDFXCompliancy::kCategory, GpetPDFXCompliancy::kTypeID, profile));
        ASSERT_EQ(items.items.GetSize(), 1u);
        auto* item = dynamic_cast<GpetPDFXCompliancy*>(items.items[0]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetStandardVersion(), c.version);
        EXPECT_TRUE(item->GetBoolParameter(GpetPDFXCompliancy::kFixOn));
        // The fixes are the defaults of the version, made for it.
        auto expected = MakePDFXItem(c.version, true);
        ASSERT_EQ(item->GetFixes().GetSize(), expected->GetFixes().GetSize());
        for (size_t i = 0; i < item->GetFixes().GetSize(); ++i) {
            EXPECT_EQ(item->GetFixes()[i]->GetID(), expected->GetFixes()[i]->GetID());
            EXPECT_EQ(item->GetFixes()[i]->GetStandardVersion(), c.version);
        }
        EXPECT_TRUE(IsProfileSupported(profile, false, true));
        EXPECT_EQ(ProfileModifiesDocument(profile), 2);
        // It compiles, and the version key is written and checked after everything else.
        GOVTable table;
        ASSERT_EQ(BuildVisitorTable(table, profile, nullptr, nullptr), 0);
        std::vector<std::string> titles;
        for (GOVisitorBase* v : table.GetVisitors()) titles.push_back(DescribeStandardsVisitor(*v));
        const auto key = std::find_if(titles.rbegin(), titles.rend(),
                                      [](const std::string& t) { return t.rfind("Check PDF/X version key", 0) == 0; });
        ASSERT_NE(key, titles.rend());
        EXPECT_EQ(*key, "Check PDF/X version key PDFXVersion=" + std::to_string(c.version));
    }
}

TEST_F(PDFXSampleProfiles, AnItemReadFromItsDictionaryIsTheItemMadeWithItsDefaultsAndLoaded) {
    // Reading an item leaves out the defaults its load replaces (the default fixes of the
    // standards items); what is read must still be the item that defaults and load give.
    GpetRegisterDocumentItems();
    GpetProfileItemManager* manager = GetProfileItemManager();
    GADoc scratch;
    scratch.Open();
    auto saved = [&scratch](const GpetProfileItem& item) {
        GOVisitorSettings settings{GOPDFDict(scratch)};
        item.Save(settings);
        return settings.GetDict().Unparse().Str();
    };
    size_t items = 0, withFixes = 0;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles")) {
        if (entry.path().extension() != ".kfp") continue;
        GmProfileFile file{GPathName(entry.path())};
        ASSERT_TRUE(file.IsValid()) << entry.path();
        GmProfile* profile = file.GetProfile();
        for (long category = kGpetFirstCategory; category <= kGpetLastCategory; ++category) {
            GAArray array = profile->GetProblemsInCategory(category, false);
            if (!array.IsValid() || !array.IsArray()) continue;
            for (size_t i = 0; i < array.GetSize(); ++i) {
                GADict dict;
                ASSERT_TRUE(array.GetDict(i, dict));
                // As stored, without its fixes, and with nothing but its type (all defaults).
                GADict bare = GADict(dict.CopyDirect());
                bare.Remove("Fixes");
                long typeId = -1;
                ASSERT_TRUE(dict.GetInteger(kGpetKeyTypeID, typeId));
                GADict typeOnly(profile->GetDoc());
                typeOnly.PutInteger(kGpetKeyTypeID, typeId);
                for (const GADict& stored : {dict, bare, typeOnly}) {
                    SCOPED_TRACE(entry.path().filename().string() + " " + std::to_string(category));
                    const GOVisitorSettings settings{GOPDFDict(stored)};
                    std::unique_ptr<GpetProfileItem> read(manager->CreateFromDict(settings));
                    ASSERT_NE(read, nullptr);
                    long type = -1;
                    ASSERT_TRUE(stored.GetInteger(kGpetKeyTypeID, type));
                    std::unique_ptr<GpetProfileItem> loaded(manager->CreateItem(type));
                    ASSERT_NE(loaded, nullptr);
                    loaded->Load(settings);
                    EXPECT_EQ(saved(*read), saved(*loaded));
                    ++items;
                    if (auto* standards = dynamic_cast<GpetPDFStandardsProblemItem*>(read.get())) {
                        auto* other = dynamic_cast<GpetPDFStandardsProblemItem*>(loaded.get());
                        ASSERT_NE(other, nullptr);
                        ASSERT_EQ(standards->GetFixes().GetSize(), other->GetFixes().GetSize());
                        if (!standards->GetFixes().IsEmpty()) ++withFixes;
                    }
                }
            }
        }
    }
    EXPECT_GT(items, 21u);
    EXPECT_GT(withFixes, 2u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
