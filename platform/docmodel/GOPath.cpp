/*
 * Builds subpaths as lists of segments, maps them through matrices and measures them for a path's
 * content box. Each drawing call moves the current point and drops the rectangle mark, which
 * SetRect therefore sets only after drawing its outline. The content box joins the bounds of the
 * subpaths first, then goes through the object's matrix, and grows by half the line width when the
 * path is stroked.
 */
#include "GOPath.h"

#include <cmath>

void GOSubPath::MoveTo(const GPoint& p) {
    GOPathSegment s;
    s.type = GOPathSegment::eMoveTo;
    s.p[0] = p;
    fSegments.push_back(s);
    fCurrent = fStart = p;
    fRect = false;
}

void GOSubPath::LineTo(const GPoint& p) {
    // A subpath begins with a move, so a line drawn first gets one at the current point.
    if (fSegments.empty()) MoveTo(fCurrent);
    GOPathSegment s;
    s.type = GOPathSegment::eLineTo;
    s.p[0] = p;
    fSegments.push_back(s);
    fCurrent = p;
    fRect = false;
}

void GOSubPath::CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& p) {
    if (fSegments.empty()) MoveTo(fCurrent);
    GOPathSegment s;
    s.type = GOPathSegment::eCurveTo;
    s.p[0] = c1;
    s.p[1] = c2;
    s.p[2] = p;
    fSegments.push_back(s);
    fCurrent = p;
    fRect = false;
}

void GOSubPath::Close() {
    // Nothing to close, or closed already: a second close adds no segment.
    if (fSegments.empty() || fSegments.back().type == GOPathSegment::eClose) return;
    GOPathSegment s;
    s.type = GOPathSegment::eClose;
    fSegments.push_back(s);
    fCurrent = fStart;
    fRect = false;
}

void GOSubPath::SetRect(double x, double y, double w, double h) {
    fSegments.clear();
    MoveTo(GPoint(x, y));
    LineTo(GPoint(x + w, y));
    LineTo(GPoint(x + w, y + h));
    LineTo(GPoint(x, y + h));
    Close();
    fCurrent = GPoint(x, y);
    // Set after the calls above, as each of them clears the mark.
    fRect = true;
    fRectX = x;
    fRectY = y;
    fRectW = w;
    fRectH = h;
}

void GOSubPath::SetRect(const GRect& r) {
    SetRect(r.left, r.bottom, r.Width(), r.Height());
}

bool GOSubPath::GetBounds(GRect& r) const {
    bool any = false;
    for (const auto& s : fSegments) {
        // Control points count, so the bounds can be larger than the curve itself; a close has no
        // point of its own.
        const int n = s.type == GOPathSegment::eCurveTo ? 3 : s.type == GOPathSegment::eClose ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            if (!any)
                r = GRect(s.p[i].x, s.p[i].y, s.p[i].x, s.p[i].y);
            else
                r.Enlarge(s.p[i]);
            any = true;
        }
    }
    return any;
}

void GOSubPath::Transform(const GMatrix& m) {
    for (auto& s : fSegments)
        for (auto& p : s.p) p = m.Transform(p);
    fCurrent = m.Transform(fCurrent);
    fStart = m.Transform(fStart);
    // A rectangle stays one only under a matrix without rotation or skew.
    if (fRect && (m.b != 0 || m.c != 0)) fRect = false;
    if (fRect) {
        const GPoint a = m.Transform(GPoint(fRectX, fRectY));
        fRectX = a.x;
        fRectY = a.y;
        // The sizes keep their sign: a width of 10 under a = -2 becomes -20, measured from the
        // moved corner.
        fRectW *= m.a;
        fRectH *= m.d;
    }
}

GOObjectType GOPathBase::GetClassType() {
    using namespace GOClassBits;
    return Type(kPath | kClipPath);
}

GRect GOPathBase::ComputeContentBox(bool& empty) const {
    GRect local;
    empty = true;
    for (const auto& sp : fSubPaths) {
        GRect r;
        if (!sp.GetBounds(r)) continue;
        // The first box is taken as it is; joining it with the default rectangle could stretch it.
        local = empty ? r : local.Union(r);
        empty = false;
    }
    if (empty) return GRect();
    const GMatrix& ctm = GetMatrix();
    GRect box = ctm.Transform(local);
    if (fStroked) {
        // The line reaches half its width to either side: a transformed width of 8 moves each edge
        // out by 4.
        const double half = ctm.TransformLength(GetGraphicState().GetLineWidth()) / 2;
        box = GRect(box.left - half, box.bottom - half, box.right + half, box.top + half);
    }
    return box;
}

GOClipPath::GOClipPath(const GOPathBase& path) : GOPathBase(path.GetGraphicState()) {
    for (const auto& sp : path.GetSubPaths()) AddSubPath(sp);
    // A path that is not filled can still clip, so whatever is not even-odd becomes non-zero. The
    // stroke mark is not carried over, so the clip's box has no line width added.
    SetFillType(path.GetFillType() == eEvenOdd ? eEvenOdd : eNonZero);
    SetUserFlags(path.GetUserFlags());
}
