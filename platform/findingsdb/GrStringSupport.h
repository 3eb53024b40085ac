#pragma once
#include <cstdint>
#include <vector>

#include "GString.h"

// Small text helpers of report writers. Yes/no and on/off texts come from the string
// pool when it holds them (ids 45040 "yes", 45041 "no") and fall back to English.
class GrStringSupport {
public:
    static GString BoolToYesNo(bool value);
    static GString BoolToOnOff(bool value);
    // "+" for true, "-" for false.
    static GString BoolToSign(bool value);
    // state 2 -> yesText, 0 -> noText, anything else -> otherText.
    static GString TriStateToString(int32_t state, const GString& yesText, const GString& noText,
                                    const GString& otherText);
    // A PDF date text ("D:20240102103000+01'00'") as a readable date and time, in UTC when
    // utc is true ("2024-01-02 09:30:00") or in its own offset otherwise
    // ("2024-01-02 10:30:00 +01:00"). Returns an empty text for a text that is not a date.
    static GString GetHumanReadableDateTime(const GString& pdfDate, bool utc);
    // Appends the symbol of the default unit (" pt").
    static void AppendDefaultUnitSymbol(GString& text);
    // Numbers joined: open + n1 + separator + n2 … + close, each with `decimals` decimals.
    static GString NumberTableToString(const std::vector<double>& numbers, const GString& open,
                                       const GString& separator, const GString& close, int32_t decimals);
};
