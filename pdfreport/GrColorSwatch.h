#pragma once
#include <memory>

#include "GGeometry.h"
#include "GOColor.h"
#include "GrValue.h"

class GOContent;
class GOPath;

// Colour swatches of the report's colour rows: a rectangle painted in a colorant of the
// document, in the colorant's own space, so that the report shows (and separates) it as
// the document does.
class GrColorSwatch {
public:
    // The colour a swatch of the described space shows: its colorant at full tint, in the
    // space kept with the description, else in a Separation over DeviceCMYK made from its
    // CMYK values. False when the description has neither.
    static bool GetSwatchColor(const GrValueColorSpace& space, GOColorSpec& colour);
    // Appends to the content a rectangle filled with the swatch colour and outlined in the
    // outline colour (no outline when null). Null when the space has no colour to show.
    static GOPath* Draw(GOContent& content, const GRect& rect, const GrValueColorSpace& space,
                        const GOColorSpec* outline = nullptr);
};
