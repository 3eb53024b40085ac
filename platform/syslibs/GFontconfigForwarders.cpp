/*
 * Defines fontconfig's functions under their own names, so that callers compile against the normal
 * header while the real library is loaded on demand. Each forwarder asks GFontconfigLibrary() for
 * the real address at its first call and keeps it in a function-local static, so later calls go
 * straight through. If the library or the function cannot be found, GException leaves the
 * fontconfig call itself, and the next call tries the look-up again because the static was not
 * set.
 */
#include <cstdarg>

#include <fontconfig/fontconfig.h>

#include "GSystemLibrary.h"

// The fontconfig functions the platform calls (the installed fonts).
GSYS_FORWARD(GFontconfigLibrary(), void, FcConfigDestroy, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcStrList*, FcConfigGetCacheDirs, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcStrList*, FcConfigGetConfigDirs, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcStrList*, FcConfigGetConfigFiles, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcStrList*, FcConfigGetFontDirs, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcConfig*, FcConfigReference, (FcConfig * config), (config))
GSYS_FORWARD(GFontconfigLibrary(), FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
             (config, p, kind))
GSYS_FORWARD(GFontconfigLibrary(), void, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
GSYS_FORWARD(GFontconfigLibrary(), void, FcFini, (void), ())
GSYS_FORWARD(GFontconfigLibrary(), FcFontSet*, FcFontList, (FcConfig * config, FcPattern* p, FcObjectSet* os),
             (config, p, os))
GSYS_FORWARD(GFontconfigLibrary(), int, FcGetVersion, (void), ())
GSYS_FORWARD(GFontconfigLibrary(), FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
             (config, p, result))
GSYS_FORWARD(GFontconfigLibrary(), void, FcFontSetDestroy, (FcFontSet * s), (s))
GSYS_FORWARD(GFontconfigLibrary(), FcObjectSet*, FcObjectSetVaBuild, (const char* first, va_list va), (first, va))
GSYS_FORWARD(GFontconfigLibrary(), void, FcObjectSetDestroy, (FcObjectSet * os), (os))
GSYS_FORWARD(GFontconfigLibrary(), FcBool, FcPatternAddBool, (FcPattern * p, const char* object, FcBool b),
             (p, object, b))
GSYS_FORWARD(GFontconfigLibrary(), FcBool, FcPatternAddInteger, (FcPattern * p, const char* object, int i),
             (p, object, i))
GSYS_FORWARD(GFontconfigLibrary(), FcBool, FcPatternAddString, (FcPattern * p, const char* object, const FcChar8* s),
             (p, object, s))
GSYS_FORWARD(GFontconfigLibrary(), FcPattern*, FcPatternCreate, (void), ())
GSYS_FORWARD(GFontconfigLibrary(), void, FcPatternDestroy, (FcPattern * p), (p))
GSYS_FORWARD(GFontconfigLibrary(), FcResult, FcPatternGetInteger,
             (const FcPattern* p, const char* object, int n, int* i), (p, object, n, i))
GSYS_FORWARD(GFontconfigLibrary(), void, FcStrListDone, (FcStrList * list), (list))
GSYS_FORWARD(GFontconfigLibrary(), FcChar8*, FcStrListNext, (FcStrList * list), (list))
GSYS_FORWARD(GFontconfigLibrary(), FcResult, FcPatternGetString,
             (const FcPattern* p, const char* object, int n, FcChar8** s), (p, object, n, s))

// The variadic form: the library's own list form does the work.
FcObjectSet* FcObjectSetBuild(const char* first, ...) {
    // A variadic call cannot be passed on as it stands, so the macro does not serve here. `va`
    // holds the names after `first`, and the caller must end them with a null pointer, as in
    // FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr).
    va_list va;
    va_start(va, first);
    // This is the forwarder defined above, so a first call here can load the library too. The set
    // is the caller's to release with FcObjectSetDestroy.
    FcObjectSet* set = FcObjectSetVaBuild(first, va);
    va_end(va);
    return set;
}
