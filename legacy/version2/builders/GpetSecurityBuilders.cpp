/*
 * Builds checks of a document's encryption and of the permissions it grants. Each builder reads
 * its keys, collects checks in a local scratch list and hands that list to AppendLegacyScratch, so
 * the caller's list is touched in one place at the end. The permission builders share the helpers
 * of the namespace below, which read the allowed value and create the check.
 */
#include "GpetSecurityBuilders.h"

#include <memory>

#include "GBuffer.h"
#include "GOVDocEncryption.h"
#include "GOVDocumentProperties.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace GpetSecurityBuild {

// The value key of a permission: 0 not allowed, 1 allowed; false for any other value, which
// marks the profile invalid.
bool ReadPermissionValue(const GmProfile& profile, long valueKey, bool& valid) {
    // The value alone can't tell 0 from a bad code, as both return false. Callers have to look at
    // valid if they want to treat them differently: BuildOnePermission drops the check, the
    // printing builder keeps it.
    const long value = GetLegacyInt(profile, valueKey);
    valid = value == 0 || value == 1;
    if (!valid) MarkLegacyProfileInvalid();
    return value == 1;
}

void AddPermissionCheck(GpetVisitorList& scratch, const GmProfile& profile, long checkKey, long permission,
                        bool allowed) {
    auto check = std::make_unique<GOVCheckDocPermissions>(permission, allowed);
    // The level is taken from the key that switches the check on, not from the value key.
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppend(scratch, std::move(check));
}

// A builder of one permission: an invalid value key builds no check.
void BuildOnePermission(GpetVisitorList& checks, const GmProfile& profile, long checkKey, long valueKey,
                        long permission) {
    if (!GetLegacyFlag(profile, checkKey)) return;
    GpetVisitorList scratch;
    bool valid = true;
    const bool allowed = ReadPermissionValue(profile, valueKey, valid);
    // With value 1 the check is built with allowed set to true, with 0 set to false; with 7, for
    // example, scratch stays empty.
    if (valid) AddPermissionCheck(scratch, profile, checkKey, permission, allowed);
    AppendLegacyScratch(checks, scratch);
}

}  // namespace GpetSecurityBuild

void AddEncryptionChecks(GpetVisitorList& checks, GmProfile& profile) {
    // Master switch of the category's encryption part: with 5000 off, the individual keys are not
    // looked at.
    if (!GetLegacyFlag(profile, 5000)) return;
    static const struct {
        long key;
        long kind;
        bool anyEncryption;
    } kChecks[] = {{5001, 0, false},  {5002, 1, false},   {5003, 2, false},
                   {34000, 8, false}, {34001, 10, false}, {5004, 0, true}};
    GpetVisitorList scratch;
    // Each row stands on its own, so several kinds can be checked at once. With 5002 and 34000 on,
    // scratch gets one check for kind 1 and one for kind 8, in table order.
    for (const auto& row : kChecks) {
        if (!GetLegacyFlag(profile, row.key)) continue;
        auto check = std::make_unique<GOVCheckDocEncryption>(row.kind, GBuffer(), row.anyEncryption);
        // The level comes from 5000 for every row; the row's own key only says whether its check
        // is wanted.
        SetLegacyCheckLevel(*check, profile, 5000);
        VisitorListAppend(scratch, std::move(check));
    }
    AppendLegacyScratch(checks, scratch);
}

void AddPrintingPermissionChecks(GpetVisitorList& checks, GmProfile& profile) {
    // An invalid value still builds the check, with false.
    static const struct { long checkKey, valueKey, permission; } kChecks[] = {{5005, 5006, 1}, {5007, 5008, 2}};
    GpetVisitorList scratch;
    for (const auto& row : kChecks) {
        if (!GetLegacyFlag(profile, row.checkKey)) continue;
        // Filled in because the helper requires it, but not consulted: only the returned value
        // goes into the check.
        bool valid = true;
        const bool allowed = GpetSecurityBuild::ReadPermissionValue(profile, row.valueKey, valid);
        GpetSecurityBuild::AddPermissionCheck(scratch, profile, row.checkKey, row.permission, allowed);
    }
    AppendLegacyScratch(checks, scratch);
}

// Defines the builder of one permission check, Add<Name>PermissionCheck, from its check key,
// the key of the permission it requires and the permission's number.
#define GPET_DEFINE_PERMISSION_CHECK(Name, checkKey, permissionKey, permission)                      \
    void Add##Name##PermissionCheck(GpetVisitorList& checks, GmProfile& profile) {                   \
        GpetSecurityBuild::BuildOnePermission(checks, profile, checkKey, permissionKey, permission); \
    }

// Each line defines one function. This one becomes AddContentEditingPermissionCheck, which is
// switched on by 5013, reads the allowed value from 5014 and passes permission 4. The names must
// match the header's declarations.
GPET_DEFINE_PERMISSION_CHECK(ContentEditing, 5013, 5014, 4)
GPET_DEFINE_PERMISSION_CHECK(ContentCopying, 5009, 5010, 5)
GPET_DEFINE_PERMISSION_CHECK(AnnotationEditing, 5015, 5016, 6)
GPET_DEFINE_PERMISSION_CHECK(FormFilling, 5017, 5018, 7)
GPET_DEFINE_PERMISSION_CHECK(Accessibility, 5011, 5012, 8)
GPET_DEFINE_PERMISSION_CHECK(Assembly, 5019, 5020, 9)

#undef GPET_DEFINE_PERMISSION_CHECK
