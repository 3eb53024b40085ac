#pragma once
#include <charconv>
#include <cmath>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

// A real number object written as QPDFObjectHandle::newReal(value, places) writes it: fixed
// notation with the given decimal places (six for none), trailing zeros and a bare point
// dropped. The font fixes write a number for every code of a font; this makes the same text
// without the stream and locale set-up qpdf's formatter pays for each. Values the fixed
// notation cannot hold in the buffer, and those that are not finite, go to qpdf itself.
inline QPDFObjectHandle GOVNewReal(double value, int places) {
    const int decimals = places <= 0 ? 6 : places;
    // Whole numbers (most widths) print as the integer with its sign ("-0" for minus zero):
    // the zeros after the point are all dropped.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        char text[24];
        char* end = text + sizeof text;
        char* at = end;
        unsigned long long magnitude = static_cast<unsigned long long>(std::fabs(value));
        do {
            *--at = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (std::signbit(value)) *--at = '-';
        return QPDFObjectHandle::newReal(std::string(at, end));
    }
    if (std::isfinite(value)) {
        char text[400];
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        if (written.ec == std::errc()) {
            std::string out(text, written.ptr);
            while (out.size() > 1 && out.back() == '0') out.pop_back();
            if (out.size() > 1 && out.back() == '.') out.pop_back();
            return QPDFObjectHandle::newReal(out);
        }
    }
    return QPDFObjectHandle::newReal(value, places);
}
