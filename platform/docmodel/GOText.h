#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GOContent.h"
#include "GOutline.h"
#include "GString.h"

class GOFontResource;

// One piece of a shown string: character codes, then a position adjustment as in a TJ array
// (in thousandths of a text space unit, positive moves back).
struct GOTextRun {
    std::string codes;
    double kerning = 0;
};

// The runs of a text and the text matrix at its start, in one allocation: a header, the
// matrix, the table of the runs (their adjustments and where each run's codes end), then all
// codes one after the other. The matrix keeps only the entries it needs: its translation when
// the others are those of the identity (bit for bit), its diagonal and translation when it
// neither rotates nor skews, else all six. A string shown with Tj, ' or " (one run without
// adjustment) needs no table. Pages keep many texts, and this is most of what one costs: a
// line of running text costs a small header, two numbers and its codes.
class GOTextCodes {
public:
    GOTextCodes() = default;
    GOTextCodes(const GOTextCodes& o) { *this = o; }
    GOTextCodes& operator=(const GOTextCodes& o);
    GOTextCodes(GOTextCodes&&) noexcept = default;
    GOTextCodes& operator=(GOTextCodes&&) noexcept = default;

    // No runs at all (the matrix stays).
    void Clear();
    // One run of these codes without adjustment.
    void SetSingle(std::string_view codes);
    void Set(const std::vector<GOTextRun>& runs);
    std::vector<GOTextRun> Get() const;

    GMatrix GetMatrix() const;
    void SetMatrix(const GMatrix& m);

    size_t GetRunCount() const {
        if (!fData) return 0;
        const Header h = GetHeader();
        return h.noRuns ? 0 : h.tableRuns ? h.tableRuns : 1;
    }
    std::string_view GetRunCodes(size_t i) const;
    double GetRunKerning(size_t i) const;
    // The codes of all runs in order.
    std::string_view GetAllCodes() const {
        if (!fData) return std::string_view();
        const Header h = GetHeader();
        return std::string_view(fData.get() + CodesOffset(h), h.codeBytes);
    }
    // The bytes of the allocation (0 when there is none).
    size_t GetAllocatedBytes() const { return fData ? GetSize() : 0; }

private:
    // How much of the matrix is kept: e f; a d e f; a b c d e f.
    enum MatrixKind : uint32_t { kTranslation = 0, kDiagonal = 1, kFull = 2 };
    struct Header {
        uint32_t codeBytes;       // all codes
        uint32_t tableRuns : 29;  // runs in the table; 0 for one run without adjustment (no table)
        uint32_t noRuns : 1;      // no runs at all (only the matrix)
        uint32_t matrixKind : 2;  // MatrixKind
    };
    static size_t MatrixBytes(uint32_t kind) { return kind == kTranslation ? 16 : kind == kDiagonal ? 32 : 48; }
    // The table: tableRuns adjustments (double), then where each run's codes end (uint32_t).
    static size_t TableOffset(const Header& h) { return sizeof(Header) + MatrixBytes(h.matrixKind); }
    static size_t CodesOffset(const Header& h) { return TableOffset(h) + size_t(h.tableRuns) * 12; }
    Header GetHeader() const;
    size_t GetSize() const;
    // A new allocation: header h, the matrix m (as much as h's kind keeps), room for the table
    // and the codes.
    static std::unique_ptr<char[]> Make(const Header& h, const GMatrix& m);
    static void WriteMatrix(char* data, uint32_t kind, const GMatrix& m);

    std::unique_ptr<char[]> fData;  // null: no runs and the identity matrix
};

struct GOTextState;

// What each one-byte code of a simple font advances in horizontal writing in one text state,
// measured once per code exactly as GOTextBase::GetAdvance measures it (so a sum over the memo
// is the same sum, bit for bit). The interpreter measures every text it reads, and the texts of
// a page share a few fonts and states. A table serves a font only while the font is not
// reloaded; the memo keeps the fonts of its tables alive, so no other font takes their place.
class GOTextAdvanceMemo {
public:
    GOTextAdvanceMemo();
    ~GOTextAdvanceMemo();
    GOTextAdvanceMemo(const GOTextAdvanceMemo&) = delete;
    GOTextAdvanceMemo& operator=(const GOTextAdvanceMemo&) = delete;

    struct Table;
    // The table of a text state's font (a simple font) in that state.
    Table& Find(const GOTextState& ts);

private:
    // A page uses a few fonts and states; past this many tables the oldest is reused.
    static constexpr size_t kMaxTables = 16;
    std::vector<std::unique_ptr<Table>> fTables;
    size_t fNext = 0;
};

// Text shown by one text-showing operator: the codes with their adjustments, the text matrix
// at its start and the graphic state (font, size and spacings live in the text sub-state).
class GOTextBase : public GOElement {
public:
    static GOObjectType GetClassType();

    GOContentObject* GetContentObject() { return this; }
    const GOContentObject* GetContentObject() const { return this; }

    GMatrix GetStartMatrix() const { return fCodes.GetMatrix(); }
    void SetStartMatrix(const GMatrix& m) {
        fCodes.SetMatrix(m);
        Changed();
    }
    // The text matrix after the text (where the next text would start). With a memo, the codes
    // of a simple font are measured through it (the same advance).
    GMatrix GetEndMatrix(GOTextAdvanceMemo* memo = nullptr) const;

    // Runs.
    long GetNrTextRuns() const { return long(fCodes.GetRunCount()); }
    GOTextRun GetTextRun(long i) const { return {std::string(GetTextRunCodes(i)), GetTextRunKerning(i)}; }
    std::string GetTextRunBuffer(long i) const { return std::string(GetTextRunCodes(i)); }
    // The codes and the adjustment of run i (the view lasts until the text changes).
    std::string_view GetTextRunCodes(long i) const { return fCodes.GetRunCodes(size_t(i)); }
    double GetTextRunKerning(long i) const { return fCodes.GetRunKerning(size_t(i)); }
    void SetTextRun(long i, const GOTextRun& run);
    void SetTextRuns(const std::vector<GOTextRun>& runs) {
        fCodes.Set(runs);
        Changed();
    }
    // One run of these codes without adjustment.
    void SetSingleTextRun(std::string_view codes) {
        fCodes.SetSingle(codes);
        Changed();
    }
    std::vector<GOTextRun> GetTextRuns() const { return fCodes.Get(); }
    // Appends a character code (in the font's code length) and, when kerning is not 0, an adjustment after it.
    void AddCharCode(uint32_t code, double kerning = 0);
    void AddKerning(double kerning);
    // Appends codes as they are.
    void AddCodes(const std::string& codes);
    // All codes of the text in order.
    std::string GetCodes() const { return std::string(fCodes.GetAllCodes()); }
    std::string_view GetCodesView() const { return fCodes.GetAllCodes(); }

    // The decoded text.
    GString GetString() const;
    long GetNumberOfGlyphs() const;

    // Text state shorthands.
    const std::shared_ptr<GOFontResource>& GetFont() const { return GetGraphicState().GetFont(); }
    void SetFont(std::shared_ptr<GOFontResource> font) { EditGraphicState().SetFont(std::move(font)); }
    double GetFontSize() const { return GetGraphicState().GetFontSize(); }
    void SetFontSize(double size) { EditGraphicState().SetFontSize(size); }
    double GetCharSpacing() const { return GetGraphicState().GetTextState()->charSpacing; }
    void SetCharSpacing(double v) { EditGraphicState().EditTextState().charSpacing = v; }
    double GetWordSpacing() const { return GetGraphicState().GetTextState()->wordSpacing; }
    void SetWordSpacing(double v) { EditGraphicState().EditTextState().wordSpacing = v; }
    // Spacings in em of the font size.
    void SetCharSpacingInEm(double em) { SetCharSpacing(em * GetFontSize()); }
    void SetWordSpacingInEm(double em) { SetWordSpacing(em * GetFontSize()); }
    double GetHorizontalScale() const { return GetGraphicState().GetTextState()->horizontalScale; }
    void SetHorizontalScale(double percent) { EditGraphicState().EditTextState().horizontalScale = percent; }
    double GetLeading() const { return GetGraphicState().GetTextState()->leading; }
    void SetLeading(double v) { EditGraphicState().EditTextState().leading = v; }
    double GetRise() const { return GetGraphicState().GetTextState()->rise; }
    void SetRise(double v) { EditGraphicState().EditTextState().rise = v; }
    int GetRenderMode() const { return GetGraphicState().GetTextRenderMode(); }
    void SetRenderMode(int mode) { EditGraphicState().EditTextState().renderMode = mode; }
    bool InVerticalWritingMode() const;

    // Geometry, in the space of the text's content (through the text matrix and the CTM).
    // The base line from the start to the end of the text; false for text without a font.
    bool GetBaseLine(GPoint& start, GPoint& end) const;
    // The quad between descent and ascent along the text.
    void GetBoundingBox(GQuadPoint& quad) const;
    using GOContentObject::GetBoundingBox;
    // The font size as it appears on the page (size times the vertical scale of text matrix and CTM).
    double GetRealPointSize() const;
    // An estimate of the height of a capital M on the page.
    double GetMSizeEstimate() const;
    // The advance of the whole text in unscaled text space (x for horizontal, y for vertical writing).
    double GetAdvance(GOTextAdvanceMemo* memo = nullptr) const;

protected:
    GOTextBase() = default;
    explicit GOTextBase(const GOGraphicState& state) : GOElement(state) {}
    GOTextBase(const GOTextBase& o) = default;
    GRect ComputeContentBox(bool& empty) const override;
    void OnChanged() override { fAdvance = kAdvanceUnknown; }

private:
    // fAdvance before it is measured (an advance that comes out NaN is measured again).
    static constexpr double kAdvanceUnknown = std::numeric_limits<double>::quiet_NaN();

    GOTextCodes fCodes;  // with the start matrix
    mutable double fAdvance = kAdvanceUnknown;
};

// Text that is painted (render modes 0 to 6; modes 4 to 6 also clip, through a text clipping group).
class GOText : public GOTextBase {
public:
    GOText() = default;
    // Text in the state's font: encoded with the font's encoding (characters the font cannot
    // encode are left out).
    GOText(const GString& text, const GOGraphicState& state);
    GOText(const GOTextBase& text, const GOGraphicState& state);
    GO_DECLARE_CONTENT_TYPE(GOText, kText)
    explicit GOText(const GOGraphicState& state) : GOTextBase(state) {}
};

// Text that only adds to the clip (render mode 7, or the clipping part of modes 4 to 6).
class GOClipText : public GOTextBase {
public:
    GOClipText() = default;
    explicit GOClipText(const GOGraphicState& state) : GOTextBase(state) {}
    GOClipText(const GOTextBase& text, const GOGraphicState& state);
    GO_DECLARE_CONTENT_TYPE(GOClipText, kClipText)
};

// The clip texts of one text object (BT … ET): together they form one clip.
class GOTextClippingGroup : public GOContentObject {
public:
    GOTextClippingGroup() = default;
    GO_DECLARE_CONTENT_KIND(kTextClippingGroup)
    std::unique_ptr<GOContentObject> Clone() const override;

    void AddClipObject(std::shared_ptr<GOClipText> text) {
        if (text) fTexts.push_back(std::move(text));
    }
    size_t GetCount() const { return fTexts.size(); }
    const std::shared_ptr<GOClipText>& GetClipText(size_t i) const { return fTexts[i]; }
    const std::vector<std::shared_ptr<GOClipText>>& GetClipTexts() const { return fTexts; }

protected:
    GRect ComputeContentBox(bool& empty) const override;

private:
    std::vector<std::shared_ptr<GOClipText>> fTexts;
};

// Walks the glyphs of a text: codes, positions, widths and outlines.
class GOTextIterator {
public:
    explicit GOTextIterator(const GOTextBase& text);

    bool IsValid() const { return !fDone; }
    void Next();

    uint32_t GetCharCode() const { return fCode; }
    int GetCodeLength() const { return fCodeLength; }
    std::u16string GetUnicode() const;
    // Glyph space to the text's content space for the current glyph (font matrix included).
    GMatrix GetGlyphRenderMatrix() const;
    // The displacement after the glyph in unscaled text space, spacings included.
    double GetCharWidth() const { return fAdvance; }
    // The glyph's width from the font, in 1/1000 em.
    double GetGlyphWidth() const { return fGlyphWidth; }
    // The displacement from the text's start to the current glyph's origin in unscaled text
    // space (spacings, scaling and adjustments included): the glyph starts at the text matrix
    // moved by this much along x (y in vertical writing).
    double GetOffset() const { return fOffset; }
    // The glyph's outline in the text's content space; false for Type 3 fonts, fonts that
    // are not embedded and missing glyphs.
    bool GetGlyphOutLine(GOutline& out) const;
    // True when a string could not be split into whole character codes.
    bool CharStringToCharCodesFailed() const { return fFailed; }

private:
    void Load();
    const GOTextBase& fText;
    std::shared_ptr<GOFontResource> fFont;
    size_t fRun = 0, fPos = 0;
    bool fDone = false, fFailed = false;
    uint32_t fCode = 0;
    int fCodeLength = 1;
    double fOffset = 0;  // text-space displacement before the current glyph
    double fAdvance = 0, fGlyphWidth = 0;
    GMatrix fTextToContent;
};
