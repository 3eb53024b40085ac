#pragma once

class GmProfile;

// Converts a version-1 profile in place into a version-2.0 profile that expresses its
// settings with version-2 keys. Everything is read first and the new key set computed; then
// the version is set to 2.0, every numeric key goes and the new keys are written. Should the
// writing fail, the profile is put back as it was before the exception passes on.
void ConvertVersion1Profile(GmProfile& profile);
