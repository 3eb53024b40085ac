#pragma once
#include <cmath>

#include "GGeometry.h"

// Small vector arithmetic on corekit points and sizes, used by the layouts. Points are page
// positions, sizes are page vectors (width = x, height = y).
namespace GtxLayoutGeometry {

inline GPoint Add(const GPoint& p, const GSize& v) {
    return GPoint(p.x + v.width, p.y + v.height);
}
inline GPoint Subtract(const GPoint& p, const GSize& v) {
    return GPoint(p.x - v.width, p.y - v.height);
}
inline GSize Difference(const GPoint& to, const GPoint& from) {
    return GSize(to.x - from.x, to.y - from.y);
}
inline GSize Sum(const GSize& a, const GSize& b) {
    return GSize(a.width + b.width, a.height + b.height);
}
inline GSize Minus(const GSize& a, const GSize& b) {
    return GSize(a.width - b.width, a.height - b.height);
}
inline GSize Scaled(const GSize& v, double f) {
    return GSize(v.width * f, v.height * f);
}
inline GPoint Midpoint(const GPoint& a, const GPoint& b) {
    return GPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}
inline double Length(const GSize& v) {
    return std::hypot(v.width, v.height);
}

// Rotation by an angle in degrees, counter-clockwise.
inline GMatrix Rotation(double degrees) {
    return GMatrix(GMatrix::kRotation, degrees);
}
// A vector turned by an angle in degrees (unchanged for angle 0).
inline GSize Turned(const GSize& v, double degrees) {
    return degrees == 0 ? v : Rotation(degrees).Transform(v);
}
inline GPoint Turned(const GPoint& p, double degrees) {
    return degrees == 0 ? p : Rotation(degrees).Transform(p);
}

// The quad of a rectangle's corners (x0,y0), (x1,y0), (x1,y1), (x0,y1) through a matrix, valid.
inline GQuadPoint QuadOfRect(const GRect& r, const GMatrix& m) {
    GQuadPoint q;
    q.p[0] = m.Transform(GPoint(r.left, r.bottom));
    q.p[1] = m.Transform(GPoint(r.right, r.bottom));
    q.p[2] = m.Transform(GPoint(r.right, r.top));
    q.p[3] = m.Transform(GPoint(r.left, r.top));
    q.valid = true;
    return q;
}

// The bounding rectangle of a quad's corners taken through a matrix.
inline GRect BoundsThrough(const GQuadPoint& q, const GMatrix& m) {
    GPoint p0 = m.Transform(q.p[0]);
    GRect r(p0.x, p0.y, p0.x, p0.y);
    for (int i = 1; i < 4; ++i) r.Enlarge(m.Transform(q.p[i]));
    return r;
}

}  // namespace GtxLayoutGeometry
