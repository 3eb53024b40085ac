/*
 * Sets up two visitors as thin constructors over more general ones: the count check passes its own
 * ids, message and comparison to the separation count check, and the conversion fills a colour
 * remap with a single entry. Neither adds processing of its own, so counting, converting and
 * logging stay with the base classes.
 */
#include "GOVSpotColorCount.h"

#include "GStringPool.h"

GOVCheckNumSpotColors::GOVCheckNumSpotColors(long maximum, bool perPage)
    : GOVCheckNumSeparations(kGOVActionCheckNumSpotColors, kStrTitleCheckNumSpotColors, kStrTooManySpotColors,
                             kLessOrEqual, maximum, true, false, perPage) {}

GOVChangeSpotColor::GOVChangeSpotColor(bool includeAllAndNone)
    : GOVChangeColorRemap(kGOVActionChangeSpotColor, kStrTitleChangeSpotColor, GTable<GOVColorRemapData*>(),
                          kConvertContentAndImages) {
    // One entry: Separation colour that is no process ink becomes DeviceCMYK.
    GOVColorRemapData entry;
    entry.SetFrom(GOVColorRemapData::kFromColorSpace);
    entry.SetFromSpace(GOVColorRemapData::kSeparation);
    entry.SetTo(GOVColorRemapData::kToColorSpace);
    entry.SetToSpace(GOVColorRemapData::kDeviceCMYK);
    entry.SetIncludeAll(includeAllAndNone);
    entry.SetIncludeNone(includeAllAndNone);
    entry.SetIncludeProcess(false);
    SetEntries({entry}, kConvertContentAndImages);
}

// Read back from the remap entry, as no separate field keeps the setting. The constructor gives
// "All" and "None" the same flag, so asking for one answers for both; without entries the answer
// is false.
bool GOVChangeSpotColor::GetIncludeAllAndNone() const {
    return !GetEntries().empty() && GetEntries().front().GetIncludeAll();
}

void GOVRegisterSpotColorCountStrings() {
    static const GStringPoolEntry kTexts[] = {
        {kStrTooManySpotColors, "More spot colours than allowed"},
        {kStrTitleCheckNumSpotColors, "Check number of spot colours"},
        {kStrTitleChangeSpotColor, "Convert spot colours to process colours"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
