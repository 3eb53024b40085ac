#pragma once
#include <memory>

#include "GpetLegacyBuilderTypes.h"

class GOVCheckPageBoxLayout;

// The page builders of version-2 profiles. AddPageVisitors runs for every profile and calls
// the builders of the page categories that are on: page count and empty pages (key 1005),
// page geometry (key 1004) and the page-box layout with the media-box origin (key 1003);
// first the fixes of the three categories, then their checks.
GpetLegacyCheckFixBuilder<const GmProfile&> AddPageVisitors;

// Empty pages: check key 8000, fix key 8200; key 8001 on restricts to the box of key 8002.
GpetLegacyFixBuilder<const GmProfile&> AddEmptyPageFix;
GpetLegacyCheckBuilder<const GmProfile&> AddEmptyPageCheck;
// Number of pages: check key 8003, mode key 8004; fix key 8201 adds pages (mode key 8202).
GpetLegacyFixBuilder<const GmProfile&> AddPageCountFix;
GpetLegacyCheckBuilder<const GmProfile&> AddPageCountCheck;
// Page-box layout: check key 6000, fix key 6200. The check is made with the fix and handed
// out (empty when key 6000 is off); AddPageBoxLayoutCheck appends it and the list takes it.
// Until then the caller owns it, so nothing leaks when a builder in between throws.
void AddPageBoxLayoutVisitors(GpetVisitorList& fixes, const GmProfile& profile,
                              std::unique_ptr<GOVCheckPageBoxLayout>& check);
void AddPageBoxLayoutCheck(GpetVisitorList& checks, const GmProfile& profile,
                           std::unique_ptr<GOVCheckPageBoxLayout> check);
// Media box at the origin: check key 38050, fix key 38052.
GpetLegacyFixBuilder<const GmProfile&> AddMediaBoxOriginFix;
GpetLegacyCheckBuilder<const GmProfile&> AddMediaBoxOriginCheck;
