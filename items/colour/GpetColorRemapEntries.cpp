/*
 * Builds remap tables entry by entry and turns a finished table into a change visitor. The public
 * builders rest on two private helpers, which create an entry, put it into the table and return it
 * for further settings. Entries take effect in the order they are added, so callers put special
 * cases first and an end entry last.
 */
#include "GpetColorRemapEntries.h"

#include <memory>

#include "GOColor.h"
#include "GOObjectFactory.h"
#include "GOVChangeColorRemap.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace GpetRemap {
namespace {
// The table holds a bare pointer and does not free it by itself, so each filled table must end in
// one of the appending functions.
GOVColorRemapData* Add(GTable<GOVColorRemapData*>& table, long from) {
    auto* entry = new GOVColorRemapData;
    entry->SetFrom(from);
    table.Add(entry);
    return entry;
}
}  // namespace

GOVColorRemapData* Space(GTable<GOVColorRemapData*>& table, long space) {
    GOVColorRemapData* entry = Add(table, GOVColorRemapData::kFromColorSpace);
    entry->SetFromSpace(space);
    return entry;
}

GOVColorRemapData* SpaceToSpace(GTable<GOVColorRemapData*>& table, long space, long toSpace) {
    GOVColorRemapData* entry = Space(table, space);
    entry->SetTo(GOVColorRemapData::kToColorSpace);
    entry->SetToSpace(toSpace);
    return entry;
}

GOVColorRemapData* SpaceUnchanged(GTable<GOVColorRemapData*>& table, long space) {
    GOVColorRemapData* entry = Space(table, space);
    entry->SetTo(GOVColorRemapData::kToUnchanged);
    return entry;
}

namespace {
// An entry from a special colour kind (its range including ICC-based colour) to the given target.
GOVColorRemapData* Special(GTable<GOVColorRemapData*>& table, long special, long to) {
    GOVColorRemapData* entry = Add(table, GOVColorRemapData::kFromSpecial);
    entry->SetSpecial(special);
    entry->SetSpecialColorRangeIncludesICC(true);
    entry->SetTo(to);
    return entry;
}
}  // namespace

GOVColorRemapData* SpecialToColor(GTable<GOVColorRemapData*>& table, long special, const GOColorSpec& color) {
    GOVColorRemapData* entry = Special(table, special, GOVColorRemapData::kToColor);
    entry->SetToColor(color);
    return entry;
}

GOVColorRemapData* SpecialToSpace(GTable<GOVColorRemapData*>& table, long special, long toSpace) {
    GOVColorRemapData* entry = Special(table, special, GOVColorRemapData::kToColorSpace);
    entry->SetToSpace(toSpace);
    return entry;
}

GOVColorRemapData* EndToSpace(GTable<GOVColorRemapData*>& table, long toSpace) {
    GOVColorRemapData* entry = Add(table, GOVColorRemapData::kFromEnd);
    entry->SetTo(GOVColorRemapData::kToColorSpace);
    entry->SetToSpace(toSpace);
    return entry;
}

// In DeviceGray 0 is black and 1 is white, so this is full black.
GOColorSpec GreyZero() {
    return GOColorSpec(GOObjectFactory::GetDeviceGraySpace(), GOTintValue(0));
}
// Full black ink alone, without cyan, magenta or yellow.
GOColorSpec CMYKBlack() {
    return GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(), GOCMYKValue(0, 0, 0, 1));
}
}  // namespace GpetRemap

void GpetAppendColorRemap(GTable<GOVColorRemapData*>& table, GpetVisitorList& list, bool logging) {
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVChangeColorRemap>(table, GOVChangeColorRemap::kConvertContentAndImages));
    // Runs only after the change has been built from the table. Pointers returned by the builders
    // dangle from here on, and the emptied table can be filled again.
    while (!table.IsEmpty()) {
        delete table.Last();
        table.RemoveAt(table.GetCount() - 1);
    }
}
