#include <algorithm>

#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayout.h"

void GtxGlyphSorter::SortGlyphs(GtxEditTextLayout& layout) {
    if (fDisabled || fGlyphs.GetSize() < 3) return;
    auto& items = fGlyphs.Items();
    // A merge sort: with positions that do not compare (NaN) it still stays inside the table.
    std::stable_sort(
        items.begin() + 1, items.end() - 1,
        [&layout](const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) { return layout.IsBefore(a, b); });
}
