/*
 * Turns the page-box code stored under a key into a page box, with strict or lenient handling of
 * unknown codes.
 */
#include "GpetLegacyBuilderPattern.h"

#include "GpetLegacySelections.h"

long GetLegacyPageBox(const GmProfile& profile, long key) {
    return GetLegacyPageBoxType(GetLegacyInt(profile, key), true);
}

long GetLegacyPageBoxOrMediaBox(const GmProfile& profile, long key) {
    return GetLegacyPageBoxType(GetLegacyInt(profile, key), false);
}
