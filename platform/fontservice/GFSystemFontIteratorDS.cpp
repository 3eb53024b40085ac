/*
 * Walks the outline fonts that fontconfig lists, one face for each call of Next. The first Next
 * fetches the list, which this object owns and frees; Reset moves back to the front of the same
 * list, so fonts installed later do not appear.
 */
#include <fontconfig/fontconfig.h>

#include "GFFontIterator.h"

GFSystemFontIteratorDS::GFSystemFontIteratorDS() = default;

void GFSystemFontIteratorDS::List() {
    if (fListed) return;
    // Set before the listing, so that it is tried once even when it yields no set.
    fListed = true;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The listed patterns hold just these properties; one that Next is to read has to be named
    // here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, nullptr);
    fSet = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

GFSystemFontIteratorDS::~GFSystemFontIteratorDS() {
    if (fSet) FcFontSetDestroy(static_cast<FcFontSet*>(fSet));
}

void GFSystemFontIteratorDS::Reset() {
    fIndex = 0;
}

bool GFSystemFontIteratorDS::Next(GFFontInfo& info) {
    List();
    auto* set = static_cast<FcFontSet*>(fSet);
    while (set && fIndex < set->nfont) {
        // The index moves on before the checks, so a font without a file name is passed over.
        FcPattern* font = set->fonts[fIndex++];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        info = GFFontInfo();
        info.path = GPathName(reinterpret_cast<const char*>(file));
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) info.faceIndex = index;
        FcChar8* text = nullptr;
        if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &text) == FcResultMatch && text)
            info.postScriptName = GString(reinterpret_cast<const char*>(text));
        if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch && text)
            info.family = GString(reinterpret_cast<const char*>(text));
        if (FcPatternGetString(font, FC_STYLE, 0, &text) == FcResultMatch && text)
            info.style = GString(reinterpret_cast<const char*>(text));
        return true;
    }
    return false;
}
