// An editable block of page text: one glyph per text object, between a Start and an End glyph,
// placed by a layout.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GtxEditTextLayout.h"
#include "GtxGlyphNavigator.h"

class GOFontResource;
class GOContentObject;
class GOTextBase;
class GOText;
class GString;
class GtxEditTextGlyphBase;
class GtxTextInfoReport;
class GOVTable;

// A range of glyph indices: start is the anchor, end the caret side. Empty when either index
// is −1. The flag asks GetLineQuads for quads.
class GtxGlyphRange {
public:
    GtxGlyphRange() = default;
    GtxGlyphRange(int32_t s, int32_t e, bool f) : start(s), end(e), flag(f) {}
    bool IsEmpty() const { return start == -1 || end == -1; }
    bool IsStartAtOrAfterEnd() const { return start >= end; }
    bool operator==(const GtxGlyphRange& o) const { return start == o.start && end == o.end && flag == o.flag; }
    bool operator!=(const GtxGlyphRange& o) const { return !(*this == o); }

    int32_t start = -1;
    int32_t end = -1;
    bool flag = false;
};

// The selected range of an edit text.
class GtxEditTextSelection {
public:
    explicit GtxEditTextSelection(const GtxGlyphNavigator& navigator) : fNavigator(navigator) {}
    GtxGlyphRange& GetRange() { return fRange; }
    const GtxGlyphRange& GetRange() const { return fRange; }
    // The range becomes {index, index, flag}.
    void Collapse(int32_t index, bool flag = false) { fRange = GtxGlyphRange(index, index, flag); }
    void SetRange(int32_t start, int32_t end, bool flag) { fRange = GtxGlyphRange(start, end, flag); }
    void SetRange(const GtxGlyphRange& range) { fRange = range; }
    void Clear() { fRange = GtxGlyphRange(); }
    bool IsEmpty() const { return fRange.IsEmpty(); }
    // The glyphs covered, in table order: the lower index and the caret stop before the higher
    // one. False (both −1) for an empty range.
    bool GetOrderedBounds(int32_t& lower, int32_t& upper) const { return GetOrderedBounds(fRange, lower, upper); }
    bool GetOrderedBounds(const GtxGlyphRange& range, int32_t& lower, int32_t& upper) const;

private:
    const GtxGlyphNavigator& fNavigator;
    GtxGlyphRange fRange;
};

// A saved editing state: the layout to copy, the text matrix, the caret and the selection.
struct GtxEditTextState {
    const GtxEditTextLayout* layout = nullptr;
    const GMatrix* textMatrix = nullptr;
    int32_t caretIndex = -1;
    GtxGlyphRange range;
};

class GtxEditText : public GNonCopyable {
public:
    using TextObjectDictionary = std::unordered_map<const GOTextBase*, GtxEditTextGlyphBase*>;

    // 1. A text without text glyphs, starting at `start`; angle in degrees.
    GtxEditText(const GPoint& start, double angle, const GMatrix& textMatrix, int32_t gatherMode,
                const GtxEditTextLayoutType& type);
    // 2. From gathered items, laid out at `angle`. With an order table, the glyph of each item
    // stands at the position its text object has in that table (which must hold every item's
    // text object once).
    GtxEditText(const GtxTextInfoReport& items, double angle, const GMatrix& textMatrix,
                const GtxEditTextLayoutType& type, const GTable<GOTextBase*>* order = nullptr);
    // 3. From gathered items and a saved editing state.
    GtxEditText(const GtxTextInfoReport& items, const GtxEditTextState& state);
    virtual ~GtxEditText();

    // 4. From gathered items with a copy of `layout` (fitted to the text); the caller keeps
    // `layout`.
    static std::unique_ptr<GtxEditText> FromTextInfoReport(const GtxTextInfoReport& items, const GMatrix& textMatrix,
                                                           const GtxEditTextLayout& layout);

    int32_t GetGlyphCount() const { return static_cast<int32_t>(fGlyphs.GetSize()); }
    GtxEditTextGlyphBase* GetGlyph(int32_t index) const { return fGlyphs[static_cast<size_t>(index)]; }
    int32_t IndexOfGlyph(const GtxEditTextGlyphBase* glyph) const;
    GtxGlyphNavigator& GetGlyphNavigator() { return *fNavigator; }
    const GtxGlyphNavigator& GetGlyphNavigator() const { return *fNavigator; }
    GtxEditTextSelection& GetSelection() { return *fSelection; }
    const GtxEditTextSelection& GetSelection() const { return *fSelection; }
    GtxEditTextLayout* GetLayout() const { return fLayout.get(); }
    const GMatrix& GetTextMatrix() const { return fTextMatrix; }
    int32_t GetGatherMode() const { return fGatherMode; }
    const TextObjectDictionary& GetTextObjectDictionary() const { return fTextObjects; }
    // The glyph of a text object, or none.
    GtxEditTextGlyphBase* GetGlyphOfText(const GOTextBase* text) const;

    // Inserts a glyph (owned from now on) before `index`; the count is a valid index (append).
    // Inserting or deleting a caret stop forgets the dominant font size; a line break does not.
    void InsertGlyph(int32_t index, GtxEditTextGlyphBase* glyph);
    // Removes and deletes the glyph at `index` (neither the Start nor the End glyph).
    void DeleteGlyph(int32_t index);
    // The glyph table itself, for edits that reorder glyphs.
    GtxGlyphTable& GetGlyphTable() { return fGlyphs; }
    // Replaces the layout (owned from now on).
    void SetLayout(GtxEditTextLayout* layout);

    // Content objects of the glyphs with page text, in glyph order.
    void GetTextObjects(GTable<GOContentObject*>& objects) const;
    // Fonts of the glyphs with page text from first to last inclusive.
    void GetFonts(int32_t first, int32_t last, GTable<std::shared_ptr<GOFontResource>>& fonts) const;
    // The font of the glyph's text; false (and none) when the glyph has no text.
    bool GetGlyphFont(int32_t index, std::shared_ptr<GOFontResource>& font) const;
    // The glyph's baseline start point.
    void GetCaretPoint(int32_t index, GPoint& point) const;
    // The caret stop whose start point is nearest to the point.
    int32_t FindGlyphNearPoint(const GPoint& point) const;
    int32_t FindGlyphNearPoint(int32_t first, int32_t last, const GPoint& point) const;
    // The index the caret reaches from the navigator's current index. Directions: 0 to 3 the
    // layout's (backward, forward, up, down), 4 forward, 5 backward, 6 to the start, 7 to the
    // end; units: 0 caret stop, 1 word, 2 line.
    int32_t FindCaretIndex(int32_t direction, int32_t unit);
    // The font size that covers the longest stretch of the text (cached until the next edit).
    double GetDominantFontSize();
    void InvalidateDominantFontSize() { fDominantFontSize = kNotComputed; }
    // Highest top and lowest bottom of the glyphs from first up to (not including) last and of
    // the Start glyph.
    void GetVerticalExtent(int32_t first, int32_t last, double& top, double& bottom) const;
    // One quad per line of the range when its flag is set.
    void GetLineQuads(const GtxGlyphRange& range, GTable<GQuadPoint>& quads) const;
    // Signed spacing along the layout's angle (negative when it points backwards).
    double GetCharacterSpacing() const;
    double GetWordSpacing() const;

    // Editing. Each operation changes the edit text at once and appends to the visitor table
    // the visitors that bring the page's text objects along when the table runs over the
    // page; the edit text must outlive that run.
    //
    // Lays the glyphs out again and moves their text objects.
    void Reflow(GOVTable& table);
    // Measures the glyphs again from their text objects and drops those whose objects left.
    void UpdateGlyphs(GOVTable& table);
    // Merges each line's text objects into as few as possible (the survivors go to `texts`
    // when the table has run); the edit text keeps only its Start and End glyph.
    void JoinGlyphs(GTable<GOTextBase*>& texts, GOVTable& table, bool logging);
    // Lays the text out with another layout type inside the current area.
    void SetLayoutType(const GtxEditTextLayoutType& type);
    // Inserts a text of the string before `index`; false when no text object could be made
    // (the string does not encode in the neighbouring font, or there is no text factory).
    bool InsertText(const GString& text, int32_t index, void* context, GOVTable& table);
    bool InsertCharCode(uint32_t code, const std::shared_ptr<GOFontResource>& font, int32_t index, void* context,
                        GOVTable& table);
    // Makes a glyph for the new text (owned from the call on), measured where `templ` stands,
    // and inserts it before `index`.
    void AddGlyph(std::unique_ptr<GOText> text, GOTextBase* templ, int32_t index, GOVTable& table, bool isSpace,
                  bool isWordBreak);
    // Deletes the glyphs first … last (LineBreak glyphs stay) with their text objects.
    void DeleteGlyphs(int32_t first, int32_t last, GOVTable& table);
    void Translate(const GSize& displacement, GOVTable& table);
    void SetCharacterSpacing(double value, GOVTable& table);
    void SetWordSpacing(double value, GOVTable& table);
    // The dictionary of text object to glyph, for the visitors that put objects in or out.
    TextObjectDictionary& GetTextObjectDictionary() { return fTextObjects; }

    // Maintenance used by the constructors, layouts and edits.
    void ClassifyGlyphs();
    void InsertEmptySpaces();
    void RebuildTextObjectDictionary();
    // Turns a new text object so that its baseline follows the layout's angle.
    void AlignTextToLayoutAngle(GOText& text) const;

    // A string that is exactly one space; a string of exactly one ASCII character of the
    // word-break set (the set holds the space too; ClassifyGlyphs tests for a space first).
    static bool IsSpaceText(const GString& text);
    static bool IsWordBreakText(const GString& text);
    // `angle` relative to `base`, in [0, 360) degrees.
    static double RelativeAngle(double base, double angle);

    static constexpr double kNotComputed = 1e37;

private:
    struct FromReportTag {};
    GtxEditText(FromReportTag, const GtxTextInfoReport& items, const GMatrix& textMatrix,
                const GtxEditTextLayout& layout);

    void SetUpEmpty(const GMatrix& textMatrix, int32_t gatherMode);
    void AppendItemGlyphs(const GtxTextInfoReport& items, const GTable<GOTextBase*>* order);
    void AddSentinels(const GPoint& start);
    void InstallLayout(GtxEditTextLayout* layout, bool fitArea, bool sorted);
    void PlaceCaretAtStart();
    // Deletes every glyph (last to first); the constructors call it before they give up.
    void DeleteAllGlyphs();

    GtxGlyphTable fGlyphs;
    TextObjectDictionary fTextObjects;
    std::unique_ptr<GtxGlyphNavigator> fNavigator;
    std::unique_ptr<GtxEditTextSelection> fSelection;
    std::unique_ptr<GtxEditTextLayout> fLayout;
    GMatrix fTextMatrix;
    int32_t fGatherMode = 0;
    double fDominantFontSize = kNotComputed;
};

// 4. under the name its callers use.
inline std::unique_ptr<GtxEditText> GtxEditTextFromTextInfoReport(const GtxTextInfoReport& items,
                                                                  const GMatrix& textMatrix,
                                                                  const GtxEditTextLayout& layout) {
    return GtxEditText::FromTextInfoReport(items, textMatrix, layout);
}
