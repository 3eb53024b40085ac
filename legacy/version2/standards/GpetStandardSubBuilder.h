#pragma once
#include <initializer_list>

#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// The one signature of every sub-builder of the PDF/X and PDF/A sections of a version-2
// profile: the check and fix lists it appends to, the profile, whether the section's fixes
// are on, whether fixes log, the warning level and sign-off of every check of the section,
// the standard version (as the profile holds it) and the status flag the section's checks
// share. A sub-builder returns nothing.
//
// A header declares a sub-builder through its type (`GpetPDFXSubBuilder BuildPDFXFontChecks;`);
// the definition spells the parameters out.
template <typename Version>
using GpetStandardSubBuilder = void(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                                    bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                    Version version, const GSmartPtr<bool>& status);
using GpetPDFXSubBuilder = GpetStandardSubBuilder<GOPDFXSupport::PDFXVersion>;
using GpetPDFASubBuilder = GpetStandardSubBuilder<GOPDFXSupport::PDFAVersion>;

// Whether a PDF/X version follows the PDF/X-4 rules (versions 4 and 5).
inline bool IsPDFX4Version(long version) {
    return version == 4 || version == 5;
}

// The metadata sub-builders take, as a tenth argument, the flag that the silent version-key
// change among the fixes shares with the section's final version-key fix for its log.
template <typename Version>
using GpetStandardMetadataSubBuilder = void(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                                            bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                            Version version, const GSmartPtr<bool>& status,
                                            const GSmartPtr<bool>& versionChangeLog);

// The arguments a standard section hands to each of its sub-builders, and the calls in the
// section's order.
template <typename Version>
struct GpetStandardSubBuilderArgs {
    GpetVisitorList& checks;
    GpetVisitorList& fixes;
    const GmProfile& profile;
    bool fixesOn;
    bool logging;
    GrWarningLevel::Type level;
    bool signOff;
    Version version;
    GSmartPtr<bool> status;

    // Calls the sub-builders one after another.
    void Run(std::initializer_list<GpetStandardSubBuilder<Version>*> subBuilders) const {
        for (GpetStandardSubBuilder<Version>* subBuilder : subBuilders)
            subBuilder(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    }
    // Calls the metadata sub-builder with the version-change log flag.
    void Run(GpetStandardMetadataSubBuilder<Version>* subBuilder, const GSmartPtr<bool>& versionChangeLog) const {
        subBuilder(checks, fixes, profile, fixesOn, logging, level, signOff, version, status, versionChangeLog);
    }
};
