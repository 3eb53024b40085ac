#pragma once
#include <set>

#include "GOVFamilies.h"
#include "GrValue.h"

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

// The selected annotations of the scope's page, for a visitor that removes them: each becomes
// a finding of the visitor (with the values describe gives for it) and a change of its
// rectangle for the change logger (and, with bboxLogging, for the bounding-box logger).
// Leaves the page as the scope's current object and answers the indexes of the annotations
// (of the page's dictionary annotations); removing them is the caller's.
std::set<long> GOVLogAnnotationRemovals(GOVisitorBase& visitor, GOVRunScope& scope, bool bboxLogging,
                                        GrNamedValues (*describe)(const GOAnnotation& annotation));
