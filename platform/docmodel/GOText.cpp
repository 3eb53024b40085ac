/*
 * Keeps the codes of a text object in one packed block, measures them with the font and steps
 * through them glyph by glyph. The block holds a header, a matrix in the shortest of three forms,
 * a table of kernings and run ends, and the code bytes. Edits of the runs unpack the block, change
 * the runs and pack them anew. The end matrix, base line and bounding box rest on the advance that
 * GetAdvance sums and keeps. The iterator walks the same runs with the same displacement formulas.
 */
#include "GOText.h"

#include <cmath>
#include <cstring>

#include "GOFontResource.h"

namespace {
// Per-glyph displacement in unscaled text space (along x, or along y for vertical writing).
double Displacement(const GOFontResource& font, const GOTextState& ts, uint32_t code, int length, bool vertical,
                    double* glyphWidth = nullptr) {
    const double th = ts.horizontalScale / 100.0;
    // Word spacing belongs to the one-byte code 32 only; a two-byte code of value 32 gets none.
    const bool space = length == 1 && code == 32;
    // Composite fonts keep their widths by CID, the others by the code itself.
    const uint32_t glyph = font.GetType() == GOFontResource::eType0 ? font.GetCID(code, length) : code;
    if (vertical) {
        const double w = font.GetVerticalAdvance(glyph);
        if (glyphWidth) *glyphWidth = w;
        // The horizontal scale has no part in vertical writing.
        return w / 1000.0 * ts.fontSize + ts.charSpacing + (space ? ts.wordSpacing : 0);
    }
    const double w = font.GetWidth(glyph);
    if (glyphWidth) *glyphWidth = w;
    // Spacing is scaled along with the width: width 500 at size 12 with character spacing 1 and
    // scale 50 gives (6 + 1) * 0.5 = 3.5.
    return (w / 1000.0 * ts.fontSize + ts.charSpacing + (space ? ts.wordSpacing : 0)) * th;
}

// The advance of one code of a simple font in horizontal writing, as Displacement gives it.
inline double SimpleAdvance(const GOFontResource& font, const GOTextState& ts, unsigned char code, double th) {
    const double w = font.GetWidth(code);
    // Must stay in step with the horizontal case of Displacement, or GetAdvance and the iterator
    // would disagree.
    return (w / 1000.0 * ts.fontSize + ts.charSpacing + (code == 32 ? ts.wordSpacing : 0)) * th;
}

double KerningDisplacement(const GOTextState& ts, double kerning, bool vertical) {
    // Kerning counts in thousandths of the font size and a positive one moves back: 200 at size 10
    // gives -2, or -1 horizontally at scale 50.
    const double d = -kerning / 1000.0 * ts.fontSize;
    return vertical ? d : d * ts.horizontalScale / 100.0;
}
}  // namespace

GOObjectType GOTextBase::GetClassType() {
    using namespace GOClassBits;
    return Type(kText | kClipText);
}

GOTextCodes& GOTextCodes::operator=(const GOTextCodes& o) {
    if (this == &o) return *this;
    // No block at all stands for no runs and the default matrix.
    if (!o.fData) {
        fData.reset();
        return *this;
    }
    const size_t size = o.GetSize();
    // The copy is complete before the old block goes, so a failed allocation leaves this object as
    // it was.
    std::unique_ptr<char[]> data(new char[size]);
    std::memcpy(data.get(), o.fData.get(), size);
    fData = std::move(data);
    return *this;
}

GOTextCodes::Header GOTextCodes::GetHeader() const {
    Header h;
    // Values go in and out of the block by memcpy, so no part of it has to be aligned. A block
    // must exist here; callers test fData first.
    std::memcpy(&h, fData.get(), sizeof h);
    return h;
}

size_t GOTextCodes::GetSize() const {
    const Header h = GetHeader();
    return CodesOffset(h) + h.codeBytes;
}

namespace {
bool SameBits(double x, double y) {
    // Stricter than ==: 0.0 and -0.0 differ. A matrix is shortened only when the entries left out
    // can be restored bit for bit.
    return std::memcmp(&x, &y, sizeof x) == 0;
}
}  // namespace

void GOTextCodes::WriteMatrix(char* data, uint32_t kind, const GMatrix& m) {
    const double full[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    const double diagonal[4] = {m.a, m.d, m.e, m.f};
    // The translation is the tail of the full array, entries e and f.
    const double* entries = kind == kTranslation ? full + 4 : kind == kDiagonal ? diagonal : full;
    std::memcpy(data + sizeof(Header), entries, MatrixBytes(kind));
}

std::unique_ptr<char[]> GOTextCodes::Make(const Header& h, const GMatrix& m) {
    // Only the header and matrix get written here; the caller has to fill the run table and the
    // codes when the header announces them.
    std::unique_ptr<char[]> data(new char[CodesOffset(h) + h.codeBytes]);
    std::memcpy(data.get(), &h, sizeof h);
    WriteMatrix(data.get(), h.matrixKind, m);
    return data;
}

GMatrix GOTextCodes::GetMatrix() const {
    if (!fData) return GMatrix();
    const Header h = GetHeader();
    double v[6];
    // Fills just the entries this kind stores, so each case below may read no more than those.
    std::memcpy(v, fData.get() + sizeof(Header), MatrixBytes(h.matrixKind));
    switch (h.matrixKind) {
        case kTranslation:
            return GMatrix(1, 0, 0, 1, v[0], v[1]);
        case kDiagonal:
            return GMatrix(v[0], 0, 0, v[1], v[2], v[3]);
        default:
            return GMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

void GOTextCodes::SetMatrix(const GMatrix& m) {
    const bool diagonal = SameBits(m.b, 0) && SameBits(m.c, 0);
    // A matrix 1 0 0 1 72 700 is stored as two numbers, 2 0 0 2 72 700 as four, and one with
    // rotation or skew as all six.
    const uint32_t kind = !diagonal ? kFull : SameBits(m.a, 1) && SameBits(m.d, 1) ? kTranslation : kDiagonal;
    if (!fData) {
        if (kind == kTranslation && SameBits(m.e, 0) && SameBits(m.f, 0)) return;  // the identity
        Header h{};
        // Tells a block that exists only for its matrix from one holding a single run with empty
        // codes; both have zero code bytes and no table.
        h.noRuns = 1;
        h.matrixKind = kind;
        fData = Make(h, m);
        return;
    }
    Header h = GetHeader();
    // The same kind takes the same room, so the matrix is overwritten where it stands.
    if (h.matrixKind == kind) {
        WriteMatrix(fData.get(), kind, m);
        return;
    }
    const Header old = h;
    h.matrixKind = kind;
    std::unique_ptr<char[]> data = Make(h, m);
    // A matrix of another size shifts all that follows it. The run table and the codes lie next to
    // each other and move as one piece.
    std::memcpy(data.get() + TableOffset(h), fData.get() + TableOffset(old), CodesOffset(old) - TableOffset(old) + old.codeBytes);
    fData = std::move(data);
}

void GOTextCodes::Clear() {
    if (!fData) return;
    Header h{};
    h.noRuns = 1;
    // The runs go but the matrix stays, so the new block keeps its kind.
    h.matrixKind = GetHeader().matrixKind;
    fData = Make(h, GetMatrix());
}

void GOTextCodes::SetSingle(std::string_view codes) {
    Header h{};
    h.codeBytes = uint32_t(codes.size());
    // Without a block the default matrix is written as a translation.
    h.matrixKind = fData ? GetHeader().matrixKind : uint32_t(kTranslation);
    std::unique_ptr<char[]> data = Make(h, GetMatrix());
    if (!codes.empty()) std::memcpy(data.get() + CodesOffset(h), codes.data(), codes.size());
    // The old block is released only now, so the codes passed in may point into it.
    fData = std::move(data);
}

void GOTextCodes::Set(const std::vector<GOTextRun>& runs) {
    if (runs.empty()) {
        Clear();
        return;
    }
    // One run without kerning needs no table: its codes are the whole code area, and GetRunKerning
    // answers 0 where there is no table.
    if (runs.size() == 1 && runs[0].kerning == 0) {
        SetSingle(runs[0].codes);
        return;
    }
    size_t codeBytes = 0;
    for (const auto& r : runs) codeBytes += r.codes.size();
    Header h{};
    h.codeBytes = uint32_t(codeBytes);
    h.tableRuns = uint32_t(runs.size());
    h.matrixKind = fData ? GetHeader().matrixKind : uint32_t(kTranslation);
    std::unique_ptr<char[]> data = Make(h, GetMatrix());
    char* kernings = data.get() + TableOffset(h);
    // The table holds all kernings first and then all run ends, not pairs.
    char* ends = kernings + runs.size() * sizeof(double);
    char* codes = data.get() + CodesOffset(h);
    uint32_t end = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::memcpy(kernings + i * sizeof(double), &runs[i].kerning, sizeof(double));
        if (!runs[i].codes.empty()) std::memcpy(codes + end, runs[i].codes.data(), runs[i].codes.size());
        end += uint32_t(runs[i].codes.size());
        // Ends are running totals: runs of 2 and 1 bytes store 2 and 3, so the second run is bytes
        // 2 up to 3. An empty run repeats the end before it.
        std::memcpy(ends + i * sizeof(uint32_t), &end, sizeof(uint32_t));
    }
    fData = std::move(data);
}

std::vector<GOTextRun> GOTextCodes::Get() const {
    std::vector<GOTextRun> runs(GetRunCount());
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].codes.assign(GetRunCodes(i));
        runs[i].kerning = GetRunKerning(i);
    }
    return runs;
}

std::string_view GOTextCodes::GetRunCodes(size_t i) const {
    if (!fData) return std::string_view();
    const Header h = GetHeader();
    if (h.noRuns) return std::string_view();
    const char* codes = fData.get() + CodesOffset(h);
    // Without a table there is one run, index 0, and it spans all codes.
    if (h.tableRuns == 0) return i == 0 ? std::string_view(codes, h.codeBytes) : std::string_view();
    if (i >= h.tableRuns) return std::string_view();
    const char* ends = fData.get() + TableOffset(h) + size_t(h.tableRuns) * sizeof(double);
    uint32_t begin = 0, end = 0;
    // A run begins where the one before it ends; the first begins at 0.
    if (i > 0) std::memcpy(&begin, ends + (i - 1) * sizeof(uint32_t), sizeof(uint32_t));
    std::memcpy(&end, ends + i * sizeof(uint32_t), sizeof(uint32_t));
    return std::string_view(codes + begin, end - begin);
}

double GOTextCodes::GetRunKerning(size_t i) const {
    if (!fData) return 0;
    const Header h = GetHeader();
    if (i >= h.tableRuns) return 0;
    double kerning;
    std::memcpy(&kerning, fData.get() + TableOffset(h) + i * sizeof(double), sizeof(double));
    return kerning;
}

void GOTextBase::SetTextRun(long i, const GOTextRun& run) {
    if (i < 0) return;
    auto runs = fCodes.Get();
    // An index past the end fills the gap with empty runs: setting run 3 of a text with one run
    // also creates runs 1 and 2.
    if (size_t(i) >= runs.size()) runs.resize(size_t(i) + 1);
    runs[size_t(i)] = run;
    fCodes.Set(runs);
    Changed();
}

void GOTextBase::AddCharCode(uint32_t code, double kerning) {
    const auto& font = GetFont();
    int length = 1;
    // Codes of fonts that are not simple take at least two bytes: 0x41 is written as 00 41, and
    // 0x12345 takes three. With a simple font or none, only the lowest byte is kept.
    if (font && !font->IsSimple()) length = code > 0xFFFFFF ? 4 : code > 0xFFFF ? 3 : 2;
    std::string bytes;
    // Highest byte first.
    for (int i = length - 1; i >= 0; --i) bytes.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    auto runs = fCodes.Get();
    // A run's kerning applies after its codes, so a run that has one is finished and new codes
    // need another run.
    if (runs.empty() || runs.back().kerning != 0) runs.push_back(GOTextRun());
    runs.back().codes += bytes;
    if (kerning != 0) runs.back().kerning = kerning;
    fCodes.Set(runs);
    Changed();
}

void GOTextBase::AddKerning(double kerning) {
    auto runs = fCodes.Get();
    if (runs.empty()) runs.push_back(GOTextRun());
    // Successive kernings add up: -50 and then 20 leave -30. On an empty text the kerning gets a
    // run without codes.
    runs.back().kerning += kerning;
    fCodes.Set(runs);
    Changed();
}

void GOTextBase::AddCodes(const std::string& codes) {
    auto runs = fCodes.Get();
    if (runs.empty() || runs.back().kerning != 0) runs.push_back(GOTextRun());
    runs.back().codes += codes;
    fCodes.Set(runs);
    Changed();
}

GString GOTextBase::GetString() const {
    const auto& font = GetFont();
    if (!font) return GString();
    return GString(font->Decode(GetCodes()));
}

long GOTextBase::GetNumberOfGlyphs() const {
    const auto& font = GetFont();
    // Without a font the code lengths are unknown, so each byte counts as a glyph.
    if (!font) return long(fCodes.GetAllCodes().size());
    long n = 0;
    for (size_t i = 0, runs = fCodes.GetRunCount(); i < runs; ++i) {
        const std::string_view codes = fCodes.GetRunCodes(i);
        for (size_t pos = 0; pos < codes.size(); ++n) {
            // Each run is decoded on its own; a code does not continue into the next run.
            uint32_t code;
            int len;
            pos = font->NextCode(codes, pos, code, len);
        }
    }
    return n;
}

bool GOTextBase::InVerticalWritingMode() const {
    const auto& font = GetFont();
    return font && font->IsVertical();
}

struct GOTextAdvanceMemo::Table {
    // Shared ownership keeps the font alive, so its address cannot come to mean another font while
    // the table exists.
    std::shared_ptr<GOFontResource> font;
    // Part of the key: once the font's reload count changes, widths measured before are no longer
    // found.
    unsigned reloads = 0;
    // Font size, character and word spacing, horizontal scale, compared bit for bit.
    double state[4] = {0, 0, 0, 0};
    double advance[256];  // NaN until measured
    // Kept beside the NaN mark because a measured advance may itself be NaN; such a code is still
    // measured only once.
    bool known[256];
};

// Defined here, where Table is complete, as the unique_ptr members need it to destroy their
// tables.
GOTextAdvanceMemo::GOTextAdvanceMemo() = default;
GOTextAdvanceMemo::~GOTextAdvanceMemo() = default;

GOTextAdvanceMemo::Table& GOTextAdvanceMemo::Find(const GOTextState& ts) {
    const double state[4] = {ts.fontSize, ts.charSpacing, ts.wordSpacing, ts.horizontalScale};
    // The text state must have a font; the caller checks that.
    const unsigned reloads = ts.font->GetReloadCount();
    for (const std::unique_ptr<Table>& table : fTables)
        if (table->font == ts.font && table->reloads == reloads && std::memcmp(table->state, state, sizeof state) == 0)
            return *table;
    std::unique_ptr<Table> fresh(new Table);
    fresh->font = ts.font;
    fresh->reloads = reloads;
    std::memcpy(fresh->state, state, sizeof state);
    std::memset(fresh->known, 0, sizeof fresh->known);
    std::fill(std::begin(fresh->advance), std::end(fresh->advance), std::numeric_limits<double>::quiet_NaN());
    // The table stays where it is on the heap when its owner moves into the vector, so this
    // pointer remains good until the slot is overwritten.
    Table* table = fresh.get();
    if (fTables.size() < kMaxTables) {
        fTables.push_back(std::move(fresh));
    } else {
        fTables[fNext] = std::move(fresh);
        // Full slots are overwritten in turn, however recently they were used.
        fNext = (fNext + 1) % kMaxTables;
    }
    return *table;
}

namespace {
// start + the advances of the codes, added one by one in their order.
double SumInOrder(const double* advance, std::string_view codes, double start) {
    // Read as unsigned, so that bytes above 127 index the upper half of the table.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(codes.data());
    const unsigned char* end = p + codes.size();
    double sum = start;
    for (; end - p >= 4; p += 4) {
        // One addition after the other, not four summed apart: floating-point sums depend on their
        // order, and this must equal the plain loop.
        sum += advance[p[0]];
        sum += advance[p[1]];
        sum += advance[p[2]];
        sum += advance[p[3]];
    }
    for (; p < end; ++p) sum += advance[*p];
    return sum;
}
}  // namespace

double GOTextBase::GetAdvance(GOTextAdvanceMemo* memo) const {
    // NaN means not measured yet; any other value is the kept result.
    if (!std::isnan(fAdvance)) return fAdvance;
    const auto& font = GetFont();
    // This 0 is not kept, so a font set later still leads to a measurement.
    if (!font) return 0;
    const GOTextState& ts = *GetGraphicState().GetTextState();
    const bool vertical = font->IsVertical();
    const size_t runs = fCodes.GetRunCount();
    double total = 0;
    if (!vertical && font->IsSimple()) {
        // Every text shown is measured while its page is read: a simple font's codes are its
        // bytes, each measured as Displacement does (through the memo: each code once).
        const double th = ts.horizontalScale / 100.0;
        GOTextAdvanceMemo::Table* table = memo ? &memo->Find(ts) : nullptr;
        for (size_t i = 0; i < runs; ++i) {
            const std::string_view codes = fCodes.GetRunCodes(i);
            if (!table) {
                for (const char byte : codes) total += SimpleAdvance(*font, ts, static_cast<unsigned char>(byte), th);
            } else {
                // Codes not measured yet have NaN advances, so a sum that is not NaN used only
                // measured codes; otherwise the run's codes are measured and the run summed again.
                const double* advance = table->advance;
                // Starts from the total so far, which keeps the additions in the same order as
                // without a memo.
                const double sum = SumInOrder(advance, codes, total);
                if (std::isnan(sum)) {
                    for (const char byte : codes) {
                        const unsigned char code = static_cast<unsigned char>(byte);
                        if (!table->known[code]) {
                            table->advance[code] = SimpleAdvance(*font, ts, code, th);
                            table->known[code] = true;
                        }
                    }
                    // Summed again from the total, since the first sum is NaN and of no use.
                    total = SumInOrder(advance, codes, total);
                } else {
                    total = sum;
                }
            }
            total += KerningDisplacement(ts, fCodes.GetRunKerning(i), vertical);
        }
        fAdvance = total;
        return total;
    }
    // Composite fonts and vertical writing need their codes split by the font and measured one by
    // one.
    for (size_t i = 0; i < runs; ++i) {
        const std::string_view codes = fCodes.GetRunCodes(i);
        for (size_t pos = 0; pos < codes.size();) {
            uint32_t code;
            int len;
            pos = font->NextCode(codes, pos, code, len);
            total += Displacement(*font, ts, code, len, vertical);
        }
        total += KerningDisplacement(ts, fCodes.GetRunKerning(i), vertical);
    }
    fAdvance = total;
    return total;
}

GMatrix GOTextBase::GetEndMatrix(GOTextAdvanceMemo* memo) const {
    const double adv = GetAdvance(memo);
    GMatrix m = GetStartMatrix();
    // The advance is a shift in text space, applied before the start matrix: with a scale of 2 and
    // an origin at x = 100, an advance of 30 ends at x = 160.
    m.PreConcat(InVerticalWritingMode() ? GMatrix(1, 0, 0, 1, 0, adv) : GMatrix(1, 0, 0, 1, adv, 0));
    return m;
}

bool GOTextBase::GetBaseLine(GPoint& start, GPoint& end) const {
    // Start and end are left untouched when there is no font to measure with.
    if (!GetFont()) return false;
    const double rise = GetRise();
    // Text space goes through the start matrix first and then through the object's own matrix.
    const GMatrix toContent = GetStartMatrix() * GetMatrix();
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
        // A descent given as a positive number is turned round: 250 is used as -0.25.
        if (descent > 0) descent = -descent;
        // Metrics without any height, such as both zero, give way to the defaults.
        if (ascent <= descent) {
            ascent = 0.75;
            descent = -0.25;
        }
    }
    const GMatrix toContent = GetStartMatrix() * GetMatrix();
    const double adv = GetAdvance();
    if (InVerticalWritingMode()) {
        // Vertical text runs downwards, centred on its origin.
        const double half = size / 2;
        // Corners run from the start of the descent side round to the start of the ascent side;
        // here the far end takes the place of the descent. Size 10 with an advance of -30 spans x
        // from -5 to 5 and y from -30 to 0.
        quad.p[0] = toContent.Transform(GPoint(-half, adv));
        quad.p[1] = toContent.Transform(GPoint(half, adv));
        quad.p[2] = toContent.Transform(GPoint(half, 0));
        quad.p[3] = toContent.Transform(GPoint(-half, 0));
        return;
    }
    // Size 10 with the default metrics and no rise spans y from -2.5 to 7.5, and x from 0 to the
    // advance.
    quad.p[0] = toContent.Transform(GPoint(0, descent * size + rise));
    quad.p[1] = toContent.Transform(GPoint(adv, descent * size + rise));
    quad.p[2] = toContent.Transform(GPoint(adv, ascent * size + rise));
    quad.p[3] = toContent.Transform(GPoint(0, ascent * size + rise));
}

GRect GOTextBase::ComputeContentBox(bool& empty) const {
    GQuadPoint q;
    GetBoundingBox(q);
    // A text counts as having a box even without codes; the box then has no extent along the line.
    empty = false;
    return q.GetBounds();
}

double GOTextBase::GetRealPointSize() const {
    const GMatrix m = GetStartMatrix() * GetMatrix();
    // The length of (c, d) is what one unit of height becomes, so rotation does not matter: size
    // 12 gives 24 for c = 0, d = 2 and for c = -2, d = 0.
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
            // The result is -1 when the encoding has no M, which skips the outline below.
            const int code = font->GetEncoding().CanEncode(u'M') ? [&font] {
                std::string out;
                font->GetEncoding().Encode(u"M", out);
                return out.empty() ? -1 : int(static_cast<unsigned char>(out[0]));
            }() : -1;
            bool empty = true;
            GRect r;
            if (code >= 0 && font->GetGlyphOutline(uint32_t(code), 1, outline)) r = outline.GetBounds(&empty);
            // The top of the outline is the height of the M above the base line, in thousandths of
            // the font size. An empty outline leaves the font's cap height in use.
            if (!empty && r.top > 0) cap = r.top / 1000.0;
        }
        // A height of zero or less, or above two font sizes, is taken as unusable.
        if (cap <= 0 || cap > 2) cap = 0.7;
    }
    return cap * GetRealPointSize();
}

GOText::GOText(const GString& text, const GOGraphicState& state) : GOTextBase(state) {
    const auto& font = state.GetFont();
    // Codes exist only in terms of a font, so without one the text stays empty.
    if (!font) return;
    // Character by character, so that what the font cannot encode is left out.
    std::string codes;
    const GEncoding& enc = font->GetEncoding();
    for (char16_t ch : text.GetUnicode())
        if (enc.CanEncode(ch)) enc.Encode(std::u16string(1, ch), codes);
    if (!codes.empty()) AddCodes(codes);
}

GOText::GOText(const GOTextBase& text, const GOGraphicState& state) : GOTextBase(text) {
    // The base copy brings the codes and their matrix; the state given here then replaces the
    // copied one.
    SetGraphicState(state);
    // The copy belongs to no content until it is put into one.
    SetContent(nullptr);
}

GOClipText::GOClipText(const GOTextBase& text, const GOGraphicState& state) : GOTextBase(text) {
    SetGraphicState(state);
    SetContent(nullptr);
}

std::unique_ptr<GOContentObject> GOTextClippingGroup::Clone() const {
    auto g = std::make_unique<GOTextClippingGroup>();
    // Each text is copied rather than shared, so changing a text of the clone leaves this group's
    // alone.
    for (const auto& t : fTexts) g->fTexts.push_back(std::make_shared<GOClipText>(*t, t->GetGraphicState()));
    return g;
}

GRect GOTextClippingGroup::ComputeContentBox(bool& empty) const {
    return GOUnionOfContentBoxes(fTexts, empty);
}

GOTextIterator::GOTextIterator(const GOTextBase& text) : fText(text), fFont(text.GetFont()) {
    fTextToContent = text.GetStartMatrix() * text.GetMatrix();
    // Without a font no code can be split off, so the iteration is over at once.
    fDone = !fFont;
    if (!fDone) Load();
}

void GOTextIterator::Load() {
    const size_t runs = fText.GetNrTextRuns();
    std::string_view codes = fRun < runs ? fText.GetTextRunCodes(long(fRun)) : std::string_view();
    // Leaves each used-up run and adds its kerning before the next glyph is placed. Empty runs
    // count too: at size 10 and scale 100, kernings of 100 and 50 on two runs in a row move the
    // offset back by 1.5.
    while (fRun < runs && fPos >= codes.size()) {
        fOffset += KerningDisplacement(*fText.GetGraphicState().GetTextState(), fText.GetTextRunKerning(long(fRun)),
                                       fFont->IsVertical());
        ++fRun;
        fPos = 0;
        if (fRun < runs) codes = fText.GetTextRunCodes(long(fRun));
    }
    // The last run's kerning has been added by now, so the final offset covers the whole text as
    // GetAdvance does.
    if (fRun >= runs) {
        fDone = true;
        return;
    }
    const size_t before = fPos;
    const size_t next = fFont->NextCode(codes, fPos, fCode, fCodeLength);
    // A code longer than the bytes left in its run is cut short, such as a two-byte code with one
    // byte remaining. That is noted and the iteration goes on.
    if (size_t(fCodeLength) > codes.size() - before) fFailed = true;
    fAdvance = Displacement(*fFont, *fText.GetGraphicState().GetTextState(), fCode, fCodeLength, fFont->IsVertical(),
                            &fGlyphWidth);
    fPos = next;
}

void GOTextIterator::Next() {
    if (fDone) return;
    // Added on leaving a glyph and not on loading it, so the offset marks the start of the present
    // glyph.
    fOffset += fAdvance;
    Load();
}

std::u16string GOTextIterator::GetUnicode() const {
    return fFont ? fFont->GetUnicode(fCode, fCodeLength) : std::u16string();
}

GMatrix GOTextIterator::GetGlyphRenderMatrix() const {
    const GOTextState& ts = *fText.GetGraphicState().GetTextState();
    const double size = ts.fontSize, th = ts.horizontalScale / 100.0;
    // Built up in order from glyph space: font matrix, size and rise, offset along the line, then
    // text to content. Each step relies on the units the one before leaves.
    GMatrix m = fFont ? fFont->GetFontMatrix() : GMatrix(0.001, 0, 0, 0.001, 0, 0);
    const bool vertical = fFont && fFont->IsVertical();
    if (vertical) {
        // Vertical glyphs hang from their origin, centred on the line (position vector w0/2, 880).
        const double w0 = fFont->GetWidth(fFont->GetCID(fCode, fCodeLength));
        // Shifts by the position vector while the units are still font sizes: a width of 1000
        // moves the glyph left by 0.5 and down by 0.88.
        m.PostConcat(GMatrix(1, 0, 0, 1, -w0 / 2 * 0.001, -0.88));
        m.PostConcat(GMatrix(size, 0, 0, size, 0, ts.rise));
        m.PostConcat(GMatrix(1, 0, 0, 1, 0, fOffset));
    } else {
        m.PostConcat(GMatrix(size * th, 0, 0, size, 0, ts.rise));
        // The offset already contains the font size and horizontal scale, so it has to come after
        // the scaling.
        m.PostConcat(GMatrix(1, 0, 0, 1, fOffset, 0));
    }
    m.PostConcat(fTextToContent);
    return m;
}

bool GOTextIterator::GetGlyphOutLine(GOutline& out) const {
    // Type 3 glyphs are drawn by content streams and have no outline to give.
    if (fDone || !fFont || fFont->GetType() == GOFontResource::eType3) return false;
    if (!fFont->GetGlyphOutline(fCode, fCodeLength, out)) return false;
    // The outline is in 1/1000 em; the render matrix starts from glyph space (font matrix 0.001).
    out.Transform(GetGlyphRenderMatrix());
    return true;
}
