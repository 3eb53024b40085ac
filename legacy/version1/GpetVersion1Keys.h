#pragma once
#include <cstdint>

#include "GGeometry.h"

class GmProfile;
class GString;

// The key model of version-1 profiles: a flat set of numeric keys, each check or fix chosen
// by one key whose value also says how its findings count.
//   check         2 warning, 3 error; any other value: off
//   check or fix  2 and 3 as a check; 4 fix and log; 5 fix without logging; else nothing
//   fix           1 no fix; 2 fix and log; any other value (a missing key too): fix silently
//   fix above 1   1 or less no fix; 2 fix and log; above 2 fix silently
//   level         GetVersion1CheckLevel: 2 or 3 as stored, 1 (off) for anything else
// Font substitution pairs lie under 200000 + 2i (font) and 200001 + 2i (replacement); the
// list ends at the first i whose font key does not exist.
namespace GpetVersion1Key {
constexpr long kFirstFontPair = 200000;
}  // namespace GpetVersion1Key

// The key as a signed 32-bit integer (0 when missing or not a number).
int32_t GetVersion1Int(const GmProfile& profile, long key);
// The key as a real number (0 when missing or not a number).
double GetVersion1Real(const GmProfile& profile, long key);
// Whether the value of a check key asks for the check (2 or 3).
inline bool IsVersion1Check(long value) {
    return value == 2 || value == 3;
}
// Whether the value of a check-or-fix key asks for the fix (4 or 5).
inline bool IsVersion1Fix(long value) {
    return value == 4 || value == 5;
}

// A size stored as text: two numbers, width then height, separated by blanks, a comma, a
// semicolon or an "x" ("595 842", "595.3,841.9", "210x297"). Text that does not hold two
// finite numbers gives the empty size (0, 0).
GSizeBase<double> ParseVersion1Size(const GString& text);
