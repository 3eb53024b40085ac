#pragma once
#include <cstdint>

// Action ids and message ids of the output-intent and default-colour visitors of the
// PDF standards. Message ids are the action id times 1000 plus a number (the findings) and
// plus 100 (the title).
enum GOVOutputIntentActionIDs : long {
    kGOVActionSelectPDFXOutputIntent = 2611,
    kGOVActionCheckPDFXOutputIntent = 2612,
    kGOVActionChangePDFXOutputIntent = 2613,
    kGOVActionChangePDFX3DeviceColors = 2614,
    kGOVActionSelectDefaultColors = 2615,
};

enum GOVOutputIntentStringIDs : int32_t {
    kStrTitleSelectPDFXOutputIntent = 2611100,
    kStrNoOutputIntent = 2612001,
    kStrSeveralOutputIntents = 2612002,
    kStrNoConditionIdentifier = 2612003,
    kStrConditionDiffers = 2612004,
    kStrNoDestOutputProfile = 2612005,
    kStrUnusableDestOutputProfile = 2612006,
    kStrDestOutputProfileDiffers = 2612007,
    kStrTitleCheckPDFXOutputIntent = 2612100,
    kStrOutputIntentWritten = 2613001,
    kStrNoDestOutputProfileWritten = 2613002,
    kStrOutputIntentNotWritten = 2613003,
    kStrTitleChangePDFXOutputIntent = 2613100,
    kStrDeviceColorsMadeICCBased = 2614001,
    kStrTitleChangePDFX3DeviceColors = 2614100,
    kStrTitleSelectDefaultColors = 2615100,
};
