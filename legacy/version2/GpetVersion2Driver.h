#pragma once

class GmProfile;
class GOVTable;
class GpetVisitorList;

// Process-wide state of a version-2 build: a syntax problem met and the profile's validity.
extern bool LegacySyntaxError;
extern bool LegacyProfileValid;
// A builder met a key value it cannot map: both flags are set.
void MarkLegacyProfileInvalid();

// Builds the fix, check, final-fix and final-check visitors of a version-2 profile into the
// table: 0 built, 1 incomplete (version above the limit, an embedded action list that cannot
// be turned into visitors), 2 invalid (a key value that could not be mapped).
long BuildVersion2Visitors(GOVTable& table, GmProfile& profile);

// Appends the inform visitors of a version-2 profile; false only for an unreadable version.
bool AddVersion2InformVisitors(GOVTable& table, GmProfile& profile);
bool AddVersion2DocumentInforms(GOVTable& table, GmProfile& profile);
