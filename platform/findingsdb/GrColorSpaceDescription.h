#pragma once
#include "GBuffer.h"
#include "GString.h"
#include "GrValue.h"

class GOColorSpaceResource;

// Turns colour spaces of the object model into the descriptions findings keep.
class GrColorSpaceDescription {
public:
    // The description of a space: family, code, components, names, CIE parameters; an
    // ICC space is named by its profile's description.
    static GrValueColorSpace Describe(const GOColorSpaceResource& space);
    // The description text of an ICC profile (its 'desc' tag, ICC version 2 or 4);
    // empty when the data hold none.
    static GString GetICCDescription(const GBuffer& iccData);
};
