#pragma once
#include <cstdint>
#include <memory>

#include "GADict.h"
#include "GADoc.h"
#include "GBuffer.h"
#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOColor.h"

class GODocument;
class GOPage;
class GOPath;
class GrAnnotatedReportItems;
class GrReportItem;

namespace GrAnnotatedReportSupport {
// The subtype of the report's highlight annotations; also the key that marks the report's
// own bookmarks and annotations.
extern const char* const kAnnotatedReportSubtype;  // "QVZL:AnnotatedReport"

// A new indirect annotation dictionary: /Type /Annot, the subtype, /Rect and /Border [0 0 0].
GADict CreateAnnotationDict(const GADoc& doc, const GBuffer& subtype, const GRect& rect);
}  // namespace GrAnnotatedReportSupport

// Makes the annotations that dim a page of the annotated report everywhere except around
// the objects of one report item: an area far larger than the page, filled with the
// highlight colour at 30 % opacity, with holes around the item's objects.
class GrHighlightAnnotationBuilder : GNonCopyable {
public:
    using Quads = GTable<GQuadPoint>;
    using QuadGroups = GTable<Quads>;

    static constexpr double kQuadGrowth = 5.0;
    static constexpr double kFillOpacity = 0.3;
    static constexpr double kCoordinateBound = 32767.0;
    static constexpr int32_t kAnnotationFlags = 192;  // ReadOnly | Locked

    GrHighlightAnnotationBuilder(GODocument* document, GrAnnotatedReportItems* items, const GOColorSpec& color);
    ~GrHighlightAnnotationBuilder();

    GrAnnotatedReportItems* GetReportItems() const { return fItems; }
    GODocument* GetDocument() const { return fDocument; }

    // The annotation of an item on a page, with holes around the item's objects there.
    GADict CreateItemAnnotation(int32_t pageIndex, const GrReportItem* item);
    // The page's shared annotation without holes (made once per run of requests for a page).
    GADict GetNoItemAnnotation(int32_t pageIndex);
    // An annotation on the first page that shows nothing.
    GADict CreateClearAnnotation();
    // Makes an annotation on a page with holes around the quads; returns its dictionary.
    GADict CreateAnnotation(int32_t pageIndex, const Quads& quads);
    // The appearance dictionary (/N = the dimming form) for the rectangle and quads.
    GADict CreateAppearance(const GRect& rect, const Quads& quads);

    // The page box grown by four page heights in every direction, clipped to +-32767.
    static GRect GetHighlightRect(GOPage& page);
    static Quads GrowQuads(const Quads& quads);
    static void GrowQuad(GQuadPoint& quad, double distance);
    // Splits quads into groups whose bounding boxes do not overlap within a group.
    static void GroupQuads(const Quads& quads, QuadGroups& groups);
    static std::unique_ptr<GOPath> BuildDimmingPath(const GRect& rect, const Quads& quads);
    static std::unique_ptr<GOPath> BuildGroupPath(const GRect& rect, const Quads& quads);
    // An even-odd path of the rectangle alone, which holes or clips are added to.
    static std::unique_ptr<GOPath> BuildRectPath(const GRect& rect);

private:
    GODocument* fDocument;
    GrAnnotatedReportItems* fItems;
    GOColorSpec fColor;
    GADict fCachedAnnotation;
    int32_t fCachedPage = -1;
};
