// The edit text and its glyphs made from gathered text items.

#include <algorithm>

#include "GException.h"
#include "GOText.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxTextInfo.h"

// The base class is default-constructed here, so the body fills in the baseline points and the
// advance offset keeps its default value. An item without a text object still gives a glyph, with
// a null content object and the item's metrics.
GtxEditTextCharacterGlyph::GtxEditTextCharacterGlyph(const GtxTextInfo& item)
    : fContent(item.GetTextObject() ? item.GetTextObject()->GetContentObject() : nullptr),
      fFontSize(item.GetPointSize()),
      fMSize(item.GetMSize()),
      fTop(item.GetTop()),
      fBottom(item.GetBottom()) {
    item.GetBaseLine(fStart, fEnd);
}

void GtxEditText::AppendItemGlyphs(const GtxTextInfoReport& report, const GTable<GOTextBase*>* order) {
    const GTable<GtxTextInfo*>& items = report.GetItems();
    if (!order) {
        for (const GtxTextInfo* item : items)
            if (item) fGlyphs.Add(new GtxEditTextCharacterGlyph(*item));
        return;
    }
    // Each glyph goes to the place its text object has in the order table. Items whose text
    // the table lacks follow in item order, and places no item fills are dropped, so that no
    // glyph is lost and no empty entry stays.
    std::vector<GtxEditTextGlyphBase*> placed(items.GetSize(), nullptr);
    std::vector<GtxEditTextGlyphBase*> unplaced;
    for (const GtxTextInfo* item : items) {
        if (!item) continue;
        auto* glyph = new GtxEditTextCharacterGlyph(*item);
        long at = order->Find(item->GetTextObject());
        // A place counts only when its index lies below the item count and it is still free. A
        // second item for the same text goes to the back, since writing over the place would lose
        // the first glyph. With the order A, B, C and the items C, X, A, glyph C takes place 2, A
        // takes place 0 and X waits at the back, which gives A, C, X.
        if (at >= 0 && static_cast<size_t>(at) < placed.size() && !placed[static_cast<size_t>(at)])
            placed[static_cast<size_t>(at)] = glyph;
        else
            unplaced.push_back(glyph);
    }
    for (GtxEditTextGlyphBase* glyph : placed)
        if (glyph) fGlyphs.Add(glyph);
    for (GtxEditTextGlyphBase* glyph : unplaced) fGlyphs.Add(glyph);
}

GtxEditText::GtxEditText(const GtxTextInfoReport& items, double angle, const GMatrix& textMatrix,
                         const GtxEditTextLayoutType& type, const GTable<GOTextBase*>* order) {
    SetUpEmpty(textMatrix, items.GetMode());
    // An object whose constructor throws gets no destructor call, so the glyphs added so far are
    // deleted here before the exception goes on. The layout comes after the glyphs and sentinels
    // because the factory is handed this edit text.
    try {
        AppendItemGlyphs(items, order);
        ClassifyGlyphs();
        AddSentinels(GPoint(0, 0));
        InstallLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayout(*this, type, angle), false,
                      order != nullptr);
        RebuildTextObjectDictionary();
        PlaceCaretAtStart();
    } catch (...) {
        DeleteAllGlyphs();
        throw;
    }
}

GtxEditText::GtxEditText(const GtxTextInfoReport& items, const GtxEditTextState& state) {
    SetUpEmpty(state.textMatrix ? *state.textMatrix : GMatrix(), items.GetMode());
    // Checked before any glyph exists, so this throw needs no clean-up. A missing text matrix, by
    // contrast, is replaced by a default one.
    if (!state.layout) throw GException(kGErrBadArgument, {GString("text layout")});
    try {
        AppendItemGlyphs(items, nullptr);
        ClassifyGlyphs();
        AddSentinels(GPoint(0, 0));
        InstallLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayoutLike(*this, *state.layout),
                      false, false);
        RebuildTextObjectDictionary();
        PlaceCaretAtStart();
    } catch (...) {
        DeleteAllGlyphs();
        throw;
    }
    const GtxGlyphNavigator& nav = *fNavigator;
    // The report may give fewer glyphs than the saved state counted, so the saved positions are
    // tested against the new table. One invalid position drops caret and selection together, and
    // the caret stays where PlaceCaretAtStart put it.
    if (nav.IsValidPosition(state.caretIndex) && nav.IsValidPosition(state.range.start) &&
        nav.IsValidPosition(state.range.end)) {
        fNavigator->SetCurrentIndex(state.caretIndex);
        fSelection->SetRange(state.range);
    }
}

GtxEditText::GtxEditText(FromReportTag, const GtxTextInfoReport& items, const GMatrix& textMatrix,
                         const GtxEditTextLayout& layout) {
    SetUpEmpty(textMatrix, items.GetMode());
    try {
        AppendItemGlyphs(items, nullptr);
        ClassifyGlyphs();
        AddSentinels(GPoint(0, 0));
        InstallLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayoutLike(*this, layout), true,
                      false);
        RebuildTextObjectDictionary();
        PlaceCaretAtStart();
    } catch (...) {
        DeleteAllGlyphs();
        throw;
    }
}

std::unique_ptr<GtxEditText> GtxEditText::FromTextInfoReport(const GtxTextInfoReport& items, const GMatrix& textMatrix,
                                                             const GtxEditTextLayout& layout) {
    return std::unique_ptr<GtxEditText>(new GtxEditText(FromReportTag(), items, textMatrix, layout));
}
