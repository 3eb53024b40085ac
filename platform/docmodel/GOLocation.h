#pragma once
#include "GNonCopyable.h"
#include "GGeometry.h"

class GODocument;
class GOPage;
class GOContentObject;

// Where the object model is at work: the current document and page, set for the time a
// location object lives (nested locations restore the outer one when they end). Each thread
// has its own current location.
class GOLocation {
public:
    explicit GOLocation(GODocument& document);
    // A page's location; its document is the page's own.
    explicit GOLocation(GOPage& page);
    GOLocation(GODocument* document, GOPage* page);
    ~GOLocation();
    GOLocation(const GOLocation&) = delete;
    GOLocation& operator=(const GOLocation&) = delete;

    static GODocument* GetCurrentDoc();
    static GOPage* GetCurrentPage();
    static void SetCurrentDoc(GODocument* document);
    // Post-concatenates the current content's matrix to page space (from the innermost
    // location stack; the identity when there is none) to m.
    static void GetCurrentToPageMatrix(GMatrix& m);
    static GMatrix GetCurrentToPageMatrix();

private:
    GODocument* fPreviousDoc;
    GOPage* fPreviousPage;
};

// The nesting of a content object in its page (page content, forms around it), for the time
// it lives: gives the matrix from the object's content space to page space.
class GOLocationStack : GNonCopyable {
public:
    explicit GOLocationStack(const GOContentObject& object);
    ~GOLocationStack();

    const GMatrix& GetCurrentToPageMatrix() const { return fToPage; }
    // Content space to page space.
    GPoint Transform(const GPoint& p) const { return fToPage.Transform(p); }
    GRect Transform(const GRect& r) const { return fToPage.Transform(r); }
    GMatrix Transform(const GMatrix& m) const { return m * fToPage; }
    // A length of the content space on the page (averaged over the axes).
    double Transform(double length) const { return fToPage.TransformLength(length); }
    // A height of the content space (a vertical distance) as a length on the page.
    double TransformCurrentHeightToPage(double height) const;
    // How many forms lie between the object and the page.
    int GetFormDepth() const { return fDepth; }

    static const GOLocationStack* GetCurrent();

private:
    GMatrix fToPage;
    int fDepth = 0;
    const GOLocationStack* fPrevious;
};
