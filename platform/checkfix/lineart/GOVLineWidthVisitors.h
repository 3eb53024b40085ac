#pragma once
#include "GOVFamilies.h"

class GOPathBase;
class GOTextBase;

// Line widths of stroked paths and point sizes of text, measured on the page.

// The width a stroked path is drawn with on the page, in points: the line width scaled by
// the path's matrix and the matrix of the content it is drawn in (a width of 0, the thinnest
// line a device can draw, stays 0).
double GOVEffectiveLineWidth(const GOPathBase& path);

// Selects the stroked paths whose effective width relates to the width by a
// GComparatorBase operator (1: thinner than the width).
class GOVSelectLineWidth : public GOVContentSelect {
public:
    GOVSelectLineWidth(long op = 1, double width = 0.14);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectLineWidth)

    bool Select(GOContentObject& object) override;

private:
    long fOperator;
    double fWidth;
};

// Reports selected stroked paths whose effective width relates to the width by the operator
// (1: thinner than the width); each finding logs "LineWidth" in points.
class GOVCheckLineWidth : public GOVContentCheck {
public:
    GOVCheckLineWidth(double width = 0.14, long op = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckLineWidth)

    void Visit(GOPath& path) override;

private:
    double fWidth;
    long fOperator;
};

// Sets the line width of the selected stroked paths so that they are drawn the given width
// on the page; paths already drawn that wide are left alone.
class GOVChangeLineWidth : public GOVDefaultChange {
public:
    explicit GOVChangeLineWidth(double width = 0.14);
    using GOVDefaultChange::Visit;
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeLineWidth)

    void Visit(GOPath& path) override;

private:
    double fWidth;
};

// The point size a text is drawn with on the page (its font size scaled by the text and
// graphic matrices and the matrix of the content it is drawn in).
double GOVEffectivePointSize(const GOTextBase& text);

// Selects the texts whose point size relates to the size by a GComparatorBase operator
// (2: at most the size).
class GOVSelectTextPointSize : public GOVContentSelect {
public:
    GOVSelectTextPointSize(long op = 2, double size = 12);
    GOVSelectTextPointSize(const GOVSelectTextPointSize& other) = default;
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectTextPointSize)

    bool Select(GOTextBase& text) override;

private:
    long fOperator;
    double fSize;
};

// Reports selected texts smaller than the size; each finding logs "PointSize". Mode 1 looks at
// every selected text; mode 3 only at text that paints on at least `plates` printing plates
// (GOVSelectNumOfColorPlates counts them).
class GOVCheckTextPointSize : public GOVContentCheck {
public:
    enum Mode : long { kAllText = 1, kTextOnPlates = 3 };
    GOVCheckTextPointSize(double size = 5, long mode = kAllText, long plates = -1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckTextPointSize)

    void Visit(GOText& text) override;

private:
    double fSize;
    long fMode;
    long fPlates;
};
