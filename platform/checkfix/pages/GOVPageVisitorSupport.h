#pragma once
// Small helpers shared by the page visitors (count, orientation, size, zone).
#include "GOContentPostScript.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVisitorSettings.h"

// The object classes that paint: text, paths, images, shadings and embedded PostScript.
inline GOObjectType GOVPagePaintingTypes() {
    return GOText::GetClassType() | GOPath::GetClassType() | GOImageInterface::GetClassType() |
           GOShading::GetClassType() | GOInlinePS::GetClassType() | GOPSXObject::GetClassType();
}

// Two whole numbers of a visitor's stored settings, under keys 1 and 2.
inline void GOVSaveLongPair(GOVisitorSettings& s, long a, long b) {
    s.GetDict().PutInteger(1, a);
    s.GetDict().PutInteger(2, b);
}

inline void GOVLoadLongPair(const GOVisitorSettings& s, long& a, long& b) {
    s.GetDict().GetInteger(1, a);
    s.GetDict().GetInteger(2, b);
}
