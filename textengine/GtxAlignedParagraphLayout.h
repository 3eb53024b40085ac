#pragma once
#include <vector>

#include "GtxTextParagraphLayout.h"

// A word of a paragraph as the line breaking sees it: its glyphs, the glyph before its
// trailing spaces, and its width along the baseline with and without those spaces.
struct GtxLayoutWord {
    int32_t first = -1;
    int32_t last = -1;
    int32_t lastWithSpaces = -1;
    GSize extent;
    GSize extentWithSpaces;
    double width = 0;
    double widthWithSpaces = 0;
};

// The paragraph layout of area text: cuts the text into words, breaks the words greedily
// into lines as wide as the area (trailing spaces may hang past the edge; a word wider than
// the area is cut glyph by glyph), keeps one reference point per line and places each line
// against it. Besides the words' own boundaries, a line may also break where the Unicode
// line-breaking rules allow it between two characters (between ideographs, for example).
class GtxAlignedParagraphLayout : public GtxTextParagraphLayout {
public:
    using GtxTextParagraphLayout::GtxTextParagraphLayout;

    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override;

    virtual void CollectWords(GtxEditText& text, GTable<GtxLayoutWord>& words);
    virtual void BreakLines(GtxEditText& text, const GTable<GtxLayoutWord>& words, GTable<int32_t>& lineStarts,
                            GTable<int32_t>& lineEnds);
    // Brings the line references to the number of lines; true when that number changed.
    virtual bool UpdateLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts,
                                      const GTable<int32_t>& lineEnds) = 0;
    virtual void PlaceLines(GtxEditText& text, GtxEditTextReflowCommandTable& commands,
                            const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds) = 0;
    // Moves the bottom of the area to the bottom of the text; top and width stay.
    virtual void FitAreaToText(GtxEditText& text);

    GtxLayoutWord MakeLayoutWord(GtxEditText& text, int32_t first, int32_t last, int32_t lastWithSpaces) const;

protected:
    // Places a word on the current line or opens a new one (splitting it when it is wider than
    // the area). last is the last glyph placed so far (-1 before the first word), pos the width
    // used on the current line.
    void PlaceWord(GtxEditText& text, const GtxLayoutWord& word, int32_t& last, double width, double& pos,
                   GTable<int32_t>& lineStarts, GTable<int32_t>& lineEnds);
    // Cuts r to the glyphs that fit into width; the rest goes to remainder. False when nothing was cut.
    bool SplitWord(GtxEditText& text, double width, GtxLayoutWord& r, GtxLayoutWord& remainder) const;

    // What the left (0), centred (1) and right (2) paragraphs share; each passes its alignment.
    double SnapX(int alignment) const;
    GPoint LineReferencePoint(GtxEditText& text, int alignment, int32_t lineStart, int32_t lineEnd) const;
    bool UpdateReferences(GtxEditText& text, GTable<GPoint>& references, int alignment,
                          const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds);
    void StoreReferences(GtxEditText& text, GTable<GPoint>& references, int alignment,
                         const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds);
    void ComputeAnchorFor(GtxEditText& text, int alignment, GPoint& anchor) const;
    void SnapLineReferences(GTable<GPoint>& references, double snapX);
    void MoveReferences(GTable<GPoint>& references, int alignment, int32_t edge, const GMatrix& translation);
    void PlaceLinesLeft(GtxEditText& text, GtxEditTextReflowCommandTable& commands, const GTable<GPoint>& references,
                        const GTable<int32_t>& lineStarts);
    void PlaceLinesCentred(GtxEditText& text, GtxEditTextReflowCommandTable& commands, const GTable<GPoint>& references,
                           const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds);
    void PlaceLinesRight(GtxEditText& text, GtxEditTextReflowCommandTable& commands, const GTable<GPoint>& references,
                         const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds);

private:
    // Per glyph index: true when the line-breaking rules allow a break just before the glyph.
    std::vector<bool> FindBreaksBeforeGlyphs(GtxEditText& text) const;
};

// The left, centred and right paragraphs: one reference point per line (page space, in line
// order), which a line's glyphs are placed against; Alignment 0 snaps the references to the
// area's left edge, 1 to its middle, 2 to its right edge. Derived is the concrete layout,
// which the clone makes.
template <class Derived, int Alignment>
class GtxReferencedParagraphLayout : public GtxAlignedParagraphLayout {
public:
    explicit GtxReferencedParagraphLayout(double angle) : GtxAlignedParagraphLayout(angle) {}
    // A clone keeps the references; a layout built from another one finds its own.
    GtxReferencedParagraphLayout(const GtxReferencedParagraphLayout& other, bool fromLayout)
        : GtxAlignedParagraphLayout(other, fromLayout) {
        if (!fromLayout) fLineReferences = other.fLineReferences;
    }
    // The rectangle form: the first baseline lies offset below the rectangle's top; the
    // anchor sits on it at the edge or middle the alignment names.
    GtxReferencedParagraphLayout(const GRect& rect, double offset, double c, double w, double l, double angle)
        : GtxAlignedParagraphLayout(rect, GPoint(AnchorX(rect), rect.top - offset), c, w, l, angle) {}

    GtxEditTextLayout* Clone() const override { return new Derived(static_cast<const Derived&>(*this), false); }
    GtxEditTextLayoutType GetLayoutType() const override { return GtxEditTextLayoutType{1, Alignment}; }

    void StoreLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts, const GTable<int32_t>& lineEnds,
                             bool) override {
        StoreReferences(text, fLineReferences, Alignment, lineStarts, lineEnds);
    }
    void ComputeAnchor(GtxEditText& text, GPoint& anchor) override { ComputeAnchorFor(text, Alignment, anchor); }
    void AlignLineReferences(GtxEditText&) override { SnapLineReferences(fLineReferences, SnapX(Alignment)); }
    void MoveLineReferences(GtxEditText&, int32_t edge, const GMatrix& translation) override {
        MoveReferences(fLineReferences, Alignment, edge, translation);
    }
    void TransformLineReferences(GtxEditText&, const GMatrix& matrix) override {
        for (GPoint& reference : fLineReferences) reference = matrix.Transform(reference);
    }
    bool UpdateLineReferences(GtxEditText& text, const GTable<int32_t>& lineStarts,
                              const GTable<int32_t>& lineEnds) override {
        return UpdateReferences(text, fLineReferences, Alignment, lineStarts, lineEnds);
    }
    void PlaceLines(GtxEditText& text, GtxEditTextReflowCommandTable& commands, const GTable<int32_t>& lineStarts,
                    const GTable<int32_t>& lineEnds) override {
        if (Alignment == 0)
            PlaceLinesLeft(text, commands, fLineReferences, lineStarts);
        else if (Alignment == 1)
            PlaceLinesCentred(text, commands, fLineReferences, lineStarts, lineEnds);
        else
            PlaceLinesRight(text, commands, fLineReferences, lineStarts, lineEnds);
    }

    const GTable<GPoint>& GetLineReferences() const { return fLineReferences; }

protected:
    GTable<GPoint> fLineReferences;

private:
    static double AnchorX(const GRect& rect) {
        return Alignment == 0 ? rect.left : Alignment == 1 ? (rect.left + rect.right) / 2 : rect.right;
    }
};

// Lines start at the area's left edge; a line's reference is its first glyph's start point.
class GtxLeftAlignParagraphLayout : public GtxReferencedParagraphLayout<GtxLeftAlignParagraphLayout, 0> {
public:
    using GtxReferencedParagraphLayout::GtxReferencedParagraphLayout;
};

// Lines are centred on the middle of the area; a line's reference is the middle between its
// first glyph's start and its last ink glyph's end.
class GtxCenteredParagraphLayout : public GtxReferencedParagraphLayout<GtxCenteredParagraphLayout, 1> {
public:
    using GtxReferencedParagraphLayout::GtxReferencedParagraphLayout;
};

// Lines end at the area's right edge; a line's reference is its last ink glyph's end point,
// and its trailing spaces follow beyond it.
class GtxRightAlignParagraphLayout : public GtxReferencedParagraphLayout<GtxRightAlignParagraphLayout, 2> {
public:
    using GtxReferencedParagraphLayout::GtxReferencedParagraphLayout;
};
