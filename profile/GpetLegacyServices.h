#pragma once

class GmProfile;
class GOVTable;

// The keys of a version-2 profile's action lists, which its upgrade reads as well: the switch of
// the action-list category and the two sections of lists, run before the checks' own visitors
// (changes) and after them (checks).
namespace GpetVersion2ActionListKey {
constexpr long kCategory = 1034;
constexpr long kBeforeSection = 36100;
constexpr long kAfterSection = 36101;
}  // namespace GpetVersion2ActionListKey

// What the profile framework asks of the support for older profiles (major versions 1 and
// 2). That support sits above this library and installs its operations at its start; until
// it has, older profiles are answered as not supported and their keys cannot be imported.
struct GpetLegacyServices {
    // Appends the visitors of a version-1 or version-2 profile: 0 built, 2 no profile,
    // 3 another major version.
    long (*buildLegacyVisitorTable)(GOVTable& table, GmProfile* profile) = nullptr;
    bool (*checkLegacyProfileSyntax)(GmProfile* profile, bool checkSyntax) = nullptr;
    bool (*legacyProfileAllowsBinaryStreams)(GmProfile* profile) = nullptr;
    // The error key (0 when none) and sign-off key (99999 when none) of a version-2 check key.
    long (*getLegacyErrorKey)(long key) = nullptr;
    long (*getLegacySignOffKey)(long key) = nullptr;
    // Brings a profile of major version 2 up to date in place (key repairs, then the keys of
    // the latest version-2 minor).
    void (*updateVersion2Profile)(GmProfile& profile) = nullptr;
    // Compares two profiles of the same major version 1 or 2: the candidate equals the
    // reference, and the candidate is at least as strict as the reference.
    void (*compareLegacyProfiles)(GmProfile* candidate, GmProfile* reference, bool& equal,
                                  bool& atLeastAsStrict) = nullptr;
    // Brings the keys of a version-2 profile up to the latest version-2 minor (raises
    // GException for another major version).
    void (*migrateVersion2ProfileKeys)(GmProfile& profile) = nullptr;
    // Converts a version-1 profile to version 2 in place (other versions are left alone).
    void (*convertVersion1Profile)(GmProfile& profile) = nullptr;
    // The profile's version is not above the highest readable older version.
    bool (*isLegacyVersionSupported)(const GmProfile& profile) = nullptr;
    // What the comparison asks besides: the severity of a version-2 check (0 error, 1 error
    // that may be signed off, 2 warning) and whether two version-1 profiles are equal.
    long (*getLegacySeverity)(const GmProfile& profile, long checkKey) = nullptr;
    bool (*areVersion1ProfilesEqual)(GmProfile& first, GmProfile& second) = nullptr;
};

void GpetSetLegacyServices(const GpetLegacyServices& services);
const GpetLegacyServices& GpetGetLegacyServices();

// The installed operations, or the answers of a build without older-profile support:
// BuildLegacyVisitorTable gives 1 (not supported), the syntax check false, binary streams
// allowed; the key lookups raise GException.
long GpetBuildLegacyVisitorTable(GOVTable& table, GmProfile* profile);
bool GpetCheckLegacyProfileSyntax(GmProfile* profile, bool checkSyntax);
bool GpetLegacyProfileAllowsBinaryStreams(GmProfile* profile);
long GpetGetLegacyErrorKey(long key);
long GpetGetLegacySignOffKey(long key);
// Without older-profile support a version-2 profile stays as it is (the configuration then
// reports it as a profile version it cannot run).
void GpetUpdateVersion2Profile(GmProfile& profile);
// The key migration of version-2 profiles and the version-1 conversion; both raise
// GException without older-profile support.
void GpetMigrateVersion2ProfileKeys(GmProfile& profile);
void GpetConvertVersion1Profile(GmProfile& profile);
// Without older-profile support no older version is supported, severities cannot be read
// (GException) and version-1 profiles are never equal.
bool GpetIsLegacyVersionSupported(const GmProfile& profile);
long GpetGetLegacySeverity(const GmProfile& profile, long checkKey);
bool GpetAreVersion1ProfilesEqual(GmProfile& first, GmProfile& second);
// Whether the support for older profiles installed its visitor-table builder.
bool GpetHasLegacySupport();
