// Searches an edit text's glyph table by glyph type and knows words and lines.
#pragma once

#include <cstdint>
#include <utility>

#include "GContainers.h"

class GtxEditTextGlyphBase;

using GtxGlyphTable = GTable<GtxEditTextGlyphBase*>;
// A line of glyphs: (first index, last index).
using GtxLineRange = std::pair<int32_t, int32_t>;

class GtxGlyphNavigator {
public:
    explicit GtxGlyphNavigator(const GtxGlyphTable& glyphs) : fGlyphs(glyphs) {}

    int32_t GetCurrentIndex() const { return fCurrent; }
    void SetCurrentIndex(int32_t index) { fCurrent = index; }
    int32_t GetCount() const { return static_cast<int32_t>(fGlyphs.GetSize()); }

    // True when 0 < index < count and the glyph is a caret stop.
    bool IsValidPosition(int32_t index) const;
    // The number of glyphs whose type shares a bit with the mask.
    int32_t CountGlyphs(int32_t mask) const;
    // The nearest index after (forward) or before `from` whose type shares a bit with the
    // mask; `from` itself is not tested. −1 when there is none.
    int32_t FindGlyphOfType(int32_t mask, int32_t from, bool forward) const;
    // The next caret stop; when none, the last index (forward) or the first caret stop.
    int32_t StepGlyph(int32_t from, bool forward) const;
    // The first caret stop (the last index when there is none).
    int32_t GetFirstGlyphIndex() const;
    int32_t GetLastGlyphIndex() const { return GetCount() - 1; }
    // The next (forward) or previous word start: a Character whose preceding caret stop is not a
    // Character.
    int32_t FindWordStart(int32_t from, bool forward) const;
    // The next (forward) or previous word end: the first break glyph after a word.
    int32_t FindWordEnd(int32_t from, bool forward) const;
    // From a Character: the end (forward) or start of its word; from anything else: the next
    // word start (forward) or the previous word end.
    int32_t FindWordBoundary(int32_t index, bool forward) const;
    // The last Character or WordBreak at or before `from` (clamped), but at least `lowerBound`.
    int32_t GetLastVisibleGlyph(int32_t lowerBound, int32_t from) const;

    // The line of `index`: lines are separated by LineBreak glyphs.
    void GetLineRange(int32_t index, int32_t& first, int32_t& last) const;
    // The line below (down) or above the line of `index`; true when it is another line.
    bool GetAdjacentLine(int32_t index, int32_t& first, int32_t& last, bool down) const;
    // One (first, last) pair per line touched by from … to.
    void GetLineRanges(int32_t from, int32_t to, GTable<GtxLineRange>& ranges) const;
    int32_t CountLines() const;

private:
    int32_t TypeAt(int32_t index) const;
    // The next (forward) or previous glyph of the mask whose preceding caret stop is not of
    // the mask: a word start for Characters, a word end for break glyphs.
    int32_t FindWordEdge(int32_t mask, int32_t from, bool forward) const;
    // The last caret stop at or before `index` (clamped to the table), −1 when none.
    int32_t CaretStopAtOrBefore(int32_t index) const;
    // The first caret stop at or after `index` (clamped to the table), −1 when none.
    int32_t CaretStopAtOrAfter(int32_t index) const;

    const GtxGlyphTable& fGlyphs;
    int32_t fCurrent = -1;
};
