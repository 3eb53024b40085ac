#pragma once
#include <map>
#include <vector>

#include "GGeometry.h"
#include "GString.h"
#include "GotPageBoxInfo.h"

// One edge of a page box in a drawing: a bottom or top edge (horizontal, y fixed) or a left
// or right edge (vertical, x fixed).
struct GotPageBoxDrawingEdge {
    GotPageBoxInfo::tPageBox kind = GotPageBoxInfo::kMediaBox;
    bool vertical = false;    // left or right edge
    bool upper = false;       // top edge, or right edge
    double position = 0;      // y of a horizontal edge, x of a vertical one
    double from = 0, to = 0;  // the edge's extent along it
};

// The geometry of a drawing of one page-box set: the boxes to draw, where their labels go,
// and the dimension lines with the distances between neighbouring edges. Subclasses turn
// it into content of their own kind.
//
// The drawing shows either the boxes as defined (in default user space, only the boxes the
// set defines) or the boxes in effect (all five, clipped to the media box as PDF has it,
// and turned and scaled as the page is shown). Labels sit inside each box at its top left
// corner, moved along the edge where several boxes share the corner. Dimension lines run
// beside the boxes: the distances between successive horizontal edges on one side (drawn
// upright), those between successive vertical edges below or above (drawn level).
//
// The edge tables hold the horizontal edges (table 0, the flag false in the queries) and
// the vertical edges (table 1, the flag true) of all boxes, in box order.
class GotPageBoxDrawingBase {
public:
    using tPageBox = GotPageBoxInfo::tPageBox;
    using BoxMap = std::map<tPageBox, GRect>;
    using EdgeTable = std::vector<GotPageBoxDrawingEdge>;
    struct Label {
        GString text;
        tPageBox kind = GotPageBoxInfo::kMediaBox;
        GPoint point;  // start of the text's base line
    };
    struct Line {
        GPoint from, to;
    };
    struct Distance {
        GString text;
        GPoint point;      // start of the text's base line
        double angle = 0;  // degrees, counter-clockwise
    };

    GotPageBoxDrawingBase(const GotPageBoxInfo& info, bool effective);
    virtual ~GotPageBoxDrawingBase() = default;

    const GotPageBoxInfo& GetPageBoxInfo() const { return fInfo; }
    bool ShowsEffectiveBoxes() const { return fEffective; }
    const BoxMap& GetPageBoxes() const { return fBoxes; }
    // Table 0 (horizontal edges) for false, table 1 (vertical edges) for true.
    const EdgeTable& GetEdges(bool vertical) const { return fEdges[vertical ? 1 : 0]; }

    // The labels of the boxes whose edges are in the table. Labels belong to the top edges:
    // the table of vertical edges (flag true) gives none. Text sizes are estimated from the
    // font size (a capital letter about 0.75 of it high and wide).
    static std::vector<Label> GetLabelsToDraw(const EdgeTable& edges, bool vertical, double fontSize,
                                              const BoxMap& boxes);
    // Keeps the first edge of each position (within 0.01 points) and drops the others.
    static void KeepOnlyUniqueEdges(EdgeTable& edges);
    // The dimension lines (each with a short tick across both ends) and distance texts
    // between successive edge positions of the table. Horizontal edges give upright lines
    // beside the boxes' bounds (right of them when outside is true, else left), vertical
    // edges level lines below the bounds (when outside is true, else above). Distances are
    // written in the default unit with up to 2 decimals; a text that would run into the
    // one before it moves one lane further out.
    static void GetLinesAndDistancesToDraw(const EdgeTable& edges, bool vertical, double fontSize, const BoxMap& boxes,
                                           const GRect& boxesBounds, bool outside, std::vector<Line>& lines,
                                           std::vector<Distance>& distances);

protected:
    GotPageBoxInfo fInfo;
    bool fEffective = false;
    BoxMap fBoxes;
    EdgeTable fEdges[2];
};
