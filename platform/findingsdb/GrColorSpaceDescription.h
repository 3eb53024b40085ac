#pragma once
#include <memory>

#include "GBuffer.h"
#include "GString.h"
#include "GrValue.h"

class GOColorSpaceResource;

// Turns colour spaces of the object model into the descriptions findings keep.
class GrColorSpaceDescription {
public:
    // The description of a space: family, code, components, names, CIE parameters; an
    // ICC space is named by its profile's description.
    // Separation and DeviceN spaces also keep a copy of themselves (in the process-wide
    // scratch document, with their functions' data read), so that a report can paint
    // with them after their document is gone.
    static GrValueColorSpace Describe(const GOColorSpaceResource& space);
    // Gives a description read back from storage a space to paint with where it can be
    // rebuilt: a Separation over DeviceCMYK from its colorant and CMYK values (the same
    // colour at full tint), also for the colorant spaces of DeviceN.
    static void RestoreResource(GrValueColorSpace& description);
    // A copy of the space that lives in the process-wide scratch document and no longer
    // reads from the space's own document; null when the space cannot be copied.
    static std::shared_ptr<GOColorSpaceResource> CopyOutOfDocument(const GOColorSpaceResource& space);
    // The description text of an ICC profile (its 'desc' tag, ICC version 2 or 4);
    // empty when the data hold none.
    static GString GetICCDescription(const GBuffer& iccData);
};
