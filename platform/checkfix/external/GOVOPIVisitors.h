#pragma once
#include "GOVFamilies.h"
#include "GOVOPIOnce.h"
#include "GOVSettingVisitor.h"
#include "GOVFamilyDeclarations.h"

// Selection, check and removal of the OPI information of image and form XObjects (their
// /OPI dictionaries, XAOpiInfo.h). Check and removal handle each XObject once per run, at
// its first selected use.

// Selects the image and form XObjects that carry OPI information.
class GOVSelectObjectsWithOPI : public GOVContentSelect {
public:
    GOVSelectObjectsWithOPI();
    GOV_DECLARE_CLONE(GOVSelectObjectsWithOPI)
    bool Select(GOContentObject& object) override;
};

// Reports the objects whose OPI information is of a type (XAOpiInfo::OpiType): 0 any OPI
// information, 1 version 1.3 only, 2 version 2.0 only, 3 both versions. The finding logs
// "OPIType" (4300519 OPI 1.3, 4300520 OPI 2.0, 4300521 both) and "OPIFileName".
class GOVCheckOPIType : public GOVOPIOnce<GOVSettingVisitor<GOVContentCheck, long>> {
public:
    explicit GOVCheckOPIType(long opiType = 0);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckOPIType)
    void Visit(GOContentObject& object) override;
};

// Removes the OPI information of the selected objects. With logging on, each removal is a
// finding of the fix category logging "OPIType" and "OldFileName".
class GOVChangeRemoveOPI : public GOVOPIOnce<GOVDefaultChange> {
public:
    GOVChangeRemoveOPI();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveOPI)
    using GOVDefaultChange::Visit;
    void Visit(GOContentObject& object) override;
};
