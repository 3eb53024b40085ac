#pragma once
#include <initializer_list>

#include "GContainers.h"
#include "GStringPool.h"

class GOPDFDict;
class GmProfile;
class GpetProfileItem;

// Helpers of the page items.

// A page box kind 0..4 of the profile as the document model's page box type; other kinds
// give the media box (1).
long GpetPageBoxTypeOfKind(long kind);

// The page box type the profile's general settings choose: that of the page box kind (6011)
// of its one general item; the media box (1) when it has none or several, or when the
// general item does not load.
long GpetProfilePageBoxType(GmProfile* profile);

// The transform type of a page box change: 6 when the selector is 0, else by the page box
// kind (0 4, 1 5, 2 2, 3 3, 4 1, others 0).
long GpetPageTransformType(long selector, long kind);

// The fix flag (6018) of the profile's first page size item; false without one, or when it
// does not load.
bool GpetPageSizeFixIsOn(GmProfile* profile);

// The value of a choice setting: the value at the setting's place in the list, the fallback for
// a setting outside it.
long GpetChoiceValue(long setting, std::initializer_list<long> values, long fallback);

// The comparisons of a limit that may count only objects on a number of plates: the limit under
// valueKey, the plate mode under plateModeKey and the number of plates under platesKey. Equal
// with the same limit and mode and, in plate mode, the same number; at least as strict with a
// larger limit (it flags more objects: those below it), or in plate mode on both sides with a
// limit at least as large, no more plates and not equal.
bool GpetPlateLimitEqual(const GpetProfileItem& item, const GpetProfileItem& other, long valueKey, long plateModeKey,
                         long platesKey);
bool GpetPlateLimitAtLeastAsStrict(const GpetProfileItem& item, const GpetProfileItem& other, long valueKey,
                                   long plateModeKey, long platesKey);

// A summary line by string id, appended to the lines.
void GpetPageLine(GTable<GLngString>& lines, long id);

// The fix lines of a page resize's scaling: the scaling line, then the page box it scales by
// when the selector is not 0, or the line of no box.
void GpetPageScalingLines(GTable<GLngString>& lines, long scaleSelector, long transformBox);

// A length as summary text, and summary lines holding a whole number or a length.
GString GpetMeasurementText(double value);
GLngString GpetNumberLine(long value);
GLngString GpetMeasurementLine(double value);
