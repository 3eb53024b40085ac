#pragma once
#include <cstdint>

// Action ids and message ids of the DeviceN, NChannel, ICC-version and output-intent colour
// visitors that the PDF/X and PDF/A items use. Message ids are the action id times 1000 plus
// the finding's number (1..99) and plus 100 (the title).
enum GOVColorStandardsActionIDs : long {
    kGOVActionCheckICCProfileVersion = 4328,
    kGOVActionCheckNChannel = 4337,
    kGOVActionCheckDeviceNColorants = 4370,
    kGOVActionCheckDeviceNProcessCS = 4371,
    kGOVActionCheckSolidities = 4375,
    kGOVActionCheckPrintingOrder = 4383,
    kGOVActionCheckDeviceNAttr = 4400,
    kGOVActionCheckICCDiffOutputIntent = 4405,
    kGOVActionSelectICCDiffOutputIntent = 4980,
    kGOVActionSelectByOutputIntentCS = 4981,
};

enum GOVColorStandardsStringIDs : int32_t {
    kStrICCProfileVersionTooHigh = 4328001,
    kStrICCProfileComponents = 4328002,
    kStrICCProfileClassNotAllowed = 4328003,
    kStrTitleCheckICCProfileVersion = 4328100,
    kStrNChannelUsed = 4337001,
    kStrTitleCheckNChannel = 4337100,
    kStrDeviceNColorantMissing = 4370001,
    kStrDeviceNColorantEntryBad = 4370002,
    kStrDeviceNTooManyColorants = 4370003,
    kStrTitleCheckDeviceNColorants = 4370100,
    kStrDeviceNProcessMissing = 4371001,
    kStrDeviceNProcessIncomplete = 4371002,
    kStrDeviceNProcessSpaceBad = 4371003,
    kStrDeviceNProcessComponentsBad = 4371004,
    kStrTitleCheckDeviceNProcessCS = 4371100,
    kStrSolidityNotDictionary = 4375001,
    kStrSolidityOutOfRange = 4375002,
    kStrSolidityUnknownColorant = 4375003,
    kStrTitleCheckSolidities = 4375100,
    kStrPrintingOrderMissing = 4383001,
    kStrPrintingOrderNotNames = 4383002,
    kStrPrintingOrderColorantMissing = 4383003,
    kStrPrintingOrderColorantTwice = 4383004,
    kStrTitleCheckPrintingOrder = 4383100,
    kStrDeviceNAttrSubtype = 4400001,
    kStrDeviceNAttrColorants = 4400002,
    kStrDeviceNAttrProcess = 4400003,
    kStrDeviceNAttrMixingHints = 4400004,
    kStrDeviceNAttrSolidities = 4400005,
    kStrDeviceNAttrDotGain = 4400006,
    kStrTitleCheckDeviceNAttr = 4400100,
    kStrICCDiffersFromOutputIntent = 4405001,
    kStrICCEqualsOutputIntent = 4405002,
    kStrTitleCheckICCDiffOutputIntent = 4405100,
    kStrTitleSelectICCDiffOutputIntent = 4980100,
    kStrTitleSelectByOutputIntentCS = 4981100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterColorStandardsActions();
void GOVRegisterColorStandardsStrings();
