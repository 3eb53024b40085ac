#pragma once
#include "GGeometry.h"
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GOPage;
class GrRecordConfiguration;

// Where a page's media box lies and the page's scaling factor (/UserUnit): checked and
// corrected. The corrections change the page structure (boxes and the start of the content)
// and so run on the whole document, page after page.

class GOVPageGeometrySupport {
public:
    // Maps the page by x' = scale * x + dx, y' = scale * y + dy: every box the page (or the
    // page tree, for media and crop box) states, the annotations' rectangles, and the content
    // (a matrix put in front of it), so that the page shows as before in the new space.
    static void TransformPage(GOPage& page, double scale, double dx, double dy);
    // The same for any matrix; boxes and rectangles become the boxes around their images.
    static void TransformPage(GOPage& page, const GMatrix& matrix);
};

// Reports every selected page whose media box does not start at the origin (by more than
// GOPage::AbsolutePrecision). Logs "MediaBox".
class GOVCheckMediaBoxOrigin : public GOVDefaultCheck {
public:
    GOVCheckMediaBoxOrigin();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMediaBoxOrigin)
    void Visit(GOPage& page) override;
};

// Moves the media box of every page of the selected document to the origin, with the other
// boxes, the annotations and the content. Logs "PageNumber" and the old "MediaBox".
class GOVChangeMoveBoxToOrigin : public GOVWholeDocumentChange {
public:
    GOVChangeMoveBoxToOrigin();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeMoveBoxToOrigin)
    void Visit(GODocument& document) override;
};

// Reports every selected page with a scaling factor (/UserUnit other than 1). Logs
// "PageScalingFactor".
class GOVCheckScalingFactor : public GOVDefaultCheck {
public:
    GOVCheckScalingFactor();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckScalingFactor)
    void Visit(GOPage& page) override;
};

// Removes the scaling factor of every page of the selected document. With keepSize the page
// keeps its real size: boxes, annotations and content are scaled up by the factor; without
// it only the factor goes (the page becomes smaller or larger by it). Logs "PageNumber" and
// "PageScalingFactor".
class GOVRemoveScalingFactor : public GOVOneSettingVisitor<GOVWholeDocumentChange, bool, kGOVKeepSizeSetting> {
public:
    explicit GOVRemoveScalingFactor(bool keepSize = true);
    GOV_DECLARE_LOGGING_CLONE(GOVRemoveScalingFactor)
    void Visit(GODocument& document) override;
};
