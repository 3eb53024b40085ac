#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GOVFamilies.h"

class GOContent;
class GOText;
class GOTextBase;

// Action id of the split (GOVTextEditActions registers it).
enum GOVTextFixActionIDs : long { kGOVActionChangeSplitInCharacters = 4744 };

// Replaces each selected text by one text per character, each at the place where the
// character stood: the same graphic state (font, size, spacings, scaling, rise, render
// mode, clip), marked content and user flags, and a text matrix moved by the character's
// offset (advances, spacings, scaling and the adjustments of TJ arrays before it). The page
// shows the same marks afterwards. In a run the characters take the text's place in every
// selection, so a visitor after the split that works on the selection meets them.
//
// Texts of one character, texts without characters and texts without a font stay as they
// are. Clip texts (they live in the clipping groups of the elements they clip) are not split.
//
// With a mapping, each visited text is entered under the 64-bit value of its content object
// pointer with the texts that now stand for it (the characters, or the text itself when it
// was not split).
class GOVChangeSplitInCharacters : public GOVDefaultChange {
public:
    using TextToChars = GDict<uint64_t, GTable<GOTextBase*>>;

    GOVChangeSplitInCharacters();
    GOV_DECLARE_CLONE(GOVChangeSplitInCharacters)

    // The dictionary to fill (not owned; null: none). Clones fill the same dictionary.
    void SetTextToCharsMapping(TextToChars* mapping) { fMapping = mapping; }
    TextToChars* GetTextToCharsMapping() const { return fMapping; }
    static uint64_t KeyOf(const GOTextBase& text);

    using GOVDefaultChange::Visit;
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override {}

    // Outside a run: splits every text of the content and of the forms it draws.
    void SplitContent(GOContent& content);

    // The characters of a text as texts of their own, in order (empty when the text has no
    // font or no characters).
    static std::vector<std::unique_ptr<GOText>> SplitText(const GOText& text);

private:
    // Logs the change and fills the mapping.
    void Record(GOText& text, const std::vector<GOTextBase*>& parts, const GRect& before);

    TextToChars* fMapping = nullptr;
};
