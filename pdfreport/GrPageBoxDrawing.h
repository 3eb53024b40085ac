#pragma once
#include <memory>
#include <vector>

#include "GOColor.h"
#include "GotPageBoxDrawingBase.h"

class GOContent;
class GOContentObject;
class GOElement;
class GOFontResource;

// The page-box drawing of the PDF report: the boxes of one page-box set as stroked
// rectangles with their labels on filled backgrounds, dashed dimension lines and distance
// texts, scaled and placed in an area of a report page (or of any content) and taken out
// again when it does not fit.
//
// Colours (seven): 0 to 4 the boxes by kind (art, bleed, crop, media, trim), 5 dimension
// lines and distance texts, 6 the background of box labels. Missing colours are black.
class GrPageBoxDrawing : public GotPageBoxDrawingBase {
public:
    enum { kLineColor = 5, kLabelBackgroundColor = 6, kNumColors = 7 };

    // effective: the boxes in effect (as the page is shown), else the boxes as defined.
    GrPageBoxDrawing(const GotPageBoxInfo& info, bool effective);

    // Draws into the content, inside the area (in the content's coordinates), with the font
    // at the smaller of 12.5 and maxFontSize, scaled down to the area's width (and, when
    // allowShrinkHeight, first to its height), centred across the area and hanging from its
    // top. bottom receives the area's top minus the drawing's height. False when the drawing
    // stays taller than the area (only without allowShrinkHeight): then nothing of it is
    // left in the content.
    bool Draw(GOContent& content, const GRect& area, bool allowShrinkHeight,
              const std::shared_ptr<GOFontResource>& font, double maxFontSize, const std::vector<GOColorSpec>& colours,
              double& bottom);

    // What the last Draw put into the content, in the order it was made.
    const std::vector<GOElement*>& GetCreatedElements() const { return fCreated; }

protected:
    void DrawBoxOutline(const GRect& rect, const GOColorSpec& colour);
    void DrawFilledRect(const GRect& rect, const GOColorSpec& colour);
    void DrawLine(const GPoint& from, const GPoint& to, const GOColorSpec& colour, double dash);
    // background: null for none.
    void DrawText(const GString& text, const std::shared_ptr<GOFontResource>& font, double fontSize,
                  const GOColorSpec& colour, const GPoint& position, double angle, const GOColorSpec* background);
    void DrawLabels(const std::shared_ptr<GOFontResource>& font, double fontSize, const EdgeTable& edges, bool flag,
                    const std::vector<GOColorSpec>& colours);
    void DrawDistances(const std::shared_ptr<GOFontResource>& font, double fontSize, const EdgeTable& edges, bool flag,
                       const GOColorSpec& colour, const GRect& boxesBounds);

private:
    void Add(std::unique_ptr<GOElement> element);

    GOContent* fContent = nullptr;
    std::vector<GOElement*> fCreated;
};
