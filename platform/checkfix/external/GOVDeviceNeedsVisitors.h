#pragma once
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

class GOContentObject;

// Reports the painted objects that only a PostScript 3 output device renders as the document
// means them: smooth shadings (the sh operator and shading patterns), DeviceN colour, and
// images masked by an explicit mask or a colour-key mask (/Mask). One finding per object and
// feature, logging "Feature" ("smooth shading", "DeviceN colour", "masked image").
class GOVCheckDocNeedsPostScript3 : public GOVContentCheck {
public:
    GOVCheckDocNeedsPostScript3();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckDocNeedsPostScript3)
    void Visit(GOContentObject& object) override;
};

// Reports the objects the document model holds as unknown (GOUnknownObject: an XObject of a
// subtype that is neither Image, Form nor PS). Logs "Subtype" and "Resource".
class GOVCheckUnknown : public GOVContentCheck {
public:
    GOVCheckUnknown();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckUnknown)
    void Visit(GOContentObject& object) override;
};
