#include <ft2build.h>
#include FT_FREETYPE_H

#include "GSystemLibrary.h"

// The worker holds FreeType from its static archive (cmake/Dependencies.cmake) and calls it
// directly; these take the place of the forwarders (freetype/).

// The headers are those of the archive's package: their version is the archive's.
bool GFreeTypeLinkedVersion(int& major, int& minor, int& patch) {
    major = FREETYPE_MAJOR;
    minor = FREETYPE_MINOR;
    patch = FREETYPE_PATCH;
    return true;
}

// The worker is linked with --wrap=FT_Init_FreeType: every library object the worker's code
// creates passes here, so that GFreeTypeLibrary().IsLoaded() tells whether FreeType has been
// started, as it tells whether the shared library has been loaded in the other programs.
extern "C" FT_Error __real_FT_Init_FreeType(FT_Library* alibrary);
extern "C" FT_Error __wrap_FT_Init_FreeType(FT_Library* alibrary) {
    GFreeTypeLibrary().MarkStarted();
    return __real_FT_Init_FreeType(alibrary);
}
