#pragma once
#include "GpetLegacyBuilderTypes.h"

// The security checks of a version-2 profile (category 1002); no key of the category asks
// for a fix. Each builder gathers its checks and appends them behind one new selection, and
// appends nothing when it has no check.

// Encryption (5000): one check for each of the keys 5001, 5002, 5003, 34000, 34001, 5004 that is on.
GpetLegacyCheckBuilder<GmProfile&> AddEncryptionChecks;
// Printing (5005, allowed 5006) and high-resolution printing (5007, allowed 5008).
GpetLegacyCheckBuilder<GmProfile&> AddPrintingPermissionChecks;
// One permission each: check key, and the value key saying whether it is to be allowed.
GpetLegacyCheckBuilder<GmProfile&> AddContentEditingPermissionCheck;
GpetLegacyCheckBuilder<GmProfile&> AddContentCopyingPermissionCheck;
GpetLegacyCheckBuilder<GmProfile&> AddAnnotationEditingPermissionCheck;
GpetLegacyCheckBuilder<GmProfile&> AddFormFillingPermissionCheck;
GpetLegacyCheckBuilder<GmProfile&> AddAccessibilityPermissionCheck;
GpetLegacyCheckBuilder<GmProfile&> AddAssemblyPermissionCheck;
