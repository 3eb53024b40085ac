/*
 * Loads shared libraries with dlopen on first need and finds their functions by name for the
 * forwarders. Each accessor at the end owns one GSystemLibrary for its library, made at the
 * accessor's first call; making it loads nothing, as ResolveAddress does that.
 */
#include "GSystemLibrary.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "GException.h"

#ifndef TARVEX_FREETYPE_LIBRARY
// Each name is a default that the build can replace by defining the macro itself.
#define TARVEX_FREETYPE_LIBRARY "libfreetype.so.6"
#endif
#ifndef TARVEX_FONTCONFIG_LIBRARY
#define TARVEX_FONTCONFIG_LIBRARY "libfontconfig.so.1"
#endif
#ifndef TARVEX_OPENJPEG_LIBRARY
#define TARVEX_OPENJPEG_LIBRARY "libopenjp2.so.7"
#endif
#ifndef TARVEX_GNUTLS_LIBRARY
#define TARVEX_GNUTLS_LIBRARY "libgnutls.so.30"
#endif
#ifndef TARVEX_NETTLE_LIBRARY
#define TARVEX_NETTLE_LIBRARY "libnettle.so.8"
#endif

namespace {
[[noreturn]] void ThrowLibraryUnavailable(const std::string& what) {
    throw GException(kGErrUnknown, std::vector<GString>{GString("Library unavailable: ") + GString(what)});
}
}  // namespace

void* GSystemLibrary::ResolveAddress(const char* symbol) {
    // Once the library is loaded, calls take this path without the lock; the acquire pairs with
    // the release store below.
    void* handle = fHandle.load(std::memory_order_acquire);
    if (!handle) {
        std::lock_guard<std::mutex> lock(fLock);
        // Checked again under the lock, since another thread may have loaded the library while
        // this one waited.
        handle = fHandle.load(std::memory_order_relaxed);
        if (!handle) {
            // Kept for the process: the library's own state (caches, configuration) lives as
            // long as the process does.
            handle = dlopen(fName, RTLD_NOW | RTLD_LOCAL);
            // A failed load stores nothing, so a later call tries again.
            if (!handle) {
                const char* error = dlerror();
                ThrowLibraryUnavailable(error ? error : fName);
            }
            fHandle.store(handle, std::memory_order_release);
        }
    }
    // Looked up in the library (and what it loaded), never in the process: the forwarders
    // carry the same names.
    void* address = dlsym(handle, symbol);
    if (!address) ThrowLibraryUnavailable(std::string(fName) + " has no " + symbol);
    return address;
}

GSystemLibrary& GFreeTypeLibrary() {
    static GSystemLibrary library(TARVEX_FREETYPE_LIBRARY);
    return library;
}

GSystemLibrary& GFontconfigLibrary() {
    static GSystemLibrary library(TARVEX_FONTCONFIG_LIBRARY);
    return library;
}

GSystemLibrary& GOpenJPEGLibrary() {
    static GSystemLibrary library(TARVEX_OPENJPEG_LIBRARY);
    return library;
}

GSystemLibrary& GGnuTLSLibrary() {
    static GSystemLibrary library(TARVEX_GNUTLS_LIBRARY);
    return library;
}

GSystemLibrary& GNettleLibrary() {
    static GSystemLibrary library(TARVEX_NETTLE_LIBRARY);
    return library;
}
