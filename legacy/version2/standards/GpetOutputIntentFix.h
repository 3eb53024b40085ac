#pragma once
#include "GOPDFXSupport.h"

class GOColorSpaceResource;
class GString;
class GpetVisitorList;

// Appends to the list (a caller's fix list) the change that writes the document's output
// intent for a version-2 profile. A profile may name only an output condition or only an
// ICC profile; the optional flags say how to fill the other half:
// - condition flag set, profile flag clear, profileOptional set: the profile flag is set and
//   no colour space is passed (the change keeps or finds the destination profile itself);
// - profile flag set, condition flag clear, conditionOptional set: the condition flag is set
//   and the three texts are emptied (the change names the condition after the profile).
// The texts are copied; the colour space stays the caller's and is only read while the
// change is built. The change gets the caller's logging setting. The caller appends its own
// selection in front.
void AddOutputIntentFix(GpetVisitorList& list, GOPDFXSupport::PDFXVersion version, bool conditionFlag,
                        bool profileOptional, bool profileFlag, bool conditionOptional, bool lastFlag,
                        const GString& outputConditionIdentifier, const GString& registryName,
                        const GString& outputColorSpace, const GOColorSpaceResource* colorSpace, bool logging);
