#pragma once
#include "GOVFamilies.h"

// Removes the selected content objects from their page (a selected form goes with its
// content) and the selected annotations (with their popups; widgets leave the field tree).
// With removeEmptyForms, a form whose content is left empty by the removal is removed as
// well. Each removal goes to the change logger and the bounding-box logger
// (unless bounding-box logging is off) and, with logging on, becomes a finding (category
// "Fix") naming the object as it was.
class GOVDefaultRemove : public GOVDefaultRemoveBase {
public:
    explicit GOVDefaultRemove(bool removeEmptyForms = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVDefaultRemove)

    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return true; }
    void RunPage(GOVRunScope& scope) override;
    void SetEnableBBoxLogging(bool on) { fBBoxLogging = on; }

    long GetNumRemoved() const { return fRemoved; }

private:
    void RemoveSelectedAnnotations(GOVRunScope& scope);

    bool fRemoveEmptyForms;
    bool fBBoxLogging = true;
    long fRemoved = 0;
};
