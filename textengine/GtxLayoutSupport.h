#pragma once
#include <cstdint>

#include "GGeometry.h"

class GtxEditText;
class GtxEditTextGlyphBase;
class GtxEditTextReflowCommandTable;

// Steps that the line and the paragraph layouts share.
namespace GtxLayoutSupport {

// The advance offset a layout gives a glyph: word spacing for space-like glyphs, character
// spacing for the other glyphs with a page object, nothing for the rest.
GSize GlyphSpacing(const GtxEditTextGlyphBase* glyph, const GSize& characterSpacing, const GSize& wordSpacing);

// Caret movement along the text: direction 0 backward, 1 forward; unit 0 one caret stop,
// unit 1 a word boundary, unit 2 the first caret stop or the last glyph. Any other
// combination returns the index.
int32_t FindGlyphAlongText(GtxEditText& text, int32_t index, int32_t direction, int32_t unit);

// Moves the advance offsets of every glyph whose type is in mask by the difference between
// the wanted spacing s (along the baseline at angle degrees) and current; an offset never
// pulls the next glyph back beyond the glyph's own start. current becomes the mean offset,
// or the wanted vector when no glyph matched.
void ApplySpacing(GtxEditText& text, double s, int32_t mask, GSize& current, double angle, const GMatrix& toBaseline);

// Moves the placeable glyphs from first to last by d; each glyph with a page object records the
// move as a translate command (empty spaces move without one).
void TranslateGlyphs(GtxEditText& text, int32_t first, int32_t last, const GSize& d,
                     GtxEditTextReflowCommandTable& commands);

// The index of the last glyph whose type is in mask, searching back from the end; -1 when none.
int32_t LastGlyphOfType(GtxEditText& text, int32_t mask);

}  // namespace GtxLayoutSupport
