// Puts the text object of a newly inserted glyph into the page: a copy of the new text goes
// next to the reference text in the selected content, or, for text that clips, into the
// reference's text clipping group.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "GOProcessingStrategy.h"
#include "GOVFamilies.h"
#include "GOVisitorExHandler.h"
#include "GtxEditText.h"

class GOContent;
class GOTextBase;
class GOText;
class GOClipText;
class GOTextClippingGroup;
class GtxEditTextGlyphBase;

class GtxEditTextAddVisitor : public GOVisitorBase {
public:
    // Takes the new text over (the caller's pointer is emptied). `reference` may be null: the
    // copy then goes to the end of the selected content.
    GtxEditTextAddVisitor(GtxEditTextGlyphBase* glyph, std::unique_ptr<GOText>& text,
                          GtxEditText::TextObjectDictionary* dictionary, GOTextBase* reference);
    GtxEditTextAddVisitor(const GtxEditTextAddVisitor& other);
    ~GtxEditTextAddVisitor() override;
    GOV_DECLARE_CLONE(GtxEditTextAddVisitor)

    long GetType() const override { return kOtherChange; }
    long GetNeededDocPermissions() const override { return 4; }
    bool CanDoEditLogging() const override { return true; }
    bool WantsContent() const override { return true; }
    // A new selection of everything, the start of the record of added objects and the join
    // of the selections in front of a copy of this visitor.
    void Expand(GTable<GOVisitorBase*>& table) const override;

    void StartProcessing() override;
    void StopProcessing() override;
    void RunPage(GOVRunScope& scope) override;
    using GOVisitorBase::Visit;
    // The page's own content when the page is selected; a form's content when the form is.
    void Visit(GOPage& page) override;
    void Visit(GOForm& form) override;
    // Elements: the text clipping groups among their clip objects, each once per page.
    void Visit(GOContentObject& object) override;
    void Visit(GOTextClippingGroup& group) override;
    void Visit(GOClipText& clip) override;
    virtual void VisitContent(GOContent& content);
    virtual void EndVisitClippingGroup(GOTextClippingGroup& group);

    bool IsReferenceClipText() const;
    bool IsAdded() const { return fAdded; }
    GOProcessingStrategyDefault& GetProcessingStrategy() { return fStrategy; }
    GOVisitorExHandler& GetExceptionHandler() { return fExHandler; }

    // The position in the content where the next add visitor of the run inserts (-1: next
    // to its reference). Shared by every add visitor of the process.
    static int32_t GetInsertionPosition();

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}

private:
    std::unique_ptr<GOText> MakeCopy() const;
    std::shared_ptr<GOClipText> MakeClipCopy() const;
    void MarkAsAdded(GOTextBase& text);
    void Insert(GOContent& content, size_t position, std::unique_ptr<GOContentObject> object);

    GOProcessingStrategyDefault fStrategy;
    GOVisitorExHandler fExHandler;
    std::shared_ptr<GOText> fTemplate;
    GOTextBase* fReference = nullptr;
    std::vector<GOTextClippingGroup*> fGroups;
    bool fPending = false;
    GtxEditTextGlyphBase* fGlyph = nullptr;
    GtxEditText::TextObjectDictionary* fDictionary = nullptr;
    bool fAdded = false;
    std::set<const GOContentObject*> fSeenGroups;
    std::vector<std::unique_ptr<GOContentObject>> fReplaced;
};
