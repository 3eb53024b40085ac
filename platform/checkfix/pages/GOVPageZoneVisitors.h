#pragma once
#include "GGeometry.h"
#include "GOVFamilies.h"

// Reports painted objects that reach into the margin of a page box: the safe zone is the page
// box of the type (GOPage::PageBoxType) made smaller by four lengths, from the left, right,
// top and bottom edge in that order (with sameOnAllSides, the first length counts for every
// edge). An object that lies partly or wholly inside the box but not wholly inside the zone
// is reported; objects wholly outside the box (in the bleed) are not. With textOnly, only
// text is judged. Logs "ObjectBox" and "SafeZone".
class GOVCheckSafeTypeZone : public GOVContentCheck {
public:
    GOVCheckSafeTypeZone(long boxType = 4, double left = 0, double right = 0, double top = 0, double bottom = 0,
                         bool sameOnAllSides = false, bool textOnly = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckSafeTypeZone)
    void Visit(GOPage& page) override;
    void Visit(GOContentObject& object) override;

    // The safe zone inside a box.
    GRect Zone(const GRect& box) const;

private:
    long fBoxType;
    double fLeft, fRight, fTop, fBottom;
    bool fSameOnAllSides;
    bool fTextOnly;
    GRect fBox;
    GRect fZone;
};
