#pragma once
#include "GOVFamilies.h"

class GOContentObject;

// Selects the content objects that do not show, of the kinds given (a mask of Kind):
//   kNotPainted        text in render mode 3 (neither filled, stroked nor clipping: its
//                      glyphs are never drawn, so its font need not be embedded) and paths
//                      that paint nothing;
//   kFullyTransparent  text and paths whose painting is fully transparent (alpha 0);
//   kClippedAway       painting objects that lie wholly outside their clip;
//   kOutsidePage       painting objects that lie wholly outside the page's media box.
// The default is kNotPainted alone: the standards exempt only such text from embedding its
// font, and treat the other kinds as drawn. Text in render mode 7 clips with its glyph
// outlines and is never selected.
class GOVSelectInvisible : public GOVContentSelect {
public:
    enum Kind : long {
        kNotPainted = 1,
        kFullyTransparent = 2,
        kClippedAway = 4,
        kOutsidePage = 8,
    };
    explicit GOVSelectInvisible(long kinds = kNotPainted);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectInvisible)
    bool Select(GOContentObject& object) override;
    long GetKinds() const { return fKinds; }

private:
    long fKinds;
};
