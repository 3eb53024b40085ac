/*
 * Reports pages on which two chosen boxes lie further apart than allowed. Visit reduces the boxes
 * to one horizontal and one vertical offset, and both must stay within their own allowance for the
 * page to pass. The settings are saved and loaded by hand under four numeric keys.
 */
#include "GOVCheckDiffPageBoxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GOPage.h"
#include "GOVNewConfiguration.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GrRecordConfiguration.h"

namespace GOVPageBoxDifference {
// Rounding affects the logged text only, since Visit compares the full values: 5.004 is printed as
// 5.00. snprintf cuts off text that would not fit the buffer.
GString OffsetText(const GSize& size) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f x %.2f", size.width, size.height);
    return GString(text);
}
}  // namespace GOVPageBoxDifference

GOVCheckDiffPageBoxes::GOVCheckDiffPageBoxes(long boxType, long otherBoxType, const GSize& allowed)
    : GOVDefaultCheck(kGOVActionCheckDiffPageBoxes, 1, kStrTitleCheckDiffPageBoxes),
      fBoxType(boxType),
      fOtherBoxType(otherBoxType),
      fAllowed(allowed) {}

// Takes the larger offset of each pair of opposite edges, so a shift counts even when the sizes
// agree: edges 0 and 100 against 3 and 103 give a width of 3, not 0.
GSize GOVCheckDiffPageBoxes::EdgeOffsets(const GRect& box, const GRect& other) {
    return GSize(std::max(std::fabs(box.left - other.left), std::fabs(box.right - other.right)),
                 std::max(std::fabs(box.bottom - other.bottom), std::fabs(box.top - other.top)));
}

// The names have to match those under which Visit stores its values.
GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDiffPageBoxes, kStrPageBoxesDiffer, "PageBox", "OtherPageBox", "Difference",
                             "AllowedDifference")

void GOVCheckDiffPageBoxes::Visit(GOPage& page) {
    const GRect box = page.GetPageBox(fBoxType);
    const GRect other = page.GetPageBox(fOtherBoxType);
    // The precision added to the allowance below keeps tiny rounding differences from being
    // reported when the allowance is 0.
    const GSize offsets = EdgeOffsets(box, other);
    // Written so that a NaN allowance accepts nothing.
    const bool within = offsets.width <= fAllowed.width + GOPage::AbsolutePrecision &&
                        offsets.height <= fAllowed.height + GOPage::AbsolutePrecision;
    if (within) return;
    GrNamedValues values;
    GrSetNamedValue(values, "PageBox", GrValue(box));
    GrSetNamedValue(values, "OtherPageBox", GrValue(other));
    GrSetNamedValue(values, "Difference", GrValue(GOVPageBoxDifference::OffsetText(offsets)));
    GrSetNamedValue(values, "AllowedDifference", GrValue(GOVPageBoxDifference::OffsetText(fAllowed)));
    LogCurrentObject(values);
}

// The keys must keep the same meaning as in LoadSelf. The allowance is split over keys 3 and 4,
// width first.
void GOVCheckDiffPageBoxes::SaveSelf(GOVisitorSettings& s) const {
    GOVDefaultCheck::SaveSelf(s);
    GOPDFDict& d = s.GetDict();
    d.PutInteger(1, fBoxType);
    d.PutInteger(2, fOtherBoxType);
    d.PutReal(3, fAllowed.width);
    d.PutReal(4, fAllowed.height);
}

void GOVCheckDiffPageBoxes::LoadSelf(const GOVisitorSettings& s) {
    GOVDefaultCheck::LoadSelf(s);
    const GOPDFDict& d = s.GetDict();
    d.GetInteger(1, fBoxType);
    d.GetInteger(2, fOtherBoxType);
    d.GetReal(3, fAllowed.width);
    d.GetReal(4, fAllowed.height);
}

void GOVRegisterPageBoxDifferenceStrings() {
    // Static storage keeps the entries alive after the function returns.
    static const GStringPoolEntry kTexts[] = {
        {kStrPageBoxesDiffer, "Page boxes differ by more than allowed"},
        {kStrTitleCheckDiffPageBoxes, "Check difference between page boxes"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
