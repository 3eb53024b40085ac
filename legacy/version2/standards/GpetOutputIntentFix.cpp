/*
 * Completes an output intent setting that names only a condition or only a profile, then appends a
 * single change to the caller's list. At most one of the two halves is filled in; if both flags
 * are set, or both are clear, they are passed on as they came.
 */
#include "GpetOutputIntentFix.h"

#include <memory>

#include "GContainers.h"
#include "GOVOutputIntentVisitors.h"
#include "GString.h"
#include "GpetVisitorList.h"

void AddOutputIntentFix(GpetVisitorList& list, GOPDFXSupport::PDFXVersion version, bool conditionFlag,
                        bool profileOptional, bool profileFlag, bool conditionOptional, bool lastFlag,
                        const GString& outputConditionIdentifier, const GString& registryName,
                        const GString& outputColorSpace, const GOColorSpaceResource* colorSpace, bool logging) {
    // Working copies, because the profile-only case empties the texts and the caller's strings
    // must stay as they are.
    GString identifier = outputConditionIdentifier;
    GString registry = registryName;
    GString space = outputColorSpace;
    if (conditionFlag) {
        // A condition without a profile: the change keeps or finds the destination profile.
        if (!profileFlag && profileOptional) {
            // Example: condition set, profile clear and profileOptional set become two set flags
            // and a null colour space.
            profileFlag = true;
            colorSpace = nullptr;
        }
    } else if (profileFlag && conditionOptional) {
        // A profile without a condition: the change names the condition after the profile.
        identifier = GString();
        registry = GString();
        space = GString();
        conditionFlag = true;
    }
    const GTable<GString> noExtraSubtypes;
    auto change = std::make_unique<GOVChangePDFXOutputIntent>(version, conditionFlag, profileFlag, identifier, registry,
                                                              space, colorSpace, noExtraSubtypes, lastFlag);
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}
