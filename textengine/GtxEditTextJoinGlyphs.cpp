/*
 * Joins the page texts of each line of an edit text into fewer text objects, without moving their
 * characters. The constructor groups the texts by line and files each group under its first text;
 * visiting that text handles the whole line. Each further text is either appended to the last kept
 * one, with a kerning that bridges the gap between them, and removed from the page, or kept as the
 * new one to append to. StopProcessing then hands out the kept texts in line order, so it has to
 * run after the visits.
 */
#include "GtxEditTextJoinGlyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GMathLib.h"
#include "GOContent.h"
#include "GOText.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditVisitorSupport.h"
#include "GtxTextEditLayer.h"

namespace {

// The text's start matrix followed by its matrix: text space to the space of its content.
GMatrix TextToContent(const GOTextBase& text) {
    return text.GetStartMatrix() * text.GetMatrix();
}

// Two separate state objects still match when these five fields agree; a difference in any other
// field does not block a join.
bool SameTextState(const GOGraphicState& a, const GOGraphicState& b) {
    if (a.GetTextState() == b.GetTextState()) return true;
    const GOTextState& x = *a.GetTextState();
    const GOTextState& y = *b.GetTextState();
    return x.horizontalScale == y.horizontalScale && x.leading == y.leading && x.fontSize == y.fontSize &&
           x.rise == y.rise && x.font == y.font;
}

bool SameMarkedContent(const GOContentObject& a, const GOContentObject& b) {
    if (a.GetMarkedContentState() == b.GetMarkedContentState()) return true;
    const std::vector<QPDFObjectHandle> pa = a.GetMarkedContentProperties();
    const std::vector<QPDFObjectHandle> pb = b.GetMarkedContentProperties();
    if (pa.size() != pb.size()) return false;
    // The lists must agree in order and refer to the same underlying objects. Two separate
    // dictionaries with equal entries count as different.
    for (size_t i = 0; i < pa.size(); ++i)
        if (!const_cast<QPDFObjectHandle&>(pa[i]).isSameObjectAs(pb[i])) return false;
    return true;
}

bool IsOneSpace(const std::string& codes) {
    return codes.size() == 1 && codes[0] == ' ';
}

}  // namespace

GtxEditTextJoinGlyphs::GtxEditTextJoinGlyphs(GtxEditText& text, GTable<GOTextBase*>* output)
    : GOVisitorBase(0, 1, kGtxStrStopTextEditing),
      fStrategy(GtxEditVisitorTypeSet()),
      fExHandler(this),
      fOutput(output) {
    GTable<GtxLineRange> lines;
    const GtxGlyphNavigator& navigator = text.GetGlyphNavigator();
    navigator.GetLineRanges(0, navigator.GetLastGlyphIndex(), lines);
    for (size_t line = 0; line < lines.GetSize(); ++line) {
        LineRun* run = nullptr;
        for (int32_t i = lines[line].first; i <= lines[line].second && i < text.GetGlyphCount(); ++i) {
            GtxEditTextGlyphBase* glyph = text.GetGlyph(i);
            if (!glyph->IsType(kGtxMaskPageObject)) continue;
            GOTextBase* t = glyph->GetText();
            if (!t) continue;
            if (!run) {
                auto made = std::make_unique<LineRun>();
                made->ordinal = int32_t(line);
                run = made.get();
                // The map key is the line's first text, which is what a visit looks up. Lines
                // without page text get no run, and the ordinal keeps the line number for the
                // sorting in StopProcessing.
                fRuns[t] = std::move(made);
            }
            run->texts.Add(t);
        }
    }
    const double angle = text.GetLayout() ? text.GetLayout()->GetAngle() : 0;
    fUnrotation = GMatrix(GMatrix::kRotation, -angle);
    const double size = text.GetDominantFontSize();
    // Spacing is stored relative to the font size: 0.6 at size 12 becomes 0.05 em. Without a
    // usable size both values keep their initial setting.
    if (size != 0 && std::isfinite(size) && size < GtxEditText::kNotComputed) {
        fCharSpacingEm = text.GetCharacterSpacing() / size;
        fWordSpacingEm = text.GetWordSpacing() / size;
    }
    SetEditingZones(0x4000);
}

GtxEditTextJoinGlyphs::GtxEditTextJoinGlyphs(const GtxEditTextJoinGlyphs& other)
    : GOVisitorBase(other),
      fStrategy(other.fStrategy),
      fExHandler(this),
      fUnrotation(other.fUnrotation),
      fOutput(other.fOutput),
      fLastWasSpace(other.fLastWasSpace),
      fCharSpacingEm(other.fCharSpacingEm),
      fWordSpacingEm(other.fWordSpacingEm),
      fLogging(other.fLogging) {
    for (const auto& entry : other.fRuns) fRuns[entry.first] = std::make_unique<LineRun>(*entry.second);
}

GtxEditTextJoinGlyphs::~GtxEditTextJoinGlyphs() = default;

void GtxEditTextJoinGlyphs::Visit(GOText& text) {
    JoinFromText(text);
}

void GtxEditTextJoinGlyphs::Visit(GOClipText& text) {
    JoinFromText(text);
}

void GtxEditTextJoinGlyphs::JoinFromText(GOTextBase& text) {
    // Texts further along a line are not in the map, so visiting them does nothing.
    auto it = fRuns.find(&text);
    if (it != fRuns.end()) fExHandler.Run([&] { JoinRun(*it->second); });
}

void GtxEditTextJoinGlyphs::JoinRun(LineRun& run) {
    fLastWasSpace = false;
    GOTextBase* previous = nullptr;
    for (GOTextBase* text : run.texts) {
        // The first text has no predecessor and is therefore kept. After a join `previous` stays
        // the same, so with A, B, C where only B joins, C is compared with A at its new end, and
        // the survivors are A and C.
        if (TryJoin(previous, *text)) {
            RemoveFromPage(*text);
            continue;
        }
        // The spacing is set before the next text is tried, because it shifts this text's end,
        // from which the next gap is measured.
        text->SetCharSpacingInEm(fCharSpacingEm);
        text->SetWordSpacingInEm(fWordSpacingEm);
        run.survivors.Add(text);
        fLastWasSpace = text->GetNrTextRuns() > 0 && IsOneSpace(text->GetTextRunBuffer(0));
        previous = text;
    }
    // Marked even when nothing was joined, since the kept texts were given new spacing.
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
}

void GtxEditTextJoinGlyphs::RemoveFromPage(GOTextBase& text) {
    GOContentObject* object = text.GetContentObject();
    // The run scope is asked first; the parent content removes the object only when there is no
    // scope, the scope does not list it or its removal fails. By now the text's runs have been
    // appended to the kept text, and JoinRun does not touch it again.
    if (GOVRunScope* scope = GetRunScope()) {
        const long index = scope->GetObjects().FindContentObject(object);
        if (index >= 0 && scope->RemoveContentObject(index)) return;
    }
    if (GOContent* parent = object->GetParentContent()) parent->Remove(object);
}

bool GtxEditTextJoinGlyphs::TryJoin(GOTextBase* previous, GOTextBase& text) {
    auto fail = [this] {
        fLastWasSpace = false;
        return false;
    };
    if (!previous) return fail();
    const GOContentObject& a = *previous->GetContentObject();
    const GOContentObject& b = *text.GetContentObject();
    if (a.GetObjectType() != b.GetObjectType()) return fail();
    if (a.GetParentContent() != b.GetParentContent()) return fail();
    const GMatrix ma = TextToContent(*previous);
    const GMatrix mb = TextToContent(text);
    // Only the linear parts must match, and exactly. The translations may differ, since the
    // kerning makes up for the distance.
    if (ma.a != mb.a || ma.b != mb.b || ma.c != mb.c || ma.d != mb.d) return fail();
    const GOGraphicState& ga = previous->GetGraphicState();
    const GOGraphicState& gb = text.GetGraphicState();
    if (ga.GetColorState() != gb.GetColorState() || ga.GetLineState() != gb.GetLineState() ||
        ga.GetTransparencyState() != gb.GetTransparencyState() || !SameTextState(ga, gb))
        return fail();
    if (!SameMarkedContent(a, b)) return fail();

    // The baseline: the previous text's end (which already takes the spacing after its last
    // character) and this text's start, level in the layout's unrotated frame.
    GPoint previousStart, previousEnd, start, end;
    if (!previous->GetBaseLine(previousStart, previousEnd) || !text.GetBaseLine(start, end)) return fail();
    // On a line turned by a quarter, an end at (50, 100) and a start at (50, 103) differ in y on
    // the page but come to the same height once unrotated.
    const GPoint p = fUnrotation.Transform(previousEnd);
    const GPoint q = fUnrotation.Transform(start);
    if (!GMathLib::AreEqual(p.y, q.y, 0.01, GLocalPrecisionSetter::GetPrecisionType())) return fail();

    // A text whose size, scale or matrices give no kerning stays a text of its own: joined
    // without one, its characters would move.
    const GMatrix toContent = TextToContent(text);
    if (text.GetFontSize() == 0 || !toContent.IsInvertible() ||
        (!text.InVerticalWritingMode() && text.GetHorizontalScale() == 0))
        return fail();
    const GSize gap(start.x - previousEnd.x, start.y - previousEnd.y);
    const double kerning = ComputeKerning(gap, text);
    AppendText(*previous, text, kerning, fLastWasSpace);
    return true;
}

double GtxEditTextJoinGlyphs::ComputeKerning(const GSize& gap, const GOTextBase& text) {
    const GMatrix m = TextToContent(text);
    const double size = text.GetFontSize();
    const double scale = text.GetHorizontalScale() / 100.0;
    if (!m.IsInvertible() || size == 0 || !std::isfinite(size)) return 0;
    const GMatrix inverse = m.GetInverse();
    // The gap is a vector, so only the linear part of the inverse applies and the translation is
    // left out.
    const double x = gap.width * inverse.a + gap.height * inverse.c;
    const double y = gap.width * inverse.b + gap.height * inverse.d;
    double along;
    if (text.InVerticalWritingMode()) {
        along = y;
    } else {
        if (scale == 0 || !std::isfinite(scale)) return 0;
        along = x / scale;
    }
    // PDF kerning counts in thousandths of the font size and is subtracted from the position,
    // hence the minus sign. With an identity matrix, size 12 and scale 100, a gap of 3 gives -250;
    // at scale 50 `along` is 6 and the result -500, which the scale turns back into 3.
    const double kerning = -along / size * 1000.0;
    return std::isfinite(kerning) ? kerning : 0;
}

void GtxEditTextJoinGlyphs::AppendText(GOTextBase& previous, GOTextBase& text, double kerning, bool& lastWasSpace) {
    const GRect before = fLogging ? previous.GetBoundingBox(1) : GRect();
    // Every run of the text goes over (a text of one character has one), so that nothing
    // it shows is lost.
    lastWasSpace = IsOneSpace(text.GetCodes());
    // The kerning must go in ahead of the new runs, as it bridges the gap in front of them. Each
    // run is then set at the current run count, which is read again every time because it grows.
    previous.AddKerning(kerning);
    for (long i = 0; i < text.GetNrTextRuns(); ++i) previous.SetTextRun(previous.GetNrTextRuns(), text.GetTextRun(i));
    // The lowest user flag survives a join: if either text had it, the kept one has it.
    if (text.GetContentObject()->GetUserFlags() & 1)
        previous.GetContentObject()->SetUserFlags(previous.GetContentObject()->GetUserFlags() | 1);
    if (fLogging) {
        const GRect after = previous.GetBoundingBox(1);
        GOVBBoxLogger::GetInstance()->LogBBoxes(before, after);
        GOVChangeLogger::GetInstance()->LogChange(*this, before, after);
    }
}

void GtxEditTextJoinGlyphs::StopProcessing() {
    std::vector<LineRun*> runs;
    for (auto& entry : fRuns) runs.push_back(entry.second.get());
    // The map is keyed by text, not by line, so the ordinals restore the line order. Runs that
    // were never visited have no survivors and add nothing.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const LineRun* a, const LineRun* b) { return a->ordinal < b->ordinal; });
    if (!fOutput) return;
    for (LineRun* run : runs)
        for (GOTextBase* text : run->survivors) fOutput->Add(text);
}
