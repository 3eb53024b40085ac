#pragma once

class GmProfile;
class GpetVisitorList;

// The security checks of a version-2 profile (category 1002); no key of the category asks
// for a fix. Each builder gathers its checks and appends them behind one new selection, and
// appends nothing when it has no check.

// Encryption (5000): one check for each of the keys 5001, 5002, 5003, 34000, 34001, 5004 that is on.
void AddEncryptionChecks(GpetVisitorList& checks, GmProfile& profile);
// Printing (5005, allowed 5006) and high-resolution printing (5007, allowed 5008).
void AddPrintingPermissionChecks(GpetVisitorList& checks, GmProfile& profile);
// One permission each: check key, and the value key saying whether it is to be allowed.
void AddContentEditingPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
void AddContentCopyingPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
void AddAnnotationEditingPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
void AddFormFillingPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
void AddAccessibilityPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
void AddAssemblyPermissionCheck(GpetVisitorList& checks, GmProfile& profile);
