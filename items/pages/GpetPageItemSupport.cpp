/*
 * Holds the helpers that page items share: conversion of page box kinds to box types, lookups of
 * other items in a profile, comparison of plate limits and the building of summary lines. The
 * functions keep no changing state between calls. Profile lookups return a default for a null
 * profile, so callers can pass theirs on untested.
 */
#include "GpetPageItemSupport.h"

#include <sstream>
#include <string>

#include "GOVisitorSettings.h"
#include "GpetItemIdentities.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileItem.h"
#include "GpetProfileUtilities.h"

long GpetPageBoxTypeOfKind(long kind) {
    // Starting at 1 makes the media box the answer when the conversion leaves the variable alone.
    long type = 1;
    ConvertRegionRelation(kind, type);
    return type;
}

GLngString GpetNumberLine(long value) {
    GLngString line(0);
    line.AddParam(GString(std::to_string(value)));
    return line;
}

GString GpetMeasurementText(double value) {
    // A length in points, as the summaries write measurements.
    std::ostringstream text;
    text << value << " pt";
    return GString(text.str());
}

GLngString GpetMeasurementLine(double value) {
    GLngString line(0);
    line.AddParam(GpetMeasurementText(value));
    return line;
}

long GpetProfilePageBoxType(GmProfile* profile) {
    long type = 1;
    if (!profile) return type;
    GpetOwnedItems general(FindProfileItems(kGpetCategoryGeneral, kGpetItemGeneral, profile));
    if (general.items.GetSize() == 1 && general.items[0])
        ConvertRegionRelation(general.items[0]->GetLongParameter(6011), type);
    return type;
}

long GpetPageTransformType(long selector, long kind) {
    // The selector wins over the kind: selector 0 with kind 3 gives 6, while selector 1 with kind
    // 3 gives 3.
    if (selector == 0) return 6;
    static const long kTypes[] = {4, 5, 2, 3, 1};
    return kind >= 0 && kind <= 4 ? kTypes[kind] : 0;
}

bool GpetPageSizeFixIsOn(GmProfile* profile) {
    if (!profile) return false;
    GpetOwnedItems sizes(FindProfileItems(kGpetCategoryPages, 38, profile));
    return sizes.items.GetSize() > 0 && sizes.items[0] && sizes.items[0]->GetBoolParameter(6018);
}

long GpetChoiceValue(long setting, std::initializer_list<long> values, long fallback) {
    // With the list 10, 20, 30, setting 2 gives 30, while settings 3 and -1 give the fallback.
    return setting >= 0 && setting < long(values.size()) ? values.begin()[setting] : fallback;
}

bool GpetPlateLimitEqual(const GpetProfileItem& item, const GpetProfileItem& other, long valueKey, long plateModeKey,
                         long platesKey) {
    if (!(GpetRealParameter(item, valueKey) == GpetRealParameter(other, valueKey))) return false;
    const bool mine = item.GetBoolParameter(plateModeKey), theirs = other.GetBoolParameter(plateModeKey);
    // Outside plate mode the stored plate number is ignored, so it cannot make two items differ.
    if (!mine) return !theirs;
    return theirs && item.GetLongParameter(platesKey) == other.GetLongParameter(platesKey);
}

bool GpetPlateLimitAtLeastAsStrict(const GpetProfileItem& item, const GpetProfileItem& other, long valueKey,
                                   long plateModeKey, long platesKey) {
    const bool mine = item.GetBoolParameter(plateModeKey), theirs = other.GetBoolParameter(plateModeKey);
    const double limit = GpetRealParameter(item, valueKey), otherLimit = GpetRealParameter(other, valueKey);
    // Against an item that counts all objects, an equal limit is not enough: 12 against 10 passes,
    // 10 against 10 does not.
    if (mine && !theirs) return limit > otherLimit;
    if (!mine && theirs) return false;
    // Limit 10 on 2 plates against limit 10 on 3 plates gives true. Identical settings give false
    // through the last condition.
    if (mine && theirs)
        return limit >= otherLimit && item.GetLongParameter(platesKey) <= other.GetLongParameter(platesKey) &&
               !GpetPlateLimitEqual(item, other, valueKey, plateModeKey, platesKey);
    return limit > otherLimit;
}

void GpetPageLine(GTable<GLngString>& lines, long id) {
    lines.Add(GLngString(int32_t(id)));
}

void GpetPageScalingLines(GTable<GLngString>& lines, long scaleSelector, long transformBox) {
    GpetPageLine(lines, 200660);
    if (scaleSelector != 0) {
        GpetPageLine(lines, 200733);
        lines.Add(GetPageBoxText(transformBox));
    } else {
        GpetPageLine(lines, 200734);
    }
}
