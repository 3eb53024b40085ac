/*
 * Turns the page-geometry keys of a profile into visitors, appended to a list of fixes or a list
 * of checks. A builder tests its gate keys first and leaves the list untouched when they are off.
 * Otherwise it appends a selection of everything and then the change or check that works on that
 * selection, so the two appends must stay in this order. Fix and check of one feature read the
 * same size and box keys, which keeps what is reported in step with what is changed. Unknown codes
 * in the size settings mark the whole profile invalid through the driver.
 */
#include "GpetPageGeometryBuilders.h"

#include "GGeometry.h"
#include "GOPage.h"
#include "GOVPageOrientationVisitors.h"
#include "GOVPageSizeVisitors.h"
#include "GOVSelectOperators.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace {

// One box setting serves the fit, same-size and page-size builders; the orientation builders don't
// read it.
constexpr long kGeometryPageBoxKey = 7000;

// Appended directly before the visitor it is meant for, so that nothing selected by an earlier
// builder narrows the new visitor's objects.
void GeometryNewSelection(GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
}

// A fix is built when fixes are on and both its check key and its fix key are.
bool GeometryFixWanted(const GmProfile& profile, long checkKey, long fixKey) {
    // All three switches must be on: with 7300 on but 7001 off, for example, the same-size fix is
    // not built. The check key therefore switches off both the check and its fix.
    return AreLegacyFixesOn(profile) && GetLegacyFlag(profile, checkKey) && GetLegacyFlag(profile, fixKey);
}

// The transform of a page-size change (keys 7305 and 7310).
long GeometryTransform(const GmProfile& profile, long key) {
    // Indexed by the profile's code, so the order of the entries matters: code 0 gives 4, code 1
    // gives 5, code 4 gives 1 and code 5 gives 6.
    static const long kTransforms[] = {4, 5, 2, 3, 1, 6};
    const int32_t code = GetLegacyInt(profile, key);
    // The bounds match the six entries of the table and must change with it. Any other code marks
    // the profile invalid and yields 0; the callers don't stop on that and still build their
    // change with 0.
    if (code >= 0 && code <= 5) return kTransforms[code];
    MarkLegacyProfileInvalid();
    return 0;
}

// The rectangle starts at the origin, so the two keys become its far corner: 200 and 300 give (0,
// 0, 200, 300).
GRectBase<double> GeometrySize(const GmProfile& profile, long widthKey, long heightKey) {
    const double width = GetLegacyReal(profile, widthKey);
    const double height = GetLegacyReal(profile, heightKey);
    return GRectBase<double>(0.0, 0.0, width, height);
}

// Expects the caller to have tested the gate keys. It only picks the pair of values for the chosen
// direction.
void GeometryFitFix(GpetVisitorList& fixes, const GmProfile& profile, bool columns) {
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    GeometryNewSelection(fixes);
    std::unique_ptr<GOVChangeFitPageToRowsCols> change;
    // One visitor class covers both directions. The flag of the unused direction is false and its
    // two values are 0.0, so the keys of the other direction are not even read.
    if (columns)
        change = std::make_unique<GOVChangeFitPageToRowsCols>(true, false, GetLegacyReal(profile, 7007),
                                                              GetLegacyReal(profile, 7008), 0.0, 0.0, box);
    else
        change = std::make_unique<GOVChangeFitPageToRowsCols>(false, true, 0.0, 0.0, GetLegacyReal(profile, 7010),
                                                              GetLegacyReal(profile, 7011), box);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

// Counterpart of GeometryFitFix with the same box and value keys. The argument order differs: this
// visitor takes the four values before the two direction flags, the change takes the flags first.
void GeometryFitCheck(GpetVisitorList& checks, const GmProfile& profile, bool columns) {
    // The direction also decides which key supplies the warning level, so a columns check reports
    // at the level of 7006 and a rows check at that of 7009.
    const long checkKey = columns ? 7006 : 7009;
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    GeometryNewSelection(checks);
    std::unique_ptr<GOVCheckPageFormat> check;
    if (columns)
        check = std::make_unique<GOVCheckPageFormat>(GetLegacyReal(profile, 7007), GetLegacyReal(profile, 7008), 0.0,
                                                     0.0, true, false, box);
    else
        check = std::make_unique<GOVCheckPageFormat>(0.0, 0.0, GetLegacyReal(profile, 7010),
                                                     GetLegacyReal(profile, 7011), false, true, box);
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppendCheck(checks, std::move(check));
}

}  // namespace

void AddPageOrientationFix(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GeometryFixWanted(profile, 7002, 7306)) return;
    GeometryNewSelection(fixes);
    // Landscape is the starting value and stays in force for any mode other than 0 and 1; such a
    // mode does not mark the profile invalid.
    long action = GOVChangePageOrientation::kToLandscape;
    // Mode 0 follows the first page. Mode 1 takes a fixed orientation from 7308, so mode 1 with
    // 7308 off gives portrait.
    const int32_t mode = GetLegacyInt(profile, 7307);
    if (mode == 0)
        action = GOVChangePageOrientation::kLikeFirstPage;
    else if (mode == 1)
        action = GetLegacyFlag(profile, 7308) ? GOVChangePageOrientation::kToLandscape
                                              : GOVChangePageOrientation::kToPortrait;
    // The orientation visitors always judge the trim box.
    auto change = std::make_unique<GOVChangePageOrientation>(action, GOPage::kTrimBox);
    change->fClockwise = true;
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
    // Appended after the orientation change with no new selection in between, so both work on the
    // same objects and the rotation is applied once the first change has run.
    auto apply = std::make_unique<GOVChangeApplyPageRotation>();
    SetLegacyFixLogging(*apply, profile);
    VisitorListAppendChange(fixes, std::move(apply));
}

void AddFitToColumnsFix(GpetVisitorList& fixes, const GmProfile& profile) {
    if (GeometryFixWanted(profile, 7006, 7311)) GeometryFitFix(fixes, profile, true);
}

void AddFitToRowsFix(GpetVisitorList& fixes, const GmProfile& profile) {
    if (GeometryFixWanted(profile, 7009, 7312)) GeometryFitFix(fixes, profile, false);
}

void AddSamePageSizeFix(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GeometryFixWanted(profile, 7001, 7300)) return;
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    // Read before the size mode is known, so a bad code in 7305 marks the profile invalid in
    // either mode.
    const long transform = GeometryTransform(profile, 7305);
    std::unique_ptr<GOVChangePageBox> change;
    // Mode 1 resizes to the fixed size in 7303 and 7304 and centres; mode 0 takes the size from a
    // page of the document. Every path that leaves this switch normally has set change, which the
    // code below relies on.
    switch (GetLegacyInt(profile, 7301)) {
        case 1:
            change = std::make_unique<GOVChangePageBox>(box, GeometrySize(profile, 7303, 7304), transform, false, 0.25,
                                                        false, true, false, true);
            change->fCenter = true;
            break;
        case 0: {
            // 0 means the first page and 1 the largest page. Anything else returns before the list
            // has been touched.
            const int32_t actionCode = GetLegacyInt(profile, 7302);
            if (actionCode != 0 && actionCode != 1) {
                MarkLegacyProfileInvalid();
                return;
            }
            const long action = actionCode == 0 ? GOVChangePageBox::kFirstPage : GOVChangePageBox::kLargestPage;
            change = std::make_unique<GOVChangePageBox>(action, box, transform, 0.25, false, false, true);
            break;
        }
        default:
            MarkLegacyProfileInvalid();
            return;
    }
    // Appended only now, after the early returns above, so that a rejected profile leaves no
    // selection without a change behind it.
    GeometryNewSelection(fixes);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

void AddPageSizeFix(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GeometryFixWanted(profile, 7003, 7309)) return;
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    GeometryNewSelection(fixes);
    const GRectBase<double> size = GeometrySize(profile, 7004, 7005);
    const long transform = GeometryTransform(profile, 7310);
    // Built with the same trailing arguments as the fixed-size case of AddSamePageSizeFix, but
    // without setting fCenter. The size comes from 7004 and 7005, the keys AddPageSizeCheck
    // compares with.
    auto change = std::make_unique<GOVChangePageBox>(box, size, transform, false, 0.25, false, true, false, true);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

void AddPageOrientationCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 7002)) return;
    GeometryNewSelection(checks);
    // The check compares with the first page whatever mode 7307 selects for the fix.
    auto check = std::make_unique<GOVCheckPageOrientation>(GOVCheckPageOrientation::kSameAsFirstPage, GOPage::kTrimBox);
    SetLegacyCheckLevel(*check, profile, 7002);
    VisitorListAppendCheck(checks, std::move(check));
}

void AddFitToColumnsCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (GetLegacyFlag(profile, 7006)) GeometryFitCheck(checks, profile, true);
}

void AddFitToRowsCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (GetLegacyFlag(profile, 7009)) GeometryFitCheck(checks, profile, false);
}

void AddSamePageSizeCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 7001)) return;
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    GeometryNewSelection(checks);
    auto check = std::make_unique<GOVCheckPagesSameSize>(box);
    SetLegacyCheckLevel(*check, profile, 7001);
    VisitorListAppendCheck(checks, std::move(check));
}

void AddPageSizeCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 7003)) return;
    const long box = GetLegacyPageBox(profile, kGeometryPageBoxKey);
    GeometryNewSelection(checks);
    // Same two keys as in AddPageSizeFix, so a page resized by that fix is measured against the
    // size it was given.
    const GRectBase<double> size = GeometrySize(profile, 7004, 7005);
    auto check = std::make_unique<GOVCheckPageBox>(box, size, true, GOPage::AbsolutePrecision);
    SetLegacyCheckLevel(*check, profile, 7003);
    VisitorListAppendCheck(checks, std::move(check));
}
