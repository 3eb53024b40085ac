// Reflow commands: what a layout run did to the glyphs that own page text, to be applied to
// the page's text objects afterwards.
#pragma once

#include <cstdint>

#include "GContainers.h"
#include "GSharedObject.h"

class GtxEditTextGlyphBase;

// A command recorded for one glyph during a layout run.
class GtxEditTextReflowCommand {
public:
    enum Kind : int32_t { kTranslate = 0 };
    virtual ~GtxEditTextReflowCommand() = default;
    virtual int32_t GetType() const = 0;
};

// Moves the glyph's text object by (dx, dy) in page space.
class GtxTranslateCommand : public GtxEditTextReflowCommand {
public:
    GtxTranslateCommand(double dx, double dy) : fDx(dx), fDy(dy) {}
    int32_t GetType() const override { return kTranslate; }
    double GetDx() const { return fDx; }
    double GetDy() const { return fDy; }

private:
    double fDx;
    double fDy;
};

// The commands of one glyph in the order they were recorded; the list owns its commands.
using GtxReflowCommandList = GTable<GtxEditTextReflowCommand*>;

// Glyph → its command list. The table owns every list (and so every command); the glyphs are
// only keys. It is shared between the edit text's reflow and the visitor that applies it
// (GtxEditTextReflowCommandTableRef); the last holder deletes it.
class GtxEditTextReflowCommandTable {
public:
    GtxEditTextReflowCommandTable();
    ~GtxEditTextReflowCommandTable();
    GtxEditTextReflowCommandTable(const GtxEditTextReflowCommandTable&) = delete;
    GtxEditTextReflowCommandTable& operator=(const GtxEditTextReflowCommandTable&) = delete;

    // Appends the command to the glyph's list, creating the list on the glyph's first command.
    // The table takes ownership of the command.
    void AddReflowCommand(const GtxEditTextGlyphBase* glyph, GtxEditTextReflowCommand* command);
    bool HasCommands(const GtxEditTextGlyphBase* glyph) const;
    // The glyph's list; call only when HasCommands is true.
    const GtxReflowCommandList& GetCommands(const GtxEditTextGlyphBase* glyph) const;
    // Deletes the glyph's commands (last to first) and its list; nothing when it has none.
    void RemoveCommands(const GtxEditTextGlyphBase* glyph);
    void DeleteAllCommands();
    // True when no glyph has an entry or every list is empty.
    bool HasNoCommands() const;
    // The number of glyphs with an entry.
    size_t GetGlyphCount() const { return fLists.GetSize(); }

private:
    GDict<const GtxEditTextGlyphBase*, GtxReflowCommandList*> fLists;
};

using GtxEditTextReflowCommandTableRef = GSharedObject<GtxEditTextReflowCommandTable>;
