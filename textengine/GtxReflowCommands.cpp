/*
 * Keeps the commands a layout run records per glyph until they are applied. Adding a command hands
 * it to the glyph's list, and removal, which the destructor also goes through, deletes commands,
 * list and entry together.
 */
#include "GtxReflowCommands.h"

GtxEditTextReflowCommandTable::GtxEditTextReflowCommandTable() : fLists(5) {}

GtxEditTextReflowCommandTable::~GtxEditTextReflowCommandTable() {
    DeleteAllCommands();
}

void GtxEditTextReflowCommandTable::AddReflowCommand(const GtxEditTextGlyphBase* glyph,
                                                     GtxEditTextReflowCommand* command) {
    // Owned here so that the command is deleted if making its list throws.
    std::unique_ptr<GtxEditTextReflowCommand> owned(command);
    GtxReflowCommandList** list = fLists.Get(glyph);
    if (!list) {
        fLists.Set(glyph, new GtxReflowCommandList);
        list = fLists.Get(glyph);
    }
    (*list)->Add(owned.release());
}

bool GtxEditTextReflowCommandTable::HasCommands(const GtxEditTextGlyphBase* glyph) const {
    return fLists.Has(glyph);
}

const GtxReflowCommandList& GtxEditTextReflowCommandTable::GetCommands(const GtxEditTextGlyphBase* glyph) const {
    return **fLists.Get(glyph);
}

void GtxEditTextReflowCommandTable::RemoveCommands(const GtxEditTextGlyphBase* glyph) {
    GtxReflowCommandList** found = fLists.Get(glyph);
    if (!found) return;
    // Copied out of the dictionary's slot, which is gone after Remove.
    GtxReflowCommandList* list = *found;
    for (size_t i = list->GetSize(); i > 0; --i) delete (*list)[i - 1];
    delete list;
    fLists.Remove(glyph);
}

void GtxEditTextReflowCommandTable::DeleteAllCommands() {
    while (!fLists.IsEmpty()) RemoveCommands(fLists.Entries().back().first);
}

bool GtxEditTextReflowCommandTable::HasNoCommands() const {
    // Looks into the lists, as an entry alone does not prove a command.
    for (const auto& entry : fLists)
        if (!entry.second->IsEmpty()) return false;
    return true;
}
