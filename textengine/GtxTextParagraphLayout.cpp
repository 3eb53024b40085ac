#include "GtxTextParagraphLayout.h"

#include "GMathLib.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxGlyphNavigator.h"
#include "GtxLayoutGeometry.h"
#include "GtxLayoutSupport.h"
#include "GtxReflowCommands.h"

using namespace GtxLayoutGeometry;

namespace {

// Removes every line-break glyph, from the back.
void RemoveLineBreakGlyphs(GtxEditText& text) {
    for (int32_t i = text.GetGlyphCount() - 1; i >= 0; --i)
        if (text.GetGlyph(i)->GetType() & kGtxMaskLineBreak) text.DeleteGlyph(i);
}

GPoint StartPoint(const GtxEditTextGlyphBase* glyph) {
    GPoint s, e;
    glyph->GetPoints(s, e);
    return s;
}

}  // namespace

GtxTextParagraphLayout::GtxTextParagraphLayout(double angle)
    : fAngle(angle), fToPage(Rotation(angle)), fToBaseline(Rotation(-angle)) {}

GtxTextParagraphLayout::GtxTextParagraphLayout(const GtxTextParagraphLayout& other, bool fromLayout)
    : fFromLayout(fromLayout ? true : other.fFromLayout),
      fAreaQuad(other.fAreaQuad),
      fAnchor(other.fAnchor),
      fAreaRect(other.fAreaRect),
      fAngle(other.fAngle),
      fCharacterSpacing(other.fCharacterSpacing),
      fWordSpacing(other.fWordSpacing),
      fLineSpacing(other.fLineSpacing),
      fToPage(other.fToPage),
      fToBaseline(other.fToBaseline) {
    if (fromLayout) {
        fToPage = Rotation(fAngle);
        fToBaseline = Rotation(-fAngle);
        RebuildAreaQuad();
    }
}

GtxTextParagraphLayout::GtxTextParagraphLayout(const GRect& rect, const GPoint& anchor, double c, double w, double l,
                                               double angle)
    : fAnchor(Turned(anchor, angle)),
      fAreaRect(rect),
      fAngle(angle),
      fCharacterSpacing(Turned(GSize(c, 0), angle)),
      fWordSpacing(Turned(GSize(w, 0), angle)),
      fLineSpacing(Turned(GSize(0, -l), angle)),
      fToPage(Rotation(angle)),
      fToBaseline(Rotation(-angle)) {}

void GtxTextParagraphLayout::RebuildAreaQuad() {
    fAreaQuad = QuadOfRect(fAreaRect, fToPage);
}

void GtxTextParagraphLayout::SetAreaFromQuad(const GQuadPoint& quad) {
    fAreaQuad = quad;
    fAreaRect = BoundsThrough(quad, fToBaseline);
}

void GtxTextParagraphLayout::PutStartOnAnchor(GtxEditText& text) {
    text.GetGlyph(0)->SetPoints(fAnchor, fAnchor);
}

void GtxTextParagraphLayout::Initialize(GtxEditText& text, bool fitArea, GtxGlyphSorter& sorter,
                                        const GQuadPoint* areaQuad) {
    if (!fFromLayout) {
        if (text.GetGlyphCount() <= 2) {
            InitializeEmpty(text);
            InitializeEmptyLines(text);
        } else {
            sorter.SortGlyphs(*this);
            AnalyseLines(text, true);
            ComputeAnchor(text, fAnchor);
            PutStartOnAnchor(text);
            ComputeLineSpacing(text);
        }
        if (!fitArea) return;
        if (areaQuad) SetAreaFromQuad(*areaQuad);
    } else {
        sorter.SortGlyphs(*this);
        AnalyseLines(text, false);
        PutStartOnAnchor(text);
    }
    if (fitArea) {
        AlignLineReferences(text);
        PutStartOnAnchor(text);
    }
}

bool GtxTextParagraphLayout::IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const {
    GLocalPrecisionSetter precision(0.01, 0);
    GPoint pa = fToBaseline.Transform(StartPoint(a));
    GPoint pb = fToBaseline.Transform(StartPoint(b));
    if (GMathLib::AreEqual(pa.y, pb.y, GLocalPrecisionSetter::GetPrecision(),
                           GLocalPrecisionSetter::GetPrecisionType()))
        return pa.x < pb.x;
    return pa.y > pb.y;
}

GSize GtxTextParagraphLayout::GetGlyphSpacing(GtxEditText&, const GtxEditTextGlyphBase* glyph, int32_t) const {
    return GtxLayoutSupport::GlyphSpacing(glyph, fCharacterSpacing, fWordSpacing);
}

void GtxTextParagraphLayout::SetCharacterSpacing(GtxEditText& text, double spacing,
                                                 GtxEditTextReflowCommandTable& commands) {
    ApplySpacing(text, spacing, kGtxMaskInk, fCharacterSpacing);
    DoLayout(text, commands);
}

void GtxTextParagraphLayout::SetWordSpacing(GtxEditText& text, double spacing,
                                            GtxEditTextReflowCommandTable& commands) {
    ApplySpacing(text, spacing, kGtxMaskSpaceLike, fWordSpacing);
    DoLayout(text, commands);
}

void GtxTextParagraphLayout::ApplySpacing(GtxEditText& text, double spacing, int32_t mask, GSize& current) {
    GtxLayoutSupport::ApplySpacing(text, spacing, mask, current, fAngle, fToBaseline);
}

int32_t GtxTextParagraphLayout::FindGlyph(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) {
    if (direction != 2 && direction != 3) return GtxLayoutSupport::FindGlyphAlongText(text, index, direction, unit);
    int32_t first = -1, last = -1;
    if (!text.GetGlyphNavigator().GetAdjacentLine(index, first, last, direction == 3)) return index;
    GPoint caret;
    text.GetCaretPoint(index, caret);
    return text.FindGlyphNearPoint(first, last, caret);
}

GQuadPoint GtxTextParagraphLayout::GetAreaQuad(GtxEditText*, double margin) const {
    GRect r = fAreaRect;
    if (margin != 0) r.Inset(-margin);
    return QuadOfRect(r, fToPage);
}

void GtxTextParagraphLayout::ResizeArea(GtxEditText& text, int32_t edge, const GSize& displacement) {
    double along = fToBaseline.Transform(displacement).width;
    GSize move = fToPage.Transform(GSize(along, 0));
    GMatrix translation(GMatrix::kTranslation, move.width, move.height);
    if (edge == 0)
        fAreaRect.left += along;
    else if (edge == 1)
        fAreaRect.right += along;
    RebuildAreaQuad();
    MoveLineReferences(text, edge, translation);
    PutStartOnAnchor(text);
}

void GtxTextParagraphLayout::Translate(GtxEditText& text, const GSize& d, GtxEditTextReflowCommandTable& commands) {
    GMatrix translation(GMatrix::kTranslation, d.width, d.height);
    // A layout made from a rectangle has its area only as a rectangle so far.
    if (!fAreaQuad.valid) RebuildAreaQuad();
    for (GPoint& corner : fAreaQuad.p) corner = translation.Transform(corner);
    fAreaRect = BoundsThrough(fAreaQuad, fToBaseline);
    TransformLineReferences(text, translation);
    fAnchor = Add(fAnchor, d);
    PutStartOnAnchor(text);
    GtxLayoutSupport::TranslateGlyphs(text, 1, text.GetGlyphCount() - 1, d, commands);
}

void GtxTextParagraphLayout::InitializeEmpty(GtxEditText& text) {
    const GMatrix& m = text.GetTextMatrix();
    fCharacterSpacing = fToPage.Transform(GSize(GetDefaultCharacterSpacing(m), 0));
    fWordSpacing = fToPage.Transform(GSize(GetDefaultWordSpacing(m), 0));
    fLineSpacing = fToPage.Transform(GSize(0, -GetDefaultLeading(m)));
    fAnchor = StartPoint(text.GetGlyph(0));
    double h = GetDefaultFontSize(m);
    GPoint a = fToBaseline.Transform(fAnchor);
    fAreaRect = GRect(a.x, a.y - h / 3, a.x + 10 * h, a.y + h);
    RebuildAreaQuad();
}

void GtxTextParagraphLayout::InitializeEmptyLines(GtxEditText& text) {
    StoreLineReferences(text, GTable<int32_t>{1}, GTable<int32_t>{1}, true);
}

void GtxTextParagraphLayout::AnalyseLines(GtxEditText& text, bool recompute) {
    // A layout that replaces another one of the same text finds that one's marks in place.
    RemoveLineBreakGlyphs(text);
    text.InsertEmptySpaces();
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    GTable<int32_t> lineStarts, lineEnds, lineEndGlyphs;
    int32_t first = nav.GetFirstGlyphIndex();
    lineStarts.Add(first);
    GPoint s = fToBaseline.Transform(StartPoint(text.GetGlyph(first)));
    double h = 0;
    GSize charSum, spaceSum;
    int32_t charCount = 0, spaceCount = 0;
    int32_t previous = -1;
    for (int32_t t = 0; t < text.GetGlyphCount(); ++t) {
        if (!(text.GetGlyph(t)->GetType() & kGtxMaskPlaceable)) continue;
        GPoint u = fToBaseline.Transform(StartPoint(text.GetGlyph(t)));
        double v = u.x - s.x;
        bool startsLine = false;
        if (previous >= 0 && h > v && !GMathLib::AreEqual(u.y - s.y, 0, 0.01)) {
            lineEnds.Add(previous);
            lineStarts.Add(t);
            s = u;
            v = 0;
            startsLine = true;
        }
        if (previous >= 0) {
            GtxEditTextGlyphBase* g = text.GetGlyph(previous);
            if (startsLine) {
                lineEndGlyphs.Add(previous);
            } else {
                GSize offset;
                g->GetAdvanceOffset(offset);
                if (g->GetType() & kGtxMaskSpaceLike) {
                    spaceSum = Sum(spaceSum, offset);
                    ++spaceCount;
                } else {
                    charSum = Sum(charSum, offset);
                    ++charCount;
                }
            }
        }
        h = v;
        previous = t;
    }
    lineEnds.Add(nav.GetLastGlyphIndex());
    if (recompute) {
        fCharacterSpacing = charCount > 0 ? Scaled(charSum, 1.0 / charCount) : GSize();
        fWordSpacing = spaceCount > 0 ? Scaled(spaceSum, 1.0 / spaceCount) : fCharacterSpacing;
    }
    if (previous >= 0) lineEndGlyphs.Add(previous);
    for (int32_t i : lineEndGlyphs) {
        GtxEditTextGlyphBase* g = text.GetGlyph(i);
        g->SetAdvanceOffset((g->GetType() & kGtxMaskSpaceLike) ? fWordSpacing : fCharacterSpacing);
    }
    StoreLineReferences(text, lineStarts, lineEnds, recompute);
    for (size_t i = lineStarts.GetSize(); i-- > 1;) text.InsertGlyph(lineStarts[i], new GtxEditTextLineBreakGlyph());
}

bool GtxTextParagraphLayout::ComputeLineSpacing(GtxEditText& text) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    int32_t n = nav.CountGlyphs(kGtxMaskLineBreak);
    double leading;
    if (n == 0) {
        leading = -(text.GetDominantFontSize() * GetLineSpacingFactor());
    } else {
        double lastY = fToBaseline.Transform(StartPoint(text.GetGlyph(nav.GetLastGlyphIndex()))).y;
        double firstY = fToBaseline.Transform(StartPoint(text.GetGlyph(nav.GetFirstGlyphIndex()))).y;
        leading = (lastY - firstY) / n;
    }
    fLineSpacing = Turned(GSize(0, leading), fAngle);
    return ComputeTextBounds(text, fAreaRect, fAreaQuad);
}

bool GtxTextParagraphLayout::ComputeTextBounds(GtxEditText& text, GRect& rect, GQuadPoint& quad) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    GTable<GtxLineRange> lines;
    nav.GetLineRanges(0, nav.GetLastGlyphIndex(), lines);
    GTable<GQuadPoint> quads;
    for (const auto& line : lines) {
        int32_t lastInk = nav.GetLastVisibleGlyph(line.first, line.second);
        // A glyph range ends before the caret stop that closes it: close it after the last
        // ink glyph so that the glyph itself counts.
        GTable<GQuadPoint> lineQuads;
        text.GetLineQuads(GtxGlyphRange(line.first, nav.StepGlyph(lastInk, true), true), lineQuads);
        for (const GQuadPoint& q : lineQuads) quads.Add(q);
    }
    if (quads.IsEmpty()) {
        rect = GRect();
        quad = QuadOfRect(rect, fToPage);
        return false;
    }
    bool firstCorner = true;
    for (const GQuadPoint& q : quads) {
        for (const GPoint& corner : q.p) {
            GPoint c = fToBaseline.Transform(corner);
            if (firstCorner)
                rect = GRect(c.x, c.y, c.x, c.y);
            else
                rect.Enlarge(c);
            firstCorner = false;
        }
    }
    quad = QuadOfRect(rect, fToPage);
    return true;
}
