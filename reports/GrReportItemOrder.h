#pragma once
#include <cstdint>

class GrReportItem;

// The one order of report items: critical failures, errors, other failures and
// warnings, sign-offs, fixes, then the information categories. A strict weak order.
int32_t GetReportCategoryOrder(int32_t category);
int32_t GetWarningLevelOrder(int32_t level);
// True when a sorts before b.
bool CompareReportItems(const GrReportItem* a, const GrReportItem* b);
