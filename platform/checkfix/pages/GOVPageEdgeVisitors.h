#pragma once
#include "GGeometry.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFamilyDeclarations.h"

class GrRecordConfiguration;

// Reports the painted objects that lie wholly outside the page box of the type
// (GOPage::PageBoxType; another value stands for the media box): nothing of them can show on
// the page as that box cuts it. Objects without extent are not judged. Logs "ObjectBox" and
// "PageBox".
class GOVCheckObjectOutsideBox : public GOVContentCheck {
public:
    explicit GOVCheckObjectOutsideBox(long boxType = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckObjectOutsideBox)
    void Visit(GOPage& page) override;
    void Visit(GOContentObject& object) override;

private:
    long fBoxType;
    GRect fBox;
};

// The settings the bleed check and its fix share, in constructor order: four lengths of the
// near zone (left, right, top, bottom), whether the first counts for every side, the page box
// type (GOPage::PageBoxType: 4 trim box, 5 art box; others as they are), four bleed lengths
// (left, right, top, bottom), whether the first counts for every side, and bleedOnly.
//
// Against each side of the page box an object of the page is judged:
//  - near miss: its edge on that side lies inside the box, closer to the box's edge than the
//    near-zone length of the side (a thin gap that is almost never meant);
//  - short bleed: it reaches the box's edge (or crosses it) but ends less than the bleed length
//    of the side beyond it.
// Objects wholly outside the box, and objects with no extent, are not judged. With bleedOnly
// only short bleeds count. A side whose length is 0 or less has no near zone / needs no bleed.
struct GOVPageEdgeSettings {
    double near[4] = {0, 0, 0, 0};
    bool nearSameOnAllSides = false;
    long boxType = 4;
    double bleed[4] = {0, 0, 0, 0};
    bool bleedSameOnAllSides = false;
    bool bleedOnly = false;

    double Near(int side) const { return nearSameOnAllSides ? near[0] : near[side]; }
    double Bleed(int side) const { return bleedSameOnAllSides ? bleed[0] : bleed[side]; }
    // The sides (bit 1 left, 2 right, 4 top, 8 bottom) on which the object's box fails
    // against the page box; 0 when it passes or is not judged.
    int FailingSides(const GRect& object, const GRect& box) const;
};

// A visitor of the family Base that keeps GOVPageEdgeSettings as its attributes and settings.
template <class Base>
class GOVPageEdgeVisitor : public Base {
public:
    GOVPageEdgeVisitor(long id, long titleID, const GOVPageEdgeSettings& settings)
        : Base(id, 1, titleID), fSettings(settings) {}
    const GOVPageEdgeSettings& GetSettings() const { return fSettings; }
    bool WantsContent() const override { return true; }

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

    GOVPageEdgeSettings fSettings;
    GRect fBox;
};

// Reports the objects that fail against the page box (see GOVPageEdgeSettings). Logs
// "ObjectBox", "PageBox" and "Sides" ("left", "right top" ...).
class GOVCheckCloseToPageEdge : public GOVPageEdgeVisitor<GOVDefaultCheck> {
public:
    GOVCheckCloseToPageEdge(double nearLeft = 0, double nearRight = 0, double nearTop = 0, double nearBottom = 0,
                            bool nearSameOnAllSides = false, long boxType = 4, double bleedLeft = 0,
                            double bleedRight = 0, double bleedTop = 0, double bleedBottom = 0,
                            bool bleedSameOnAllSides = false, bool bleedOnly = false);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckCloseToPageEdge)
    void Visit(GOPage& page) override;
    void Visit(GOContentObject& object) override;
};

// Extends the objects that fail against the page box (see GOVPageEdgeSettings) to the bleed:
// the object is stretched, from its opposite edge, so that on each failing side it ends the
// bleed length (at least 0.01 pt) beyond the box's edge. Paths, images, shadings and forms
// are stretched; text is never distorted, and an object whose clip keeps it from reaching the
// bleed, or a page whose box is degenerate (no area), is left as it is and logged as a
// failure. With logging on, each stretched object is a finding of the fix category logging
// "OldBox" and "NewBox".
class GOVChangeCloseToPageEdge : public GOVFailureLoggingFix<GOVPageEdgeVisitor<GOVDefaultChange>> {
public:
    GOVChangeCloseToPageEdge(double nearLeft = 0, double nearRight = 0, double nearTop = 0, double nearBottom = 0,
                             bool nearSameOnAllSides = false, long boxType = 4, double bleedLeft = 0,
                             double bleedRight = 0, double bleedTop = 0, double bleedBottom = 0,
                             bool bleedSameOnAllSides = false, bool bleedOnly = false);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeCloseToPageEdge)
    void Visit(GOPage& page) override;
    void Visit(GOContentObject& object) override;

private:
    bool fDegenerate = false;
};
