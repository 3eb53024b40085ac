#pragma once
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

class GOContentObject;

// Reports PostScript in the content: PostScript XObjects drawn with Do and PostScript passed
// through with the PS operator. Logs "Kind" ("PostScript XObject", "inline PostScript").
class GOVCheckPS : public GOVContentCheck {
public:
    GOVCheckPS();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPS)
    void Visit(GOContentObject& object) override;
};
