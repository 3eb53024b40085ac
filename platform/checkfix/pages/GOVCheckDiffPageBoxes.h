#pragma once
#include "GGeometry.h"
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

// Action id and message ids of the page-box difference check (the action id times 1000 plus
// 1.. for findings, plus 100 for the title).
enum GOVPageBoxDifferenceIDs : long { kGOVActionCheckDiffPageBoxes = 1962 };
enum GOVPageBoxDifferenceStringIDs : int32_t {
    kStrPageBoxesDiffer = 1962001,
    kStrTitleCheckDiffPageBoxes = 1962100,
};

// Reports every selected page on which one page box lies off another by more than the
// allowed difference: a left or right edge further than the allowed width from the same edge
// of the other box, or a bottom or top edge further than the allowed height (both beyond
// GOPage::AbsolutePrecision). Boxes are GOPage::PageBoxType values and are read as the page
// has them, with their defaults (a missing art or trim box is the crop box). A negative or
// unreadable allowance accepts no difference. Logs "PageBox", "OtherPageBox",
// "Difference" (the largest horizontal and vertical offset) and "AllowedDifference".
class GOVCheckDiffPageBoxes : public GOVDefaultCheck {
public:
    GOVCheckDiffPageBoxes(long boxType = 5, long otherBoxType = 4, const GSize& allowed = GSize());
    GOV_DECLARE_LOGGING_CLONE(GOVCheckDiffPageBoxes)
    long GetBoxType() const { return fBoxType; }
    long GetOtherBoxType() const { return fOtherBoxType; }
    const GSize& GetAllowed() const { return fAllowed; }

    void Visit(GOPage& page) override;

    // The largest offset of the horizontal and of the vertical edges of two boxes.
    static GSize EdgeOffsets(const GRect& box, const GRect& other);

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    long fBoxType;
    long fOtherBoxType;
    GSize fAllowed;
};

void GOVRegisterPageBoxDifferenceStrings();
