#pragma once
#include <set>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOVCodes.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"

class GOColorSpaceResource;
class GrRecordConfiguration;

// Makes the NChannel colour spaces of the selected objects plain DeviceN spaces, for readers
// and devices that do not know NChannel: the /Subtype of the space's attributes dictionary
// becomes /DeviceN; colorants, tint transform, alternate space and the process and colorant
// descriptions stay, so the colour looks the same.
//
// Objects (a mask, GOVChangeRemoveNChannel::ObjectKinds): 2 the fill and stroke colours of
// content objects (also inside forms and tiling patterns) and shadings (drawn with sh or as
// shading patterns), 4 the colour spaces of images (also as the base of an Indexed space).
// Each changed object is logged with "ColorSpace"; a space whose object cannot be changed
// is a failure with "Reason".
class GOVChangeRemoveNChannel : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    enum ObjectKinds : long { kContentColors = kGOVObjectsContentColors, kImages = kGOVObjectsImages };

    explicit GOVChangeRemoveNChannel(long objectKinds = kContentColors | kImages);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveNChannel)

    long GetObjectKinds() const { return fKinds; }

    void Visit(GOContentObject& object) override;

    // Makes one NChannel space DeviceN (its object, in place); false when it is none.
    static bool MakeDeviceN(const GOColorSpaceResource& space);

private:
    // The NChannel spaces under a space (itself, an Indexed base, a pattern's base).
    bool Change(const GOColorSpaceResource& space, GString& names);
    bool ChangeShading(QPDFObjectHandle shading, GString& names);

    long fKinds;
};
