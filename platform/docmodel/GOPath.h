#pragma once
#include <memory>
#include <vector>

#include "GOContent.h"

// One segment of a subpath.
struct GOPathSegment {
    enum Type { eMoveTo = 0, eLineTo = 1, eCurveTo = 2, eClose = 3 };
    Type type = eMoveTo;
    GPoint p[3];  // eCurveTo: two control points and the end point; eMoveTo/eLineTo: p[0]
};

// A subpath: a move followed by lines and curves, open or closed; rectangles ("re") are
// kept as such.
class GOSubPath {
public:
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kSubPath); }
    GOObjectType GetObjectType() const { return GetClassType(); }

    void MoveTo(const GPoint& p);
    void LineTo(const GPoint& p);
    void CurveTo(const GPoint& c1, const GPoint& c2, const GPoint& p);
    void Close();
    // Makes the subpath the rectangle (x, y, width, height as in the re operator).
    void SetRect(const GRect& r);
    void SetRect(double x, double y, double w, double h);
    bool IsRect() const { return fRect; }
    bool IsClosed() const { return !fSegments.empty() && fSegments.back().type == GOPathSegment::eClose; }
    const std::vector<GOPathSegment>& GetSegments() const { return fSegments; }
    size_t GetNrSegments() const { return fSegments.size(); }
    const GPoint& GetCurrentPoint() const { return fCurrent; }
    // The bounds of all points (control points included); false when empty.
    bool GetBounds(GRect& r) const;
    void Transform(const GMatrix& m);
    // The rectangle's x, y, width, height (only for IsRect).
    double fRectX = 0, fRectY = 0, fRectW = 0, fRectH = 0;

private:
    std::vector<GOPathSegment> fSegments;
    GPoint fCurrent, fStart;
    bool fRect = false;
};

// A path object's geometry and painting, shared by painted paths and clipping paths.
class GOPathBase : public GOElement {
public:
    // Fill types: 0 not filled, 1 even-odd rule, 2 non-zero winding rule.
    enum FillType { eNoFill = 0, eEvenOdd = 1, eNonZero = 2 };
    static GOObjectType GetClassType();

    size_t GetNrSubPaths() const { return fSubPaths.size(); }
    const GOSubPath& GetSubPath(size_t i) const { return fSubPaths[i]; }
    GOSubPath& EditSubPath(size_t i) {
        Changed();
        return fSubPaths[i];
    }
    void AddSubPath(const GOSubPath& sp) {
        fSubPaths.push_back(sp);
        Changed();
    }
    const std::vector<GOSubPath>& GetSubPaths() const { return fSubPaths; }
    void ClearSubPaths() {
        fSubPaths.clear();
        Changed();
    }

    int GetFillType() const { return fFillType; }
    void SetFillType(int type) {
        fFillType = type;
        Changed();
    }
    bool IsFilled() const { return fFillType != eNoFill; }
    bool IsStroked() const { return fStroked; }
    void SetStroked(bool stroked = true) {
        fStroked = stroked;
        Changed();
    }

    // Line settings, written into the graphic state.
    void SetLineWidth(double w) { EditGraphicState().EditLineState().width = w; }
    void SetLineCap(int cap) { EditGraphicState().EditLineState().cap = cap; }
    void SetLineJoin(int join) { EditGraphicState().EditLineState().join = join; }
    void SetDash(const std::vector<double>& dash, double phase) {
        auto& l = EditGraphicState().EditLineState();
        l.dash = dash;
        l.dashPhase = phase;
    }
    void SetFillColor(const GOColorSpec& c) { EditGraphicState().SetFillColor(c); }
    void SetStrokeColor(const GOColorSpec& c) { EditGraphicState().SetStrokeColor(c); }
    void SetAlpha(double fill, double stroke) { EditGraphicState().SetAlpha(fill, stroke); }

protected:
    GOPathBase() = default;
    explicit GOPathBase(const GOGraphicState& state) : GOElement(state) {}
    GOPathBase(const GOPathBase&) = default;
    GRect ComputeContentBox(bool& empty) const override;

private:
    std::vector<GOSubPath> fSubPaths;
    int fFillType = eNoFill;
    bool fStroked = false;
};

// A painted path (S, f, B, … and n without clipping is not kept).
class GOPath : public GOPathBase {
public:
    GOPath() = default;
    explicit GOPath(const GOGraphicState& state) : GOPathBase(state) {}
    GO_DECLARE_CONTENT_TYPE(GOPath, kPath)
};

// A clipping path (W or W*): its fill type is the clipping rule.
class GOClipPath : public GOPathBase {
public:
    GOClipPath() { SetFillType(eNonZero); }
    explicit GOClipPath(const GOGraphicState& state) : GOPathBase(state) { SetFillType(eNonZero); }
    // A clipping path with the geometry and matrix of a path.
    explicit GOClipPath(const GOPathBase& path);
    GO_DECLARE_CONTENT_TYPE(GOClipPath, kClipPath)
};

// The class types of clipping objects.
class GOClippingObject {
public:
    static GOObjectType GetClassType() {
        using namespace GOClassBits;
        return Type(kClipPath | kClipText | kTextClippingGroup);
    }
};
