/*
 * Builds the annotations that dim a page around chosen objects. The quads of a request are grown,
 * sorted into groups and turned into an even-odd path of one huge rectangle with holes; the path
 * goes into a form, the form into the /AP entry of an annotation, and the annotation onto its
 * page. Item, no-item and clear annotations all pass through CreateAnnotation and differ only in
 * the quads they bring. The path and quad steps are static and work on their arguments alone; the
 * state that changes between calls is the one-page cache of GetNoItemAnnotation.
 */
#include "GrHighlightAnnotationBuilder.h"

#include <cfloat>
#include <cmath>

#include "GAArray.h"
#include "GAStream.h"
#include "GMathLib.h"
#include "GOAnnotation.h"
#include "GOVCollectBoundingQuads.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOLocation.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GrAnnotatedReportItems.h"

namespace GrAnnotatedReportSupport {
const char* const kAnnotatedReportSubtype = "QVZL:AnnotatedReport";

GADict CreateAnnotationDict(const GADoc& doc, const GBuffer& subtype, const GRect& rect) {
    GADict dict(doc, GAPersistentObject::kIndirect);
    dict.PutName("Subtype", GName(std::string(subtype.GetData(), subtype.GetSize())));
    dict.PutName("Type", GName("Annot"));
    // A PDF rectangle is written left, bottom, right, top. The zero border width below matters
    // because a viewer otherwise draws a line one unit wide.
    dict.Put("Rect", GAArray::FromReals(doc, {rect.left, rect.bottom, rect.right, rect.top}));
    dict.Put("Border", GAArray::FromReals(doc, {0, 0, 0}));
    return dict;
}
}  // namespace GrAnnotatedReportSupport

namespace {
// A line through a point, as the quad growing needs it: slope and angle in degrees.
struct Line {
    GPoint p;
    double slope = 0;
    double angle = 0;
    Line(const GPoint& from, const GPoint& to) : p(from) {
        // An upright line gets the largest double, signed like dy, instead of a division by zero.
        // Two equal points give slope 0 and angle 0, so they count as horizontal.
        const double dx = to.x - from.x, dy = to.y - from.y;
        if (GMathLib::AreEqual(dx, 0, GLocalPrecisionSetter::GetPrecision()))
            slope = GMathLib::AreEqual(dy, 0, GLocalPrecisionSetter::GetPrecision()) ? 0 : std::copysign(DBL_MAX, dy);
        else
            slope = dy / dx;
        angle = GMathLib::degrees(std::atan2(dy, dx));
    }
    bool IsVertical() const {
        const double precision = GLocalPrecisionSetter::GetPrecision();
        return GMathLib::AreEqual(angle, 90, precision) || GMathLib::AreEqual(angle, -90, precision);
    }
    double YAt(double x) const { return p.y + slope * (x - p.x); }
};

// The rotation that turns a line of the angle upright (none for upright lines).
GMatrix UprightRotation(const Line& line) {
    // Turning by 90 minus the angle brings the direction to 90: a line at 30 turns by 60, one at
    // 180 by -90. Lines at -90 may stay pointing down, since callers only need x to be equal along
    // the line.
    if (line.IsVertical()) return GMatrix();
    return GMatrix(GMatrix::kRotation, 90.0 - line.angle);
}

int Wrap(int index) {
    // The remainder of a negative number is negative in C++, hence the added 4: -1 becomes 3, -3
    // becomes 1 and 4 becomes 0.
    return ((index % 4) + 4) % 4;
}

// Moving the corners of a quad outward, edge by edge, in the frame of one edge.
struct QuadEdgeMover {
    GPoint* c;
    bool* done;
    // Moves a corner by the amount in x, sliding it along the edge to the next corner (step
    // 1) or from the previous corner (step -1); when that edge is upright the corner at its
    // other end moves along too.
    void Move(int running, double amount, int step) {
        const int j = Wrap(running), other = Wrap(running + step);
        const Line line = step > 0 ? Line(c[j], c[other]) : Line(c[other], c[j]);
        if (line.IsVertical()) {
            // The running index is not wrapped, so the limits 4 and -3 end the recursion even when
            // edge after edge is upright. An edge has the index of its first corner; marking it
            // done keeps GrowQuad from pushing it out again.
            const int next = running + step;
            if (step > 0 ? next <= 4 : next >= -3) Move(next, amount, step);
            c[j].x += amount;
            done[step > 0 ? j : other] = true;
            return;
        }
        // Sliding along the neighbouring edge keeps that edge's direction: with slope -1 and
        // amount 5, corner (0, 10) goes to (5, 5).
        const double x = c[j].x + amount;
        c[j].y = line.YAt(x);
        c[j].x = x;
    }
};

}  // namespace

GrHighlightAnnotationBuilder::GrHighlightAnnotationBuilder(GODocument* document, GrAnnotatedReportItems* items,
                                                           const GOColorSpec& color)
    : fDocument(document), fItems(items), fColor(color) {}

GrHighlightAnnotationBuilder::~GrHighlightAnnotationBuilder() = default;

GADict GrHighlightAnnotationBuilder::CreateItemAnnotation(int32_t pageIndex, const GrReportItem* item) {
    return CreateAnnotation(pageIndex, fItems->GetItemQuads(pageIndex, item));
}

GADict GrHighlightAnnotationBuilder::GetNoItemAnnotation(int32_t pageIndex) {
    // Only the last page is remembered, so requests should come page by page: pages 0, 0, 1 make
    // two annotations, pages 0, 1, 0 make three. Callers share the returned dictionary and collect
    // their layers in it.
    if (pageIndex != fCachedPage) {
        fCachedAnnotation = CreateAnnotation(pageIndex, Quads());
        fCachedPage = pageIndex;
    }
    return fCachedAnnotation;
}

GADict GrHighlightAnnotationBuilder::CreateClearAnnotation() {
    auto page = fDocument->GetPage(0);
    Quads quads;
    // One hole over the whole rectangle leaves nothing to fill. The hole is grown as well and
    // reaches past the rectangle; the form's bounding box cuts off the band between them.
    quads.Add(GOVCollectBoundingQuads::QuadFromRect(GetHighlightRect(*page)));
    return CreateAnnotation(0, quads);
}

GADict GrHighlightAnnotationBuilder::CreateAnnotation(int32_t pageIndex, const Quads& quads) {
    auto page = fDocument->GetPage(pageIndex);
    const GRect rect = GetHighlightRect(*page);
    GADict dict = GrAnnotatedReportSupport::CreateAnnotationDict(
        fDocument->GetGADoc(), GBuffer(GrAnnotatedReportSupport::kAnnotatedReportSubtype), rect);
    std::unique_ptr<GOAnnotation> annotation = GOObjectFactory::CreateAnnotation(dict);
    annotation->SetFlags(kAnnotationFlags);
    annotation->GetDict().Put("AP", CreateAppearance(rect, quads));
    page->AddAnnotation(*annotation);
    // Callers still add entries such as /OC, so they get the last dictionary in the page's own
    // list; the one built here is only the fallback for an empty list.
    const std::vector<GOAnnotation> annotations = page->GetAnnotations();
    return annotations.empty() ? dict : annotations.back().GetDict();
}

GADict GrHighlightAnnotationBuilder::CreateAppearance(const GRect& rect, const Quads& quads) {
    // Quads are grown here and nowhere earlier, so callers pass them at their true size.
    std::unique_ptr<GOPath> path = BuildDimmingPath(rect, GrowQuads(quads));
    path->SetFillColor(fColor);
    path->SetAlpha(kFillOpacity, 1.0);
    GADoc doc = fDocument->GetGADoc();
    std::unique_ptr<GOForm> form = GOForm::Create(doc.GetQPDF(), rect);
    // The content takes over the path, so colour and opacity have to be set before this.
    form->GetContent()->Append(std::move(path));
    form->SetFormBBox(rect);
    {
        GOLocation location(*fDocument);
        form->SaveContent(true, false);
    }
    GADict appearance(doc, GAPersistentObject::kIndirect);
    appearance.Put("N", GAObject(doc, form->GetStream()));
    return appearance;
}

GRect GrHighlightAnnotationBuilder::GetHighlightRect(GOPage& page) {
    GRect box = page.GetPageBox(GOPage::kMediaBox, false, GOPage::kDefaultUserSpace);
    // The height serves for both directions: a page of 612 x 792 grows by 3168 to -3168..3780
    // across and -3168..3960 up. A page 10000 high would grow by 40000 and is cut at the bound.
    const double grow = 4 * box.Height();
    box = GRect(box.left - grow, box.bottom - grow, box.right + grow, box.top + grow);
    return box.Intersection(GRect(-kCoordinateBound, -kCoordinateBound, kCoordinateBound, kCoordinateBound));
}

GrHighlightAnnotationBuilder::Quads GrHighlightAnnotationBuilder::GrowQuads(const Quads& quads) {
    Quads grown = quads;
    for (auto& quad : grown) GrowQuad(quad, kQuadGrowth);
    return grown;
}

// Moves the outline outward by d on every side. The corners must run around the quad, since edge k
// joins corners k and k + 1. Quads that have shrunk to a point or a segment have no inside to move
// away from and are built anew.
void GrHighlightAnnotationBuilder::GrowQuad(GQuadPoint& quad, double d) {
    GPoint distinct[4];
    int count = 0;
    for (const GPoint& p : quad.p) {
        bool seen = false;
        for (int i = 0; i < count; ++i) seen = seen || distinct[i] == p;
        if (!seen) distinct[count++] = p;
    }
    // A point becomes a square with sides of 2d: (100, 200) with d = 5 spans 95..105 and 195..205.
    if (count == 1) {
        const GPoint p = distinct[0];
        quad.p[0] = GPoint(p.x - d, p.y - d);
        quad.p[1] = GPoint(p.x + d, p.y - d);
        quad.p[2] = GPoint(p.x + d, p.y + d);
        quad.p[3] = GPoint(p.x - d, p.y + d);
        return;
    }
    // A segment becomes a rectangle, built while the segment stands upright and then turned back:
    // (0, 0) to (30, 0) with d = 5 gives -5..35 by -5..5.
    if (count == 2) {
        const GMatrix rotation = UprightRotation(Line(distinct[0], distinct[1]));
        const GPoint a = rotation.Transform(distinct[0]), b = rotation.Transform(distinct[1]);
        const double x = a.x;
        const double top = std::max(a.y, b.y) + d, bottom = std::min(a.y, b.y) - d;
        const GMatrix back = rotation.GetInverse();
        quad.p[0] = back.Transform(GPoint(x - d, bottom));
        quad.p[1] = back.Transform(GPoint(x + d, bottom));
        quad.p[2] = back.Transform(GPoint(x + d, top));
        quad.p[3] = back.Transform(GPoint(x - d, top));
        return;
    }
    bool done[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) {
        if (done[k]) continue;
        // The frame of edge k: corner k at the origin, the edge upright along the y axis.
        GMatrix frame(GMatrix::kTranslation, -quad.p[k].x, -quad.p[k].y);
        frame.PostConcat(UprightRotation(Line(quad.p[k], quad.p[Wrap(k + 1)])));
        GPoint c[4];
        for (int i = 0; i < 4; ++i) c[i] = frame.Transform(quad.p[i]);
        // Outward is the side away from the rest of the quad. Corner k + 2 decides; if it lies on
        // the edge's own line, the next one does.
        double amount = -d;
        for (int i : {Wrap(k + 2), Wrap(k + 3), k}) {
            if (c[i].x != 0) {
                amount = c[i].x < 0 ? d : -d;
                break;
            }
        }
        QuadEdgeMover mover{c, done};
        // For the square 0..10 and d = 5, edge 0 stands at x = 0 with the others at x = -10, so
        // both its corners move to x = 5; turned back, the bottom edge lies at y = -5.
        mover.Move(k + 1, amount, 1);
        mover.Move(k, amount, -1);
        done[k] = true;
        const GMatrix back = frame.GetInverse();
        // The moved corners are stored before the next edge, whose frame has to start from them.
        for (int i = 0; i < 4; ++i) quad.p[i] = back.Transform(c[i]);
    }
}

// Overlapping holes in one even-odd path would fill their common area again (rectangle plus two
// holes is three, odd), so they go into different groups. With spans A 0..10, B 5..15 and C
// 20..30, A and C share the first group and B opens a second.
void GrHighlightAnnotationBuilder::GroupQuads(const Quads& quads, QuadGroups& groups) {
    groups.Clear();
    for (const GQuadPoint& quad : quads) {
        const GRect b = quad.GetBounds();
        bool placed = false;
        for (Quads& group : groups) {
            bool overlap = false;
            for (GQuadPoint& member : group) {
                const GRect m = member.GetBounds();
                if (!m.Intersects(b)) continue;
                overlap = true;
                if (m.Contains(b)) {  // also when equal: the quad adds nothing
                    placed = true;
                    break;
                }
                if (b.Contains(m)) {
                    // The larger quad takes the place of the one it covers, so no further group is
                    // needed for it.
                    member = quad;
                    placed = true;
                    break;
                }
            }
            if (placed) break;
            if (!overlap) {
                group.Add(quad);
                placed = true;
                break;
            }
        }
        // A new group is added only after the loop, as adding to the table while walking it could
        // invalidate the iteration.
        if (!placed) {
            Quads group;
            group.Add(quad);
            groups.Add(group);
        }
    }
}

std::unique_ptr<GOPath> GrHighlightAnnotationBuilder::BuildRectPath(const GRect& rect) {
    auto path = std::make_unique<GOPath>();
    path->SetFillType(GOPathBase::eEvenOdd);
    GOSubPath outline;
    outline.SetRect(rect);
    path->AddSubPath(outline);
    return path;
}

std::unique_ptr<GOPath> GrHighlightAnnotationBuilder::BuildDimmingPath(const GRect& rect, const Quads& quads) {
    QuadGroups groups;
    GroupQuads(quads, groups);
    if (groups.IsEmpty()) return BuildGroupPath(rect, Quads());
    if (groups.GetSize() == 1) return BuildGroupPath(rect, groups[0]);
    std::unique_ptr<GOPath> path = BuildRectPath(rect);
    // Clips intersect, so paint remains only where no group has a hole, even where holes of
    // different groups overlap.
    for (const Quads& group : groups) {
        std::unique_ptr<GOPath> groupPath = BuildGroupPath(rect, group);
        auto clip = std::make_shared<GOClipPath>(*groupPath);
        // The clip needs the even-odd rule too: under the nonzero rule a hole running the same way
        // round as the rectangle would be no hole.
        clip->SetFillType(GOPathBase::eEvenOdd);
        clip->SetUserFlags(2);
        path->AddClipObject(clip);
    }
    return path;
}

std::unique_ptr<GOPath> GrHighlightAnnotationBuilder::BuildGroupPath(const GRect& rect, const Quads& quads) {
    std::unique_ptr<GOPath> path = BuildRectPath(rect);
    for (const GQuadPoint& quad : quads) {
        GOSubPath hole;
        // The hole is left open, as filling and clipping close subpaths themselves. Its direction
        // does not matter under the even-odd rule.
        hole.MoveTo(quad.p[0]);
        hole.LineTo(quad.p[1]);
        hole.LineTo(quad.p[2]);
        hole.LineTo(quad.p[3]);
        path->AddSubPath(hole);
    }
    return path;
}
