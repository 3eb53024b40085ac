#pragma once

class GOVisitorBase;

// Whether a visitor of this type changes the document (or may): changes, additions,
// removals and other changes. Checks, inventories, selections, settings (the run's report
// context or colour management) and cosmetic groups only read it.
bool GOVChangesDocument(const GOVisitorBase& visitor);

#include <cstdint>

// A stretch of a visitor run in which no step may change the document (consecutive segments
// whose visitors only read it). What a visitor reads from the whole document may be kept for
// the others of the same stretch, under the stretch's number. GOVRun opens and closes them.
class GOVUnchangedStretch {
public:
    // The number of the open stretch; 0 when none is open (the document may change).
    static uint64_t Current();
    // Opens a new stretch (a number never given before) unless one is open.
    static void Open();
    // Closes the open stretch and calls every registered drop (what was kept is let go).
    static void Close();
    // Registers a function that lets go what a memo kept; called at every Close.
    static void AddDrop(void (*drop)());
};
