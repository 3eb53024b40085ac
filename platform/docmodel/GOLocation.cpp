/*
 * Keeps the current document, page and content nesting in thread-local pointers. Constructors save
 * the former value and install their own, and destructors put it back, so these objects must end
 * in reverse order on the thread that made them.
 */
#include "GOLocation.h"

#include <cmath>

#include "GOContent.h"
#include "GOForm.h"
#include "GOPage.h"

namespace {
thread_local GODocument* tDocument = nullptr;
thread_local GOPage* tPage = nullptr;
thread_local const GOLocationStack* tStack = nullptr;
}  // namespace

GOLocation::GOLocation(GODocument& document) : GOLocation(&document, nullptr) {}

GOLocation::GOLocation(GOPage& page) : GOLocation(page.GetDocument(), &page) {}

// The initialisers save the outer location before the body overwrites it; a later SetCurrentDoc is
// undone by the destructor as well.
GOLocation::GOLocation(GODocument* document, GOPage* page) : fPreviousDoc(tDocument), fPreviousPage(tPage) {
    tDocument = document;
    tPage = page;
}

GOLocation::~GOLocation() {
    tDocument = fPreviousDoc;
    tPage = fPreviousPage;
}

GODocument* GOLocation::GetCurrentDoc() {
    return tDocument;
}
GOPage* GOLocation::GetCurrentPage() {
    return tPage;
}
void GOLocation::SetCurrentDoc(GODocument* document) {
    tDocument = document;
}

void GOLocation::GetCurrentToPageMatrix(GMatrix& m) {
    if (tStack) m.PostConcat(tStack->GetCurrentToPageMatrix());
}

GMatrix GOLocation::GetCurrentToPageMatrix() {
    GMatrix m;
    GetCurrentToPageMatrix(m);
    return m;
}

GOLocationStack::GOLocationStack(const GOContentObject& object) : fPrevious(tStack) {
    fToPage = object.GetContentToPageMatrix();
    // Starts at the parent, so a form content passed in does not count itself.
    for (const GOContent* c = object.GetParentContent(); c; c = c->GetParentContent())
        if (dynamic_cast<const GOFormContent*>(c)) ++fDepth;
    tStack = this;
}

GOLocationStack::~GOLocationStack() {
    tStack = fPrevious;
}

const GOLocationStack* GOLocationStack::GetCurrent() {
    return tStack;
}

double GOLocationStack::TransformCurrentHeightToPage(double height) const {
    // Maps the vector (0, height) without the translation, which would distort a length.
    const double x = fToPage.c * height, y = fToPage.d * height;
    return std::sqrt(x * x + y * y);
}
