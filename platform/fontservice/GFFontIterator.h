#pragma once
#include <cstdint>

#include "GPathName.h"
#include "GString.h"

// One font face in a font file.
struct GFFontInfo {
    GPathName path;
    int32_t faceIndex = 0;
    GString postScriptName;
    GString family;
    GString style;
};

// A source of font faces that a font file manager lists besides its folders.
class GFFontIterator {
public:
    virtual ~GFFontIterator() = default;
    // Starts again at the first face.
    virtual void Reset() = 0;
    // The next face; false at the end.
    virtual bool Next(GFFontInfo& info) = 0;
};

// The fonts installed on the system, as fontconfig lists them (outline fonts only).
class GFSystemFontIteratorDS : public GFFontIterator {
public:
    GFSystemFontIteratorDS();
    ~GFSystemFontIteratorDS() override;
    void Reset() override;
    bool Next(GFFontInfo& info) override;

private:
    // The system's fonts are listed on the first step, not when the iterator is made: a
    // job that never looks for a system font does not pay for the list.
    void List();
    bool fListed = false;
    void* fSet = nullptr;  // FcFontSet*
    int fIndex = 0;
};
