#pragma once

class GpetVisitorList;

// The object selection of the spot-colour items: objects in a page region when the item
// restricts itself to one, everything otherwise.
namespace GpetSpotRegion {
// The region relation of a page-region setting 0..4 (1 for any other setting).
long RegionCode(long setting);
// Appends GOVSelectInRegion (region code, content, annotations) when restricted, otherwise
// a new selection of everything.
void AppendSelection(GpetVisitorList& list, bool restricted, long setting);
}  // namespace GpetSpotRegion
