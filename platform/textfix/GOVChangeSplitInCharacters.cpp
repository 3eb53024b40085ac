/*
 * Breaks a text object into one text per character and puts the pieces where the text stood in its
 * content. Visit drives the work: SplitText builds the pieces without touching the content, then
 * Visit swaps them in through the run scope when there is one, or directly in the parent content
 * otherwise. Record comes last and fills the mapping and the logs. SplitContent walks a content
 * and its nested forms and hands the texts it finds to Visit.
 */
#include "GOVChangeSplitInCharacters.h"

#include "GOContent.h"
#include "GOForm.h"
#include "GOText.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"

GOVChangeSplitInCharacters::GOVChangeSplitInCharacters()
    : GOVDefaultChange(kGOVActionChangeSplitInCharacters, 1, 0, kGOVFixFindings) {}

uint64_t GOVChangeSplitInCharacters::KeyOf(const GOTextBase& text) {
    return uint64_t(reinterpret_cast<uintptr_t>(text.GetContentObject()));
}

std::vector<std::unique_ptr<GOText>> GOVChangeSplitInCharacters::SplitText(const GOText& text) {
    std::vector<std::unique_ptr<GOText>> parts;
    if (!text.GetFont()) return parts;
    const bool vertical = text.InVerticalWritingMode();
    for (GOTextIterator it(text); it.IsValid(); it.Next()) {
        // The character's code bytes, high byte first.
        const int length = std::max(1, it.GetCodeLength());
        std::string codes(size_t(length), '\0');
        uint32_t code = it.GetCharCode();
        // The code is cut from its low end, so the bytes are filled from last to first: 0x0141
        // with length 2 gives 0x41 at index 1, then 0x01 at index 0.
        for (int i = length - 1; i >= 0; --i, code >>= 8) codes[size_t(i)] = char(code & 0xFF);

        auto part = std::make_unique<GOText>(text, text.GetGraphicState());
        part->SetTextRuns({GOTextRun{codes, 0}});
        const double offset = it.GetOffset();
        GMatrix start = text.GetStartMatrix();
        // The offset moves y in vertical writing and x otherwise.
        start.PreConcat(vertical ? GMatrix(1, 0, 0, 1, 0, offset) : GMatrix(1, 0, 0, 1, offset, 0));
        part->SetStartMatrix(start);
        parts.push_back(std::move(part));
    }
    return parts;
}

void GOVChangeSplitInCharacters::Record(GOText& text, const std::vector<GOTextBase*>& parts, const GRect& before) {
    if (fMapping) {
        GTable<GOTextBase*> table;
        for (GOTextBase* p : parts) table.Add(p);
        fMapping->Set(KeyOf(text), table);
    }
    // An unsplit text is mapped to itself but not logged, which is why Visit can hand over an
    // empty rectangle as its box before the change.
    if (parts.size() == 1 && parts[0] == &text) return;
    if (GetEnableBBoxLogging()) {
        GRect after;
        bool first = true;
        for (GOTextBase* p : parts) {
            const GRect box = p->GetBoundingBox(1);
            after = first ? box : after.Union(box);
            first = false;
        }
        GOVBBoxLogger::GetInstance()->LogBBoxes(before, after);
        GOVChangeLogger::GetInstance()->LogChange(*this, before, after);
    }
}

void GOVChangeSplitInCharacters::Visit(GOText& text) {
    auto parts = SplitText(text);
    if (parts.size() <= 1) {
        Record(text, {&text}, GRect());
        return;
    }
    GOContent* parent = text.GetParentContent();
    if (!parent) return;
    const GRect before = text.GetBoundingBox(1);
    std::vector<GOTextBase*> placed;
    // Moving the owners below leaves the objects where they are, so these pointers stay good for
    // Record.
    for (const auto& p : parts) placed.push_back(p.get());
    std::vector<std::unique_ptr<GOContentObject>> replacements;
    for (auto& p : parts) replacements.push_back(std::move(p));

    if (GOVRunScope* scope = GetRunScope()) {
        const long index = scope->GetObjects().FindContentObject(&text);
        if (index < 0 || !scope->ReplaceContentObject(index, std::move(replacements))) return;
        // The text stays alive (out of its content) until the run lets the page go.
        Record(text, placed, before);
        return;
    }
    const long at = parent->IndexOf(&text);
    if (at < 0) return;
    // The detached text has to outlive Record, which still takes the mapping key from it.
    std::unique_ptr<GOContentObject> old = parent->Detach(size_t(at));
    size_t position = size_t(at);
    for (auto& r : replacements) parent->Insert(position++, std::move(r));
    Record(static_cast<GOText&>(*old), placed, before);
}

void GOVChangeSplitInCharacters::SplitContent(GOContent& content) {
    // From the last object to the first, so that the parts of a text are not met again.
    for (size_t i = content.GetCount(); i-- > 0;) {
        GOContentObject* object = content.GetObject(i);
        if (auto* text = dynamic_cast<GOText*>(object)) {
            Visit(*text);
        } else if (auto* form = dynamic_cast<GOForm*>(object)) {
            if (GOFormContent* inner = form->GetContent()) SplitContent(*inner);
        }
    }
}
