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
// The same with a warning level of its own and no sign-off: the XMP checks whose findings
// are at most warnings.
void AppendCappedStandardCheck(GpetVisitorList& list, std::unique_ptr<GOVDefaultCheck> check,
                               const GpetStandardCheckSettings& settings);
// Gives the change or removal the section's logging setting and appends it to the list.
void AppendStandardChange(GpetVisitorList& list, std::unique_ptr<GOVDefaultChange> change, bool logging);
void AppendStandardRemove(GpetVisitorList& list, std::unique_ptr<GOVDefaultRemoveBase> remove, bool logging);
// Appends a new selection of every object.
void AppendNewSelection(GpetVisitorList& list);
