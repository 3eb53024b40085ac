#pragma once

// Start and stop of the base framework. Starts are counted: only the first does the
// work and only the last stop undoes it; a stop without a start does nothing.
class GCorekitLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // Whether the process ends once its current job is done (a worker process of one job).
    // A layer whose stop only gives memory back skips that work then: the process end gives
    // the memory back at once, and after a fork every page the stop would write is copied
    // first. Off unless the process entry says so; nothing but memory may be skipped.
    static void SetProcessEndsAfterJob(bool ends);
    static bool ProcessEndsAfterJob();
};
