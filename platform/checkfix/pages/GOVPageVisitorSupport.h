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
