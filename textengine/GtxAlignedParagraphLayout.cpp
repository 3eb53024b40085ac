/*
 * Lays out area text in one run and holds the arithmetic that left, centred and right paragraphs
 * share. DoLayout strips the line-break glyphs, measures the text as words, breaks these into
 * parallel tables of line starts and ends, updates one reference point per line, moves the glyphs
 * against those points and puts break glyphs back. The tables hold glyph indices that are valid
 * only between that deletion and insertion. Reference points and the anchor are in page space, the
 * area rectangle is in baseline space, and fToBaseline and fToPage convert between the two.
 */
#include "GtxAlignedParagraphLayout.h"

#include "GMathLib.h"
#include "GOText.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxGlyphNavigator.h"
#include "GtxLayoutGeometry.h"
#include "GtxLayoutSupport.h"
#include "GtxLineBreakOpportunities.h"
#include "GtxReflowCommands.h"

using namespace GtxLayoutGeometry;

namespace {

// A glyph's start and end points plus the offset from its end to the start of the next glyph. The
// placing loops rely on that meaning: the next pen position is end plus advance.
struct GlyphGeometry {
    GPoint start, end;
    GSize advance;
};

GlyphGeometry Geometry(const GtxEditTextGlyphBase* glyph) {
    GlyphGeometry g;
    glyph->GetPoints(g.start, g.end);
    glyph->GetAdvanceOffset(g.advance);
    return g;
}

bool IsPlaceable(const GtxEditTextGlyphBase* glyph) {
    return (glyph->GetType() & kGtxMaskPlaceable) != 0;
}

// Compares with whatever precision is in force at the call, so the answer depends on the
// GLocalPrecisionSetter the caller has on its stack; under DoLayout that is 0.01.
bool SamePoint(const GPoint& a, const GPoint& b) {
    double precision = GLocalPrecisionSetter::GetPrecision();
    int type = GLocalPrecisionSetter::GetPrecisionType();
    return GMathLib::AreEqual(a.x, b.x, precision, type) && GMathLib::AreEqual(a.y, b.y, precision, type);
}

// The glyph to remember for an index across a layout run: line-break glyphs are deleted by
// the run, so an index on one stands for the glyph after it.
GtxEditTextGlyphBase* RememberedGlyph(GtxEditText& text, int32_t index) {
    // An index outside the text yields null, which IndexOf later answers with the fallback index.
    if (index < 0 || index >= text.GetGlyphCount()) return nullptr;
    while (index < text.GetGlyphCount() - 1 && (text.GetGlyph(index)->GetType() & kGtxMaskLineBreak)) ++index;
    return text.GetGlyph(index);
}

int32_t IndexOf(GtxEditText& text, const GtxEditTextGlyphBase* glyph, int32_t fallback) {
    if (!glyph) return fallback;
    return text.IndexOfGlyph(glyph);
}

}  // namespace

void GtxAlignedParagraphLayout::DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) {
    // Stays in force for the whole run: SamePoint and the width tolerances in PlaceWord and
    // SplitWord read this value.
    GLocalPrecisionSetter precision(0.01, 0);
    GtxEditTextSelection& selection = text.GetSelection();
    const GtxGlyphRange range = selection.GetRange();
    if (range.IsEmpty()) return;
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    int32_t current = nav.GetCurrentIndex();
    // Glyph pointers are kept instead of indices because removing and inserting breaks shifts the
    // indices; the pointers are turned back into indices once the new breaks are in.
    GtxEditTextGlyphBase* currentGlyph = RememberedGlyph(text, current);
    GtxEditTextGlyphBase* startGlyph = RememberedGlyph(text, range.start);
    GtxEditTextGlyphBase* endGlyph = RememberedGlyph(text, range.end);

    // Runs from the end so that a deletion shifts only indices that have already been visited.
    for (int32_t i = text.GetGlyphCount() - 1; i >= 0; --i)
        if (text.GetGlyph(i)->GetType() & kGtxMaskLineBreak) text.DeleteGlyph(i);

    GTable<GtxLayoutWord> words;
    GTable<int32_t> lineStarts, lineEnds;
    CollectWords(text, words);
    BreakLines(text, words, lineStarts, lineEnds);
    // Has to come after BreakLines, which supplies the line count, and before PlaceLines, which
    // reads the references.
    bool changed = UpdateLineReferences(text, lineStarts, lineEnds);
    PlaceLines(text, commands, lineStarts, lineEnds);
    // Goes from the last line down to the second, so an insertion does not disturb the starts
    // still to be used. With starts 1, 5 and 9, breaks go in at 9 and then at 5; the first line
    // gets none.
    for (size_t i = lineStarts.GetSize(); i-- > 1;) text.InsertGlyph(lineStarts[i], new GtxEditTextLineBreakGlyph());

    nav.SetCurrentIndex(IndexOf(text, currentGlyph, current));
    selection.SetRange(IndexOf(text, startGlyph, range.start), IndexOf(text, endGlyph, range.end), range.flag);
    if (changed) FitAreaToText(text);
}

// Joins the text of the glyphs into one UTF-16 string and remembers the offset at which each glyph
// begins, since a glyph may add several units or none. A glyph that adds nothing shares its offset
// with the next one: for an empty glyph, "a" and an ideograph the offsets are 0, 0 and 1, so the
// ideograph's answer is read from entry 1.
std::vector<bool> GtxAlignedParagraphLayout::FindBreaksBeforeGlyphs(GtxEditText& text) const {
    int32_t count = text.GetGlyphCount();
    std::u16string chars;
    std::vector<size_t> offsets(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        offsets[static_cast<size_t>(i)] = chars.size();
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        int32_t type = glyph->GetType();
        if (type & kGtxMaskPageObject) {
            const GOTextBase* t = glyph->GetText();
            std::u16string s = t ? t->GetString().GetUnicode() : std::u16string();
            // A text that decodes to nothing still stands for one object on the line.
            chars += s.empty() ? std::u16string(1, u'\uFFFC') : s;
        } else if (type & kGtxMaskSpaceLike) {
            chars += u' ';
        }
    }
    std::vector<bool> allowed = GtxFindLineBreakOpportunities(chars);
    std::vector<bool> breaks(static_cast<size_t>(count), false);
    // Starts at 1 because there is nothing to break from before the first glyph; entry 0 stays
    // false.
    for (int32_t i = 1; i < count; ++i) breaks[static_cast<size_t>(i)] = allowed[offsets[static_cast<size_t>(i)]];
    return breaks;
}

// The words follow each other without gaps from the first glyph up to, but not including, the last
// one. BreakLines gives that last glyph to the final line.
void GtxAlignedParagraphLayout::CollectWords(GtxEditText& text, GTable<GtxLayoutWord>& words) {
    words.Clear();
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    const int32_t b = nav.GetFirstGlyphIndex();
    const int32_t lastIndex = nav.GetLastGlyphIndex();
    std::vector<bool> breakBefore;
    int32_t d = b;
    while (d != lastIndex) {
        int32_t c = nav.FindWordStart(d, true);
        // A word start that does not move forward, or lies past the end, closes the word at the
        // last glyph; without this the outer loop might not end.
        if (c <= d || c > lastIndex) c = lastIndex;
        // Inside the word, a break the line-breaking rules allow between two characters
        // (ideographs) ends the word there.
        for (int32_t i = nav.StepGlyph(d, true); i < c; i = nav.StepGlyph(i, true)) {
            // Only a pair of neighbouring glyphs that are both exactly of the character type, and
            // both inside the current word, can be parted here.
            if (text.GetGlyph(i)->GetType() != kGtxCharacterGlyph) continue;
            int32_t before = nav.StepGlyph(i, false);
            if (before < d || text.GetGlyph(before)->GetType() != kGtxCharacterGlyph) continue;
            // The table covers the whole text, so it is built once, when the first such pair turns
            // up, and reused for later words.
            if (breakBefore.empty()) breakBefore = FindBreaksBeforeGlyphs(text);
            if (breakBefore[static_cast<size_t>(i)]) {
                c = i;
                break;
            }
        }
        // e is the word's last glyph including spaces; f walks back from it over the spaces to the
        // last ink and stops at the text's first glyph. If a word is all spaces and follows ink, f
        // ends up just before d.
        int32_t e = nav.StepGlyph(c, false);
        int32_t f = e;
        while ((text.GetGlyph(f)->GetType() & kGtxMaskSpaceLike) && f != b) f = nav.StepGlyph(f, false);
        words.Add(MakeLayoutWord(text, d, f, e));
        d = c;
    }
}

// Adds up glyph vectors in page space and turns the sums into widths along the baseline at the
// end. Two glyphs 5 wide and a space 3 wide, each with an advance of 1, give 5 + 1 + 5 = 11
// without the space and 11 + 1 + 3 + 1 = 16 with it. Glyphs that are not placeable add nothing.
GtxLayoutWord GtxAlignedParagraphLayout::MakeLayoutWord(GtxEditText& text, int32_t first, int32_t last,
                                                        int32_t lastWithSpaces) const {
    GtxLayoutWord word;
    word.first = first;
    word.last = last;
    word.lastWithSpaces = lastWithSpaces;
    for (int32_t i = first; i <= last; ++i) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        if (!IsPlaceable(glyph)) continue;
        GlyphGeometry g = Geometry(glyph);
        word.extent = Sum(word.extent, Difference(g.end, g.start));
        // The advance after the last ink glyph is left out, because it must not count when testing
        // whether the word fits the line.
        if (i < last) word.extent = Sum(word.extent, g.advance);
    }
    word.extentWithSpaces = word.extent;
    // A word of spaces alone can have last before first; it then has no ink whose advance could be
    // added.
    if (last >= first && IsPlaceable(text.GetGlyph(last)))
        word.extentWithSpaces = Sum(word.extentWithSpaces, Geometry(text.GetGlyph(last)).advance);
    for (int32_t i = last + 1; i <= lastWithSpaces; ++i) {
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        if (!IsPlaceable(glyph)) continue;
        GlyphGeometry g = Geometry(glyph);
        word.extentWithSpaces = Sum(word.extentWithSpaces, Sum(Difference(g.end, g.start), g.advance));
    }
    word.width = fToBaseline.Transform(word.extent).width;
    word.widthWithSpaces = fToBaseline.Transform(word.extentWithSpaces).width;
    return word;
}

// Keeps the two tables the same length: the first start is added before the words, the final end
// after them, and PlaceWord adds an end and a start together. Without any words the result is a
// single line from the first glyph to the last.
void GtxAlignedParagraphLayout::BreakLines(GtxEditText& text, const GTable<GtxLayoutWord>& words,
                                           GTable<int32_t>& lineStarts, GTable<int32_t>& lineEnds) {
    double width = fAreaRect.right - fAreaRect.left;
    lineStarts.Clear();
    lineEnds.Clear();
    int32_t last = -1;
    double pos = 0;
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    lineStarts.Add(nav.GetFirstGlyphIndex());
    for (const GtxLayoutWord& word : words) PlaceWord(text, word, last, width, pos, lineStarts, lineEnds);
    lineEnds.Add(nav.GetLastGlyphIndex());
}

// The test uses the width without trailing spaces, but the position advances by the width with
// them. In an area 100 wide, at position 60, a word 38 wide (45 with spaces) fits and moves the
// position to 105, so the next word that has any width opens a line.
void GtxAlignedParagraphLayout::PlaceWord(GtxEditText& text, const GtxLayoutWord& word, int32_t& last, double width,
                                          double& pos, GTable<int32_t>& lineStarts, GTable<int32_t>& lineEnds) {
    const double tolerance = GLocalPrecisionSetter::GetPrecision();
    GtxLayoutWord piece = word;
    // Each pass places one piece; a remainder starts with a later glyph than its piece, so the
    // loop ends after at most one pass per glyph.
    for (;;) {
        if (pos + piece.width <= width + tolerance) {
            pos += piece.widthWithSpaces;
            last = piece.lastWithSpaces;
            return;
        }
        GtxLayoutWord r = piece, remainder;
        // Only a word too wide for a whole line is cut; one that is merely too wide for the rest
        // of the line moves down unsplit.
        bool split = piece.width > width + tolerance && SplitWord(text, width, r, remainder);
        // While nothing has been placed, the line BreakLines opened is still empty, so an
        // oversized first word uses it instead of leaving a blank line above.
        if (last != -1) {
            lineEnds.Add(last);
            lineStarts.Add(r.first);
        }
        // Assigned, not added, since r is the first piece on its line.
        pos = r.widthWithSpaces;
        last = r.lastWithSpaces;
        if (!split) return;
        piece = remainder;
    }
}

// Finds the first glyph whose end passes the width and cuts before it. With a width of 10 and
// three glyphs 4 wide without advances, the ends are 4, 8 and 12, so two glyphs stay and the third
// becomes the remainder.
bool GtxAlignedParagraphLayout::SplitWord(GtxEditText& text, double width, GtxLayoutWord& r,
                                          GtxLayoutWord& remainder) const {
    const double tolerance = GLocalPrecisionSetter::GetPrecision();
    GSize advance;
    for (int32_t i = r.first; i <= r.last; ++i) {
        // The previous glyph's advance is added only once another glyph follows, so the gap after
        // a line's last glyph does not use up width.
        if (i > r.first) {
            GtxEditTextGlyphBase* previous = text.GetGlyph(i - 1);
            if (IsPlaceable(previous)) advance = Sum(advance, Geometry(previous).advance);
        }
        GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
        if (IsPlaceable(glyph)) {
            GlyphGeometry g = Geometry(glyph);
            advance = Sum(advance, Difference(g.end, g.start));
        }
        double x = fToBaseline.Transform(advance).width;
        // The first glyph is kept even if it alone is too wide; otherwise r would be empty and
        // PlaceWord would make no progress.
        if (i > r.first && x > width + tolerance) {
            // The remainder is built first because it needs the end of r, which the next statement
            // overwrites.
            remainder = MakeLayoutWord(text, i, r.last, r.lastWithSpaces);
            r = MakeLayoutWord(text, r.first, i - 1, i - 1);
            return true;
        }
    }
    return false;
}

void GtxAlignedParagraphLayout::FitAreaToText(GtxEditText& text) {
    double bottom;
    GRect bounds;
    GQuadPoint quad;
    // With fewer than three glyphs, or when no bounds can be computed, the bottom is put a quarter
    // of the line spacing from the anchor, so that an empty text still has an area.
    if (text.GetGlyphCount() >= 3 && ComputeTextBounds(text, bounds, quad))
        bottom = bounds.bottom;
    else
        bottom = fToBaseline.Transform(Add(fAnchor, Scaled(fLineSpacing, 0.25))).y;
    fAreaRect.bottom = bottom;
    RebuildAreaQuad();
}

// The result is a baseline-space x; callers pair it with a baseline-space y before going to the
// page. An area from 10 to 110 gives 10, 60 or 110.
double GtxAlignedParagraphLayout::SnapX(int alignment) const {
    switch (alignment) {
        case 0:
            return fAreaRect.left;
        case 1:
            return (fAreaRect.left + fAreaRect.right) / 2;
        default:
            return fAreaRect.right;
    }
}

// Reads the point from where the glyphs stand now, not from the stored references. Trailing spaces
// are ignored for centred and right lines, as the end is taken from the last visible glyph.
GPoint GtxAlignedParagraphLayout::LineReferencePoint(GtxEditText& text, int alignment, int32_t lineStart,
                                                     int32_t lineEnd) const {
    GlyphGeometry first = Geometry(text.GetGlyph(lineStart));
    if (alignment == 0) return first.start;
    int32_t lastInk = text.GetGlyphNavigator().GetLastVisibleGlyph(lineStart, lineEnd);
    GlyphGeometry ink = Geometry(text.GetGlyph(lastInk));
    return alignment == 1 ? Midpoint(first.start, ink.end) : ink.end;
}

bool GtxAlignedParagraphLayout::UpdateReferences(GtxEditText& text, GTable<GPoint>& references, int alignment,
                                                 const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds) {
    const size_t m = alignment == 2 ? lineEnds.GetSize() : lineStarts.GetSize();
    const size_t n = references.GetSize();
    const double snapX = SnapX(alignment);
    if (m < n) {
        // Surplus references are dropped from the end, so the remaining lines keep theirs.
        references.Items().resize(m);
    } else if (m > n) {
        GPoint p = fToBaseline.Transform(n > 0 ? references.Last() : fAnchor);
        // New lines are stepped in baseline space from the last known reference. Without one, the
        // step back below cancels the first step of the loop: with an anchor y of 700 and a height
        // of -12, p.y goes to 712 and the lines get 700, 688 and so on.
        GSize l = fToBaseline.Transform(fLineSpacing);
        // Without any reference the first line stands on the anchor.
        if (n == 0) p.y -= l.height;
        for (size_t k = n; k < m; ++k) {
            p.y += l.height;
            references.Add(fToPage.Transform(GPoint(snapX, p.y)));
        }
    }
    for (size_t k = 0; k < m; ++k) {
        // A reference that already agrees with its line's present position is left exactly as it
        // is; any other keeps its baseline height and is snapped sideways to the area.
        GPoint wanted = LineReferencePoint(text, alignment, lineStarts[k], lineEnds[k]);
        if (!SamePoint(references[k], wanted))
            references[k] = fToPage.Transform(GPoint(snapX, fToBaseline.Transform(references[k]).y));
    }
    // A changed line count makes DoLayout refit the area's bottom.
    return m != n;
}

// The reverse of UpdateReferences: the glyph positions are taken as given and the references are
// rebuilt from them.
void GtxAlignedParagraphLayout::StoreReferences(GtxEditText& text, GTable<GPoint>& references, int alignment,
                                                const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds) {
    references.Clear();
    for (size_t k = 0; k < lineStarts.GetSize() && k < lineEnds.GetSize(); ++k)
        references.Add(LineReferencePoint(text, alignment, lineStarts[k], lineEnds[k]));
}

void GtxAlignedParagraphLayout::ComputeAnchorFor(GtxEditText& text, int alignment, GPoint& anchor) const {
    if (alignment == 0) {
        // Needs a text of at least two glyphs, as the point comes from index 1.
        anchor = Geometry(text.GetGlyph(1)).start;
        return;
    }
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    int32_t first = -1, last = -1;
    nav.GetLineRange(nav.GetFirstGlyphIndex(), first, last);
    anchor = LineReferencePoint(text, alignment, first, last);
}

void GtxAlignedParagraphLayout::SnapLineReferences(GTable<GPoint>& references, double snapX) {
    GLocalPrecisionSetter precision(0.01, 0);
    // Heights are compared in baseline space. If the first reference still lies on the anchor's
    // baseline, all references move sideways and keep their heights; if not, they are discarded
    // for a single one on the anchor, from which UpdateReferences grows the others by line
    // spacing.
    GPoint a = fToBaseline.Transform(fAnchor);
    if (!references.IsEmpty() &&
        GMathLib::AreEqual(a.y, fToBaseline.Transform(references[0]).y, GLocalPrecisionSetter::GetPrecision(),
                           GLocalPrecisionSetter::GetPrecisionType())) {
        for (GPoint& reference : references)
            reference = fToPage.Transform(GPoint(snapX, fToBaseline.Transform(reference).y));
        fAnchor = references[0];
    } else {
        fAnchor = fToPage.Transform(GPoint(snapX, a.y));
        references.Clear();
        references.Add(fAnchor);
    }
}

void GtxAlignedParagraphLayout::MoveReferences(GTable<GPoint>& references, int alignment, int32_t edge,
                                               const GMatrix& translation) {
    GMatrix move;
    // Left references follow edge 0 and right ones edge 1, while centred ones go half way with
    // either: moving edge 1 by 10 shifts a centred paragraph by 5 and a left one not at all.
    if ((alignment == 0 && edge == 0) || (alignment == 2 && edge == 1))
        move = translation;
    else if (alignment == 1 && (edge == 0 || edge == 1))
        move = GMatrix(GMatrix::kTranslation, translation.e / 2, translation.f / 2);
    else
        return;
    for (GPoint& reference : references) reference = move.Transform(reference);
    // The anchor moves along, since SnapLineReferences later compares it with the first reference.
    fAnchor = move.Transform(fAnchor);
}

void GtxAlignedParagraphLayout::PlaceLinesLeft(GtxEditText& text, GtxEditTextReflowCommandTable& commands,
                                               const GTable<GPoint>& references, const GTable<int32_t>& lineStarts) {
    const int32_t lastIndex = text.GetGlyphNavigator().GetLastGlyphIndex();
    for (size_t k = 0; k < lineStarts.GetSize() && k < references.GetSize(); ++k) {
        // A line runs to the glyph before the next line's start, and the last line to the end of
        // the text.
        int32_t to = k + 1 < lineStarts.GetSize() ? lineStarts[k + 1] - 1 : lastIndex;
        GPoint pen = references[k];
        for (int32_t i = lineStarts[k]; i <= to; ++i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            if (!IsPlaceable(glyph)) continue;
            GlyphGeometry g = Geometry(glyph);
            // A moved glyph has a new end point, so its geometry is read again before the pen
            // advances from it.
            if (glyph->MoveGlyphTo(commands, g.start, pen)) g = Geometry(glyph);
            pen = Add(g.end, g.advance);
        }
    }
}

// Works in two steps: the glyphs are closed up behind the line's first glyph, which stays put, and
// then the whole line is shifted so that its middle meets the reference. A middle at 48 and a
// reference at 50 give a shift of 2.
void GtxAlignedParagraphLayout::PlaceLinesCentred(GtxEditText& text, GtxEditTextReflowCommandTable& commands,
                                                  const GTable<GPoint>& references, const GTable<int32_t>& lineStarts,
                                                  const GTable<int32_t>& lineEnds) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    for (size_t k = 0; k < lineStarts.GetSize() && k < lineEnds.GetSize() && k < references.GetSize(); ++k) {
        const int32_t f = lineStarts[k], e = lineEnds[k];
        GlyphGeometry first = Geometry(text.GetGlyph(f));
        GPoint pen = Add(first.end, first.advance);
        for (int32_t i = f + 1; i <= e; ++i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            if (!IsPlaceable(glyph)) continue;
            GlyphGeometry g = Geometry(glyph);
            if (glyph->MoveGlyphTo(commands, g.start, pen)) g = Geometry(glyph);
            pen = Add(g.end, g.advance);
        }
        // The ink end is read only now because the loop may have moved that glyph; the stored
        // start is still valid, as the first glyph has not moved.
        GPoint mid = Midpoint(first.start, Geometry(text.GetGlyph(nav.GetLastVisibleGlyph(f, e))).end);
        if (SamePoint(mid, references[k])) continue;
        // Empty spaces move with their line (without a command: they have no page object).
        GtxLayoutSupport::TranslateGlyphs(text, f, e, Difference(references[k], mid), commands);
    }
}

// Puts the end of the last visible glyph on the reference, works backwards to the line start, then
// lays the trailing spaces out beyond the edge.
void GtxAlignedParagraphLayout::PlaceLinesRight(GtxEditText& text, GtxEditTextReflowCommandTable& commands,
                                                const GTable<GPoint>& references, const GTable<int32_t>& lineStarts,
                                                const GTable<int32_t>& lineEnds) {
    GtxGlyphNavigator& nav = text.GetGlyphNavigator();
    const int32_t lastIndex = nav.GetLastGlyphIndex();
    for (size_t k = 0; k < lineStarts.GetSize() && k < lineEnds.GetSize() && k < references.GetSize(); ++k) {
        const int32_t v = nav.GetLastVisibleGlyph(lineStarts[k], lineEnds[k]);
        // A line whose last visible glyph is reported as the text's last glyph is left where it
        // is.
        if (v == lastIndex) continue;
        GtxEditTextGlyphBase* ink = text.GetGlyph(v);
        GlyphGeometry g = Geometry(ink);
        if (ink->MoveGlyphTo(commands, g.end, references[k])) g = Geometry(ink);
        GPoint pen = g.start;
        for (int32_t i = v - 1; i >= lineStarts[k]; --i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            if (!IsPlaceable(glyph)) continue;
            GlyphGeometry p = Geometry(glyph);
            // The gap belongs to the glyph on its left, so that glyph's own advance is taken off
            // first. If the right neighbour starts at 90, an advance of 2 and a width of 8 put
            // this glyph's end at 88 and its start at 80.
            pen = Subtract(pen, p.advance);
            if (glyph->MoveGlyphTo(commands, p.end, pen)) p = Geometry(glyph);
            pen = p.start;
        }
        // The pen returns to the ink glyph, whose geometry g has been kept since it was placed.
        pen = Add(g.end, g.advance);
        for (int32_t i = v + 1; i <= lineEnds[k]; ++i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            if (!IsPlaceable(glyph)) continue;
            GlyphGeometry p = Geometry(glyph);
            if (glyph->MoveGlyphTo(commands, p.start, pen)) p = Geometry(glyph);
            pen = Add(p.end, p.advance);
        }
    }
}
