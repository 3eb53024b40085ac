/*
 * Keeps a moment as UTC seconds since 1970 plus an offset in minutes, and converts it to and from
 * calendar fields and PDF or ISO 8601 text. Constructors and parsers subtract the offset to get
 * UTC; Get adds it back, and the formatters all go through Get. The calendar arithmetic is done
 * here on day numbers, without the C library's time zone.
 */
#include "GDateTime.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end and needs no special case;
    // January and February belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399. An era is 400 years, or
    // 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. For that date era is 4 and
    // doe 135080, and 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0: 9 is December, while 10 and 11 are January and February of
    // the next calendar year, hence the added year below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
}  // namespace

GDateTime::GDateTime(bool now) {
    if (!now) return;
    time_t t = std::time(nullptr);
    struct tm local;
    localtime_r(&t, &local);
    fUtc = static_cast<int64_t>(t);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time in force at that
    // moment.
    fOffset = static_cast<int>(local.tm_gmtoff / 60);
    fValid = true;
}

GDateTime::GDateTime(int year, int month, int day, int hour, int minute, int second, int utcOffsetMinutes) {
    int64_t local = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second;
    // The fields are local time, so 12:00 with an offset of 120 is stored as 10:00 UTC.
    fUtc = local - utcOffsetMinutes * 60;
    fOffset = utcOffsetMinutes;
    fValid = true;
}

GDateTime GDateTime::FromUTCSeconds(int64_t seconds, int utcOffsetMinutes) {
    GDateTime t;
    t.fUtc = seconds;
    t.fOffset = utcOffsetMinutes;
    t.fValid = true;
    return t;
}

void GDateTime::Get(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    int64_t local = fUtc + fOffset * 60;
    // Rounds down so that times before 1970 keep a positive time of day: -1 gives day -1 and 86399
    // seconds left, which is 23:59:59 on 1969-12-31.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t rest = local - days * 86400;
    CivilFromDays(days, year, month, day);
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>((rest % 3600) / 60);
    second = static_cast<int>(rest % 60);
}

GBuffer GDateTime::GetAsPDFDateTime() const {
    int y, mo, d, h, mi, s;
    Get(y, mo, d, h, mi, s);
    char buf[64];
    if (fOffset == 0) {
        std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02dZ", y, mo, d, h, mi, s);
    } else {
        // The sign is printed on its own, so hours and minutes come from the absolute value: -90
        // gives -01'30'.
        int off = fOffset < 0 ? -fOffset : fOffset;
        std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", y, mo, d, h, mi, s,
                      fOffset < 0 ? '-' : '+', off / 60, off % 60);
    }
    return GBuffer(buf);
}

int GDateTime::SetFromPDFDateTime(const GBuffer& text) {
    const std::string& t = text.Str();
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (t.compare(i, 2, "D:") == 0) i += 2;
    // Reads exactly n digits at i. On failure neither i nor out changes, so the field keeps its
    // default.
    auto digits = [&](size_t n, int& out) -> bool {
        if (i + n > t.size()) return false;
        int v = 0;
        for (size_t k = 0; k < n; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(t[i + k]))) return false;
            v = v * 10 + (t[i + k] - '0');
        }
        out = v;
        i += n;
        return true;
    };
    int y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0, off = 0;
    if (!digits(4, y)) return 0;
    // Fields may be missing from the right: the chain stops at the first absent one, and "D:2024"
    // means midnight on 1 January.
    if (digits(2, mo) && digits(2, d) && digits(2, h) && digits(2, mi)) digits(2, s);
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return 0;
    // Without a sign, as with "Z" or no zone at all, the offset stays 0. The apostrophe is
    // optional, so +0130 and +01'30' both give 90.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        int sign = t[i] == '-' ? -1 : 1;
        ++i;
        int oh = 0, om = 0;
        if (digits(2, oh)) {
            if (i < t.size() && t[i] == '\'') ++i;
            digits(2, om);
        }
        off = sign * (oh * 60 + om);
    }
    *this = GDateTime(y, mo, d, h, mi, s, off);
    return 1;
}

GString GDateTime::GetAsISO8601() const {
    int y, mo, d, h, mi, s;
    Get(y, mo, d, h, mi, s);
    char buf[64];
    int off = fOffset < 0 ? -fOffset : fOffset;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", y, mo, d, h, mi, s,
                  fOffset < 0 ? '-' : '+', off / 60, off % 60);
    return GString(buf);
}

int GDateTime::SetFromISO8601(const GString& text) {
    int y = 0, mo = 1, d = 1, h = 0, mi = 0, s = 0, oh = 0, om = 0;
    char sign = '+';
    std::string t = text.GetUTF8();
    int n = std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &y, &mo, &d, &h, &mi, &s, &sign, &oh, &om);
    // The date is required, the time optional. A trailing "Z" is taken as the sign character and
    // ends the scan at 7 fields, so the offset stays 0.
    if (n < 3) return 0;
    int off = 0;
    if (n >= 8 && (sign == '+' || sign == '-')) off = (sign == '-' ? -1 : 1) * (oh * 60 + om);
    *this = GDateTime(y, mo, d, h, mi, s, off);
    return 1;
}

// The date is the local one: 23:30 UTC with an offset of 60 shows the next day.
GString GDateTime::GetDateAsString(bool, const GString&, const GString&) const {
    int y, mo, d, h, mi, s;
    Get(y, mo, d, h, mi, s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    return GString(buf);
}

// Local time on a 24-hour clock; without seconds they are cut off, not rounded, so 10:59:59 gives
// "10:59".
GString GDateTime::GetTimeAsString(bool withSeconds) const {
    int y, mo, d, h, mi, s;
    Get(y, mo, d, h, mi, s);
    char buf[32];
    if (withSeconds)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", h, mi);
    return GString(buf);
}
