#pragma once
#include "GContainers.h"
#include "GOVColorRemapData.h"

class GOColorSpec;
class GpetVisitorList;

// Builders of the colour-remap entries that the colour items put into their tables
// (GOVColorRemapData.h says what the codes mean). Each returns the new entry, which the
// table owns until AddColorRemapFix or GpetAppendColorRemap deletes it.
namespace GpetRemap {
// Colour of one colour space, without a target (it stays as it is).
GOVColorRemapData* Space(GTable<GOVColorRemapData*>& table, long space);
// Colour of one colour space converted into another.
GOVColorRemapData* SpaceToSpace(GTable<GOVColorRemapData*>& table, long space, long toSpace);
// Colour of one colour space left unchanged (later entries do not look at it).
GOVColorRemapData* SpaceUnchanged(GTable<GOVColorRemapData*>& table, long space);
// Colour of a special range (ICC-based colour included) replaced by one colour, or
// converted into a space.
GOVColorRemapData* SpecialToColor(GTable<GOVColorRemapData*>& table, long special, const GOColorSpec& color);
GOVColorRemapData* SpecialToSpace(GTable<GOVColorRemapData*>& table, long special, long toSpace);
// The end entry converting every other colour into a space.
GOVColorRemapData* EndToSpace(GTable<GOVColorRemapData*>& table, long toSpace);

// The two colours of the colour items: grey 0 and CMYK (0, 0, 0, 1).
GOColorSpec GreyZero();
GOColorSpec CMYKBlack();
}  // namespace GpetRemap

// Appends one colour-remap fix (convert state 2, logging as given) over the table as it is,
// without an end entry of its own, then deletes the entries and empties the table.
void GpetAppendColorRemap(GTable<GOVColorRemapData*>& table, GpetVisitorList& list, bool logging);
