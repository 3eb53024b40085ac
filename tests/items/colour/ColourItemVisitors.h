#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ColourVisitorText.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"

// The texts (ColourVisitorText.h) of the check and the fix visitors an item builds.
inline std::vector<std::string> ItemCheckTexts(GpetProfileItem& item) {
    GpetVisitorList list;
    item.CreateCheckVisitors(nullptr, list);
    return DescribeList(list);
}

inline std::vector<std::string> ItemFixTexts(GpetProfileItem& item, bool logging = true) {
    GpetVisitorList list;
    item.CreateFixVisitors(nullptr, logging, list);
    return DescribeList(list);
}

// The item saved into an item dictionary (kept in dictOut when given) and loaded into a new
// item of its type.
inline std::unique_ptr<GpetProfileItem> ItemRoundTrip(GpetProfileItem& item, GmProfile& store,
                                                      GOPDFDict* dictOut = nullptr) {
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item.Save(settings);
    if (dictOut) *dictOut = settings.GetDict();
    std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateItem(item.GetID()));
    back->Load(settings);
    return back;
}
