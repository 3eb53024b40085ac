#pragma once

// Start and stop of the certification workflow's document tools (counted).
class GcwtLayer {
public:
    static bool Initialize();
    static void Finalize();
    static int GetStartCount();
};
