#pragma once
#include <cstdint>

class GmProfile;
class GOVTable;

// Entry points for profiles of the older key-value formats (major versions 1 and 2).

// 0 built; 1 a version-2 profile above the version limit or with an embedded action list
// that cannot be turned into visitors; 2 no profile or a key value a builder cannot map;
// 3 another major version (the table is left as it was).
long BuildLegacyVisitorTable(GOVTable& table, GmProfile* profile);
long BuildVersion2VisitorTable(GOVTable& table, GmProfile& profile);
bool CheckLegacyProfileSyntax(GmProfile* profile, bool checkSyntax);
bool CheckVersion2ProfileSyntax(GmProfile* profile, bool checkSyntax);

// The profile's version is not above the highest readable legacy version (2.15).
bool IsLegacyVersionSupported(const GmProfile& profile);
void SetLegacyVersionLimit(int32_t major, int32_t minor);
void GetLegacyVersionLimit(int32_t& major, int32_t& minor);

// Repairs the PDF/X version keys, then migrates the keys to key-set level 15.
void UpdateVersion2Profile(GmProfile& profile);
// Stamps a version-2 profile for key-set level 15.
void UpgradeLegacyProfileMinorVersion(GmProfile& profile);
// Converts a version-1 profile to version 2 in place (other versions are left alone). The
// conversion is installed by the version-1 support; without it the profile stays as it is.
void ConvertLegacyProfileToVersion2(GmProfile& profile);
using GpetVersion1Converter = void (*)(GmProfile& profile);
void SetVersion1ProfileConverter(GpetVersion1Converter converter);

bool LegacyProfileAllowsBinaryStreams(const GmProfile& profile);
// One bit per kind of inform visitor the profile leaves off: 8 fonts, 4 images, 2 colours,
// 1 OPI; 0 for version 1, -1 for other versions.
int32_t GetLegacyInformExclusionMask(const GmProfile& profile);
// The key's value when it is 2 or 3; otherwise 1.
long GetVersion1CheckLevel(const GmProfile& profile, long key);

// The version-1 builder and informs, installed by the version-1 support. Without them a
// version-1 profile builds an empty table (result 0).
struct GpetVersion1Builders {
    void (*buildVisitors)(GOVTable& table, GmProfile& profile) = nullptr;
    void (*addInformVisitors)(GOVTable& table, GmProfile& profile) = nullptr;
    bool (*areProfilesEqual)(GmProfile& first, GmProfile& second) = nullptr;
};
void SetVersion1Builders(const GpetVersion1Builders& builders);
const GpetVersion1Builders& GetVersion1Builders();

// Installs the older-profile operations into the profile framework's hooks; called by the
// engine's start.
void InstallLegacyProfileSupport();
