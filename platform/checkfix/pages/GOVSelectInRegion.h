#pragma once
#include "GOVFamilies.h"
#include "GGeometry.h"
#include "GOPage.h"

// Selects objects by where they lie against the page's trim box (the crop box, then the
// media box, where the page has none), or, after SetPrintingArea, against the printing area
// (the trim box less a margin of one eighth of an inch). Relations (RegionRelation):
//   1 completely inside the box,
//   2 completely outside it,
//   3 across its edge (partly inside, partly outside),
//   4 inside or across the edge (anything that reaches into the box),
//   5 outside or across the edge (anything that is not completely inside).
// contentObjects and annotations say which objects are tested; with pages the page object
// itself is selected too (so that page-level visitors run); with edgeInside an object that
// lies on the box's edge from inside counts as inside. Objects without any extent (no
// bounding box at all) are not selected.
//
// Box form: with contentObjects, annotations and pages all false, the first argument is a page
// box type (GOPage::PageBoxType; another value stands for the media box) and the visitor
// selects the painted content objects (forms included) that lie wholly outside that box of
// their page, as the removal of objects outside the page box needs.
class GOVSelectInRegion : public GOVDefaultSelect {
public:
    enum RegionRelation : long {
        kInside = 1,
        kOutside = 2,
        kAcrossEdge = 3,
        kInsideOrAcross = 4,
        kOutsideOrAcross = 5
    };

    GOVSelectInRegion(long relation = kInsideOrAcross, bool contentObjects = true, bool annotations = true,
                      bool pages = false, bool edgeInside = true);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectInRegion)
    void SetPrintingArea() { fPrintingArea = true; }
    // The region is the page box of the type (GOPage::PageBoxType; the media box for another
    // value) instead of the trim box or the printing area.
    void SetUse(long pageBox) {
        fUse = pageBox;
        fPrintingArea = false;
    }
    long GetRelation() const { return fRelation; }
    bool GetContentObjects() const { return fContentObjects; }
    bool GetAnnotations() const { return fAnnotations; }
    bool GetPages() const { return fPages; }
    bool GetEdgeInside() const { return fEdgeInside; }

    bool WantsContent() const override { return fContentObjects || IsBoxForm(); }
    // Whether the visitor is in its box form (see above).
    bool IsBoxForm() const { return !fContentObjects && !fAnnotations && !fPages; }
    bool WantsAnnotations() const override { return fAnnotations; }
    bool Select(GOPage& page) override;
    bool Select(GOAnnotation& annotation) override;
    bool Select(GOContentObject& object) override;

    // Whether a box stands in the relation to the region.
    static bool Matches(const GRect& object, const GRect& region, long relation, bool edgeInside);

private:
    long fRelation;
    bool fContentObjects;
    bool fAnnotations;
    bool fPages;
    bool fEdgeInside;
    bool fPrintingArea = false;
    long fUse = GOPage::kTrimBox;
    GRect fRegion;
};
