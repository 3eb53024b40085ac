// The text groups the find tool searches: the text objects of one line of a page, in reading
// order, with the line's direction and alignment.
#pragma once

#include <cstdint>
#include <memory>

#include "GContainers.h"

class GOTextBase;
class GtxTextInfoReport;

struct GtxFindTextGroup {
    GTable<GOTextBase*> texts;
    double angle = 0;       // radians, counter-clockwise
    int32_t alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified
};
using GtxFindTextGroupPtr = std::shared_ptr<GtxFindTextGroup>;
using GtxFindTextGroupTable = GTable<GtxFindTextGroupPtr>;

// Groups gathered items into lines: items of one direction (within 0.1 radians) whose
// baselines lie within a quarter of the smaller em of each other form a line, ordered along
// the baseline; a gap wider than 1.5 em splits it (columns side by side). Lines come top down
// and, on one height, left to right. Lines of white space only are part of the result as well,
// so `blankLines` adds nothing here. Items with positions that are not finite are left out.
void GtxCollectTextLineGroups(const GtxTextInfoReport& items, bool blankLines, GtxFindTextGroupTable& out);
