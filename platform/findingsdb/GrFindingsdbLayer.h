#pragma once

// Start and stop of the findings database library. Starts are counted; unbalanced
// stops do nothing.
class GrFindingsdbLayer {
public:
    static bool Initialize();
    static void Finalize();
    static bool IsInitialized();
};
