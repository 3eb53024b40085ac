/*
 * Collects the distinct fonts of visited texts, and of the clips attached to visited elements,
 * into a list that the caller owns. The overrides here all lead to Add, which drops null and
 * already known fonts.
 */
#include "GOVGatherFontsFromTexts.h"

#include "GOFontResource.h"
#include "GOText.h"

GOVGatherFontsFromTexts::GOVGatherFontsFromTexts(GOVGatheredFonts& fonts) : GOVDefaultInform(0), fFonts(fonts) {}

void GOVGatherFontsFromTexts::Visit(GOContentObject& object) {
    if (auto* element = dynamic_cast<GOElement*>(&object)) {
        for (const auto& clip : element->GetClipObjects()) {
            if (auto* group = dynamic_cast<GOTextClippingGroup*>(clip.get()))
                Visit(*group);
            else if (auto* text = dynamic_cast<GOTextBase*>(clip.get()))
                Inform(*text);
        }
    }
    // The code above handles only the clips; the object's own text is left to the base visit.
    GOVDefaultInform::Visit(object);
}

void GOVGatherFontsFromTexts::Visit(GOTextClippingGroup& group) {
    for (const auto& text : group.GetClipTexts())
        if (text) Inform(*text);
}

void GOVGatherFontsFromTexts::Inform(GOTextBase& text) {
    Add(text.GetFont());
}

void GOVGatherFontsFromTexts::Add(const std::shared_ptr<GOFontResource>& font) {
    if (!font) return;
    // Entries are dereferenced here, so a list passed in already filled must hold no null
    // pointers.
    for (const auto& known : fFonts)
        if (known == font || known->IsEqual(*font)) return;
    fFonts.push_back(font);
}
