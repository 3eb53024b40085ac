#pragma once

// Start and stop of the cipher library. Starts are counted; only the first does work
// (making OpenSSL's algorithm tables available) and a stop without a start does nothing.
class GCipherkitLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
};
