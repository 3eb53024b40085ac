/*
 * Turns values of many kinds into text and reads an item's values by name. ToString first tries
 * the asked style; where the value's kind does not fit it, control falls out of the first switch
 * into the second, which writes the natural form by kind. Lists and rectangle lists come back into
 * ToString for their elements. NaturalNumberText is the way without a GString for plain numbers,
 * and has to give the same characters as ToString with style and precision -1, so change the two
 * together. Nothing is kept between calls.
 */
#include "GrValueSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GrReportItem.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {
GString Fixed(double v, int32_t decimals) {
    // Decimals are limited to 0..12; a negative count means not given and becomes 2, so 1.5 gives
    // "1.50".
    if (decimals < 0) decimals = 2;
    if (decimals > 12) decimals = 12;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), v);
    return GString(text);
}
// As printf's "%g" writes it (six significant digits, in the C locale), which the shortest
// general form of to_chars with that precision is by definition, at a fraction of the cost
// (reports write many numbers).
std::string_view NaturalText(double v, GrValueSupport::Room& room) {
    // The last byte of the room is held back for the closing zero, which Natural needs because it
    // reads room.text as a C string.
    const auto end = std::to_chars(room.text, room.text + sizeof room.text - 1, v, std::chars_format::general, 6);
    if (end.ec != std::errc()) {
        const int n = std::snprintf(room.text, sizeof room.text, "%g", v);
        return std::string_view(room.text, n < 0 ? 0 : std::min(size_t(n), sizeof room.text - 1));
    }
    *end.ptr = '\0';
    // The view points into the caller's room, so it holds until the room is written again or goes
    // away.
    return std::string_view(room.text, size_t(end.ptr - room.text));
}
GString Natural(double v) {
    GrValueSupport::Room room;
    NaturalText(v, room);
    return GString(room.text);
}
// Elements are written by ToString, so a list within a list is joined into the same text: 1 and
// the list 2, 3 give "1, 2, 3".
GString Join(const std::vector<GrValue>& list, const char* sep, int32_t style, int32_t precision) {
    GString text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += GString(sep);
        text += GrValueSupport::ToString(list[i], style, precision);
    }
    return text;
}
}  // namespace

GString GrValueSupport::ToString(const GrValue& value, int32_t style, int32_t precision) {
    switch (style) {
        case 0:
            // llround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
            if (value.GetType() == GrValue::eInt || value.GetType() == GrValue::eReal)
                return GString(static_cast<long>(std::llround(value.GetReal())));
            break;
        case 1:
            if (value.GetType() == GrValue::eInt || value.GetType() == GrValue::eReal)
                return Fixed(value.GetReal(), precision);
            break;
        case 2:
            if (value.GetType() == GrValue::eList) return Join(value.GetList(), ", ", -1, precision);
            break;
        case 3:
            if (value.GetType() == GrValue::eBool) return GString(value.GetBool() ? "yes" : "no");
            break;
        case 4:
            // Without a precision this style uses no decimals, not the two that Fixed would take:
            // 0.256 becomes 25.6 and then "26%".
            if (value.GetType() == GrValue::eInt || value.GetType() == GrValue::eReal)
                return Fixed(value.GetReal() * 100, precision < 0 ? 0 : precision) + GString("%");
            break;
        case 5:
            if (value.GetType() == GrValue::eList) {
                GString text;
                const auto& list = value.GetList();
                for (size_t i = 0; i < list.size(); ++i) {
                    if (i) text += GString(" x ");
                    text += precision < 0 ? Natural(list[i].GetReal()) : Fixed(list[i].GetReal(), precision);
                }
                return text;
            }
            if (value.GetType() == GrValue::eInt || value.GetType() == GrValue::eReal)
                return precision < 0 ? Natural(value.GetReal()) : Fixed(value.GetReal(), precision);
            break;
        default:
            break;
    }

    switch (value.GetType()) {
        case GrValue::eNone:
            return GString();
        case GrValue::eBool:
            return GString(value.GetBool() ? "true" : "false");
        case GrValue::eInt:
            return GString(static_cast<long>(value.GetInt()));
        case GrValue::eReal:
            return precision < 0 ? Natural(value.GetReal()) : Fixed(value.GetReal(), precision);
        case GrValue::eString:
        case GrValue::eName:
        case GrValue::eBuffer:
            return value.GetString();
        case GrValue::eRange:
            return value.GetRange().ToString(1);
        case GrValue::eList:
            return Join(value.GetList(), ", ", -1, precision);
        case GrValue::eRect: {
            // Rectangles ignore the precision; their sides are written in the natural form, as
            // NaturalNumberText does.
            GRect r = value.GetRect();
            return Natural(r.left) + GString(" ") + Natural(r.bottom) + GString(" ") + Natural(r.right) + GString(" ") +
                   Natural(r.top);
        }
        case GrValue::eRectList: {
            GString text;
            for (const GRect& r : value.GetRectList()) {
                if (!text.IsEmpty()) text += GString(", ");
                text += ToString(GrValue(r), -1, precision);
            }
            return text;
        }
        case GrValue::eColorSpace:
            return value.GetColorSpace()->ToString();
        case GrValue::eColorSpaceTable: {
            GString text;
            for (const auto& cs : value.GetColorSpaceTable()) {
                // The comma depends on the text so far, not on the position, so empty entries at
                // the front leave no stray separator.
                if (!text.IsEmpty()) text += GString(", ");
                text += cs.ToString();
            }
            return text;
        }
        case GrValue::eFileInfo:
            return value.GetFileInfo()->GetDIPath();
        case GrValue::eInkCoverage:
            return GrValueInkCoverage::FormatAreaWithUnit(value.GetInkCoverage()->GetArea());
    }
    return GString();
}

// For a boolean the view points at a literal, otherwise into room. Read the text by the view's
// length: the integer and rectangle forms put no closing zero.
bool GrValueSupport::NaturalNumberText(const GrValue& value, Room& room, std::string_view& text) {
    switch (value.GetType()) {
        case GrValue::eBool:
            text = value.GetBool() ? "true" : "false";
            return true;
        case GrValue::eInt: {
            // As GString(long) writes it.
            const auto end = std::to_chars(room.text, room.text + sizeof room.text, static_cast<long>(value.GetInt()));
            text = std::string_view(room.text, size_t(end.ptr - room.text));
            return true;
        }
        case GrValue::eReal:
            text = NaturalText(value.GetReal(), room);
            return true;
        case GrValue::eRect: {
            // "left bottom right top", each as a real.
            const GRect r = value.GetRect();
            size_t size = 0;
            for (const double v : {r.left, r.bottom, r.right, r.top}) {
                // NaturalText writes from the start of its room and adds a zero, so each side gets
                // a room of its own before it is copied behind the others. A side has at most 13
                // characters ("-1.23457e-308"), so four with three spaces need 55 of the 256.
                Room one;
                const std::string_view part = NaturalText(v, one);
                if (size != 0) room.text[size++] = ' ';
                std::memcpy(room.text + size, part.data(), part.size());
                size += part.size();
            }
            text = std::string_view(room.text, size);
            return true;
        }
        default:
            return false;
    }
}

GString GrValueSupport::GetStringValue(const GrReportItem& item, const GName& name, int32_t index) {
    int32_t validity = 0;
    const GrValue* v = item.GetValue(name, index, validity);
    if (!v) return GString();
    // Texts go out directly; other kinds take the natural form. The validity that GetValue reports
    // is not looked at, here or in the two reads below.
    if (v->GetType() == GrValue::eString || v->GetType() == GrValue::eName || v->GetType() == GrValue::eBuffer)
        return v->GetString();
    return ToString(*v, -1, -1);
}

GBuffer GrValueSupport::GetBufferValue(const GrReportItem& item, const GName& name, int32_t index) {
    int32_t validity = 0;
    const GrValue* v = item.GetValue(name, index, validity);
    return v ? v->GetBuffer() : GBuffer();
}

bool GrValueSupport::HasValue(const GrReportItem& item, const GName& name, int32_t index) {
    int32_t validity = 0;
    return item.GetValue(name, index, validity) != nullptr;
}
