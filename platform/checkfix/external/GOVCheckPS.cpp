#include "GOVCheckPS.h"

#include "GOContentPostScript.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsAuxIDs.h"
#include "GrRecordConfiguration.h"

GOVCheckPS::GOVCheckPS() : GOVContentCheck(kGOVActionCheckPS, 1, kStrTitleCheckPS) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPS, kStrPostScriptFound, "Kind")

void GOVCheckPS::Visit(GOContentObject& object) {
    const char* kind = nullptr;
    if (dynamic_cast<GOPSXObject*>(&object))
        kind = "PostScript XObject";
    else if (dynamic_cast<GOInlinePS*>(&object))
        kind = "inline PostScript";
    if (!kind) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Kind", GrValue(GString(kind)));
    LogCurrentObject(values);
}
