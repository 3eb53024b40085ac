#pragma once
#include <cstdint>

class GmProfile;

// The rows of the output-condition table the key migration fills keys from.
constexpr long kLegacyOutputConditionCount = 9;
// The identifier of a row; null for a row outside the table.
const char* GetLegacyOutputCondition(long row);

// Rewrites the PDF/X version keys 39000…39003 of a profile of key-set level 10 or later.
void RepairVersion2PDFXVersionKeys(GmProfile& profile);
// Brings the keys up to key-set level 15. Raises GException for a profile that is not of
// major version 2.
void MigrateVersion2ProfileKeys(GmProfile& profile);
// Fills the older keys from the newer ones for the given key-set level, records the lowest
// minor version the settings need and removes keys outside the level.
void StampVersion2MinorVersion(GmProfile& profile, long level);
// Writes the factory defaults of a version-2 profile. Raises GException (writing nothing)
// for a profile that is not of major version 2.
void SetVersion2FactoryDefaults(GmProfile& profile);
// Removes every key that the key set of the level does not define.
void RemoveKeysOutsideKeyLevel(GmProfile& profile, long level);
