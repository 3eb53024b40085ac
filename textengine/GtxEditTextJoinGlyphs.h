// Ends text editing: each line's run of one-character text objects is merged back into as
// few text objects as the page allows. A text joins the text before it (with a kerning that
// keeps its place) when both look the same and sit on the same baseline.
#pragma once

#include <map>
#include <memory>

#include "GContainers.h"
#include "GGeometry.h"
#include "GOProcessingStrategy.h"
#include "GOVFamilies.h"
#include "GOVisitorExHandler.h"

class GOTextBase;
class GtxEditText;

class GtxEditTextJoinGlyphs : public GOVisitorBase {
public:
    // One line's texts in glyph order, its place among the lines and what is left of it.
    struct LineRun {
        GTable<GOTextBase*> texts;
        int32_t ordinal = 0;
        GTable<GOTextBase*> survivors;
    };

    // Takes the lines of the edit text's glyphs now; the survivors go to `output` (not owned)
    // when the run stops.
    GtxEditTextJoinGlyphs(GtxEditText& text, GTable<GOTextBase*>* output);
    GtxEditTextJoinGlyphs(const GtxEditTextJoinGlyphs& other);
    ~GtxEditTextJoinGlyphs() override;
    GOV_DECLARE_CLONE(GtxEditTextJoinGlyphs)

    long GetType() const override { return kOtherChange; }
    bool CanDoEditLogging() const override { return true; }
    bool WantsContent() const override { return true; }
    void SetLogging(bool on) { fLogging = on; }
    bool GetLogging() const { return fLogging; }

    using GOVisitorBase::Visit;
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override;
    void StopProcessing() override;

    // Joins the line whose first text this is; other texts are left alone.
    virtual void JoinFromText(GOTextBase& text);
    virtual void JoinRun(LineRun& run);
    // Appends `text` to `previous` when they may be joined; false leaves both as they are.
    virtual bool TryJoin(GOTextBase* previous, GOTextBase& text);
    virtual void AppendText(GOTextBase& previous, GOTextBase& text, double kerning, bool& lastWasSpace);
    // The adjustment (thousandths of an em, negative for a gap) that moves the text's first
    // glyph by `gap` (a vector in the space of the text's content); 0 when the text's size,
    // scale or matrices give no finite value.
    virtual double ComputeKerning(const GSize& gap, const GOTextBase& text);

    size_t GetRunCount() const { return fRuns.size(); }
    double GetCharacterSpacingInEm() const { return fCharSpacingEm; }
    double GetWordSpacingInEm() const { return fWordSpacingEm; }

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}

private:
    void RemoveFromPage(GOTextBase& text);

    GOProcessingStrategyDefault fStrategy;
    GOVisitorExHandler fExHandler;
    std::map<const GOTextBase*, std::unique_ptr<LineRun>> fRuns;
    GMatrix fUnrotation;
    GTable<GOTextBase*>* fOutput = nullptr;
    bool fLastWasSpace = false;
    double fCharSpacingEm = 0;
    double fWordSpacingEm = 0;
    bool fLogging = true;
};
