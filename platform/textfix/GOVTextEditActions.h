#pragma once

// The text-editing actions of the object tools: start and stop of their registration with
// the action registry (split in characters, change matrix, change position). Starts are
// counted: only the first does the work and only the last stop undoes it; a stop without a
// start does nothing.
class GOVTextEditActions {
public:
    static bool Initialize();
    static void Finalize();
    static long GetStartCount();
};
