/*
 * Holds an editable text as a table of owned glyphs between two sentinels, with a dictionary that
 * leads from a text object back to its glyph. Both change together, or lookups would reach deleted
 * glyphs. Construction sets up the navigator and the selection, then adds the sentinels, installs
 * the layout and places the caret. ClassifyGlyphs has to run before InsertEmptySpaces, which takes
 * the width of an average space from the space glyphs made there. The queries read the glyphs
 * through the navigator and the layout, and the dominant font size is kept until a caret stop
 * comes or goes.
 */
#include "GtxEditText.h"

#include <cmath>
#include <vector>

#include "GException.h"
#include "GMathLib.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayoutFactory.h"

namespace {

// The word-break characters, in the order in which they are searched.
const char kGtxWordBreakCharacters[] = {' ', '!', '\'', ')', ',',  '.', '/', ':', ';',
                                        '<', '=', '>',  '?', '\\', ']', '}', '|', '-'};

// Turns a displacement, not a position: GetLineQuads uses it to tilt the offsets from the baseline
// to a line's top and bottom.
GSize EditTextRotated(const GSize& v, double degrees) {
    return GMatrix(GMatrix::kRotation, degrees).Transform(v);
}

// The new glyph takes over the text object and the measures, but the advance offset is not passed
// on; InsertEmptySpaces sets it later. The caller puts the result in the old glyph's place and
// deletes the old one.
GtxEditTextGlyphBase* EditTextRetyped(const GtxEditTextGlyphBase& glyph, bool space) {
    GPoint start, end;
    glyph.GetPoints(start, end);
    GOTextBase* text = glyph.GetText();
    if (space)
        return new GtxEditTextSpaceGlyph(text, start, end, glyph.GetFontSize(), glyph.GetMSize(), glyph.GetTop(),
                                         glyph.GetBottom());
    return new GtxEditTextWordBreakGlyph(text, start, end, glyph.GetFontSize(), glyph.GetMSize(), glyph.GetTop(),
                                         glyph.GetBottom());
}

}  // namespace

// Construction

GtxEditText::GtxEditText(const GPoint& start, double angle, const GMatrix& textMatrix, int32_t gatherMode,
                         const GtxEditTextLayoutType& type) {
    // Has to come first: the caret is placed through the navigator and the selection made here.
    SetUpEmpty(textMatrix, gatherMode);
    try {
        AddSentinels(start);
        InstallLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayout(*this, type, angle), false,
                      false);
        PlaceCaretAtStart();
    } catch (...) {
        // A constructor that throws never reaches the destructor, and the table holds plain
        // pointers, so the glyphs are deleted here before the exception goes on.
        DeleteAllGlyphs();
        throw;
    }
}

GtxEditText::~GtxEditText() {
    DeleteAllGlyphs();
    // The selection keeps a reference to the navigator and therefore goes before it.
    fLayout.reset();
    fSelection.reset();
    fNavigator.reset();
}

void GtxEditText::DeleteAllGlyphs() {
    for (size_t i = fGlyphs.GetSize(); i > 0; --i) delete fGlyphs[i - 1];
    fGlyphs.Clear();
    // The dictionary holds the same glyph pointers without owning them, so it is emptied along
    // with the table.
    fTextObjects.clear();
}

void GtxEditText::SetUpEmpty(const GMatrix& textMatrix, int32_t gatherMode) {
    fTextObjects.reserve(5);
    // The navigator is made before the selection, which is handed a reference to it.
    fNavigator.reset(new GtxGlyphNavigator(fGlyphs));
    fSelection.reset(new GtxEditTextSelection(*fNavigator));
    fTextMatrix = textMatrix;
    fGatherMode = gatherMode;
    fDominantFontSize = kNotComputed;
}

void GtxEditText::AddSentinels(const GPoint& start) {
    // Text glyphs stand between these two. The Start glyph at index 0 also gives the fallback font
    // size in GetDominantFontSize and takes part in each vertical extent.
    fGlyphs.Insert(0, new GtxEditTextStartGlyph(this, start));
    fGlyphs.Add(new GtxEditTextEndGlyph(this));
}

void GtxEditText::InstallLayout(GtxEditTextLayout* layout, bool fitArea, bool sorted) {
    if (!layout) throw GException(kGErrBadArgument, {GString("text layout type")});
    // Ownership passes before Initialize runs, so a layout whose initialization throws is still
    // freed.
    fLayout.reset(layout);
    GtxGlyphSorter sorter(fGlyphs, sorted);
    fLayout->Initialize(*this, fitArea, sorter, nullptr);
}

void GtxEditText::PlaceCaretAtStart() {
    int32_t first = fNavigator->GetFirstGlyphIndex();
    fNavigator->SetCurrentIndex(first);
    // Anchor and caret share one index. That is a plain caret, not an empty range: IsEmpty is true
    // only when an index is −1.
    fSelection->Collapse(first, false);
}

// Glyph table

int32_t GtxEditText::IndexOfGlyph(const GtxEditTextGlyphBase* glyph) const {
    const auto& items = fGlyphs.Items();
    // Compares addresses one by one, so the cost grows with the length of the text.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == glyph) return static_cast<int32_t>(i);
    return -1;
}

GtxEditTextGlyphBase* GtxEditText::GetGlyphOfText(const GOTextBase* text) const {
    // Uses find because operator[] would add an empty entry for an unknown text object.
    auto it = fTextObjects.find(text);
    return it == fTextObjects.end() ? nullptr : it->second;
}

// Places between the sentinels run from index 1 to the count minus 1, which is the End glyph's own
// index. A null glyph is ignored. The dictionary learns of the glyph here, so a text object set on
// it later has to be entered separately.
void GtxEditText::InsertGlyph(int32_t index, GtxEditTextGlyphBase* glyph) {
    if (!glyph) return;
    size_t at = index < 0 ? 0 : static_cast<size_t>(index);
    fGlyphs.Insert(at, glyph);
    if (glyph->IsType(kGtxMaskPageObject))
        if (GOTextBase* text = glyph->GetText()) fTextObjects[text] = glyph;
    // Line breaks that layouts add or take away leave the text's sizes as they are.
    if (glyph->IsType(kGtxMaskCaretStops)) fDominantFontSize = kNotComputed;
}

void GtxEditText::DeleteGlyph(int32_t index) {
    // With five glyphs, only indices 1 to 3 can be deleted; 0 and 4 are the sentinels, and indices
    // outside the table are ignored as well.
    if (index <= 0 || index >= GetGlyphCount() - 1) return;
    GtxEditTextGlyphBase* glyph = fGlyphs[static_cast<size_t>(index)];
    fGlyphs.RemoveAt(static_cast<size_t>(index));
    // Searches by glyph rather than by text object, so every key that leads to this glyph goes
    // before the glyph is deleted.
    for (auto it = fTextObjects.begin(); it != fTextObjects.end();) {
        if (it->second == glyph)
            it = fTextObjects.erase(it);
        else
            ++it;
    }
    // The type has to be asked while the glyph still exists.
    if (glyph->IsType(kGtxMaskCaretStops)) fDominantFontSize = kNotComputed;
    delete glyph;
}

void GtxEditText::SetLayout(GtxEditTextLayout* layout) {
    // Frees the previous layout. Unlike InstallLayout, this does not call Initialize on the new
    // one.
    fLayout.reset(layout);
}

// Maintenance

bool GtxEditText::IsSpaceText(const GString& text) {
    // Exact comparison: two spaces or a no-break space (U+00A0) do not count.
    return text.GetUnicode() == u" ";
}

bool GtxEditText::IsWordBreakText(const GString& text) {
    // One character that converts to one ASCII byte.
    const std::u16string& units = text.GetUnicode();
    // Turning down units from 0x80 up keeps the cast below lossless; 'é' (0xE9) stops here.
    if (units.size() != 1 || units[0] >= 0x80) return false;
    char byte = static_cast<char>(units[0]);
    for (char c : kGtxWordBreakCharacters)
        if (c == byte) return true;
    return false;
}

// Replaces glyphs at their own index, so indices held by the caret and the selection keep their
// meaning. Glyphs whose text is neither a space nor a word break stay as they are.
void GtxEditText::ClassifyGlyphs() {
    for (size_t i = 0; i < fGlyphs.GetSize(); ++i) {
        GtxEditTextGlyphBase* glyph = fGlyphs[i];
        if (!glyph->IsType(kGtxMaskPageObject)) continue;
        GOTextBase* text = glyph->GetText();
        if (!text) continue;
        GString string = text->GetString();
        GtxEditTextGlyphBase* replacement = nullptr;
        if (IsSpaceText(string))
            replacement = EditTextRetyped(*glyph, true);
        else if (IsWordBreakText(string))
            replacement = EditTextRetyped(*glyph, false);
        if (!replacement) continue;
        // The table and the dictionary both move to the replacement before the old glyph is
        // deleted, so neither is left with a dangling pointer.
        fGlyphs[i] = replacement;
        for (auto& entry : fTextObjects)
            if (entry.second == glyph) entry.second = replacement;
        delete glyph;
    }
}

void GtxEditText::InsertEmptySpaces() {
    // Gaps are measured between the glyphs with page text; empty spaces of an earlier pass
    // are made again from those gaps, never doubled.
    for (int32_t i = GetGlyphCount() - 1; i >= 0; --i)
        if (GetGlyph(i)->IsType(kGtxEmptySpaceGlyph)) {
            // Running from the end, a removal shifts only glyphs that have been looked at already.
            delete fGlyphs[static_cast<size_t>(i)];
            fGlyphs.RemoveAt(static_cast<size_t>(i));
        }

    const GtxGlyphNavigator& nav = *fNavigator;
    int32_t n = nav.CountGlyphs(kGtxMaskPageObject);
    if (n == 0) return;
    GSize spaceSum(0, 0);
    int32_t spaces = 0;
    // Sums widths and heights apart, so the average space is a vector and also fits lines that do
    // not run horizontally.
    auto addSpaceExtent = [&](const GtxEditTextGlyphBase& glyph) {
        GSize extent = glyph.GetExtent();
        spaceSum.width += extent.width;
        spaceSum.height += extent.height;
        ++spaces;
    };

    int32_t c = nav.FindGlyphOfType(kGtxMaskPageObject, 0, true);
    // The loop below adds only the following glyph of each pair, so the first one is counted here.
    if (GetGlyph(c)->IsType(kGtxSpaceGlyph)) addSpaceExtent(*GetGlyph(c));
    std::vector<std::pair<int32_t, GSize>> wideGaps;
    for (int32_t k = 1; k < n; ++k) {
        int32_t next = nav.FindGlyphOfType(kGtxMaskPageObject, c, true);
        if (next < 0) break;
        GtxEditTextGlyphBase* current = GetGlyph(c);
        GtxEditTextGlyphBase* following = GetGlyph(next);
        GPoint cStart, cEnd, nStart, nEnd;
        current->GetPoints(cStart, cEnd);
        following->GetPoints(nStart, nEnd);
        // The vector from the end of one glyph to the start of the next: an end at (100, 50) and a
        // start at (112, 50) give (12, 0).
        GSize gap(nStart.x - cEnd.x, nStart.y - cEnd.y);
        if (current->IsGapWide(*following, gap)) {
            if (current->IsType(kGtxSpaceGlyph)) {
                // A space glyph takes even a wide gap as its own advance, so no empty space is put
                // behind it.
                current->SetAdvanceOffset(gap);
            } else {
                current->SetAdvanceOffset(GSize(0, 0));
                // Only noted for now: inserting at once would shift the indices the loop still
                // uses, and the average space is not known yet.
                wideGaps.emplace_back(c, gap);
            }
        } else {
            current->SetAdvanceOffset(gap);
        }
        if (following->IsType(kGtxSpaceGlyph)) addSpaceExtent(*following);
        c = next;
    }
    if (spaces > 0) {
        // Space widths of 3 and 5 give 4. Without space glyphs the sum stays (0, 0), and the empty
        // spaces are made with that.
        spaceSum.width /= spaces;
        spaceSum.height /= spaces;
    }
    // From the last gap to the first, so earlier indices stay valid: for gaps behind glyphs 2 and
    // 5, the insertion at 6 comes first and the one at 3 second.
    for (auto it = wideGaps.rbegin(); it != wideGaps.rend(); ++it) {
        auto* empty = new GtxEditTextEmptySpaceGlyph(*GetGlyph(it->first), spaceSum, it->second, this);
        fGlyphs.Insert(static_cast<size_t>(it->first) + 1, empty);
    }
}

void GtxEditText::RebuildTextObjectDictionary() {
    // Starts from nothing, so entries of glyphs no longer in the table disappear. Should two
    // glyphs share a text object, the later one wins.
    fTextObjects.clear();
    for (GtxEditTextGlyphBase* glyph : fGlyphs)
        if (glyph->IsType(kGtxMaskPageObject))
            if (GOTextBase* text = glyph->GetText()) fTextObjects[text] = glyph;
}

void GtxEditText::AlignTextToLayoutAngle(GOText& text) const {
    double target = fLayout ? fLayout->GetAngle() : 0;
    // Vertical writing runs across the layout's direction, hence the quarter turn on top of the
    // layout angle.
    if (text.InVerticalWritingMode() || fGatherMode == 2) target += 90;
    GMatrix m = text.GetStartMatrix();
    m.PostConcat(text.GetMatrix());
    // The baseline direction is the image of the x axis under both matrices: a = 0 and b = 1 give
    // 90 degrees.
    double current = GMathLib::degrees(std::atan2(m.b, m.a));
    double turn = RelativeAngle(current, target);
    // RelativeAngle never returns a negative value, so a tiny backward turn shows up just under
    // 360; both ends mean that the text is aligned already.
    if (GMathLib::AreEqual(turn, 0, 1e-9) || GMathLib::AreEqual(turn, 360, 1e-9)) return;
    GMatrix object = text.GetMatrix();
    // The rotation goes in front of the object matrix, whose translation therefore stays
    // unchanged.
    object.PreConcat(GMatrix(GMatrix::kRotation, target - current));
    text.SetMatrix(object);
}

double GtxEditText::RelativeAngle(double base, double angle) {
    if (!std::isfinite(base) || !std::isfinite(angle)) return 0;
    // The remainder in one step: adding or taking 360 at a time never ends for huge angles.
    double r = std::fmod(angle - base, 360.0);
    // fmod keeps the sign of its first argument: base 350 and angle 10 give −340, which becomes
    // 20.
    if (r < 0) r += 360.0;
    // A tiny negative remainder such as −1e-20 rounds to exactly 360 in the addition above; this
    // brings it back to 0 and keeps the result below 360.
    if (r >= 360.0) r -= 360.0;
    return r;
}

// Queries

void GtxEditText::GetTextObjects(GTable<GOContentObject*>& objects) const {
    objects.Clear();
    for (GtxEditTextGlyphBase* glyph : fGlyphs)
        if (glyph->IsType(kGtxMaskPageObject))
            if (GOTextBase* text = glyph->GetText()) objects.Add(text->GetContentObject());
}

void GtxEditText::GetFonts(int32_t first, int32_t last, GTable<std::shared_ptr<GOFontResource>>& fonts) const {
    fonts.Clear();
    first = std::max(first, 0);
    last = std::min(last, GetGlyphCount() - 1);
    for (int32_t i = first; i <= last; ++i) {
        GtxEditTextGlyphBase* glyph = GetGlyph(i);
        if (!glyph->IsType(kGtxMaskPageObject)) continue;
        // One entry per glyph in glyph order; a font used by several glyphs is added several
        // times.
        if (GOTextBase* text = glyph->GetText()) fonts.Add(text->GetFont());
    }
}

bool GtxEditText::GetGlyphFont(int32_t index, std::shared_ptr<GOFontResource>& font) const {
    GOTextBase* text = GetGlyph(index)->GetText();
    if (!text) {
        font.reset();
        return false;
    }
    font = text->GetFont();
    return true;
}

void GtxEditText::GetCaretPoint(int32_t index, GPoint& point) const {
    GPoint end;
    GetGlyph(index)->GetPoints(point, end);
}

int32_t GtxEditText::FindGlyphNearPoint(const GPoint& point) const {
    return FindGlyphNearPoint(0, GetGlyphCount() - 1, point);
}

int32_t GtxEditText::FindGlyphNearPoint(int32_t first, int32_t last, const GPoint& point) const {
    // The answer when the range holds no caret stop.
    int32_t result = fNavigator->StepGlyph(first, true);
    double best = kNotComputed;
    first = std::max(first, 0);
    last = std::min(last, GetGlyphCount() - 1);
    for (int32_t i = first; i <= last; ++i) {
        GtxEditTextGlyphBase* glyph = GetGlyph(i);
        if (!glyph->IsType(kGtxMaskCaretStops)) continue;
        GPoint start, end;
        glyph->GetPoints(start, end);
        double dx = start.x - point.x, dy = start.y - point.y;
        double d = dx * dx + dy * dy;
        // Squared distances give the same order without a square root. The strict comparison keeps
        // the first of equal candidates: stops at offsets (3, 4) and (4, 3) both give 25, and the
        // lower index wins.
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

// Only computes an index; the navigator's current index and the selection stay where they are. An
// unknown direction or unit gives back the current index.
int32_t GtxEditText::FindCaretIndex(int32_t direction, int32_t unit) {
    const GtxGlyphNavigator& nav = *fNavigator;
    int32_t c = nav.GetCurrentIndex();
    int32_t first = 0, last = 0;
    switch (direction) {
        case 0:
        case 1:
        case 2:
        case 3:
            // These directions depend on how the lines are placed, which the layout knows.
            return fLayout->FindGlyph(*this, c, direction, unit);
        case 4:
        case 5: {
            // 4 forward to the next glyph, the word's end or the line's end; 5 backward.
            const bool forward = direction == 4;
            if (unit == 0) return nav.StepGlyph(c, forward);
            if (unit == 1) return forward ? nav.FindWordEnd(c, true) : nav.FindWordStart(c, false);
            if (unit == 2) {
                nav.GetLineRange(c, first, last);
                return forward ? last : first;
            }
            return c;
        }
        case 6:
            return nav.GetFirstGlyphIndex();
        case 7:
            return nav.GetLastGlyphIndex();
        default:
            return c;
    }
}

double GtxEditText::GetDominantFontSize() {
    if (fDominantFontSize != kNotComputed) return fDominantFontSize;
    std::vector<std::pair<double, GSize>> sums;
    for (int32_t i = 0; i < GetGlyphCount() - 1; ++i) {
        GtxEditTextGlyphBase* glyph = GetGlyph(i);
        if (!glyph->IsType(kGtxMaskCaretStops)) continue;
        double key = glyph->GetFontSize();
        // A glyph weighs as much as its extent plus the advance behind it, so spacing counts as
        // text of its size.
        GSize weight = glyph->GetExtent();
        GSize advance;
        glyph->GetAdvanceOffset(advance);
        weight.width += advance.width;
        weight.height += advance.height;
        bool found = false;
        for (auto& entry : sums)
            if (entry.first == key) {
                // Adds vectors and takes the length once at the end. Size 12 with (30, 0) and (50,
                // 0) comes to 80 and beats size 10 with (60, 0).
                entry.second.width += weight.width;
                entry.second.height += weight.height;
                found = true;
                break;
            }
        if (!found) sums.emplace_back(key, weight);
    }
    double result;
    if (sums.empty()) {
        result = GetGlyph(0)->GetFontSize();
    } else {
        result = 0;
        // Stretches without a real length cannot win; if there are no others, the result is 0.
        double longest = 1e-37;
        for (const auto& entry : sums) {
            double length = std::hypot(entry.second.width, entry.second.height);
            if (length > longest) {
                longest = length;
                result = entry.first;
            }
        }
    }
    fDominantFontSize = result;
    return result;
}

void GtxEditText::GetVerticalExtent(int32_t first, int32_t last, double& top, double& bottom) const {
    top = 0;
    bottom = 0;
    first = std::max(first, 0);
    last = std::min(last, GetGlyphCount());
    for (int32_t i = first; i < last; ++i) {
        GtxEditTextGlyphBase* glyph = GetGlyph(i);
        if (!glyph->IsType(kGtxMaskCaretStops)) continue;
        // Both values start from 0, so the top never falls below the baseline and the bottom never
        // rises above it. Tops of 9 and 11 with bottoms of −3 and −2 give 11 and −3.
        top = GMathLib::our_fmax(top, glyph->GetTop());
        bottom = GMathLib::our_fmin(bottom, glyph->GetBottom());
    }
    const GtxEditTextGlyphBase* start = GetGlyph(0);
    top = GMathLib::our_fmax(top, start->GetTop());
    bottom = GMathLib::our_fmin(bottom, start->GetBottom());
}

void GtxEditText::GetLineQuads(const GtxGlyphRange& range, GTable<GQuadPoint>& quads) const {
    // Without the flag the table is left untouched; with it, quads are appended to whatever the
    // table holds.
    if (!range.flag) return;
    int32_t lower = -1, upper = -1;
    if (!fSelection->GetOrderedBounds(range, lower, upper)) return;
    GTable<GtxLineRange> lines;
    fNavigator->GetLineRanges(lower, upper, lines);
    double top = 0, bottom = 0;
    // Measured over the whole text rather than the range, so the quads of all lines are equally
    // high.
    GetVerticalExtent(0, GetGlyphCount() - 1, top, bottom);
    double angle = fLayout ? fLayout->GetAngle() : 0;
    GSize t = EditTextRotated(GSize(0, top), angle);
    GSize b = EditTextRotated(GSize(0, bottom), angle);
    for (const GtxLineRange& line : lines) {
        GPoint s, unused, e;
        GetGlyph(line.first)->GetPoints(s, unused);
        GetGlyph(line.second)->GetPoints(unused, e);
        GQuadPoint quad;
        quad.valid = true;
        // Corners run from bottom start over bottom end and top end to top start. At angle 0, a
        // line from (10, 100) to (60, 100) with top 8 and bottom −2 gives (10, 98), (60, 98), (60,
        // 108), (10, 108).
        quad.p[0] = GPoint(s.x + b.width, s.y + b.height);
        quad.p[1] = GPoint(e.x + b.width, e.y + b.height);
        quad.p[2] = GPoint(e.x + t.width, e.y + t.height);
        quad.p[3] = GPoint(s.x + t.width, s.y + t.height);
        quads.Add(quad);
    }
}

namespace {

double EditTextSignedAlongAngle(const GSize& v, double layoutAngle) {
    double length = std::hypot(v.width, v.height);
    double direction = GMathLib::degrees(std::atan2(v.height, v.width));
    double r = GtxEditText::RelativeAngle(layoutAngle, direction);
    // More than a quarter turn away from the layout's direction counts as backwards. With a layout
    // angle of 90, the vector (0, −2) points to −90, so r is 180 and the result −2.
    return (r > 90 && r < 270) ? -length : length;
}

}  // namespace

double GtxEditText::GetCharacterSpacing() const {
    if (!fLayout) return 0;
    return EditTextSignedAlongAngle(fLayout->GetCharacterSpacing(), fLayout->GetAngle());
}

double GtxEditText::GetWordSpacing() const {
    if (!fLayout) return 0;
    GSize word = fLayout->GetWordSpacing();
    GSize chars = fLayout->GetCharacterSpacing();
    // The layout's word spacing includes the character spacing, which is taken off before the sign
    // is found: 5 and 2 along the line give 3, while 1 and 2 give −1.
    return EditTextSignedAlongAngle(GSize(word.width - chars.width, word.height - chars.height), fLayout->GetAngle());
}

// Selection

bool GtxEditTextSelection::GetOrderedBounds(const GtxGlyphRange& range, int32_t& lower, int32_t& upper) const {
    if (range.IsEmpty()) {
        lower = upper = -1;
        return false;
    }
    if (range.start < range.end) {
        lower = range.start;
        // The caret stands before the glyph at its index, so the glyph at the higher index is not
        // covered. If each glyph is a caret stop, {2, 5} and {5, 2} both give 2 to 4.
        upper = fNavigator.StepGlyph(range.end, false);
    } else if (range.start > range.end) {
        lower = range.end;
        upper = fNavigator.StepGlyph(range.start, false);
    } else {
        // A plain caret yields its own glyph as both bounds and still returns true.
        lower = upper = range.start;
    }
    return true;
}
