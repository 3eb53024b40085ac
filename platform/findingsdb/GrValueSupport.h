#pragma once
#include <cstdint>
#include <string_view>

#include "GBuffer.h"
#include "GString.h"
#include "GrValue.h"

class GrReportItem;

// Text forms of finding values and typed reads of an item's values.
//
// ToString styles (precision -1 means "as needed"):
//  -1 the natural text: booleans "true"/"false", integers in decimal, reals with up to
//     six significant digits, texts and names as they are, bytes as text, ranges (of
//     page indexes) as page numbers from 1 ("1-3,7"), lists joined with ", ", rectangles "left bottom right top",
//     colour spaces by family and name, file information by its DI path, ink coverage as its area
//   0 integers: numbers rounded to whole numbers
//   1 reals with `precision` decimals (2 when -1)
//   2 lists joined with ", " (each element in style -1 with the precision)
//   3 booleans as "yes"/"no"
//   4 percentages: the number times 100 with `precision` decimals and "%"
//   5 lists of numbers joined with " x " with `precision` decimals ("300 x 300")
class GrValueSupport {
public:
    static GString ToString(const GrValue& value, int32_t style, int32_t precision);
    // The natural text (style -1, precision -1) of a boolean, an integer, a real or a
    // rectangle, written into room: it is ASCII. False for values of other kinds (room is
    // then not used).
    struct Room {
        char text[256];
    };
    static bool NaturalNumberText(const GrValue& value, Room& room, std::string_view& text);
    // A value of an item's object (index; -1 for the constants) as text / bytes; empty
    // when absent.
    static GString GetStringValue(const GrReportItem& item, const GName& name, int32_t index);
    static GBuffer GetBufferValue(const GrReportItem& item, const GName& name, int32_t index);
    static bool HasValue(const GrReportItem& item, const GName& name, int32_t index);
};
