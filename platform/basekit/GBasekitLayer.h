#pragma once

// The base framework's extras. Starts nest: only the first Initialize does the work and
// only the matching last Finalize undoes it.
class GBasekitLayer {
public:
    static void Initialize();
    static void Finalize();
    // Number of starts not yet matched by a stop.
    static int GetStartCount();
};
