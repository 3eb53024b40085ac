#pragma once
#include "GOVChangeColorRemap.h"
#include "GOVCheckNumSeparations.h"

// Action ids and message ids of the spot-colour count check and the spot-colour conversion
// (the action id times 1000 plus 1.. for findings, plus 100 for the title).
enum GOVSpotColorCountIDs : long { kGOVActionCheckNumSpotColors = 1557, kGOVActionChangeSpotColor = 1558 };
enum GOVSpotColorCountStringIDs : int32_t {
    kStrTooManySpotColors = 1557001,
    kStrTitleCheckNumSpotColors = 1557100,
    kStrTitleChangeSpotColor = 1558100,
};

// Reports when the selected content objects use more spot colours (Separation and DeviceN
// colorants other than the process inks, "All" and "None"; GOVUsedInks says which) than the
// maximum: once for the document or, perPage, once for each page that uses too many. A
// negative maximum reports every document. The finding logs "NumSeparations" (the number of
// spot colours), "Required" ("<= maximum") and "InkNames" (the spot colours).
class GOVCheckNumSpotColors : public GOVCheckNumSeparations {
public:
    explicit GOVCheckNumSpotColors(long maximum = 0, bool perPage = false);
    GOV_DECLARE_CLONE(GOVCheckNumSpotColors)
};

// Makes process colours of the spot colours of the selected objects: every Separation
// colour (and image) whose colorant is not a process ink is converted into DeviceCMYK
// through the colour library, as GOVChangeColorRemap converts (content, forms, annotation
// appearances, shadings, patterns and images). The colorants "All" and "None" stay unless
// includeAllAndNone. Changes and failures are logged as GOVChangeColorRemap logs them.
class GOVChangeSpotColor : public GOVChangeColorRemap {
public:
    explicit GOVChangeSpotColor(bool includeAllAndNone = false);
    GOV_DECLARE_CLONE(GOVChangeSpotColor)
    bool GetIncludeAllAndNone() const;
};

void GOVRegisterSpotColorCountStrings();
