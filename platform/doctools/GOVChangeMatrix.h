#pragma once
#include "GGeometry.h"
#include "GOVFamilies.h"

class GOElement;

// Moves, turns or scales the selected elements by a matrix.
//
// Applied before (preConcat true), the matrix works in the element's own space: the text
// space of a text (its start matrix becomes matrix x start matrix), the space the CTM maps
// from for other elements. Applied after (false), it works in page space: the element lands
// where its page-space image, transformed by the matrix, lies. An element whose matrices
// cannot be inverted (a flat CTM) is left as it is.
//
// The purpose says why the change is made (the callers' own codes; 1002: text moved by a
// layout); it is handed on with the logged change. Boxes go to the bounding-box logger and
// the change logger unless bounding-box logging is off.
class GOVChangeMatrix : public GOVChange {
public:
    GOVChangeMatrix(const GMatrix& matrix = GMatrix(), bool preConcat = false, long purpose = 0);
    GOV_DECLARE_CLONE(GOVChangeMatrix)

    const GMatrix& GetMatrix() const { return fMatrix; }
    bool IsPreConcat() const { return fPreConcat; }
    long GetPurpose() const { return fPurpose; }

    using GOVChange::Visit;
    bool WantsContent() const override { return true; }
    // Changes an element; other objects (contents, clip objects) are left alone.
    void Visit(GOContentObject& object) override;
    // Changes one element; kChanged (3) when it was changed, 0 otherwise. Usable outside a run.
    long Change(GOElement& element);

protected:
    GOVChangeMatrix(long id, const GMatrix& matrix, bool preConcat, long purpose);
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

    GMatrix fMatrix;
    bool fPreConcat;
    long fPurpose;
};

// Moves the selected elements by (dx, dy) in page space.
class GOVChangePosition : public GOVChangeMatrix {
public:
    GOVChangePosition(double dx = 0, double dy = 0);
    GOV_DECLARE_CLONE(GOVChangePosition)
    double GetDX() const { return fMatrix.e; }
    double GetDY() const { return fMatrix.f; }
};
