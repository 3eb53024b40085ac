#pragma once

// Start and stop of the colour library. Starts are counted: only the first does the work
// (the library's messages, a quiet error handler for the colour engine) and only the last
// stop undoes it (the profile and transform caches and the colour levels are emptied).
class GCInkworksLayer {
public:
    static bool Initialize();
    static void Finalize();
    static int GetStartCount();
};

// Error ids of the colour library.
enum GCInkworksErrors : int {
    kGCErrProfileOpen = 130001,  // %1 path
    kGCErrNoLevel = 130002,
    kGCErrTransform = 130003,     // %1 from, %2 to
    kGCErrBadColorType = 130004,  // %1 type
};
