#pragma once

// Start and stop of the preset file manager. Starts are counted; a stop without a start
// does nothing. The factory and its client registrations live for the whole process.
class GfmLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
};
