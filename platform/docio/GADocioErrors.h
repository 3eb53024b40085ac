#pragma once
#include <cstdint>

#include "GException.h"

// Error ids of the low-level PDF layer. Their texts are in the string pool from the
// first use of the layer on (GADocioLayer::Initialize registers them again, harmlessly).
enum GADocioErrors : int32_t {
    kGAErrOpen = 120001,            // %1 path, %2 reason
    kGAErrPassword = 120002,        // %1 path
    kGAErrNotPDF = 120003,          // %1 path, %2 reason
    kGAErrDamaged = 120004,         // %1 path, %2 reason
    kGAErrSave = 120005,            // %1 path, %2 reason
    kGAErrSaveOverInput = 120006,   // %1 path
    kGAErrNoDocument = 120007,      // (no parameters)
    kGAErrTypeMismatch = 120008,    // %1 expected type, %2 actual type
    kGAErrIndex = 120009,           // %1 index, %2 size
    kGAErrStreamData = 120010,      // %1 object, %2 reason
    kGAErrStreamTooLarge = 120011,  // %1 object, %2 limit in bytes
    kGAErrFilter = 120012,          // %1 filter, %2 reason
    kGAErrObject = 120013,          // %1 reason
    kGAErrForeignObject = 120014,   // %1 reason
    kGAErrImageDecode = 120015,     // %1 filter, %2 reason
    kGAErrUnsupported = 120016,     // %1 what
    kGAErrPDFLibrary = 120017,      // %1 reason
    kGAErrOpenLimit = 120018,       // %1 path, %2 limit
    kGAErrOpenCrash = 120019,       // %1 path, %2 signal
};

// Start and stop of the layer (counted; the texts stay registered).
class GADocioLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
};

// Turns whatever is being handled in a catch(...) block into a GException of this layer.
// A GException passes unchanged; std::bad_alloc becomes kGErrOutOfMemory; a PDF library
// error becomes `id` (default kGAErrPDFLibrary) with the library's message as the last
// parameter after the given ones. Call it only inside a catch block.
[[noreturn]] void GADocioRethrow(int32_t id = kGAErrPDFLibrary, std::vector<GString> params = {});

// Wraps a call into the PDF library: every foreign exception leaving `f` is translated.
template <typename F>
auto GADocioGuard(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        GADocioRethrow();
    }
}
