#pragma once
#include "GNonCopyable.h"
#include "GString.h"

// libxml2's error reporting, without its default printing to standard error.
class GlxErrorSupport {
public:
    // The message of the last error libxml2 recorded on this thread (trimmed), empty when none.
    static GString GetLastError();
    // Forgets the last error.
    static void ResetLastError();
};

// While an instance lives, libxml2 prints nothing to standard error on this thread; the
// messages stay available through GlxErrorSupport::GetLastError. Instances nest.
class GlxNoStdErr : GNonCopyable {
public:
    GlxNoStdErr();
    ~GlxNoStdErr();

private:
    void* fPreviousContext;
    void* fPreviousHandler;
    void* fPreviousStructuredContext;
    void* fPreviousStructuredHandler;
};
