#pragma once
#include <atomic>
#include <mutex>

// An outside shared library that the worker loads when it is first used instead of when the
// process starts. Fonts (FreeType, fontconfig) and JPEG 2000 images (OpenJPEG) are needed by
// some jobs only; loading and relocating them and what they pull in (PNG, Brotli, expat) cost
// every process start about a millisecond. (Where the system has FreeType's static archive, the
// worker holds FreeType itself instead: GFreeTypeLinkedVersion below.)
//
// The library's functions keep their own names: the forwarders of this folder define each
// function the platform calls, and a forwarder calls the library's function, looked up once.
// Code that calls a function does not see the difference.
class GSystemLibrary {
public:
    // `name` is the library's run-time name (its soname, as "libfreetype.so.6"); it must live
    // as long as the object.
    explicit GSystemLibrary(const char* name) : fName(name) {}
    GSystemLibrary(const GSystemLibrary&) = delete;
    GSystemLibrary& operator=(const GSystemLibrary&) = delete;

    // The address of one of the library's functions; the library is loaded by the first call
    // (kept for the process). Throws GException (kGErrUnknown, "Library unavailable: ...")
    // when the library cannot be loaded or has no such function.
    void* ResolveAddress(const char* symbol);
    template <typename Function>
    Function Resolve(const char* symbol) {
        return reinterpret_cast<Function>(ResolveAddress(symbol));
    }

    const char* GetName() const { return fName; }
    // Whether the library has been loaded in this process; for one the program holds itself
    // (linked in), whether it has been started (MarkStarted).
    bool IsLoaded() const {
        return fHandle.load(std::memory_order_acquire) != nullptr || fStarted.load(std::memory_order_acquire);
    }
    // For a library linked into the program: notes that the process has started using it.
    void MarkStarted() { fStarted.store(true, std::memory_order_release); }

private:
    const char* fName;
    std::mutex fLock;
    std::atomic<void*> fHandle{nullptr};
    std::atomic<bool> fStarted{false};
};

// The libraries loaded this way.
GSystemLibrary& GFreeTypeLibrary();
GSystemLibrary& GFontconfigLibrary();
GSystemLibrary& GOpenJPEGLibrary();
// qpdf's crypto in the worker, which holds qpdf's static library (worker/): GnuTLS, which the
// library refers to, and Nettle, which the worker's own provider calls instead.
GSystemLibrary& GGnuTLSLibrary();
GSystemLibrary& GNettleLibrary();

// FreeType as this program has it: the worker links it in from its static archive
// (worker/GFreeTypeLinked.cpp) and calls it directly, and GFreeTypeLibrary() then counts as
// loaded once a FreeType library object has been created; the other programs call it through
// the forwarders (freetype/), which load the shared library at their first call. True when it
// is linked in, with the version it was built as (known without starting it).
bool GFreeTypeLinkedVersion(int& major, int& minor, int& patch);

// Defines `name` as a forwarder to the function of the same name in `library`: `R` is its
// return type, `params` its parameter list and `args` the names of those parameters, both in
// parentheses. The definition must match the declaration of the library's header (which the
// compiler checks: both have C linkage).
#define GSYS_FORWARD(library, R, name, params, args)                          \
    R name params {                                                           \
        static const auto real = (library).Resolve<decltype(&::name)>(#name); \
        return real args;                                                     \
    }
