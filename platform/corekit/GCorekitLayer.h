#pragma once

// Start and stop of the base framework. Starts are counted: only the first does the
// work and only the last stop undoes it; a stop without a start does nothing.
class GCorekitLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
};
