// The glyphs of an edit text: one entry of its glyph table each.
#pragma once

#include <cstdint>

#include "GFastAllocatable.h"
#include "GGeometry.h"
#include "GString.h"

class GOContentObject;
class GOTextBase;
class GtxEditText;
class GtxEditTextReflowCommandTable;
class GtxEditTextReflowCommand;
class GtxTextInfo;

// Glyph type codes: one bit each, so that searches test a mask.
enum GtxGlyphType : int32_t {
    kGtxCharacterGlyph = 1,
    kGtxWordBreakGlyph = 2,
    kGtxSpaceGlyph = 4,
    kGtxEmptySpaceGlyph = 8,
    kGtxStartGlyph = 16,
    kGtxEndGlyph = 32,
    kGtxLineBreakGlyph = 64,
};

// Masks over the type codes.
constexpr int32_t kGtxMaskCaretStops = 0x2f;  // Character, WordBreak, Space, EmptySpace, End
constexpr int32_t kGtxMaskPageObject = 7;     // glyphs with a page text object
constexpr int32_t kGtxMaskPlaceable = 0xf;    // Character, WordBreak, Space, EmptySpace
constexpr int32_t kGtxMaskSpaceLike = 0xc;    // Space, EmptySpace
constexpr int32_t kGtxMaskInk = 3;            // Character, WordBreak
constexpr int32_t kGtxMaskBreak = 14;         // WordBreak, Space, EmptySpace
constexpr int32_t kGtxMaskLineBreak = 0x40;
constexpr int32_t kGtxMaskStart = 16;
constexpr int32_t kGtxMaskText = 15;  // glyphs that take room: page text and empty spaces

// The interface every glyph offers. Points and vectors are in page space: the baseline runs
// from the start point to the end point, and the next glyph starts at this glyph's end point
// plus its advance offset.
class GtxEditTextGlyphBase : public GFastAllocatable {
public:
    virtual ~GtxEditTextGlyphBase() = default;
    virtual int32_t GetType() const = 0;
    virtual void SetTextObject(GOTextBase* text) = 0;
    virtual GOTextBase* GetText() const = 0;
    virtual void SetPoints(const GPoint& start, const GPoint& end) = 0;
    virtual void Translate(double dx, double dy) = 0;
    // Where a glyph has no points the outputs keep what they held.
    virtual void GetPoints(GPoint& start, GPoint& end) const = 0;
    virtual void SetAdvanceOffset(const GSize& offset) = 0;
    // Where a glyph has no advance offset the output keeps what it held.
    virtual void GetAdvanceOffset(GSize& offset) const = 0;
    virtual void SetFontSize(double size) = 0;
    virtual double GetFontSize() const = 0;
    virtual double GetMSize() const = 0;
    virtual double GetTop() const = 0;
    virtual double GetBottom() const = 0;

    bool IsType(int32_t mask) const { return (GetType() & mask) != 0; }

    // Moves the glyph so that `from` comes to `to`. A glyph with a page text object records a
    // translate command for the move in the table. False (and nothing done) when the points
    // are equal.
    bool MoveGlyphTo(GtxEditTextReflowCommandTable& commands, const GPoint& from, const GPoint& to);
    // Hands the command (owned) to the table for this glyph.
    static void AddReflowCommand(GtxEditTextReflowCommandTable& commands, const GtxEditTextGlyphBase* glyph,
                                 GtxEditTextReflowCommand* command);

    // v divided component by component by the glyph's extent (end − start); 0 where the extent
    // component is 0.
    void GetSpacingRatio(const GSize& v, double& rx, double& ry) const;
    // The same ratio for the glyph's own advance offset.
    void GetAdvanceRatio(double& rx, double& ry) const;
    // v divided component by component by d; 0 where a component of d is 0.
    static void DivideComponents(const GSize& d, const GSize& v, double& rx, double& ry);
    // Whether (x, y) transformed by the matrix points backwards (x < 0), or more than a unit
    // backwards (x < −1).
    static bool IsBackward(double x, double y, const GMatrix& matrix);
    static bool IsBackwardBeyondUnit(double x, double y, const GMatrix& matrix);

    // Text tests on glyphs with a page text object (false for other glyphs).
    bool IsSpace() const;
    bool IsWordBreak() const;
    // Whether the gap from this glyph to `next` is wider than a third of the smaller em size.
    bool IsGapWide(const GtxEditTextGlyphBase& next, const GSize& gap) const;

    // Extent of the glyph: end point − start point.
    GSize GetExtent() const;
};

// Do-nothing behaviour for every operation; the concrete glyphs override what they have.
class GtxEditTextDefaultGlyph : public GtxEditTextGlyphBase {
public:
    void SetTextObject(GOTextBase*) override {}
    GOTextBase* GetText() const override { return nullptr; }
    void SetPoints(const GPoint&, const GPoint&) override {}
    void Translate(double, double) override {}
    void GetPoints(GPoint&, GPoint&) const override {}
    void SetAdvanceOffset(const GSize&) override {}
    void GetAdvanceOffset(GSize&) const override {}
    void SetFontSize(double) override {}
    double GetFontSize() const override { return 0; }
    double GetMSize() const override { return 0; }
    double GetTop() const override { return 0; }
    double GetBottom() const override { return 0; }
};

// A glyph with a place of its own on the baseline: start and end points and the advance offset
// to the next glyph; moving it moves both points.
class GtxEditTextPlacedGlyph : public GtxEditTextDefaultGlyph {
public:
    void SetPoints(const GPoint& start, const GPoint& end) override {
        fStart = start;
        fEnd = end;
    }
    void Translate(double dx, double dy) override;
    void GetPoints(GPoint& start, GPoint& end) const override {
        start = fStart;
        end = fEnd;
    }
    void SetAdvanceOffset(const GSize& offset) override { fAdvance = offset; }
    void GetAdvanceOffset(GSize& offset) const override { offset = fAdvance; }

protected:
    GtxEditTextPlacedGlyph() = default;
    GtxEditTextPlacedGlyph(const GPoint& start, const GPoint& end) : fStart(start), fEnd(end) {}

    GPoint fStart;
    GPoint fEnd;
    GSize fAdvance;
};

// A character of the page: one text object with its baseline and metrics.
class GtxEditTextCharacterGlyph : public GtxEditTextPlacedGlyph {
public:
    GtxEditTextCharacterGlyph() = default;
    // From a gathered text item.
    explicit GtxEditTextCharacterGlyph(const GtxTextInfo& item);
    GtxEditTextCharacterGlyph(GOTextBase* text, const GPoint& start, const GPoint& end, double fontSize, double mSize,
                              double top, double bottom);

    int32_t GetType() const override { return kGtxCharacterGlyph; }
    void SetTextObject(GOTextBase* text) override;
    GOTextBase* GetText() const override;
    void SetFontSize(double size) override { fFontSize = size; }
    double GetFontSize() const override { return fFontSize; }
    double GetMSize() const override { return fMSize; }
    double GetTop() const override { return fTop; }
    double GetBottom() const override { return fBottom; }
    GOContentObject* GetContentObject() const { return fContent; }

private:
    GOContentObject* fContent = nullptr;
    double fFontSize = 0;
    double fMSize = 0;
    double fTop = 0;
    double fBottom = 0;
};

// A character after which a line may break (punctuation and the like).
class GtxEditTextWordBreakGlyph : public GtxEditTextCharacterGlyph {
public:
    using GtxEditTextCharacterGlyph::GtxEditTextCharacterGlyph;
    int32_t GetType() const override { return kGtxWordBreakGlyph; }
};

// A text object that shows one space.
class GtxEditTextSpaceGlyph : public GtxEditTextCharacterGlyph {
public:
    using GtxEditTextCharacterGlyph::GtxEditTextCharacterGlyph;
    int32_t GetType() const override { return kGtxSpaceGlyph; }
};

// A glyph without metrics of its own: it reports those of another glyph, or 0 when there is
// none. Base is the glyph class it extends.
template <class Base>
class GtxBorrowedMetricsGlyph : public Base {
public:
    using Base::Base;
    double GetFontSize() const override { return Borrowed(&GtxEditTextGlyphBase::GetFontSize); }
    double GetMSize() const override { return Borrowed(&GtxEditTextGlyphBase::GetMSize); }
    double GetTop() const override { return Borrowed(&GtxEditTextGlyphBase::GetTop); }
    double GetBottom() const override { return Borrowed(&GtxEditTextGlyphBase::GetBottom); }

protected:
    // The glyph whose metrics this one reports; null when there is none.
    virtual const GtxEditTextGlyphBase* MetricsSource() const = 0;

private:
    double Borrowed(double (GtxEditTextGlyphBase::*metric)() const) const {
        const GtxEditTextGlyphBase* source = MetricsSource();
        return source ? (source->*metric)() : 0;
    }
};

// A gap between two characters that is wide enough to count as a space but has no text of its
// own. Its metrics are those of the next caret stop.
class GtxEditTextEmptySpaceGlyph : public GtxBorrowedMetricsGlyph<GtxEditTextPlacedGlyph> {
public:
    // After `previous`: a space of the mean space extent, the rest of the gap in the offset.
    GtxEditTextEmptySpaceGlyph(const GtxEditTextGlyphBase& previous, const GSize& meanSpaceExtent, const GSize& gap,
                               GtxEditText* text);
    int32_t GetType() const override { return kGtxEmptySpaceGlyph; }
    GOTextBase* GetText() const override;

protected:
    const GtxEditTextGlyphBase* MetricsSource() const override { return NextCaretStop(); }

private:
    const GtxEditTextGlyphBase* NextCaretStop() const;

    GtxEditText* fText;
};

// The first glyph of every edit text: the anchor where the text starts, with the metrics of
// new text.
class GtxEditTextStartGlyph : public GtxEditTextDefaultGlyph {
public:
    GtxEditTextStartGlyph(GtxEditText* text, const GPoint& point) : fText(text), fPoint(point) {}
    int32_t GetType() const override { return kGtxStartGlyph; }
    void SetPoints(const GPoint& start, const GPoint&) override { fPoint = start; }
    void Translate(double dx, double dy) override {
        fPoint.x += dx;
        fPoint.y += dy;
    }
    void GetPoints(GPoint& start, GPoint& end) const override {
        start = fPoint;
        end = fPoint;
    }
    double GetFontSize() const override;
    double GetMSize() const override;
    double GetTop() const override;
    double GetBottom() const override { return 0; }

private:
    GtxEditText* fText;
    GPoint fPoint;
};

// The last glyph of every edit text: it stands after the last glyph and reports the metrics of
// the last text glyph.
class GtxEditTextEndGlyph : public GtxBorrowedMetricsGlyph<GtxEditTextDefaultGlyph> {
public:
    explicit GtxEditTextEndGlyph(GtxEditText* text) : fText(text) {}
    int32_t GetType() const override { return kGtxEndGlyph; }
    GOTextBase* GetText() const override;
    void GetPoints(GPoint& start, GPoint& end) const override;

protected:
    const GtxEditTextGlyphBase* MetricsSource() const override { return LastTextGlyph(); }

private:
    const GtxEditTextGlyphBase* LastTextGlyph() const;

    GtxEditText* fText;
};

// The LineBreak glyph (type 64) belongs to the paragraph layouts, which insert and delete it.
