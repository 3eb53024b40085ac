/*
 * Makes the DeviceN, NChannel, ICC and output-intent visitors known to the program in two
 * independent steps. One function hands a new instance of each visitor to the action registry, and
 * the other gives the string pool the English texts for the message ids. The two sides meet only
 * through the ids, so a visitor added to the first function also needs its ids in the header and
 * its texts in the second.
 */
#include "GOActionRegistry.h"
#include "GOVColorStandardsIDs.h"
#include "GOVDeviceNVisitors.h"
#include "GOVICCStandardVisitors.h"
#include "GStringPool.h"

// Each visitor is created without arguments and handed over by pointer; nothing here keeps or
// deletes it afterwards. The order of the calls does not follow the action ids: 4370 is named
// first in the id list's DeviceN group, while the ICC version check with 4328 has a lower id but
// comes later.
void GOVRegisterColorStandardsActions() {
    GOActionRegistry::AddVisitor(new GOVCheckDeviceNColorants);
    GOActionRegistry::AddVisitor(new GOVCheckDeviceNProcessCS);
    GOActionRegistry::AddVisitor(new GOVCheckDeviceNAttr);
    GOActionRegistry::AddVisitor(new GOVCheckSolidities);
    GOActionRegistry::AddVisitor(new GOVCheckPrintingOrder);
    GOActionRegistry::AddVisitor(new GOVCheckNChannel);
    GOActionRegistry::AddVisitor(new GOVCheckICCProfileVersion);
    GOActionRegistry::AddVisitor(new GOVCheckICCDiffOutputIntent);
    // The two selections from here on have only a title in the text table, because the header
    // gives them no finding ids.
    GOActionRegistry::AddVisitor(new GOVSelectICCDiffOutputIntent);
    GOActionRegistry::AddVisitor(new GOVSelectByOutputIntentCS);
}

void GOVRegisterColorStandardsStrings() {
    // Holds one row for every id of GOVColorStandardsStringIDs, grouped by action with the
    // findings before the title. A new id needs its own row even when the wording exists already:
    // the text about Solidities being no dictionary appears under both 4375001 and 4400005, so
    // that each check reports under its own action.
    static const GStringPoolEntry kTexts[] = {
        {kStrICCProfileVersionTooHigh, "ICC profile version is higher than allowed"},
        {kStrICCProfileComponents, "ICC profile with another number of colour components than its stream declares"},
        {kStrICCProfileClassNotAllowed, "ICC profile of an ICC-based colour space has a device class or colour space not allowed"},
        {kStrTitleCheckICCProfileVersion, "Check ICC profile versions"},
        {kStrNChannelUsed, "NChannel colour space used"},
        {kStrTitleCheckNChannel, "Check for NChannel colour spaces"},
        {kStrDeviceNColorantMissing, "DeviceN spot colorant has no entry in the Colorants dictionary"},
        {kStrDeviceNColorantEntryBad, "DeviceN Colorants entry is no Separation space of its colorant"},
        {kStrDeviceNTooManyColorants, "DeviceN colour space has too many colorants"},
        {kStrTitleCheckDeviceNColorants, "Check DeviceN colorants"},
        {kStrDeviceNProcessMissing, "NChannel colour space uses process colorants without a Process dictionary"},
        {kStrDeviceNProcessIncomplete, "DeviceN Process dictionary is incomplete"},
        {kStrDeviceNProcessSpaceBad, "DeviceN process colour space is not a device or CIE-based space"},
        {kStrDeviceNProcessComponentsBad, "DeviceN process components do not fit the process colour space"},
        {kStrTitleCheckDeviceNProcessCS, "Check DeviceN process colour spaces"},
        {kStrSolidityNotDictionary, "DeviceN Solidities is no dictionary"},
        {kStrSolidityOutOfRange, "DeviceN solidity is not a number from 0 to 1"},
        {kStrSolidityUnknownColorant, "DeviceN Solidities names a colorant the colour space does not have"},
        {kStrTitleCheckSolidities, "Check DeviceN solidities"},
        {kStrPrintingOrderMissing, "DeviceN mixing hints give solidities without a printing order"},
        {kStrPrintingOrderNotNames, "DeviceN PrintingOrder is no array of names"},
        {kStrPrintingOrderColorantMissing, "DeviceN PrintingOrder lacks a colorant of the colour space"},
        {kStrPrintingOrderColorantTwice, "DeviceN PrintingOrder names a colorant more than once"},
        {kStrTitleCheckPrintingOrder, "Check DeviceN printing order"},
        {kStrDeviceNAttrSubtype, "DeviceN attributes have a wrong Subtype"},
        {kStrDeviceNAttrColorants, "DeviceN Colorants is no dictionary"},
        {kStrDeviceNAttrProcess, "DeviceN Process is no dictionary"},
        {kStrDeviceNAttrMixingHints, "DeviceN MixingHints is no dictionary"},
        {kStrDeviceNAttrSolidities, "DeviceN Solidities is no dictionary"},
        {kStrDeviceNAttrDotGain, "DeviceN DotGain entry is no one-in, one-out function of a colorant"},
        {kStrTitleCheckDeviceNAttr, "Check DeviceN attributes"},
        {kStrICCDiffersFromOutputIntent, "ICC-based colour with a profile other than the output intent's"},
        {kStrICCEqualsOutputIntent, "ICC-based colour with the output intent's profile"},
        {kStrTitleCheckICCDiffOutputIntent, "Check ICC-based colour against the output intent"},
        {kStrTitleSelectICCDiffOutputIntent, "Select ICC-based colour by its output intent profile"},
        {kStrTitleSelectByOutputIntentCS, "Select documents by output intent colour space"},
    };
    // The first argument names the encoding of the texts, so a new text has to be written in
    // characters and bytes of WinAnsiEncoding.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
