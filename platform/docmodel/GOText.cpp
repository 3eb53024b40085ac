#include "GOText.h"

#include <cmath>

#include "GOFontResource.h"

namespace {
// Per-glyph displacement in unscaled text space (along x, or along y for vertical writing).
double Displacement(const GOFontResource& font, const GOTextState& ts, uint32_t code, int length, bool vertical,
                    double* glyphWidth = nullptr) {
    const double th = ts.horizontalScale / 100.0;
    const bool space = length == 1 && code == 32;
    const uint32_t glyph = font.GetType() == GOFontResource::eType0 ? font.GetCID(code, length) : code;
    if (vertical) {
        const double w = font.GetVerticalAdvance(glyph);
        if (glyphWidth) *glyphWidth = w;
        return w / 1000.0 * ts.fontSize + ts.charSpacing + (space ? ts.wordSpacing : 0);
    }
    const double w = font.GetWidth(glyph);
    if (glyphWidth) *glyphWidth = w;
    return (w / 1000.0 * ts.fontSize + ts.charSpacing + (space ? ts.wordSpacing : 0)) * th;
}

double KerningDisplacement(const GOTextState& ts, double kerning, bool vertical) {
    const double d = -kerning / 1000.0 * ts.fontSize;
    return vertical ? d : d * ts.horizontalScale / 100.0;
}
}  // namespace

GOObjectType GOTextBase::GetClassType() {
    using namespace GOClassBits;
    return Type(kText | kClipText);
}

void GOTextBase::SetTextRun(long i, const GOTextRun& run) {
    if (i < 0) return;
    if (size_t(i) >= fRuns.size()) fRuns.resize(size_t(i) + 1);
    fRuns[size_t(i)] = run;
    Changed();
}

void GOTextBase::AddCharCode(uint32_t code, double kerning) {
    const auto& font = GetFont();
    int length = 1;
    if (font && !font->IsSimple()) length = code > 0xFFFFFF ? 4 : code > 0xFFFF ? 3 : 2;
    std::string bytes;
    for (int i = length - 1; i >= 0; --i) bytes.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    if (fRuns.empty() || fRuns.back().kerning != 0) fRuns.push_back(GOTextRun());
    fRuns.back().codes += bytes;
    if (kerning != 0) fRuns.back().kerning = kerning;
    Changed();
}

void GOTextBase::AddKerning(double kerning) {
    if (fRuns.empty()) fRuns.push_back(GOTextRun());
    fRuns.back().kerning += kerning;
    Changed();
}

void GOTextBase::AddCodes(const std::string& codes) {
    if (fRuns.empty() || fRuns.back().kerning != 0) fRuns.push_back(GOTextRun());
    fRuns.back().codes += codes;
    Changed();
}

std::string GOTextBase::GetCodes() const {
    std::string all;
    for (const auto& r : fRuns) all += r.codes;
    return all;
}

GString GOTextBase::GetString() const {
    const auto& font = GetFont();
    if (!font) return GString();
    return GString(font->Decode(GetCodes()));
}

long GOTextBase::GetNumberOfGlyphs() const {
    const auto& font = GetFont();
    long n = 0;
    for (const auto& r : fRuns) {
        if (!font) {
            n += long(r.codes.size());
            continue;
        }
        for (size_t pos = 0; pos < r.codes.size(); ++n) {
            uint32_t code;
            int len;
            pos = font->NextCode(r.codes, pos, code, len);
        }
    }
    return n;
}

bool GOTextBase::InVerticalWritingMode() const {
    const auto& font = GetFont();
    return font && font->IsVertical();
}

double GOTextBase::GetAdvance() const {
    if (fAdvanceKnown) return fAdvance;
    const auto& font = GetFont();
    if (!font) return 0;
    const GOTextState& ts = *GetGraphicState().GetTextState();
    const bool vertical = font->IsVertical();
    double total = 0;
    if (!vertical && font->IsSimple()) {
        // Every text shown is measured while its page is read: a simple font's codes are its
        // bytes, each measured as Displacement does.
        const double th = ts.horizontalScale / 100.0;
        for (const auto& r : fRuns) {
            for (const char byte : r.codes) {
                const unsigned char code = static_cast<unsigned char>(byte);
                const double w = font->GetWidth(code);
                total += (w / 1000.0 * ts.fontSize + ts.charSpacing + (code == 32 ? ts.wordSpacing : 0)) * th;
            }
            total += KerningDisplacement(ts, r.kerning, vertical);
        }
        fAdvance = total;
        fAdvanceKnown = true;
        return total;
    }
    for (const auto& r : fRuns) {
        for (size_t pos = 0; pos < r.codes.size();) {
            uint32_t code;
            int len;
            pos = font->NextCode(r.codes, pos, code, len);
            total += Displacement(*font, ts, code, len, vertical);
        }
        total += KerningDisplacement(ts, r.kerning, vertical);
    }
    fAdvance = total;
    fAdvanceKnown = true;
    return total;
}

GMatrix GOTextBase::GetEndMatrix() const {
    const double adv = GetAdvance();
    GMatrix m = fStartMatrix;
    m.PreConcat(InVerticalWritingMode() ? GMatrix(1, 0, 0, 1, 0, adv) : GMatrix(1, 0, 0, 1, adv, 0));
    return m;
}

bool GOTextBase::GetBaseLine(GPoint& start, GPoint& end) const {
    if (!GetFont()) return false;
    const double rise = GetRise();
    const GMatrix toContent = fStartMatrix * GetMatrix();
    const double adv = GetAdvance();
    if (InVerticalWritingMode()) {
        start = toContent.Transform(GPoint(0, 0));
        end = toContent.Transform(GPoint(0, adv));
    } else {
        start = toContent.Transform(GPoint(0, rise));
        end = toContent.Transform(GPoint(adv, rise));
    }
    return true;
}

void GOTextBase::GetBoundingBox(GQuadPoint& quad) const {
    const auto& font = GetFont();
    const double size = GetFontSize();
    const double rise = GetRise();
    double ascent = 0.75, descent = -0.25;
    if (font) {
        ascent = font->GetAscent() / 1000.0;
        descent = font->GetDescent() / 1000.0;
        if (descent > 0) descent = -descent;
        if (ascent <= descent) {
            ascent = 0.75;
            descent = -0.25;
        }
    }
    const GMatrix toContent = fStartMatrix * GetMatrix();
    const double adv = GetAdvance();
    if (InVerticalWritingMode()) {
        // Vertical text runs downwards, centred on its origin.
        const double half = size / 2;
        quad.p[0] = toContent.Transform(GPoint(-half, adv));
        quad.p[1] = toContent.Transform(GPoint(half, adv));
        quad.p[2] = toContent.Transform(GPoint(half, 0));
        quad.p[3] = toContent.Transform(GPoint(-half, 0));
        return;
    }
    quad.p[0] = toContent.Transform(GPoint(0, descent * size + rise));
    quad.p[1] = toContent.Transform(GPoint(adv, descent * size + rise));
    quad.p[2] = toContent.Transform(GPoint(adv, ascent * size + rise));
    quad.p[3] = toContent.Transform(GPoint(0, ascent * size + rise));
}

GRect GOTextBase::ComputeContentBox(bool& empty) const {
    GQuadPoint q;
    GetBoundingBox(q);
    empty = false;
    return q.GetBounds();
}

double GOTextBase::GetRealPointSize() const {
    const GMatrix m = fStartMatrix * GetMatrix();
    return std::fabs(GetFontSize()) * std::sqrt(m.c * m.c + m.d * m.d);
}

double GOTextBase::GetMSizeEstimate() const {
    const auto& font = GetFont();
    double cap = 0.7;
    if (font) {
        cap = font->GetCapHeight() / 1000.0;
        GOutline outline;
        // The real M of an embedded font is the best estimate.
        if (font->IsSimple() && font->GetFontProgram()) {
            const int code = font->GetEncoding().CanEncode(u'M') ? [&font] {
                std::string out;
                font->GetEncoding().Encode(u"M", out);
                return out.empty() ? -1 : int(static_cast<unsigned char>(out[0]));
            }() : -1;
            bool empty = true;
            GRect r;
            if (code >= 0 && font->GetGlyphOutline(uint32_t(code), 1, outline)) r = outline.GetBounds(&empty);
            if (!empty && r.top > 0) cap = r.top / 1000.0;
        }
        if (cap <= 0 || cap > 2) cap = 0.7;
    }
    return cap * GetRealPointSize();
}

GOText::GOText(const GString& text, const GOGraphicState& state) : GOTextBase(state) {
    const auto& font = state.GetFont();
    if (!font) return;
    // Character by character, so that what the font cannot encode is left out.
    std::string codes;
    const GEncoding& enc = font->GetEncoding();
    for (char16_t ch : text.GetUnicode())
        if (enc.CanEncode(ch)) enc.Encode(std::u16string(1, ch), codes);
    if (!codes.empty()) AddCodes(codes);
}

GOText::GOText(const GOTextBase& text, const GOGraphicState& state) : GOTextBase(text) {
    SetGraphicState(state);
    SetContent(nullptr);
}

GOClipText::GOClipText(const GOTextBase& text, const GOGraphicState& state) : GOTextBase(text) {
    SetGraphicState(state);
    SetContent(nullptr);
}

std::unique_ptr<GOContentObject> GOTextClippingGroup::Clone() const {
    auto g = std::make_unique<GOTextClippingGroup>();
    for (const auto& t : fTexts) g->fTexts.push_back(std::make_shared<GOClipText>(*t, t->GetGraphicState()));
    return g;
}

GRect GOTextClippingGroup::ComputeContentBox(bool& empty) const {
    return GOUnionOfContentBoxes(fTexts, empty);
}

GOTextIterator::GOTextIterator(const GOTextBase& text) : fText(text), fFont(text.GetFont()) {
    fTextToContent = text.GetStartMatrix() * text.GetMatrix();
    fDone = !fFont;
    if (!fDone) Load();
}

void GOTextIterator::Load() {
    const auto& runs = fText.GetTextRuns();
    while (fRun < runs.size() && fPos >= runs[fRun].codes.size()) {
        fOffset +=
            KerningDisplacement(*fText.GetGraphicState().GetTextState(), runs[fRun].kerning, fFont->IsVertical());
        ++fRun;
        fPos = 0;
    }
    if (fRun >= runs.size()) {
        fDone = true;
        return;
    }
    const std::string& codes = runs[fRun].codes;
    const size_t before = fPos;
    const size_t next = fFont->NextCode(codes, fPos, fCode, fCodeLength);
    if (size_t(fCodeLength) > codes.size() - before) fFailed = true;
    fAdvance = Displacement(*fFont, *fText.GetGraphicState().GetTextState(), fCode, fCodeLength, fFont->IsVertical(),
                            &fGlyphWidth);
    fPos = next;
}

void GOTextIterator::Next() {
    if (fDone) return;
    fOffset += fAdvance;
    Load();
}

std::u16string GOTextIterator::GetUnicode() const {
    return fFont ? fFont->GetUnicode(fCode, fCodeLength) : std::u16string();
}

GMatrix GOTextIterator::GetGlyphRenderMatrix() const {
    const GOTextState& ts = *fText.GetGraphicState().GetTextState();
    const double size = ts.fontSize, th = ts.horizontalScale / 100.0;
    GMatrix m = fFont ? fFont->GetFontMatrix() : GMatrix(0.001, 0, 0, 0.001, 0, 0);
    const bool vertical = fFont && fFont->IsVertical();
    if (vertical) {
        // Vertical glyphs hang from their origin, centred on the line (position vector w0/2, 880).
        const double w0 = fFont->GetWidth(fFont->GetCID(fCode, fCodeLength));
        m.PostConcat(GMatrix(1, 0, 0, 1, -w0 / 2 * 0.001, -0.88));
        m.PostConcat(GMatrix(size, 0, 0, size, 0, ts.rise));
        m.PostConcat(GMatrix(1, 0, 0, 1, 0, fOffset));
    } else {
        m.PostConcat(GMatrix(size * th, 0, 0, size, 0, ts.rise));
        m.PostConcat(GMatrix(1, 0, 0, 1, fOffset, 0));
    }
    m.PostConcat(fTextToContent);
    return m;
}

bool GOTextIterator::GetGlyphOutLine(GOutline& out) const {
    if (fDone || !fFont || fFont->GetType() == GOFontResource::eType3) return false;
    if (!fFont->GetGlyphOutline(fCode, fCodeLength, out)) return false;
    // The outline is in 1/1000 em; the render matrix starts from glyph space (font matrix 0.001).
    out.Transform(GetGlyphRenderMatrix());
    return true;
}
