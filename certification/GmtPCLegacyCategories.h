#pragma once
#include <map>
#include <vector>

// The check keys of each version-2 category key, in order: the checks that decide whether a
// category of an older profile is in use. Categories 1006, 1027, 1034 and 1035 have no entry.
// Built once, never changed.
const std::map<long, std::vector<long>>& LegacyCategoryCheckKeys();
