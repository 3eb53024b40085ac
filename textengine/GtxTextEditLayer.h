// Start and stop of the text engine: the text-editing actions it builds on, its texts in the
// string pool, its actions in the action registry and the layout factory.
#pragma once

#include <cstddef>
#include <cstdint>

// Texts of the text engine (string-pool ids), the titles of its edit visitors.
enum GtxTextEngineStringIDs : int32_t {
    kGtxStrInsertText = 4510000,
    kGtxStrMoveText = 4510001,
    kGtxStrStopTextEditing = 4510002,
};

// Starts counted: only the first start does the work. True when the layer is usable; a nested
// start answers true at once.
//
// The layer owns a table of action registrars, filled in registration order and emptied from
// the last to the first by the last stop: the find-text selection (action 4767) and the
// merge-into-text-lines change (action 4768).
bool InitializeTextEditLayer();
// The last stop undoes the first start (the registrars, the layout factory and the
// text-editing actions go); the string texts stay registered. Returns the remaining start
// count, never below 0 (a stop without a start changes nothing).
int32_t FinalizeTextEditLayer();

// The number of outstanding starts and of registrars in the table (for tests).
int32_t GetTextEditLayerStartCount();
size_t GetTextEditLayerRegistrarCount();
