#include "GOPDFXSupport.h"

bool GOPDFXSupport::IsPDFX(long version) {
    return version >= kPDFX1a2001 && version <= kPDFX4p;
}

bool GOPDFXSupport::IsPDFA(long version) {
    return version == kPDFAPart1Rules || version == kPDFAPart2Rules;
}

GOPDFXSupport::PDFXVersion GOPDFXSupport::GetPDFAParentVersion(long pdfaVersion) {
    switch (pdfaVersion) {
        case kPDFA1a:
        case kPDFA1b:
            return kPDFAPart1Rules;
        case kPDFA2a:
        case kPDFA2b:
        case kPDFA2u:
            return kPDFAPart2Rules;
        default:
            return kPDFXNone;
    }
}

GOPDFXSupport::PDFXGroup GOPDFXSupport::GetPDFXGroup(long version) {
    switch (version) {
        case kPDFX1a2001:
        case kPDFX1a2003:
            return kGroupPDFX1a;
        case kPDFX3_2002:
        case kPDFX3_2003:
            return kGroupPDFX3;
        case kPDFX4:
        case kPDFX4p:
            return kGroupPDFX4;
        default:
            return kGroupNone;
    }
}

GOPDFXSupport::PDFAConformance GOPDFXSupport::GetPDFAConformance(long pdfaVersion) {
    switch (pdfaVersion) {
        case kPDFA1a:
        case kPDFA2a:
            return kConformanceA;
        case kPDFA1b:
        case kPDFA2b:
            return kConformanceB;
        case kPDFA2u:
            return kConformanceU;
        default:
            return kConformanceNone;
    }
}

void GOPDFXSupport::GOPartialPDFXCheck::MarkPDFXCheckFailed() const {
    if (fSharedPDFXCheckStatus) *fSharedPDFXCheckStatus = true;
}

bool GOPDFXSupport::GOPartialPDFXCheck::HasPDFXCheckFailed() const {
    return fSharedPDFXCheckStatus && *fSharedPDFXCheckStatus;
}

void GOPDFXVersionSupport::GOPartialPDFXVersionChange::MarkVersionChanged() const {
    if (fSharedLogVersionChangeStatus) *fSharedLogVersionChangeStatus = true;
}

bool GOPDFXVersionSupport::GOPartialPDFXVersionChange::WasVersionChanged() const {
    return fSharedLogVersionChangeStatus && *fSharedLogVersionChangeStatus;
}
