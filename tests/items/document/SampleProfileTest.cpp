// The profile of the README's sample job (examples/profiles/PDF15.kfp): the general item and
// a PDF version check that reports documents older than PDF 1.5 as errors. The test checks
// that the committed file is the profile this build makes; with TARVEX_WRITE_SAMPLE_PROFILE
// set it writes the file instead (after an intended change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "ItemSampleProfiles.h"
#include "GpetDocumentItems.h"
#include "GpetGeneral.h"
#include "GpetItemIdentities.h"
#include "GpetPDFVersionCheck.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {
const fs::path kSampleProfile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";

void FillSampleProfile(GmProfile& profile) {
    profile.SetVersion(4, 0);
    profile.SetName(GString("PDF 1.5 or newer"));
    profile.SetAuthor(GString("Tarvex sample"));
    profile.SetDescription(
        GString("Reports documents older than PDF 1.5 as errors and lists their fonts, "
                "colours, images and page boxes."));
    AddDefaultProfileItems(&profile);
    std::unique_ptr<GpetProfileItem> version(GetProfileItemManager()->CreateItem(GpetPDFVersionCheck::kTypeID));
    ASSERT_NE(version, nullptr);
    version->SetParameter(GpetPDFVersionCheck::kOperator1, GValue(0L));  // less than
    version->SetParameter(GpetPDFVersionCheck::kVersion1, GValue(3L));   // PDF 1.5
    version->SetParameter(kGpetKeySeverity, GValue(1L));                 // error
    GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
    version->Save(settings);
    profile.SetCategoryState(GpetPDFVersionCheck::kCategory, true);
    profile.PutProblemsInCategory(GpetPDFVersionCheck::kCategory, 0, settings.GetDict());
}

TEST(SampleProfile, TheCommittedProfileHoldsTheGeneralItemAndAVersionCheckAndCompiles) {
    GpetRegisterDocumentItems();
    ASSERT_TRUE(RewriteSampleProfileWhenAsked(kSampleProfile, FillSampleProfile));
    ASSERT_TRUE(fs::exists(kSampleProfile)) << kSampleProfile;
    GmProfileFile file{GPathName(kSampleProfile)};
    ASSERT_TRUE(file.IsValid());
    GmProfile* profile = file.GetProfile();
    ASSERT_NE(profile, nullptr);
    auto count = [profile](long category, long type) {
        GTable<GpetProfileItem*> items = FindProfileItems(category, type, profile);
        for (GpetProfileItem* item : items) delete item;
        return items.GetSize();
    };
    EXPECT_EQ(count(GpetGeneral::kCategory, GpetGeneral::kTypeID), 1u);
    EXPECT_EQ(count(GpetPDFVersionCheck::kCategory, GpetPDFVersionCheck::kTypeID), 1u);
    EXPECT_TRUE(IsProfileSupported(profile, false, true));
    EXPECT_EQ(ProfileModifiesDocument(profile), 0) << "the sample only checks";
    GOVTable table;
    EXPECT_EQ(BuildVisitorTable(table, profile, nullptr, nullptr), 0);
    EXPECT_GT(table.GetCount(), 8u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
