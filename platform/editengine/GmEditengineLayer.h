#pragma once
#include <cstdint>

// Start and stop of the profile and action-list library. Starts are counted; the first
// brings up the low-level PDF layer it stores its files with, the last stop ends it.
class GmEditengineLayer {
public:
    // The arguments name the caller's wishes (file-store mode and flags); this library
    // needs none of them and keeps them for the caller to read back.
    static bool Initialize(int32_t mode = 0, int32_t flags = 0);
    static void Finalize();
    static bool IsInitialized();
    static int32_t GetMode();
};
