/*
 * Picks glyph spacing, shifts advance offsets and glyph positions in the text's glyph table, and
 * finds glyphs by direction or type. The functions keep no state of their own: what lasts goes
 * into the glyphs, the caller's current spacing or the reflow command table. Searching is left to
 * the text's glyph navigator.
 */
#include "GtxLayoutSupport.h"

#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayout.h"
#include "GtxGlyphNavigator.h"
#include "GtxLayoutGeometry.h"
#include "GtxReflowCommands.h"

using namespace GtxLayoutGeometry;

namespace GtxLayoutSupport {

GSize GlyphSpacing(const GtxEditTextGlyphBase* glyph, const GSize& characterSpacing, const GSize& wordSpacing) {
    if (!glyph) return GSize();
    int32_t type = glyph->GetType();
    // Tested before ink, so a glyph with both bits gets word spacing.
    if (type & kGtxMaskSpaceLike) return wordSpacing;
    if (type & kGtxMaskInk) return characterSpacing;
    return GSize();
}

int32_t FindGlyphAlongText(GtxEditText& text, int32_t index, int32_t direction, int32_t unit) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    if (direction != 0 && direction != 1) return index;
    bool forward = direction == 1;
    switch (unit) {
        case 0:
            return nav.StepGlyph(index, forward);
        case 1:
            return forward ? nav.FindWordEnd(index, true) : nav.FindWordStart(index, false);
        case 2:
            return forward ? nav.GetLastGlyphIndex() : nav.GetFirstGlyphIndex();
        default:
            return index;
    }
}

void ApplySpacing(GtxEditText& text, double s, int32_t mask, GSize& current, double angle, const GMatrix& toBaseline) {
    GSize wanted = Turned(GSize(s, 0), angle);
    // Adding a difference keeps the variation between glyphs: with current 1 and s 3 on a
    // horizontal line, offsets 0.5 and 1.5 become 2.5 and 3.5.
    GSize delta = Minus(wanted, current);
    GSize sum;
    int32_t count = 0;
    for (int32_t i = 0; i < text.GetGlyphCount(); ++i) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        if (!(glyph->GetType() & mask)) continue;
        GSize offset;
        glyph->GetAdvanceOffset(offset);
        offset = Sum(offset, delta);
        GPoint start, end;
        glyph->GetPoints(start, end);
        GSize extent = Difference(end, start);
        // A component without extent counts as ratio 0, which avoids a division by zero.
        GSize ratio(extent.width != 0 ? offset.width / extent.width : 0,
                    extent.height != 0 ? offset.height / extent.height : 0);
        // With an identity toBaseline, extent 10 and offset -12 give ratio -1.2; the offset
        // becomes -10.
        if (toBaseline.Transform(ratio).width < -1) offset = Scaled(extent, -1);
        glyph->SetAdvanceOffset(offset);
        sum = Sum(sum, offset);
        ++count;
    }
    // The mean includes the limited offsets, so the next call's delta starts from what the glyphs
    // really hold.
    current = count > 0 ? Scaled(sum, 1.0 / count) : wanted;
}

void TranslateGlyphs(GtxEditText& text, int32_t first, int32_t last, const GSize& d,
                     GtxEditTextReflowCommandTable& commands) {
    for (int32_t i = first; i <= last && i < text.GetGlyphCount(); ++i) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        int32_t type = glyph->GetType();
        if (!(type & kGtxMaskPlaceable)) continue;
        glyph->Translate(d.width, d.height);
        if (type & kGtxMaskPageObject)
            GtxEditTextGlyphBase::AddReflowCommand(commands, glyph, new GtxTranslateCommand(d.width, d.height));
    }
}

int32_t LastGlyphOfType(GtxEditText& text, int32_t mask) {
    // The search excludes its starting index, so it starts one past the last glyph.
    return text.GetGlyphNavigator().FindGlyphOfType(mask, text.GetGlyphCount(), false);
}

}  // namespace GtxLayoutSupport
