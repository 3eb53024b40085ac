#pragma once
#include <cstdint>
#include <ctime>

#include "GString.h"

// A point in time with the local offset from UTC in minutes.
class GDateTime {
public:
    GDateTime() = default;
    // now = true: the current time.
    explicit GDateTime(bool now);
    GDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int utcOffsetMinutes = 0);

    bool IsValid() const { return fValid; }
    // Seconds since 1970-01-01 UTC.
    int64_t GetUTCSeconds() const { return fUtc; }
    int GetUTCOffsetMinutes() const { return fOffset; }
    static GDateTime FromUTCSeconds(int64_t seconds, int utcOffsetMinutes = 0);

    // "D:YYYYMMDDHHmmSS+HH'mm'"
    GBuffer GetAsPDFDateTime() const;
    // Reads a PDF date; returns 1 on success, 0 when the text is not a date (the value stays).
    int SetFromPDFDateTime(const GBuffer& text);
    // "YYYY-MM-DDTHH:MM:SS+HH:MM"
    GString GetAsISO8601() const;
    int SetFromISO8601(const GString& text);
    // "YYYY-MM-DD" and "HH:MM:SS" in the time's own offset (formats: empty means these defaults).
    GString GetDateAsString(bool longForm = false, const GString& format = GString(),
                            const GString& sep = GString()) const;
    GString GetTimeAsString(bool withSeconds = true) const;

    void Get(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

    bool operator==(const GDateTime& o) const { return fValid == o.fValid && fUtc == o.fUtc; }
    bool operator!=(const GDateTime& o) const { return !(*this == o); }
    bool operator<(const GDateTime& o) const { return fUtc < o.fUtc; }
    bool operator>(const GDateTime& o) const { return fUtc > o.fUtc; }

private:
    int64_t fUtc = 0;
    int fOffset = 0;
    bool fValid = false;
};
