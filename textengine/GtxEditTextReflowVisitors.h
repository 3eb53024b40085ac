// The visitors that carry an edit text's geometry to the page and back: the reflow visitor
// moves text objects as a layout run recorded, the update visitor measures the glyphs again
// from their text objects and drops the glyphs whose objects left the page.
#pragma once

#include <memory>
#include <set>
#include <unordered_set>

#include "GOProcessingStrategy.h"
#include "GOVFamilies.h"
#include "GOVisitorExHandler.h"
#include "GtxReflowCommands.h"

class GOContentObject;
class GtxEditText;
class GtxEditTextGlyphBase;
class GtxGatherTextItemsVisitor;
class GtxTextInfoReport;

class GtxEditTextReflowVisitor : public GOVDefaultChange {
public:
    GtxEditTextReflowVisitor(GtxEditText* text, const GtxEditTextReflowCommandTableRef& commands);
    GtxEditTextReflowVisitor(const GtxEditTextReflowVisitor& other);
    GOV_DECLARE_CLONE(GtxEditTextReflowVisitor)

    void RunPage(GOVRunScope& scope) override;
    using GOVDefaultChange::Visit;
    // Elements: the clip texts of their text clipping groups, each group once per page.
    void Visit(GOContentObject& object) override;
    void EndVisit(GODocument&) override {}
    // Applies the translate commands of the text's glyph once: kChanged (3) when it moved.
    long Change(GOTextBase& text) override;

    const GtxEditTextReflowCommandTableRef& GetCommandTable() const { return fCommands; }

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}

private:
    GtxEditText* fText;
    GtxEditTextReflowCommandTableRef fCommands;
    std::set<const GOContentObject*> fSeenGroups;
};

class GtxEditTextUpdateGlyphs : public GOVisitorBase {
public:
    explicit GtxEditTextUpdateGlyphs(GtxEditText* text);
    GtxEditTextUpdateGlyphs(const GtxEditTextUpdateGlyphs& other);
    ~GtxEditTextUpdateGlyphs() override;
    GOV_DECLARE_CLONE(GtxEditTextUpdateGlyphs)

    long GetType() const override { return kOtherChange; }
    bool CanDoEditLogging() const override { return false; }
    void GetTitle(GString&) const override {}
    bool WantsContent() const override { return true; }

    // Every page is begun and ended, selected or not: the glyphs of the texts not met on it
    // are dropped at its end.
    void RunPage(GOVRunScope& scope) override;
    using GOVisitorBase::Visit;
    void Visit(GOPage& page) override;
    void Visit(GOContentObject& object) override;
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override;
    void EndVisit(GOPage& page) override;
    virtual void UpdateGlyph(GOTextBase& text, GtxEditTextGlyphBase& glyph);

    GOProcessingStrategyDefault& GetProcessingStrategy() { return fStrategy; }
    GOVisitorExHandler& GetExceptionHandler() { return fExHandler; }

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}

private:
    void BeginPage();
    void EndPage();

    GOProcessingStrategyDefault fStrategy;
    GOVisitorExHandler fExHandler;
    GtxEditText* fText;
    std::shared_ptr<GtxTextInfoReport> fReport;
    std::shared_ptr<GtxGatherTextItemsVisitor> fGatherer;
    std::unordered_set<GOContentObject*> fUnseen;
    std::set<const GOContentObject*> fSeenGroups;
};
