#pragma once
#include <vector>

#include "GGeometry.h"

// A glyph outline: nodes of closed contours (move, line, cubic curve), in glyph space.
class GOutline {
public:
    enum NodeType { eMoveTo = 0, eLineTo = 1, eCurveTo = 2, eClose = 3 };
    struct Node {
        NodeType type;
        GPoint p[3];  // eCurveTo: two control points and the end point; others use p[0]
    };

    void MoveTo(const GPoint& p) { fNodes.push_back({eMoveTo, {p, {}, {}}}); }
    void LineTo(const GPoint& p) { fNodes.push_back({eLineTo, {p, {}, {}}}); }
    void CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& p) { fNodes.push_back({eCurveTo, {c1, c2, p}}); }
    void Close() { fNodes.push_back({eClose, {}}); }

    long GetNumNodes() const { return static_cast<long>(fNodes.size()); }
    const Node& GetNode(long i) const { return fNodes[static_cast<size_t>(i)]; }
    const std::vector<Node>& GetNodes() const { return fNodes; }
    bool IsEmpty() const { return fNodes.empty(); }
    void Transform(const GMatrix& m) {
        for (auto& n : fNodes)
            for (auto& p : n.p) p = m.Transform(p);
    }
    // The bounding box of the nodes' points (control points included); *empty true when there are none.
    GRect GetBounds(bool* empty = nullptr) const {
        GRect r;
        bool first = true;
        for (const auto& n : fNodes) {
            if (n.type == eClose) continue;
            for (int i = 0; i < (n.type == eCurveTo ? 3 : 1); ++i) {
                if (first)
                    r = GRect(n.p[i].x, n.p[i].y, n.p[i].x, n.p[i].y);
                else
                    r.Enlarge(n.p[i]);
                first = false;
            }
        }
        if (empty) *empty = first;
        return r;
    }

private:
    std::vector<Node> fNodes;
};
