#pragma once
#include "GOVFamilies.h"

// A selection derived from the annotations of the selection in force (the top set, which it
// keeps): the content objects that annotation appearances put on the page, chosen by the
// annotations. Mode 1: the document or page itself, the page's own content objects, and
// those of the appearances of the annotations the input set leaves out that print (Print
// set, Hidden not: what never reaches the press is no part of it); any other mode: the
// content objects of the
// appearances of the annotations the input set holds. After a GOVSelectAnnotation (mask) and
// its complement, mode 1 thus selects the page's content together with the appearance
// contents of the annotation types of the mask, the form the PDF-standards fixes use to reach
// annotation appearances.
class GOVSelectAnnotAppearanceContentsFromAnnot : public GOVSelect {
public:
    explicit GOVSelectAnnotAppearanceContentsFromAnnot(long mode = 1);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectAnnotAppearanceContentsFromAnnot)
    bool WantsAnnotations() const override { return true; }
    bool WantsContent() const override { return true; }
    void ApplySelection(GOVRunScope& scope) override;
    long GetMode() const { return fMode; }

private:
    long fMode;
};
