/*
 * Forwards the framework's questions about older profiles to a table of function pointers that is
 * installed at run time. One table serves the whole process: GpetSetLegacyServices fills it and
 * the other functions read it on each call. A null pointer means that operation is not supported,
 * and each wrapper then gives a fixed answer, does nothing or raises GException.
 */
#include "GpetLegacyServices.h"

#include "GException.h"

namespace {

GpetLegacyServices& Services() {
    // Built on the first call, so code that installs the services during static initialisation
    // finds the table ready.
    static GpetLegacyServices services;
    return services;
}

[[noreturn]] void RaiseUnavailable() {
    throw GException(kGErrBadArgument, GString("Profiles of major versions 1 and 2 are not supported by this build"));
}

}  // namespace

void GpetSetLegacyServices(const GpetLegacyServices& services) {
    // Replaces the whole table and does not merge: a pointer left null in the new table withdraws
    // an operation installed earlier.
    Services() = services;
}

const GpetLegacyServices& GpetGetLegacyServices() {
    // Callers that use a pointer from this table directly must test it for null themselves.
    return Services();
}

long GpetBuildLegacyVisitorTable(GOVTable& table, GmProfile* profile) {
    // Tested before the services, so a null profile gives 2 whether or not support is installed.
    if (!profile) return 2;
    const auto& services = Services();
    return services.buildLegacyVisitorTable ? services.buildLegacyVisitorTable(table, profile) : 1;
}

bool GpetCheckLegacyProfileSyntax(GmProfile* profile, bool checkSyntax) {
    const auto& services = Services();
    return services.checkLegacyProfileSyntax && services.checkLegacyProfileSyntax(profile, checkSyntax);
}

bool GpetLegacyProfileAllowsBinaryStreams(GmProfile* profile) {
    const auto& services = Services();
    return services.legacyProfileAllowsBinaryStreams ? services.legacyProfileAllowsBinaryStreams(profile) : true;
}

long GpetGetLegacyErrorKey(long key) {
    const auto& services = Services();
    // Raised because a returned number would be ambiguous: 0 already means that the check has no
    // error key, as 99999 does for sign-off keys.
    if (!services.getLegacyErrorKey) RaiseUnavailable();
    return services.getLegacyErrorKey(key);
}

long GpetGetLegacySignOffKey(long key) {
    const auto& services = Services();
    if (!services.getLegacySignOffKey) RaiseUnavailable();
    return services.getLegacySignOffKey(key);
}

void GpetUpdateVersion2Profile(GmProfile& profile) {
    const auto& services = Services();
    // Does nothing without support, whereas the key migration below raises, so a caller cannot
    // tell from this call whether the profile was updated.
    if (services.updateVersion2Profile) services.updateVersion2Profile(profile);
}

void GpetMigrateVersion2ProfileKeys(GmProfile& profile) {
    const auto& services = Services();
    if (!services.migrateVersion2ProfileKeys) RaiseUnavailable();
    services.migrateVersion2ProfileKeys(profile);
}

void GpetConvertVersion1Profile(GmProfile& profile) {
    const auto& services = Services();
    if (!services.convertVersion1Profile) RaiseUnavailable();
    services.convertVersion1Profile(profile);
}

bool GpetIsLegacyVersionSupported(const GmProfile& profile) {
    const auto& services = Services();
    return services.isLegacyVersionSupported && services.isLegacyVersionSupported(profile);
}

long GpetGetLegacySeverity(const GmProfile& profile, long checkKey) {
    const auto& services = Services();
    if (!services.getLegacySeverity) RaiseUnavailable();
    return services.getLegacySeverity(profile, checkKey);
}

bool GpetAreVersion1ProfilesEqual(GmProfile& first, GmProfile& second) {
    const auto& services = Services();
    return services.areVersion1ProfilesEqual && services.areVersion1ProfilesEqual(first, second);
}

bool GpetHasLegacySupport() {
    // Looks at one pointer only; the others may still be null in a table that was filled in part.
    return Services().buildLegacyVisitorTable != nullptr;
}
