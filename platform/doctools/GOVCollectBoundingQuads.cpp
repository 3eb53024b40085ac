/*
 * Turns the boxes of visited content objects and annotations into quads and appends them to the
 * caller's table. Both Visit methods go through Add, which drops boxes with non-finite edges.
 */
#include "GOVCollectBoundingQuads.h"

#include <cmath>

#include "GOAnnotation.h"
#include "GOContent.h"

GOVCollectBoundingQuads::GOVCollectBoundingQuads(GTable<GQuadPoint>& quads) : GOVInform(0), fQuads(quads) {}

GQuadPoint GOVCollectBoundingQuads::QuadFromRect(const GRect& rect) {
    // A box from (0, 0) to (10, 5) gives (0, 0), (10, 0), (10, 5), (0, 5).
    GQuadPoint quad;
    quad.p[0] = GPoint(rect.left, rect.bottom);
    quad.p[1] = GPoint(rect.right, rect.bottom);
    quad.p[2] = GPoint(rect.right, rect.top);
    quad.p[3] = GPoint(rect.left, rect.top);
    quad.valid = true;
    return quad;
}

void GOVCollectBoundingQuads::Add(const GRect& rect) {
    // Objects without extent or with a box that is no number give no quad.
    if (!std::isfinite(rect.left) || !std::isfinite(rect.bottom) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top))
        return;
    fQuads.Add(QuadFromRect(rect));
}

void GOVCollectBoundingQuads::Visit(GOContentObject& object) {
    GRect box;
    // Serves only as a test for having a box; the quad comes from GetBoundingBox.
    if (!object.GetContentBox(box)) return;
    Add(object.GetBoundingBox(1));
}

void GOVCollectBoundingQuads::Visit(GOAnnotation& annotation) {
    Add(annotation.GetRect());
}
