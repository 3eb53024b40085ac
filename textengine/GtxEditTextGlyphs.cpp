/*
 * Gives the glyphs of an edit text their geometry, their link to page text and their metrics.
 * Glyphs with page text hold a content object and their own numbers, while empty spaces and the
 * end glyph look up a neighbour through the edit text's navigator at each call, so their answers
 * follow changes to the glyph table. Positions chain from glyph to glyph: end point plus advance
 * offset is where the next one starts. Moving a glyph changes its points at once and, for page
 * text, also records a command for the page.
 */
#include "GtxEditTextGlyphs.h"

#include <algorithm>
#include <cmath>

#include "GOText.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxReflowCommands.h"

// Shared operations

bool GtxEditTextGlyphBase::MoveGlyphTo(GtxEditTextReflowCommandTable& commands, const GPoint& from, const GPoint& to) {
    if (from == to) return false;
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    Translate(dx, dy);
    if (IsType(kGtxMaskPageObject)) AddReflowCommand(commands, this, new GtxTranslateCommand(dx, dy));
    return true;
}

void GtxEditTextGlyphBase::AddReflowCommand(GtxEditTextReflowCommandTable& commands, const GtxEditTextGlyphBase* glyph,
                                            GtxEditTextReflowCommand* command) {
    commands.AddReflowCommand(glyph, command);
}

GSize GtxEditTextGlyphBase::GetExtent() const {
    GPoint start, end;
    GetPoints(start, end);
    return GSize(end.x - start.x, end.y - start.y);
}

void GtxEditTextGlyphBase::GetSpacingRatio(const GSize& v, double& rx, double& ry) const {
    DivideComponents(GetExtent(), v, rx, ry);
}

void GtxEditTextGlyphBase::GetAdvanceRatio(double& rx, double& ry) const {
    GSize advance;
    GetAdvanceOffset(advance);
    GetSpacingRatio(advance, rx, ry);
}

// The first argument is the divisor: an extent of (10, 0) and a vector of (2, 0) give the ratios
// 0.2 and 0.
void GtxEditTextGlyphBase::DivideComponents(const GSize& d, const GSize& v, double& rx, double& ry) {
    rx = d.width != 0 ? v.width / d.width : 0;
    ry = d.height != 0 ? v.height / d.height : 0;
}

bool GtxEditTextGlyphBase::IsBackward(double x, double y, const GMatrix& matrix) {
    return matrix.Transform(GSize(x, y)).width < 0;
}

// A transformed width of -0.5 is backward for IsBackward but not here; exactly -1 does not count
// either.
bool GtxEditTextGlyphBase::IsBackwardBeyondUnit(double x, double y, const GMatrix& matrix) {
    return matrix.Transform(GSize(x, y)).width < -1;
}

bool GtxEditTextGlyphBase::IsSpace() const {
    // The type test has to come first: empty spaces and the end glyph return a neighbour's text
    // from GetText and would otherwise be judged by its characters.
    if (!IsType(kGtxMaskPageObject)) return false;
    GOTextBase* text = GetText();
    return text && GtxEditText::IsSpaceText(text->GetString());
}

bool GtxEditTextGlyphBase::IsWordBreak() const {
    if (!IsType(kGtxMaskPageObject)) return false;
    GOTextBase* text = GetText();
    return text && GtxEditText::IsWordBreakText(text->GetString());
}

bool GtxEditTextGlyphBase::IsGapWide(const GtxEditTextGlyphBase& next, const GSize& gap) const {
    // The gap is measured by its length, so the test also holds for rotated text. Em sizes of 12
    // and 9 give a limit of 3; a gap of exactly 3 is not wide.
    double limit = std::min(GetMSize(), next.GetMSize()) / 3.0;
    return std::hypot(gap.width, gap.height) > limit;
}

// Character family

GtxEditTextCharacterGlyph::GtxEditTextCharacterGlyph(GOTextBase* text, const GPoint& start, const GPoint& end,
                                                     double fontSize, double mSize, double top, double bottom)
    : GtxEditTextPlacedGlyph(start, end),
      fContent(text ? text->GetContentObject() : nullptr),
      fFontSize(fontSize),
      fMSize(mSize),
      fTop(top),
      fBottom(bottom) {}

void GtxEditTextCharacterGlyph::SetTextObject(GOTextBase* text) {
    fContent = text ? text->GetContentObject() : nullptr;
}

GOTextBase* GtxEditTextCharacterGlyph::GetText() const {
    if (!fContent) return nullptr;
    // The static casts check nothing at run time, so the object type is tested first. Each goes
    // through the concrete class, from which the pointer converts to the text base.
    if (fContent->GetObjectType().Intersects(GOText::GetClassType())) return static_cast<GOText*>(fContent);
    if (fContent->GetObjectType().Intersects(GOClipText::GetClassType())) return static_cast<GOClipText*>(fContent);
    return nullptr;
}

// Both points move by the same amount, so the extent stays; the advance offset is relative and
// needs no change.
void GtxEditTextPlacedGlyph::Translate(double dx, double dy) {
    fStart.x += dx;
    fStart.y += dy;
    fEnd.x += dx;
    fEnd.y += dy;
}

// EmptySpace

GtxEditTextEmptySpaceGlyph::GtxEditTextEmptySpaceGlyph(const GtxEditTextGlyphBase& previous,
                                                       const GSize& meanSpaceExtent, const GSize& gap,
                                                       GtxEditText* text)
    : fText(text) {
    GPoint pStart, pEnd;
    previous.GetPoints(pStart, pEnd);
    GSize pAdvance;
    previous.GetAdvanceOffset(pAdvance);
    fStart = GPoint(pEnd.x + pAdvance.width, pEnd.y + pAdvance.height);
    fEnd = GPoint(fStart.x + meanSpaceExtent.width, fStart.y + meanSpaceExtent.height);
    // Extent and advance together make up the gap. If the previous glyph's end plus advance is x =
    // 100, a mean space of 3 and a gap of 5 give a space from 100 to 103 with advance 2, so the
    // next glyph starts at 105. A gap narrower than the mean space gives a negative advance.
    fAdvance = GSize(gap.width - meanSpaceExtent.width, gap.height - meanSpaceExtent.height);
}

const GtxEditTextGlyphBase* GtxEditTextEmptySpaceGlyph::NextCaretStop() const {
    if (!fText) return nullptr;
    int32_t own = fText->IndexOfGlyph(this);
    if (own < 0) return nullptr;
    int32_t next = fText->GetGlyphNavigator().StepGlyph(own, true);
    // Only a glyph further on is accepted, so a row of empty spaces asking one another moves
    // forward and comes to an end. Without one the result is null and the borrowed metrics are 0.
    if (next <= own || next >= fText->GetGlyphCount()) return nullptr;
    return fText->GetGlyph(next);
}

GOTextBase* GtxEditTextEmptySpaceGlyph::GetText() const {
    const GtxEditTextGlyphBase* next = NextCaretStop();
    return next ? next->GetText() : nullptr;
}

// Start

double GtxEditTextStartGlyph::GetFontSize() const {
    return GetDefaultFontSize(fText ? fText->GetTextMatrix() : GMatrix());
}

double GtxEditTextStartGlyph::GetMSize() const {
    return GetDefaultMSize(fText ? fText->GetTextMatrix() : GMatrix());
}

double GtxEditTextStartGlyph::GetTop() const {
    return GetFontSize();
}

// End

const GtxEditTextGlyphBase* GtxEditTextEndGlyph::LastTextGlyph() const {
    if (!fText) return nullptr;
    const GtxGlyphNavigator& navigator = fText->GetGlyphNavigator();
    // Empty spaces are left out of this search: they borrow from the next caret stop, which can be
    // this end glyph, and the two would then ask each other without end. With no page text the
    // start glyph supplies the metrics.
    int32_t last = navigator.FindGlyphOfType(kGtxMaskPageObject, navigator.GetCount(), false);
    if (last < 0) last = navigator.FindGlyphOfType(kGtxMaskStart, -1, true);
    return last < 0 ? nullptr : fText->GetGlyph(last);
}

GOTextBase* GtxEditTextEndGlyph::GetText() const {
    if (!fText) return nullptr;
    const GtxGlyphNavigator& navigator = fText->GetGlyphNavigator();
    int32_t last = navigator.FindGlyphOfType(kGtxMaskPageObject, navigator.GetCount(), false);
    return last < 0 ? nullptr : fText->GetGlyph(last)->GetText();
}

void GtxEditTextEndGlyph::GetPoints(GPoint& start, GPoint& end) const {
    if (!fText) return;
    const GtxGlyphNavigator& navigator = fText->GetGlyphNavigator();
    // Unlike the metrics search, this one includes empty spaces, because a trailing one takes room
    // and pushes the end along. The end glyph has no width: after a glyph ending at (200, 50) with
    // advance (1, 0), both points are (201, 50).
    int32_t last = navigator.FindGlyphOfType(kGtxMaskText, navigator.GetCount(), false);
    if (last >= 0) {
        const GtxEditTextGlyphBase* glyph = fText->GetGlyph(last);
        GPoint s, e;
        glyph->GetPoints(s, e);
        GSize advance;
        glyph->GetAdvanceOffset(advance);
        start = end = GPoint(e.x + advance.width, e.y + advance.height);
        return;
    }
    int32_t first = navigator.FindGlyphOfType(kGtxMaskStart, -1, true);
    if (first >= 0) fText->GetGlyph(first)->GetPoints(start, end);
}
