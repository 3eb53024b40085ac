#pragma once
#include <memory>

class GmProfile;
class GpetVisitorList;
class GOVCheckPageBoxLayout;

// The page builders of version-2 profiles. AddPageVisitors runs for every profile and calls
// the builders of the page categories that are on: page count and empty pages (key 1005),
// page geometry (key 1004) and the page-box layout with the media-box origin (key 1003);
// first the fixes of the three categories, then their checks.
void AddPageVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile);

// Empty pages: check key 8000, fix key 8200; key 8001 on restricts to the box of key 8002.
void AddEmptyPageFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddEmptyPageCheck(GpetVisitorList& checks, const GmProfile& profile);
// Number of pages: check key 8003, mode key 8004; fix key 8201 adds pages (mode key 8202).
void AddPageCountFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddPageCountCheck(GpetVisitorList& checks, const GmProfile& profile);
// Page-box layout: check key 6000, fix key 6200. The check is made with the fix and handed
// out (empty when key 6000 is off); AddPageBoxLayoutCheck appends it and the list takes it.
// Until then the caller owns it, so nothing leaks when a builder in between throws.
void AddPageBoxLayoutVisitors(GpetVisitorList& fixes, const GmProfile& profile,
                              std::unique_ptr<GOVCheckPageBoxLayout>& check);
void AddPageBoxLayoutCheck(GpetVisitorList& checks, const GmProfile& profile,
                           std::unique_ptr<GOVCheckPageBoxLayout> check);
// Media box at the origin: check key 38050, fix key 38052.
void AddMediaBoxOriginFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddMediaBoxOriginCheck(GpetVisitorList& checks, const GmProfile& profile);
