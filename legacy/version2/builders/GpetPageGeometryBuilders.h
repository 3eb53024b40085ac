#pragma once

class GmProfile;
class GpetVisitorList;

// The page-geometry builders of version-2 profiles (key 1004): page orientation (check key
// 7002, fix key 7306), fit to columns (7006, 7311), fit to rows (7009, 7312), pages of the
// same size (7001, 7300) and page size (7003, 7309). Each fix needs its check key as well;
// each check is built whether or not its fix is.
void AddPageOrientationFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddFitToColumnsFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddFitToRowsFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddSamePageSizeFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddPageSizeFix(GpetVisitorList& fixes, const GmProfile& profile);
void AddPageOrientationCheck(GpetVisitorList& checks, const GmProfile& profile);
void AddFitToColumnsCheck(GpetVisitorList& checks, const GmProfile& profile);
void AddFitToRowsCheck(GpetVisitorList& checks, const GmProfile& profile);
void AddSamePageSizeCheck(GpetVisitorList& checks, const GmProfile& profile);
void AddPageSizeCheck(GpetVisitorList& checks, const GmProfile& profile);
