/*
 * Measures texts in page space and puts one item per text into a report. The texts come either
 * from a run, through RunPage and Visit, or from GatherContent, which walks a content on its own;
 * both ways end in Inform, where the measuring is done. A clip text may have no parent content, so
 * fClipToPage, and in a run fClipOwner, must be set before it is visited. The report owns its
 * items, while the visitor and its copies only point to the report.
 */
#include "GtxTextInfo.h"

#include <cmath>

#include "GMathLib.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOLocation.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVRunScope.h"

GtxTextInfo::GtxTextInfo(GOTextBase* text, const GPointBase<double>& start, const GPointBase<double>& end,
                         const GPointBase<double>& firstSpace, double pointSize, double mSize, double top,
                         double bottom, double charSpacing, double wordSpacing, double angle, bool selected)
    : fText(text),
      fSelected(selected),
      fStart(start),
      fEnd(end),
      fFirstSpace(firstSpace),
      fPointSize(pointSize),
      fMSize(mSize),
      fTop(top),
      fBottom(bottom),
      fCharSpacing(charSpacing),
      fWordSpacing(wordSpacing),
      fAngle(angle) {}

GtxTextInfoReport::~GtxTextInfoReport() {
    DeleteAllItems();
}

// The report takes over the item and deletes it later; null is ignored.
void GtxTextInfoReport::AddItem(GtxTextInfo* item) {
    if (item) fItems.Add(item);
}

void GtxTextInfoReport::DeleteItem(size_t index) {
    if (index >= fItems.GetCount()) return;
    delete fItems[index];
    fItems.RemoveAt(index);
}

void GtxTextInfoReport::DeleteAllItems() {
    while (!fItems.IsEmpty()) {
        delete fItems.Last();
        fItems.RemoveAt(fItems.GetCount() - 1);
    }
}

void GtxTextInfoReport::CollectContentObjects(bool onlySelected, GTable<GOContentObject*>& objects) const {
    objects.Clear();
    for (GtxTextInfo* item : fItems)
        if (item->GetTextObject() && (!onlySelected || item->IsSelected()))
            objects.Add(item->GetTextObject()->GetContentObject());
}

namespace {

// A vector (no translation) through a matrix.
GPoint TransformVector(const GMatrix& m, const GPoint& v) {
    return GPoint(v.x * m.a + v.y * m.c, v.x * m.b + v.y * m.d);
}

double Length(const GPoint& v) {
    return std::hypot(v.x, v.y);
}

bool IsFinite(const GPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The content-to-page matrix for a text: the location stack's when one is in force, else the
// text's content's, else the one the visitor knows from the element the clip text belongs to.
GMatrix CurrentToPage(const GOTextBase& text, const GMatrix& fallback) {
    if (const GOLocationStack* stack = GOLocationStack::GetCurrent()) return stack->GetCurrentToPageMatrix();
    if (text.GetParentContent()) return text.GetContentToPageMatrix();
    return fallback;
}

}  // namespace

// The mode is read once, so a later SetMode on the report does not reach this visitor. Without a
// report the mode is 0 and Inform does nothing.
GtxGatherTextItemsVisitor::GtxGatherTextItemsVisitor(int32_t onlySelected, GtxTextInfoReport* report)
    : GOVDefaultInform(0), fReport(report), fOnlySelected(onlySelected), fMode(report ? report->GetMode() : 0) {
    GOObjectType types = GOPageContent::GetClassType();
    types |= GOFormContent::GetClassType();
    types |= GOClippingObject::GetClassType();
    fStrategy.SetTypeSet(types);
}

// The seen groups and the clip owner belong to a visit in progress and are not copied.
GtxGatherTextItemsVisitor::GtxGatherTextItemsVisitor(const GtxGatherTextItemsVisitor& other)
    : GOVDefaultInform(other),
      fStrategy(other.fStrategy),
      fReport(other.fReport),
      fOnlySelected(other.fOnlySelected),
      fMode(other.fMode) {}

GtxGatherTextItemsVisitor::~GtxGatherTextItemsVisitor() = default;

void GtxGatherTextItemsVisitor::RunPage(GOVRunScope& scope) {
    fSeenClips.clear();
    GOVDefaultInform::RunPage(scope);
}

void GtxGatherTextItemsVisitor::Visit(GOContentObject& object) {
    // In a run the clip texts are not content objects of their own: they are reached through
    // the elements they clip, each clipping group once per page.
    if (fStrategy.GetTypeSet().Intersects(GOClippingObject::GetClassType()))
        if (auto* element = dynamic_cast<GOElement*>(&object)) {
            const GMatrix toPage = element->GetContentToPageMatrix();
            for (const auto& clip : element->GetClipObjects()) {
                auto* group = dynamic_cast<GOTextClippingGroup*>(clip.get());
                // A group shared by several elements is measured once, with the matrix of the
                // first element that shows it.
                if (!group || !fSeenClips.insert(group).second) continue;
                fClipToPage = toPage;
                fClipOwner = element;
                for (const auto& text : group->GetClipTexts())
                    if (text) Visit(*text);
                // Otherwise a later text without a parent content would be given the selection of
                // this element.
                fClipOwner = nullptr;
            }
        }
    GOVDefaultInform::Visit(object);
}

void GtxGatherTextItemsVisitor::Visit(GOText& text) {
    if (fOnlySelected == 0 || IsTextSelected(text)) Inform(text);
}

void GtxGatherTextItemsVisitor::Visit(GOClipText& text) {
    if (fOnlySelected == 0 || IsTextSelected(text)) Inform(text);
}

void GtxGatherTextItemsVisitor::GatherContent(GOContent& content) {
    fSeenClips.clear();
    fStrategy.Walk(content, [this, &content](GOContentObject& object) {
        if (auto* clip = dynamic_cast<GOClipText*>(&object)) {
            // The walk hands clip texts over right before the element they clip.
            fClipToPage = content.GetToPageMatrix();
            Visit(*clip);
        } else if (auto* text = dynamic_cast<GOText*>(&object)) {
            fClipToPage = text->GetContentToPageMatrix();
            Visit(*text);
        }
    });
}

bool GtxGatherTextItemsVisitor::IsTextSelected(const GOTextBase& text) const {
    GOVRunScope* scope = GetRunScope();
    if (!scope) return true;
    // A clip text without a parent content is looked up under the element it clips.
    const GOContentObject* object = fClipOwner && !text.GetParentContent() ? fClipOwner : text.GetContentObject();
    const long index = scope->GetObjects().FindContentObject(object);
    // An object that the run does not list takes the selection of the run's current object.
    if (index < 0) return scope->GetState().IsSelected(scope->GetCurrentObject());
    return scope->GetState().IsSelected(GOVObjectRef::Content(scope->GetPageIndex(), index));
}

void GtxGatherTextItemsVisitor::Inform(GOTextBase& t) {
    if (!fReport) return;
    const GMatrix C = CurrentToPage(t, fClipToPage);

    // 1. Baseline.
    GPoint start, end;
    if (!t.GetBaseLine(start, end)) return;
    start = C.Transform(start);
    end = C.Transform(end);

    // 2. Text state.
    const bool vertical = t.InVerticalWritingMode();
    const GMatrix& S = t.GetStartMatrix();
    const GMatrix T = t.GetMatrix() * C;
    // Spacings are scaled like the glyphs: at a horizontal scale of 50 percent and an S.a of 12, a
    // character spacing of 0.1 becomes 12 * 0.5 * 0.1 = 0.6 before T is applied. Taking the length
    // of the transformed vector keeps the result independent of rotation.
    const double h = vertical ? S.d : t.GetHorizontalScale() / 100.0 * S.a;
    const double charSpacing = Length(TransformVector(T, GPoint(h * t.GetCharSpacing(), 0)));
    const double wordSpacing = Length(TransformVector(T, GPoint(h * t.GetWordSpacing(), 0)));
    const GMatrix N = S * T;
    double angle = std::atan2(N.b, N.a);
    // Vertical writing runs down the page, a quarter turn below the direction of the x axis.
    if (vertical) angle -= M_PI / 2;
    const double mSize = C.TransformLength(t.GetMSizeEstimate());

    // 3. Point size: a height of the content on the page.
    const double pointSize = std::hypot(C.c * t.GetRealPointSize(), C.d * t.GetRealPointSize());

    // 4. Mode adjustment.
    const GMatrix R(GMatrix::kRotation, GMathLib::degrees(angle));
    if ((fMode == 1 || fMode == 2) && vertical) {
        // For a point size of 12 the baseline moves by 4, at right angles to its direction.
        const GPoint v = TransformVector(R, GPoint(0, -pointSize / 3));
        start = GPoint(start.x + v.x, start.y + v.y);
        end = GPoint(end.x + v.x, end.y + v.y);
    } else if (fMode == 2) {
        // The new baseline starts one point size above the old start and runs down to it, which is
        // why the angle drops by a quarter turn. R was made from the old angle and must be used
        // before that change.
        end = start;
        const GPoint v = TransformVector(R, GPoint(0, pointSize));
        start = GPoint(start.x + v.x, start.y + v.y);
        angle -= M_PI / 2;
    }

    // 5. Top and bottom, in the frame of the baseline.
    GQuadPoint quad;
    t.GetBoundingBox(quad);
    const GMatrix back(GMatrix::kRotation, -GMathLib::degrees(angle));
    // The start and the box corners are turned back by the angle, so that plain coordinate
    // differences give the extents. For a horizontal text starting at y 700 with corners at 709
    // and 697, top is 9 and bottom is -3.
    const GPoint s = back.Transform(start);
    double top = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const GPoint p = back.Transform(C.Transform(quad.p[i]));
        const double v = vertical ? p.x - s.x : p.y - s.y;
        // The first corner sets both values, since the box may lie wholly on one side of the
        // baseline.
        if (i == 0 || v > top) top = v;
        if (i == 0 || v < bottom) bottom = v;
    }

    // 6. Selection of the text's content object.
    const bool selected = IsTextSelected(t);

    // 7. The origin of the first space glyph.
    GPoint firstSpace = end;
    for (GOTextIterator it(t); it.IsValid(); it.Next()) {
        // In PDF, word spacing applies to the single-byte code 32 only, so a longer code with the
        // value 32 does not count as a space.
        if (it.GetCodeLength() == 1 && it.GetCharCode() == 32) {
            firstSpace = C.Transform(it.GetGlyphRenderMatrix().Transform(GPoint(0, 0)));
            break;
        }
    }

    // A singular matrix or a broken size gives no positions to work with: the text is left out.
    if (!IsFinite(start) || !IsFinite(end) || !IsFinite(firstSpace) || !std::isfinite(pointSize) ||
        !std::isfinite(angle) || !std::isfinite(top) || !std::isfinite(bottom))
        return;

    fReport->AddItem(new GtxTextInfo(&t, start, end, firstSpace, pointSize, mSize, top, bottom, charSpacing,
                                     wordSpacing, angle, selected));
}
