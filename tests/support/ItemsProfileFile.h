#pragma once
// A profile file written the way the profile editor saves one: the default items, with
// fixing switched on or off, and items of given types with their defaults, reporting as
// errors, and given parameters. Header only: the tests that use it link the item layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "GOVisitorSettings.h"
#include "GValue.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"

// An item of the type, with its defaults, reporting as an error, and these parameters.
struct ProfileItemSetting {
    long type;
    std::vector<std::pair<long, GValue>> parameters;
};

inline void WriteItemsProfile(const std::filesystem::path& path, const std::vector<ProfileItemSetting>& items,
                              bool fixing) {
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    AddDefaultProfileItems(profile);
    GAArray general = profile->GetProblemsInCategory(kGpetCategoryGeneral, false);
    GADict dict;
    ASSERT_TRUE(general.GetSize() == 1 && general.GetDict(0, dict));
    dict.PutBoolean(GAKey(long(kGpetParamFixingEnabled)), fixing);
    dict.PutBoolean(GAKey(long(kGpetParamLogFixes)), true);
    for (const ProfileItemSetting& setting : items) {
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(setting.type));
        ASSERT_TRUE(item) << setting.type;
        item->SetParameter(kGpetKeySeverity, GValue(1L));
        for (const auto& p : setting.parameters) item->SetParameter(p.first, p.second);
        GOVisitorSettings settings{GOPDFDict(profile->GetDoc())};
        item->Save(settings);
        const long category = GpetGetItemCategory(item->GetID());
        profile->SetCategoryState(category, true);
        GAArray stored = profile->GetProblemsInCategory(category, true);
        profile->PutProblemsInCategory(category, static_cast<long>(stored.GetSize()), settings.GetDict());
    }
    ASSERT_TRUE(file.Save());
}
