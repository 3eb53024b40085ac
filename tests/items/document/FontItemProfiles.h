#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "GOVisitorSettings.h"
#include "GValue.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

// Adds an item of the type, made by the item manager and given the parameters, to a
// current-format profile, and turns its category on.
inline void AddFontTestItem(GmProfile& profile, long type, const std::vector<std::pair<long, GValue>>& params) {
    profile.SetVersion(3, 0);
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(type));
    for (const auto& p : params) item->SetParameter(p.first, p.second);
    GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
    item->Save(settings);
    const long category = GpetGetItemCategory(type);
    profile.SetCategoryState(category, true);
    GAArray items = profile.GetProblemsInCategory(category, true);
    profile.PutProblemsInCategory(category, static_cast<long>(items.GetSize()), settings.GetDict());
}
