#pragma once
#include "GOVFamilies.h"
#include "GOVOPIOnce.h"
#include "GOVFamilyDeclarations.h"

class GrRecordConfiguration;
class XAOpiInfo;

// The visitors through which a host's OPI callbacks (GOCallbackOPI.h) see the objects that
// carry OPI information: image and form XObjects with an /OPI dictionary, each handled
// once per run, at its first selected use.

// A check that asks the installed GOCallbackCheckOPI about each object's OPI information
// and reports the object when the callback finds a problem. The finding logs "OPIType"
// (4300519 OPI 1.3, 4300520 OPI 2.0, 4300521 both), "OPIFileName" and "Problem" (the
// callback's description). Without a host's callback it asks the engine's file check
// (GOFileCheckOPI) when one is installed, and otherwise reports nothing.
class GOVCheckCallbackOPI : public GOVOPIOnce<GOVContentCheck> {
public:
    GOVCheckCallbackOPI();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckCallbackOPI)
    void Visit(GOContentObject& object) override;
};

// A change that hands each object's OPI information to the installed GOCallbackChangeOPI
// and writes back what the callback decided: its changed file references, the versions it
// dropped, or no OPI information at all. With logging on, each change is a finding of the
// fix category: "OPIType", "OldFileName" and "NewFileName" for changed information, or
// "OPIType" and "OldFileName" for removed information. Without an installed callback it
// changes nothing.
class GOVChangeOpiInfo : public GOVOPIOnce<GOVDefaultChange> {
public:
    GOVChangeOpiInfo();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeOpiInfo)
    using GOVDefaultChange::Visit;
    void Visit(GOContentObject& object) override;
};
