#pragma once
#include "GContainers.h"
#include "GGeometry.h"
#include "GOVFamilies.h"

// Appends the bounding quads (page space) of the selected objects to a table: the box of
// each selected content object and the rectangle of each selected annotation, with the
// corners (left, bottom), (right, bottom), (right, top), (left, top). Changes nothing.
class GOVCollectBoundingQuads : public GOVInform {
public:
    // The table must outlive the visitor's runs.
    explicit GOVCollectBoundingQuads(GTable<GQuadPoint>& quads);
    GOV_DECLARE_CLONE(GOVCollectBoundingQuads)

    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return true; }
    using GOVInform::Visit;
    void Visit(GOContentObject& object) override;
    void Visit(GOAnnotation& annotation) override;

    static GQuadPoint QuadFromRect(const GRect& rect);

private:
    void Add(const GRect& rect);
    GTable<GQuadPoint>& fQuads;
};
