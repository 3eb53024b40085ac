#pragma once
#include <memory>

#include "GContainers.h"
#include "GrWarningLevel.h"

class GOVDefaultCheck;
class GOVDefaultChange;
class GOVDefaultRemoveBase;
class GpetVisitorList;

// What the checks of a PDF/X or PDF/A section of a version-2 profile share: the one warning
// level and sign-off permission of the section's check key and the flag in which any of
// them records that the document does not conform.
struct GpetStandardCheckSettings {
    GrWarningLevel::Type level = GrWarningLevel::eWarning;
    bool signOff = false;
    GSmartPtr<bool> status;
};

// Gives the check the section's settings (warning level, sign-off, shared status, in this
// order) and appends it to the list.
void AppendStandardCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> check,
                         const GpetStandardCheckSettings& settings);
// The same with a warning level of its own, no sign-off and without the shared status: the
// XMP checks whose findings are at most warnings, which do not keep the document from being
// marked as conforming.
void AppendCappedStandardCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> check,
                               const GpetStandardCheckSettings& settings);
// Gives the change or removal the section's logging setting and appends it to the list.
void AppendStandardChange(GpetVisitorList& list, std::unique_ptr<GOVDefaultChange> change, bool logging);
void AppendStandardRemove(GpetVisitorList& list, std::unique_ptr<GOVDefaultRemoveBase> remove, bool logging);
// Appends a new selection of every object.
void AppendNewSelection(GpetVisitorList& list);
// Appends, behind a new selection of every object, the section's final check of its version
// key, with the section's warning level and sign-off and without the shared status.
void AppendFinalVersionKeyCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> check,
                                GrWarningLevel::Type level, bool signOff);
// Appends, behind a new selection of every object, the section's final change of its version
// key: it logs as the section says, claims the standard only while the section's status flag
// shows no failed check, and logs a change that the silent one among the fixes made as well.
template <typename VersionChange>
void AppendFinalVersionKeyChange(GpetVisitorList& list, std::unique_ptr<VersionChange> change, bool logging,
                                 const GSmartPtr<bool>& status, const GSmartPtr<bool>& versionChangeLog) {
    AppendNewSelection(list);
    change->SetSharedPDFXCheckStatus(status);
    change->SetSharedLogVersionChangeStatus(versionChangeLog);
    AppendStandardChange(list, std::move(change), logging);
}
