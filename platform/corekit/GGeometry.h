#pragma once
#include <algorithm>
#include <cmath>

// Points, sizes, rectangles, quadrilaterals and affine matrices in the PDF convention:
// a point is a row vector, p' = p × M with M = [a b 0; c d 0; e f 1].

template <class T>
struct GPointBase {
    T x{}, y{};
    GPointBase() = default;
    GPointBase(T px, T py) : x(px), y(py) {}
    bool operator==(const GPointBase& o) const { return x == o.x && y == o.y; }
    bool operator!=(const GPointBase& o) const { return !(*this == o); }
};

template <class T>
struct GSizeBase {
    T width{}, height{};
    GSizeBase() = default;
    GSizeBase(T w, T h) : width(w), height(h) {}
};

template <class T>
struct GMatrixBase;

template <class T>
struct GRectBase {
    // Normalised so that left <= right and bottom <= top.
    T left{}, bottom{}, right{}, top{};
    GRectBase() = default;
    GRectBase(T l, T b, T r, T t)
        : left(std::min(l, r)), bottom(std::min(b, t)), right(std::max(l, r)), top(std::max(b, t)) {}
    T Width() const { return right - left; }
    T Height() const { return top - bottom; }
    bool IsEmpty() const { return !(right > left) || !(top > bottom); }
    bool Contains(const GPointBase<T>& p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
    bool Contains(const GRectBase& r) const {
        return r.left >= left && r.right <= right && r.bottom >= bottom && r.top <= top;
    }
    bool Intersects(const GRectBase& r) const {
        return r.left < right && r.right > left && r.bottom < top && r.top > bottom;
    }
    GRectBase Intersection(const GRectBase& r) const {
        GRectBase out;
        out.left = std::max(left, r.left);
        out.bottom = std::max(bottom, r.bottom);
        out.right = std::min(right, r.right);
        out.top = std::min(top, r.top);
        if (out.right < out.left) out.right = out.left;
        if (out.top < out.bottom) out.top = out.bottom;
        return out;
    }
    GRectBase Union(const GRectBase& r) const {
        return GRectBase(std::min(left, r.left), std::min(bottom, r.bottom), std::max(right, r.right),
                         std::max(top, r.top));
    }
    // Grows the rectangle so that it holds the point.
    void Enlarge(const GPointBase<T>& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void Enlarge(const GRectBase& r) { *this = Union(r); }
    // Grows by d on every side.
    void Inset(T d) {
        left += d;
        bottom += d;
        right -= d;
        top -= d;
    }
    bool operator==(const GRectBase& o) const {
        return left == o.left && bottom == o.bottom && right == o.right && top == o.top;
    }
    bool operator!=(const GRectBase& o) const { return !(*this == o); }
};

template <class T>
struct GQuadPointBase {
    GPointBase<T> p[4];
    // Set by whoever fills the corners; a quadrilateral without it stands for "no area".
    bool valid = false;
    GRectBase<T> GetBounds() const {
        GRectBase<T> r(p[0].x, p[0].y, p[0].x, p[0].y);
        for (int i = 1; i < 4; ++i) r.Enlarge(p[i]);
        return r;
    }
};

template <class T>
struct GMatrixBase {
    T a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    GMatrixBase() = default;
    GMatrixBase(T pa, T pb, T pc, T pd, T pe, T pf) : a(pa), b(pb), c(pc), d(pd), e(pe), f(pf) {}

    enum Kind { kIdentity = 0, kTranslation = 1, kScale = 2, kRotation = 3 };
    // kind 1: translation (x, y); kind 2: scale (x, y); kind 3: rotation by x degrees counter-clockwise.
    GMatrixBase(int kind, T x, T y = 0) {
        switch (kind) {
            case kTranslation:
                e = x;
                f = y;
                break;
            case kScale:
                a = x;
                d = y;
                break;
            case kRotation: {
                double r = x * M_PI / 180.0;
                double cs = std::cos(r), sn = std::sin(r);
                // Exact values for quarter turns.
                if (std::fmod(std::fabs(x), 90.0) == 0) {
                    cs = std::round(cs);
                    sn = std::round(sn);
                }
                a = static_cast<T>(cs);
                b = static_cast<T>(sn);
                c = static_cast<T>(-sn);
                d = static_cast<T>(cs);
                break;
            }
            default:
                break;
        }
    }

    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    // this × m: apply this first, then m.
    GMatrixBase operator*(const GMatrixBase& m) const {
        return GMatrixBase(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                           e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f);
    }
    // this = m × this (m applied before this).
    void PreConcat(const GMatrixBase& m) { *this = m * *this; }
    // this = this × m (m applied after this).
    void PostConcat(const GMatrixBase& m) { *this = *this * m; }
    T Determinant() const { return a * d - b * c; }
    bool IsInvertible() const { return std::fabs(static_cast<double>(Determinant())) > 1e-12; }
    GMatrixBase GetInverse() const {
        T det = Determinant();
        if (std::fabs(static_cast<double>(det)) <= 1e-12) return GMatrixBase();
        return GMatrixBase(d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det);
    }
    GPointBase<T> Transform(const GPointBase<T>& p) const {
        return GPointBase<T>(p.x * a + p.y * c + e, p.x * b + p.y * d + f);
    }
    GRectBase<T> Transform(const GRectBase<T>& r) const {
        GPointBase<T> p0 = Transform(GPointBase<T>(r.left, r.bottom));
        GRectBase<T> out(p0.x, p0.y, p0.x, p0.y);
        out.Enlarge(Transform(GPointBase<T>(r.right, r.bottom)));
        out.Enlarge(Transform(GPointBase<T>(r.left, r.top)));
        out.Enlarge(Transform(GPointBase<T>(r.right, r.top)));
        return out;
    }
    GSizeBase<T> Transform(const GSizeBase<T>& s) const {
        return GSizeBase<T>(s.width * a + s.height * c, s.width * b + s.height * d);
    }
    // The factor by which lengths grow on average (square root of the determinant's magnitude).
    T TransformLength(T length) const {
        return length * static_cast<T>(std::sqrt(std::fabs(static_cast<double>(Determinant()))));
    }
    bool operator==(const GMatrixBase& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
    }
    bool operator!=(const GMatrixBase& o) const { return !(*this == o); }
};

using GPoint = GPointBase<double>;
using GSize = GSizeBase<double>;
using GRect = GRectBase<double>;
using GQuadPoint = GQuadPointBase<double>;
using GMatrix = GMatrixBase<double>;
