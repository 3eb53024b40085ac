#pragma once
#include <cstdint>

#include "GContainers.h"

class GmProfile;

// The key model of version-2 profiles: every setting is a text under a numeric key.
//   2000  non-zero: fixes are off (the profile only reports)
//   2001  non-zero: change visitors log what they fix
//   2002…2005, 38010, 38011  inform visitors wanted
//   2100  key-set level (minor version of the key set that last wrote the profile)
//   38100 non-zero: sign-off is off for every check
//   1000…1035 categories; the 156 check keys with their error keys; sign-off keys 100000 + row.
namespace GpetLegacyKey {
constexpr long kFixesOff = 2000;
constexpr long kLogFixes = 2001;
constexpr long kKeySetLevel = 2100;
constexpr long kSignOffOff = 38100;
constexpr long kFirstSignOffKey = 100000;
constexpr long kNoSignOffKey = 99999;
}  // namespace GpetLegacyKey

// Lookups in the check-key table (no profile needed).
// The error key of a check key; 0 when the key is not a check key.
long GetLegacyErrorKey(long key);
// 100000 + the check key's row; 99999 when the key is not a check key.
long GetLegacySignOffKey(long key);
// The row of a check key, -1 when absent.
long GetLegacyCheckRow(long key);
bool IsLegacyCheckKey(long key);
// The check key of the first row with that error key; -1 when none.
long GetLegacyCheckKeyForErrorKey(long errorKey);
// The number of rows (156).
long GetLegacyCheckKeyCount();
// The lookup structures, built on first use and kept for the life of the process.
const GDict<long, long>& GetLegacyCheckRowDictionary();
const GTable<long>& GetLegacyCheckKeyList();

// Key readers: a missing or empty key reads as 0.
int32_t GetLegacyInt(const GmProfile& profile, long key);
bool GetLegacyFlag(const GmProfile& profile, long key);
double GetLegacyReal(const GmProfile& profile, long key);
// The warning level of a check: error key 0 gives 2 (warning), 1 gives 3 (error), else 1.
long GetLegacyWarningLevel(const GmProfile& profile, long key);
// False when key 38100 is set; otherwise whether the check's sign-off key holds exactly 1.
bool IsLegacySignOffAllowed(const GmProfile& profile, long key);
// The severity of a check for the profile comparison: 2 when its error key holds 0,
// otherwise 1 when its sign-off key holds 1, else 0.
long GetLegacySeverity(const GmProfile& profile, long key);
