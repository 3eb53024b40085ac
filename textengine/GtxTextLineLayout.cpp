#include "GtxTextLineLayout.h"

#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxGlyphNavigator.h"
#include "GtxLayoutGeometry.h"
#include "GtxLayoutSupport.h"

using namespace GtxLayoutGeometry;

GtxTextLineLayout::GtxTextLineLayout(double angle) : fAngle(angle), fToBaseline(Rotation(-angle)) {}

GtxTextLineLayout::GtxTextLineLayout(const GtxTextLineLayout& other, bool fromLayout)
    : fFromLayout(fromLayout),
      fAreaQuad(fromLayout ? GQuadPoint() : other.fAreaQuad),
      fAngle(other.fAngle),
      fCharacterSpacing(other.fCharacterSpacing),
      fWordSpacing(other.fWordSpacing),
      fToBaseline(other.fToBaseline) {
    if (!fromLayout) fFromLayout = other.fFromLayout;
}

GtxTextLineLayout::GtxTextLineLayout(double c, double w, double angle)
    : fAngle(angle),
      fCharacterSpacing(Turned(GSize(c, 0), angle)),
      fWordSpacing(Turned(GSize(w, 0), angle)),
      fToBaseline(Rotation(-angle)) {}

bool GtxTextLineLayout::IsBefore(const GtxEditTextGlyphBase* a, const GtxEditTextGlyphBase* b) const {
    GPoint sa, ea, sb, eb;
    a->GetPoints(sa, ea);
    b->GetPoints(sb, eb);
    return fToBaseline.Transform(sa).x < fToBaseline.Transform(sb).x;
}

GSize GtxTextLineLayout::GetGlyphSpacing(GtxEditText&, const GtxEditTextGlyphBase* glyph, int32_t) const {
    return GtxLayoutSupport::GlyphSpacing(glyph, fCharacterSpacing, fWordSpacing);
}

int32_t GtxTextLineLayout::FindGlyph(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) {
    return GtxLayoutSupport::FindGlyphAlongText(text, index, direction, unit);
}

GQuadPoint GtxTextLineLayout::GetAreaQuad(GtxEditText*, double) const {
    return fAreaQuad;
}

void GtxTextLineLayout::ResizeArea(GtxEditText&, int32_t, const GSize&) {}

void GtxTextLineLayout::Translate(GtxEditText&, const GSize&, GtxEditTextReflowCommandTable&) {}

void GtxTextLineLayout::ComputeSpacing(GtxEditText& text, bool recompute) {
    text.InsertEmptySpaces();
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    if (recompute) {
        int32_t n = nav.CountGlyphs(kGtxMaskPlaceable);
        GSize charSum, spaceSum;
        int32_t charCount = 0, spaceCount = 0, walked = 0;
        for (int32_t i = 0; i < text.GetGlyphCount() && walked < n - 1; ++i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            int32_t type = glyph->GetType();
            if (!(type & kGtxMaskPlaceable)) continue;
            ++walked;
            GSize offset;
            glyph->GetAdvanceOffset(offset);
            if (type & kGtxMaskSpaceLike) {
                spaceSum = Sum(spaceSum, offset);
                ++spaceCount;
            } else {
                charSum = Sum(charSum, offset);
                ++charCount;
            }
        }
        fCharacterSpacing = charCount > 0 ? Scaled(charSum, 1.0 / charCount) : GSize();
        fWordSpacing = spaceCount > 0 ? Scaled(spaceSum, 1.0 / spaceCount) : fCharacterSpacing;
        if (charCount == 0 && spaceCount == 0) {
            const GMatrix& m = text.GetTextMatrix();
            fCharacterSpacing = Turned(GSize(GetDefaultCharacterSpacing(m), 0), fAngle);
            fWordSpacing = Turned(GSize(GetDefaultWordSpacing(m), 0), fAngle);
        }
    }
    int32_t last = GtxLayoutSupport::LastGlyphOfType(text, kGtxMaskPlaceable);
    if (last >= 0) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(last);
        glyph->SetAdvanceOffset((glyph->GetType() & kGtxMaskSpaceLike) ? fWordSpacing : fCharacterSpacing);
    }
}

void GtxTextLineLayout::UpdateAreaQuad(GtxEditText& text) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    GTable<GQuadPoint> quads;
    text.GetLineQuads(GtxGlyphRange(nav.GetFirstGlyphIndex(), nav.GetLastGlyphIndex(), true), quads);
    if (quads.IsEmpty())
        fAreaQuad.valid = false;
    else
        fAreaQuad = quads[0];
}

void GtxAlignedLineLayout::Initialize(GtxEditText& text, bool, GtxGlyphSorter& sorter, const GQuadPoint*) {
    GtxEditTextGlyphBase* start = text.GetGlyph(0);
    if (fFromLayout) {
        sorter.SortGlyphs(*this);
        start->SetPoints(fOrigin, fOrigin);
        ComputeSpacing(text, false);
    } else if (text.GetGlyphCount() <= 2) {
        GPoint s, e;
        start->GetPoints(s, e);
        fOrigin = s;
        ComputeSpacing(text, true);
    } else {
        sorter.SortGlyphs(*this);
        ComputeOrigin(text);
        start->SetPoints(fOrigin, fOrigin);
        ComputeSpacing(text, true);
    }
    UpdateAreaQuad(text);
}

void GtxAlignedLineLayout::SetCharacterSpacing(GtxEditText& text, double spacing,
                                               GtxEditTextReflowCommandTable& commands) {
    GtxLayoutSupport::ApplySpacing(text, spacing, kGtxMaskInk, fCharacterSpacing, fAngle, fToBaseline);
    DoLayout(text, commands);
}

void GtxAlignedLineLayout::SetWordSpacing(GtxEditText& text, double spacing, GtxEditTextReflowCommandTable& commands) {
    GtxLayoutSupport::ApplySpacing(text, spacing, kGtxMaskSpaceLike, fWordSpacing, fAngle, fToBaseline);
    DoLayout(text, commands);
}
