/*
 * Places the glyphs of a single line flush left, flush right, centred or stretched between two
 * ends. The first three layouts hold one anchor point, which ComputeOrigin reads from the placed
 * glyphs and DoLayout builds the line around. The justified layout holds both line ends instead
 * and scales the advances until the glyphs fill the distance. Every DoLayout works on the
 * placeable glyphs in table order, passes its moves to the reflow command table and finishes by
 * updating the area quad.
 */
#include "GtxLineLayouts.h"

#include <vector>

#include "GMathLib.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxGlyphPoints.h"
#include "GtxGlyphNavigator.h"
#include "GtxLayoutGeometry.h"
#include "GtxReflowCommands.h"

using namespace GtxLayoutGeometry;
using namespace GtxGlyphPoints;

namespace {

// Layout runs compare positions at a hundredth of a point.
constexpr double kLinePrecision = 0.01;

bool PointsMatch(const GPoint& a, const GPoint& b) {
    return IsZero(a.x - b.x) && IsZero(a.y - b.y);
}

GSize TimesComponents(const GSize& a, const GSize& b) {
    return GSize(a.width * b.width, a.height * b.height);
}

// The placeable glyphs in table order.
std::vector<int32_t> PlaceableGlyphs(GtxEditText& text) {
    std::vector<int32_t> indices;
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    // Starting at -1 lets the search find index 0; each hit is the starting point of the next
    // search, and a negative result ends the loop.
    for (int32_t i = nav.FindGlyphOfType(kGtxMaskPlaceable, -1, true); i >= 0;
         i = nav.FindGlyphOfType(kGtxMaskPlaceable, i, true))
        indices.push_back(i);
    return indices;
}

// Moves the glyph's start onto the pen and returns the pen behind it (its end plus its advance).
GPoint ChainGlyph(GtxEditTextGlyphBase* glyph, const GPoint& pen, GtxEditTextReflowCommandTable& commands) {
    // The end is read after the move, so the pen follows the glyph's new position: pen 100, extent
    // 6 and advance 1 return 107.
    glyph->MoveGlyphTo(commands, StartOf(glyph), pen);
    return Add(EndOf(glyph), AdvanceOf(glyph));
}

}  // namespace

void GtxLeftAlignedLineLayout::DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) {
    GLocalPrecisionSetter precision(kLinePrecision, 0);
    GPoint pen = fOrigin;
    // The first placeable glyph starts exactly on the origin; with none, nothing moves.
    for (int32_t i : PlaceableGlyphs(text)) pen = ChainGlyph(text.GetGlyph(i), pen, commands);
    UpdateAreaQuad(text);
}

void GtxLeftAlignedLineLayout::ComputeOrigin(GtxEditText& text) {
    // The line's glyphs lie between the first and the last table entry, so index 1 starts the
    // line. With two entries or fewer there is nothing to read and the origin keeps its value.
    if (text.GetGlyphCount() > 2) fOrigin = StartOf(text.GetGlyph(1));
}

void GtxRightAlignedLineLayout::DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) {
    GLocalPrecisionSetter precision(kLinePrecision, 0);
    GPoint pen = fOrigin;
    const std::vector<int32_t> glyphs = PlaceableGlyphs(text);
    for (size_t k = 0; k < glyphs.size(); ++k) {
        // Runs from the last glyph to the first, because the fixed point is the line's right end.
        // With origin 200, a last glyph of extent 8 starts at 192; if the glyph before it has
        // advance 1, that one ends at 191.
        GtxEditTextGlyphBase* glyph = text.GetGlyph(glyphs[glyphs.size() - 1 - k]);
        // The last glyph's own advance plays no part: its end sits on the origin.
        if (k > 0) pen = Subtract(pen, AdvanceOf(glyph));
        glyph->MoveGlyphTo(commands, EndOf(glyph), pen);
        // Must follow the move, since the next glyph is placed against this one's new start.
        pen = StartOf(glyph);
    }
    UpdateAreaQuad(text);
}

void GtxRightAlignedLineLayout::ComputeOrigin(GtxEditText& text) {
    // Index count - 2 is the last glyph before the closing table entry.
    if (text.GetGlyphCount() > 2) fOrigin = EndOf(text.GetGlyph(text.GetGlyphCount() - 2));
}

void GtxCenteredLineLayout::DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) {
    GLocalPrecisionSetter precision(kLinePrecision, 0);
    const std::vector<int32_t> glyphs = PlaceableGlyphs(text);
    if (!glyphs.empty()) {
        // The first glyph stays; the others chain from it; then the whole line is centred.
        GtxEditTextGlyphBase* first = text.GetGlyph(glyphs.front());
        GPoint pen = Add(EndOf(first), AdvanceOf(first));
        for (size_t k = 1; k < glyphs.size(); ++k) pen = ChainGlyph(text.GetGlyph(glyphs[k]), pen, commands);
        GtxEditTextGlyphBase* last = text.GetGlyph(glyphs.back());
        // The last glyph's advance does not count towards the width. A line from 100 to 160 has
        // its middle at 130; for origin 150 all its glyphs with a page object move by 20.
        const GPoint mid = Midpoint(StartOf(first), EndOf(last));
        // A line that is already centred within the precision gets no further translate commands.
        if (!PointsMatch(mid, fOrigin)) {
            const GSize d = Difference(fOrigin, mid);
            // Empty spaces are placed again from their predecessors by the next run.
            for (int32_t i = 0; i < text.GetGlyphCount(); ++i) {
                GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
                if (!glyph->IsType(kGtxMaskPageObject)) continue;
                glyph->Translate(d.width, d.height);
                GtxEditTextGlyphBase::AddReflowCommand(commands, glyph, new GtxTranslateCommand(d.width, d.height));
            }
        }
    }
    UpdateAreaQuad(text);
}

void GtxCenteredLineLayout::ComputeOrigin(GtxEditText& text) {
    // Measured from start to end like the middle in DoLayout, again without the last advance.
    if (text.GetGlyphCount() > 2)
        fOrigin = Midpoint(StartOf(text.GetGlyph(1)), EndOf(text.GetGlyph(text.GetGlyphCount() - 2)));
}

void GtxJustifiedLineLayout::Initialize(GtxEditText& text, bool, GtxGlyphSorter& sorter, const GQuadPoint*) {
    // Sorting comes first because the line ends are read from glyphs by their table index.
    sorter.SortGlyphs(*this);
    if (!fFromLayout) {
        ComputeLineEnds(text, true);
        ComputeSpacing(text, true);
        ComputeSpacingRatios(text);
    } else {
        // A layout made from another one keeps the line ends and spacing ratios it already holds;
        // measuring them here would replace them with those of the glyphs' present positions.
        ComputeLineEnds(text, false);
        ComputeSpacing(text, false);
    }
    UpdateAreaQuad(text);
}

void GtxJustifiedLineLayout::ComputeLineEnds(GtxEditText& text, bool recompute) {
    GtxEditTextGlyphBase* start = text.GetGlyph(0);
    if (recompute) {
        if (text.GetGlyphCount() <= 2) {
            // Without text glyphs, the first table entry supplies both ends and is left as it is.
            start->GetPoints(fLineStart, fLineEnd);
            return;
        }
        fLineStart = StartOf(text.GetGlyph(1));
        fLineEnd = EndOf(text.GetGlyph(text.GetGlyphCount() - 2));
    }
    // Collapses the first table entry to a point at the line's start.
    start->SetPoints(fLineStart, fLineStart);
}

void GtxJustifiedLineLayout::ComputeSpacingRatios(GtxEditText& text) {
    SpacingMeans ratios;
    for (int32_t i : PlaceableGlyphs(text)) {
        const GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        // Spacing is kept as a fraction of the extent, so it scales with the glyph: advance 1 on
        // extent 10 gives 0.1, and GetGlyphSpacing then returns 1.2 for extent 12.
        ratios.Add(glyph, RatioOf(AdvanceOf(glyph), glyph->GetExtent()));
    }
    fCharacterRatio = ratios.Ink();
    fWordRatio = ratios.Space();
}

GSize GtxJustifiedLineLayout::GetGlyphSpacing(GtxEditText&, const GtxEditTextGlyphBase* glyph, int32_t) const {
    if (!glyph) return GSize();
    // Comes before the page-object test, so a space that has a page object still gets the word
    // ratio.
    if (glyph->IsType(kGtxMaskSpaceLike)) return TimesComponents(glyph->GetExtent(), fWordRatio);
    if (glyph->IsType(kGtxMaskPageObject)) return TimesComponents(glyph->GetExtent(), fCharacterRatio);
    return GSize();
}

void GtxJustifiedLineLayout::DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) {
    GLocalPrecisionSetter precision(kLinePrecision, 0);
    const std::vector<int32_t> glyphs = PlaceableGlyphs(text);
    GSize natural, lastExtent;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        const GtxEditTextGlyphBase* glyph = text.GetGlyph(glyphs[k]);
        // The last glyph adds its extent alone, since its advance would lie beyond the line's end.
        if (k + 1 < glyphs.size())
            natural = Sum(natural, Sum(glyph->GetExtent(), AdvanceOf(glyph)));
        else
            lastExtent = glyph->GetExtent();
    }
    const GSize target = Difference(fLineEnd, fLineStart);
    auto factorOf = [](double t, double last, double n) {
        // Width and height get separate factors. A natural length of 0, as for the height of a
        // horizontal line or for a single glyph, gives 1 instead of a division by zero.
        if (IsZero(n)) return 1.0;
        double f = (t - last) / n;
        // When the last glyph alone is longer than the line, factor 0 puts all glyphs on the
        // line's start instead of running them backwards.
        return f < 0 ? 0.0 : f;
    };
    const GSize factor(factorOf(target.width, lastExtent.width, natural.width),
                       factorOf(target.height, lastExtent.height, natural.height));

    std::vector<GSize> offsets;
    SpacingMeans spacing;
    for (int32_t i : glyphs) {
        const GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        const GSize e = glyph->GetExtent();
        const GSize o = AdvanceOf(glyph);
        // The factor scales extent plus offset, but the glyph keeps its extent, so the offset
        // takes up the whole change. Two glyphs of extent 38 and offset 2 before a last one of
        // extent 10, on a line of 100, give factor (100 - 10) / 80 = 1.125 and offsets 40 * 1.125
        // - 38 = 7; 45 + 45 + 10 fills the line.
        const GSize stretched((o.width + e.width) * factor.width - e.width,
                              (o.height + e.height) * factor.height - e.height);
        offsets.push_back(stretched);
        spacing.Add(glyph, stretched);
    }
    // With no glyphs there is no spacing to average, so the defaults for the text matrix are
    // turned to the line's angle.
    if (glyphs.empty()) {
        const GMatrix& m = text.GetTextMatrix();
        fCharacterSpacing = Turned(GSize(GetDefaultCharacterSpacing(m), 0), fAngle);
        fWordSpacing = Turned(GSize(GetDefaultWordSpacing(m), 0), fAngle);
    } else {
        fCharacterSpacing = spacing.Ink();
        fWordSpacing = spacing.Space();
    }

    GPoint pen = fLineStart;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(glyphs[k]);
        // Must precede ChainGlyph, which reads this offset to set the next pen.
        glyph->SetAdvanceOffset(offsets[k]);
        pen = ChainGlyph(glyph, pen, commands);
    }
    // Taken after the new offsets are set, so GetGlyphSpacing answers with the stretched spacing.
    ComputeSpacingRatios(text);
    UpdateAreaQuad(text);
}
