/*
 * Checks and corrects page sizes, either against a fixed width and height or against a grid of
 * columns or rows. The page box to measure comes from the profile's general settings, for the
 * check and the fix alike. The column and row items share one base class and differ only in a
 * traits table of keys, text ids and a direction. Their fix gives way to that of the page size
 * item, so the fixes in a profile are not independent of each other.
 */
#include "GpetPageSizeItems.h"

#include <memory>

#include "GOVPageSizeVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

const GpetParameterTable& GpetPageSize::Parameters() const {
    // The tolerance row is marked as new in version 2. WriteParameters and ReadParameters below
    // depend on this and must change with it.
    static const GpetParameterTable table(
        {GpetBoolRow(kFixOn, false), GpetRealRow(kWidth, 0.0), GpetRealRow(kHeight, 0.0), GpetLongRow(kTransformBox, 0),
         GpetLongRow(kScaleSelector, 1), GpetSinceVersion(2, GpetRealRow(kTolerance, kDefaultTolerance))});
    return table;
}

double GpetPageSize::GetReal(long key) const {
    return GpetRealParameter(*this, key);
}

void GpetPageSize::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    const GRectBase<double> size(0, 0, GetReal(kWidth), GetReal(kHeight));
    GpetAppendItemCheck(
        *this, list,
        std::make_unique<GOVCheckPageBox>(GpetProfilePageBoxType(profile), size, true, GetReal(kTolerance)));
}

void GpetPageSize::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long boxType = GpetProfilePageBoxType(profile);
    const double width = GetReal(kWidth), height = GetReal(kHeight);
    // With the default settings, selector 1 and box kind 0, this gives transform type 4.
    const long transform = GpetPageTransformType(GetLongParameter(kScaleSelector), GetLongParameter(kTransformBox));
    double tolerance = GetReal(kTolerance);
    // Only the fix is capped; the check uses the tolerance as set. A value below the cap passes
    // through unchanged, and the selection and the change both get the capped one.
    if (tolerance > kFixTolerance) tolerance = kFixTolerance;  // a NaN stays NaN
    auto select =
        std::make_unique<GOVSelectByPageBox>(0, 0, boxType, GSizeBase<double>(width, height), tolerance, false);
    // The selection has to be set up before the move below, which leaves this pointer empty.
    select->SetCombineWithOr(true);
    VisitorListAppendSelect(list, std::move(select));
    const GRectBase<double> size(0, 0, width, height);
    auto change =
        std::make_unique<GOVChangePageBox>(boxType, size, transform, false, tolerance, false, true, false, true);
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

long GpetPageSize::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1004, 7003, {7003, 7004, 7005, 7309, 7310}, [&] {
        SetParameter(kWidth, GValue(profile.GetString(7004).GetReal()));
        SetParameter(kHeight, GValue(profile.GetString(7005).GetReal()));
        // Both values are reset first, so that a legacy fit outside 0 to 5 ends with box kind 0
        // and selector 1 and not with leftovers of earlier settings.
        SetParameter(kTransformBox, GValue(0L));
        SetParameter(kScaleSelector, GValue(1L));
        const long fit = GpetLegacyNumber(profile, 7310);
        // The one legacy number splits into two settings. A fit of 3 stores box kind 3 and keeps
        // selector 1, giving transform type 3; a fit of 5 sets selector 0, giving type 6.
        if (fit >= 0 && fit <= 4) SetParameter(kTransformBox, GValue(fit));
        if (fit == 5) SetParameter(kScaleSelector, GValue(0L));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 7309) != 0));
    });
}

// An item of another class is unequal, as is one with a NaN in any of the three compared values.
// Fix and scaling settings are ignored.
bool GpetPageSize::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const auto* page = dynamic_cast<const GpetPageSize*>(&other);
    if (!page) return false;
    for (long key : {kWidth, kHeight, kTolerance})
        if (!(GetReal(key) == page->GetReal(key))) return false;
    return true;
}

// The base must write first, since the tolerance is then taken out of what it wrote. Only an exact
// match with the default is dropped; other values, a NaN included, stay in the dictionary and the
// format mark is not set.
void GpetPageSize::WriteParameters(GOPDFDict& dict) {
    GpetProfileItem::WriteParameters(dict);
    if (GetReal(kTolerance) != kDefaultTolerance) return;
    dict.Remove(GAKey(long(kTolerance)));
    dict.PutInteger(GAKey(100005L), 1);  // format 1: the tolerance is implied
}

void GpetPageSize::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    // This is the counterpart of the removal in WriteParameters: a dictionary readable below
    // version 2 gets the default tolerance, whatever the item held before. It has to follow the
    // base call, which could otherwise overwrite it.
    if (GetLatestReadableVersion(dict) < 2) SetParameter(kTolerance, GValue(kDefaultTolerance));
}

void GpetPageSize::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200611);
    summary.checkLines.Add(GpetMeasurementLine(GetReal(kWidth)));
    GpetPageLine(summary.checkLines, 200633);
    summary.checkLines.Add(GpetMeasurementLine(GetReal(kHeight)));
    GpetPageLine(summary.checkLines, 200742);
    summary.checkLines.Add(GpetMeasurementLine(GetReal(kTolerance)));
    if (!GetBoolParameter(kFixOn)) return;
    // Width comes before height because parameters are filled in by order of adding.
    GLngString size(200669);
    size.AddParam(GpetMeasurementText(GetReal(kWidth)));
    size.AddParam(GpetMeasurementText(GetReal(kHeight)));
    size.AddParam(GString());
    summary.fixLines.Add(size);
    GpetPageScalingLines(summary.fixLines, GetLongParameter(kScaleSelector), GetLongParameter(kTransformBox));
}

// GpetPageSizeFitItem -----------------------------------------------------------------------

namespace {
// Entries are matched to fields by position. The single true or false is the columns field, which
// picks the column or row form of both visitors.
const GpetPageFitTraits kColumns{39,   204646, 203703, 6014, 6015,   6036,   6030,  true,
                                 7006, 7007,   7008,   7311, 200735, 200736, 200738};
const GpetPageFitTraits kRows{40,   204645, 203704, 6016, 6017,   6035,   6031,  false,
                              7009, 7010,   7011,   7312, 200739, 200740, 200741};
}  // namespace

// The table is a member and not a shared static as in GpetPageSize, because its keys depend on the
// traits of the object. Both lengths start at 0 and the fix starts off.
GpetPageSizeFitItem::GpetPageSizeFitItem(const GpetPageFitTraits& traits)
    : GpetProfileItem(traits.typeId),
      fTraits(traits),
      fParameters({GpetRealRow(traits.firstKey, 0.0), GpetRealRow(traits.secondKey, 0.0),
                   GpetBoolRow(traits.storedFlagKey, true), GpetBoolRow(traits.fixKey, false)}) {}

GpetPageSizeFitToColumns::GpetPageSizeFitToColumns() : GpetPageSizeFitItem(kColumns) {}
GpetPageSizeFitToRows::GpetPageSizeFitToRows() : GpetPageSizeFitItem(kRows) {}

double GpetPageSizeFitItem::Length(long key) const {
    return GpetRealParameter(*this, key);
}

const GpetParameterTable& GpetPageSizeFitItem::Parameters() const {
    return fParameters;
}

void GpetPageSizeFitItem::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    const double a = Length(fTraits.firstKey), b = Length(fTraits.secondKey);
    const long boxType = GpetProfilePageBoxType(profile);
    // The two lengths go into the first pair for columns and the second pair for rows, with zeros
    // in the unused pair. The two flags must agree with the pair that is filled.
    auto* check = fTraits.columns ? new GOVCheckPageFormat(a, b, 0.0, 0.0, true, false, boxType)
                                  : new GOVCheckPageFormat(0.0, 0.0, a, b, false, true, boxType);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

// A page size item with its fix on stops this one even when its own flag is set. Without a profile
// that test is false and only the own flag decides.
void GpetPageSizeFitItem::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    // The page size item's fix takes precedence.
    if (GpetPageSizeFixIsOn(profile)) return;
    if (!GetBoolParameter(fTraits.fixKey)) return;
    const double a = Length(fTraits.firstKey), b = Length(fTraits.secondKey);
    const long boxType = GpetProfilePageBoxType(profile);
    // Here the direction flags come first, unlike in the check, where they follow the lengths.
    auto* change = fTraits.columns ? new GOVChangeFitPageToRowsCols(true, false, a, b, 0.0, 0.0, boxType)
                                   : new GOVChangeFitPageToRowsCols(false, true, 0.0, 0.0, a, b, boxType);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

// The traits supply the legacy keys too, so one body imports both items; the check key is listed
// but not read in the lambda.
long GpetPageSizeFitItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1004, fTraits.legacyCheckKey,
        {fTraits.legacyCheckKey, fTraits.legacyFirstKey, fTraits.legacySecondKey, fTraits.legacyFixKey}, [&] {
            SetParameter(fTraits.firstKey, GValue(profile.GetString(fTraits.legacyFirstKey).GetReal()));
            SetParameter(fTraits.secondKey, GValue(profile.GetString(fTraits.legacySecondKey).GetReal()));
            SetParameter(fTraits.fixKey, GValue(GpetLegacyNumber(profile, fTraits.legacyFixKey) != 0));
        });
}

// Only the two lengths count, not the fix flag, and a NaN in either makes the items unequal.
bool GpetPageSizeFitItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const auto* fit = dynamic_cast<const GpetPageSizeFitItem*>(&other);
    if (!fit) return false;
    return Length(fTraits.firstKey) == fit->Length(fTraits.firstKey) &&
           Length(fTraits.secondKey) == fit->Length(fTraits.secondKey);
}

void GpetPageSizeFitItem::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, fTraits.headingId);
    GpetPageLine(summary.checkLines, fTraits.gridId);
    summary.checkLines.Add(GpetMeasurementLine(Length(fTraits.firstKey)));
    GpetPageLine(summary.checkLines, 200737);
    summary.checkLines.Add(GpetMeasurementLine(Length(fTraits.secondKey)));
    // No profile is passed in, so the line depends on the item's own flag alone.
    if (GetBoolParameter(fTraits.fixKey)) GpetPageLine(summary.fixLines, fTraits.fixLineId);
}
