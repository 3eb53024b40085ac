/*
 * Builds the short readable texts of the object identifiers through one printf helper, and
 * computes the bounds of a rectangle list.
 */
#include "GrObjectID.h"

#include <cstdio>

namespace {
// Numbers travel as doubles, so a format must use %f or %g forms; whole numbers take %.0f, as
// index 12 giving "content 12", and stay exact up to 2^53.
GString Text(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return GString(buffer);
}
}  // namespace

GString GrContentObjectID::Describe() const {
    return Text("content %.0f", fIndex);
}
GString GrAnnotationID::Describe() const {
    return Text("annotation %.0f", fIndex);
}
GString GrPageID::Describe() const {
    return Text("page %.0f", fPage);
}
GString GrIndirectObjectID::Describe() const {
    return Text("obj %.0f %.0f", fNumber, fGeneration);
}
GString GrRectID::Describe() const {
    return Text("rect %g %g %g %g", fRect.left, fRect.bottom, fRect.right, fRect.top);
}
GString GrRegionID::Describe() const {
    return Text("region %g %g %g %g", fRect.left, fRect.bottom, fRect.right, fRect.top) + Text(" code %.0f", fCode);
}
GString GrRectListID::Describe() const {
    return Text("rects %.0f", static_cast<double>(fRects.size()));
}
// The wrapped id adds its own text: key 3 around object 7 0 gives "unique 3 of obj 7 0".
GString GrUniqueObjectID::Describe() const {
    return Text("unique %.0f of ", static_cast<double>(fKey)) + fWrapped->Describe();
}
GString GrReportID::Describe() const {
    return Text("note %.0f", fID);
}
GString GrAnyObjectID::Describe() const {
    return Text("object %.0f", static_cast<double>(fNumber));
}

bool GrRectListID::GetBounds(GRect& out) const {
    // An empty list leaves out untouched, so callers must test the result before using it.
    if (fRects.empty()) return false;
    out = fRects[0];
    for (size_t i = 1; i < fRects.size(); ++i) out = out.Union(fRects[i]);
    return true;
}
