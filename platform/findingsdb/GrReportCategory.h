#pragma once
#include <cstdint>

#include "GName.h"

// The kind of a finding. A record configuration carries its category as a name (the
// constant GrRecordConstants::cCategory); these are the numbers and names of all kinds.
//  0 Custom                  a finding of a user-made check
//  1 Log                     a line of the processing log, never a report entry
//  2 Fix                     something a fix changed
//  3 Check                   a check result (its warning level tells error or warning)
//  4..13                     informations: fonts, colours, inks, images, OPI, colour
//                            retouching, general document, engine flavour, page boxes,
//                            output intents
// 14 AnticipatedFailure      a critical failure of the run
// 15 Failure                 a failure whose weight follows the warning level
// 16 SignOff                 a check result that the user signed off
// 17 ColorSpacePageRange     the pages a colour space is used on (report support data)
// 18 LayerInfo               optional-content (layer) information
class GrReportCategory {
public:
    enum Type : int32_t {
        eCustom = 0,
        eLog = 1,
        eFix = 2,
        eCheck = 3,
        eFontInfo = 4,
        eColorInfo = 5,
        eInkInfo = 6,
        eImageInfo = 7,
        eOPIInfo = 8,
        eColourRetouchInfo = 9,
        eGeneralDocInfo = 10,
        eEngineFlavorInfo = 11,
        ePageBoxInfo = 12,
        eOutputIntentInfo = 13,
        eAnticipatedFailure = 14,
        eFailure = 15,
        eSignOff = 16,
        eColorSpacePageRange = 17,
        eLayerInfo = 18,
    };
    static constexpr int32_t kNumCategories = 19;

    // The name of a category ("Check", "Fix", ...); a number outside 0..18 gives "Custom".
    static GName CategoryTypeToName(int32_t type);
    // The number of a category name, or -1 for a name that is not one.
    static int32_t NameToCategoryType(const GName& name);
};
