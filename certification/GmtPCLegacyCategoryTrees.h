#pragma once
#include "GmtPCLegacyComparator.h"

// The comparison of one version-2 category whose key is on in both profiles: its checks one
// after the other, each gated by the check's state and severity and compared by its own tree
// of operators (built over the reference first, the candidate second). Null for a category
// that has no checks of its own (1006, 1027, 1034, 1035) or is no category.
GmtPCLegacyComparator::CategoryBuilder GetLegacyCategoryBuilder(long categoryKey);
