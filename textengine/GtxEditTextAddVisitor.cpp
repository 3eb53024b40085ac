/*
 * Puts a copy of a new text into the page once per run and ties the edit text's glyph to it. The
 * kind of the reference decides the way: a clip text leads to its clipping group, while an
 * ordinary reference or none leads to the content of a page or form. Both ways end in MarkAsAdded,
 * which sets the flag that turns later visits away. The insertion position is shared by the add
 * visitors of a run, while the template is shared between a visitor and its clones.
 */
#include "GtxEditTextAddVisitor.h"

#include "GOContent.h"
#include "GOForm.h"
#include "GOText.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditVisitorSupport.h"
#include "GtxTextEditLayer.h"

namespace {

// Where the next add visitor of a run inserts; -1 when unset.
int32_t gInsertionPosition = -1;

}  // namespace

// Takes the text out of the caller's pointer, which is empty afterwards. The glyph, the dictionary
// and the reference are only pointed to, so they have to outlive the run.
GtxEditTextAddVisitor::GtxEditTextAddVisitor(GtxEditTextGlyphBase* glyph, std::unique_ptr<GOText>& text,
                                             GtxEditText::TextObjectDictionary* dictionary, GOTextBase* reference)
    : GOVisitorBase(0, 1, kGtxStrInsertText),
      fStrategy(GtxEditVisitorTypeSet()),
      fExHandler(this),
      fTemplate(text.release()),
      fReference(reference),
      fGlyph(glyph),
      fDictionary(dictionary) {
    SetEditingZones(0x1F000);
    // Drops a position left by earlier visitors. Copying does not do this, so clones made for the
    // table leave the shared position alone.
    gInsertionPosition = -1;
}

// The handler is bound to the new visitor rather than copied, and the progress of the original
// (groups seen or open, objects replaced) is not taken over.
GtxEditTextAddVisitor::GtxEditTextAddVisitor(const GtxEditTextAddVisitor& other)
    : GOVisitorBase(other),
      fStrategy(other.fStrategy),
      fExHandler(this),
      fTemplate(other.fTemplate),
      fReference(other.fReference),
      fGlyph(other.fGlyph),
      fDictionary(other.fDictionary) {}

GtxEditTextAddVisitor::~GtxEditTextAddVisitor() = default;

int32_t GtxEditTextAddVisitor::GetInsertionPosition() {
    return gInsertionPosition;
}

void GtxEditTextAddVisitor::Expand(GTable<GOVisitorBase*>& table) const {
    GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll).Expand(table);
    GOVSetLastAdded(false).Expand(table);
    GOVSelectOperator(GOVSelectOperator::kJoin).Expand(table);
    // A clone goes into the table, behind what the three operators expand to; this visitor itself
    // stays outside.
    table.Add(CreateClone());
}

void GtxEditTextAddVisitor::StartProcessing() {
    // Lets the same visitor add its text again in another run.
    fAdded = false;
}

void GtxEditTextAddVisitor::StopProcessing() {
    // The position is an index into one particular content and means nothing after the run.
    gInsertionPosition = -1;
}

bool GtxEditTextAddVisitor::IsReferenceClipText() const {
    // Without a reference this is false, and the text goes into ordinary content.
    return fReference && fReference->GetObjectType().Intersects(GOClipText::GetClassType());
}

std::unique_ptr<GOText> GtxEditTextAddVisitor::MakeCopy() const {
    // The template itself never enters the page, so it can serve further runs. The start matrix is
    // set separately on the copy.
    auto copy = std::make_unique<GOText>(*fTemplate, fTemplate->GetGraphicState());
    copy->SetStartMatrix(fTemplate->GetStartMatrix());
    copy->SetUserFlags(2);
    return copy;
}

std::shared_ptr<GOClipText> GtxEditTextAddVisitor::MakeClipCopy() const {
    // Builds a clip text from the ordinary template; it is shared because a clipping group takes
    // its texts as shared pointers.
    auto copy = std::make_shared<GOClipText>(*fTemplate, fTemplate->GetGraphicState());
    copy->SetStartMatrix(fTemplate->GetStartMatrix());
    copy->SetUserFlags(2);
    return copy;
}

void GtxEditTextAddVisitor::MarkAsAdded(GOTextBase& text) {
    fAdded = true;
    // From here on, the glyph and the dictionary mean the object on the page, not the template
    // that the visitor was given.
    if (fGlyph) fGlyph->SetTextObject(&text);
    if (fDictionary && fGlyph) (*fDictionary)[&text] = fGlyph;
    // Nothing was there before, so the change is logged as growing from an empty rectangle.
    const GRect before(0, 0, 0, 0);
    const GRect after = text.GetBoundingBox(1);
    GOVBBoxLogger::GetInstance()->LogBBoxes(before, after);
    GOVChangeLogger::GetInstance()->LogChange(*this, before, after);
}

// Without a run, a position past the end is cut to the count: 7 in a content of 4 objects appends
// at 4.
void GtxEditTextAddVisitor::Insert(GOContent& content, size_t position, std::unique_ptr<GOContentObject> object) {
    // In a run the run numbers the page's objects anew and records what was added.
    if (GOVRunScope* scope = GetRunScope())
        scope->InsertContentObject(content, position, std::move(object));
    else
        content.Insert(std::min(position, content.GetCount()), std::move(object));
}

void GtxEditTextAddVisitor::RunPage(GOVRunScope& scope) {
    // Groups are skipped once seen, so the list has to be emptied before each page.
    fSeenGroups.clear();
    GOVisitorBase::RunPage(scope);
}

void GtxEditTextAddVisitor::Visit(GOPage&) {
    if (GOVRunScope* scope = GetRunScope())
        if (GOContent* content = scope->GetObjects().GetPageContent()) VisitContent(*content);
}

void GtxEditTextAddVisitor::Visit(GOForm& form) {
    if (GOContent* content = form.GetContent()) VisitContent(*content);
}

void GtxEditTextAddVisitor::VisitContent(GOContent& content) {
    // The first content visited takes the text; fAdded turns away page or form contents that come
    // later.
    if (IsReferenceClipText() || fAdded || !fTemplate) return;
    fExHandler.Run([&] {
        std::unique_ptr<GOText> copy = MakeCopy();
        // Taken before the move empties `copy`, as MarkAsAdded needs the placed object.
        GOText* placed = copy.get();
        if (gInsertionPosition >= 0) {
            Insert(content, size_t(gInsertionPosition), std::move(copy));
            ++gInsertionPosition;
        } else if (fReference) {
            // Behind the reference (at the end when the content does not hold it); the next
            // add visitor of the run goes behind this one.
            const long at = content.IndexOf(fReference->GetContentObject());
            Insert(content, at >= 0 ? size_t(at + 1) : content.GetCount(), std::move(copy));
            for (size_t i = 0; i < content.GetCount(); ++i) {
                GOContentObject* object = content.GetObject(i);
                if (object->GetObjectType().Intersects(GOText::GetClassType()) &&
                    object == fReference->GetContentObject()) {
                    gInsertionPosition = int32_t(i + 1);
                    break;
                }
            }
        } else {
            Insert(content, content.GetCount(), std::move(copy));
        }
        // Reached only when the insertion did not throw, so a failed one leaves fAdded unset.
        MarkAsAdded(*placed);
    });
}

void GtxEditTextAddVisitor::Visit(GOContentObject& object) {
    // Clip texts are no objects of the page's numbering: they are reached through the
    // elements they clip, each group once per page.
    if (IsReferenceClipText() && !fAdded)
        GtxForEachNewClippingGroup(object, fSeenGroups, [this](GOTextClippingGroup& group) {
            // Opens the group first: with a group open, visiting the reference only makes a note
            // instead of replacing the clip text.
            Visit(group);
            // The group's texts may grow while it is visited: walk a copy.
            const auto texts = group.GetClipTexts();
            for (const auto& text : texts)
                if (text) Visit(*text);
            EndVisitClippingGroup(group);
        });
    GOVisitorBase::Visit(object);
}

void GtxEditTextAddVisitor::Visit(GOTextClippingGroup& group) {
    if (!IsReferenceClipText() || fAdded) return;
    fGroups.push_back(&group);
    // A note made for another group must not carry over to this one.
    fPending = false;
}

void GtxEditTextAddVisitor::Visit(GOClipText& clip) {
    // Compares addresses as GOTextBase pointers, so only the reference itself matches, not another
    // clip text with equal contents.
    if (!IsReferenceClipText() || fAdded || fReference != static_cast<GOTextBase*>(&clip)) return;
    if (!fGroups.empty()) {
        // The group is extended when its visit ends, so its list does not change here.
        fPending = true;
        return;
    }
    fExHandler.Run([&] {
        // A clip text on its own: a group of a copy of it and the new clip text takes its place.
        auto replacement = std::make_shared<GOClipText>(clip, clip.GetGraphicState());
        replacement->SetStartMatrix(clip.GetStartMatrix());
        std::shared_ptr<GOClipText> added = MakeClipCopy();
        auto group = std::make_unique<GOTextClippingGroup>();
        group->SetContent(clip.GetParentContent());
        // The copy of the old clip text goes in before the new one, which keeps the reference
        // ahead of the added text.
        group->AddClipObject(replacement);
        group->AddClipObject(added);
        // The old clip text stays alive with the visitor: the run may still hold it.
        std::unique_ptr<GOContentObject> old = fStrategy.Replace(clip, std::move(group), false);
        // Nothing was replaced, so neither the change nor the added text is recorded, and a later
        // visit may still add it.
        if (!old) return;
        fReplaced.push_back(std::move(old));
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
        MarkAsAdded(*added);
        if (fDictionary) {
            // Looked up after MarkAsAdded, whose own insertion could rehash the dictionary and
            // invalidate an iterator. The reference's glyph then moves from the old clip text to
            // its copy.
            auto it = fDictionary->find(&clip);
            if (it != fDictionary->end()) {
                // Saved before the erase, which makes `it` unusable.
                GtxEditTextGlyphBase* glyph = it->second;
                glyph->SetTextObject(replacement.get());
                fDictionary->erase(it);
                (*fDictionary)[replacement.get()] = glyph;
            }
        }
    });
}

void GtxEditTextAddVisitor::EndVisitClippingGroup(GOTextClippingGroup& group) {
    // The same test as on opening a group, so a group that was not pushed is not popped either.
    if (!IsReferenceClipText() || fAdded) return;
    // Set only when the reference was met inside this group; other groups are left as they are.
    if (fPending) {
        std::shared_ptr<GOClipText> added = MakeClipCopy();
        group.AddClipObject(added);
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
        MarkAsAdded(*added);
    }
    if (!fGroups.empty()) fGroups.pop_back();
    fPending = false;
}
