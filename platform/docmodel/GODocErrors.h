#pragma once
#include <cstdint>

#include "GException.h"

// Error ids of the document level of the object model (documents, pages, annotations,
// outlines, optional content). Texts are in the string pool from the first use on.
enum GODocErrors : int32_t {
    kGOErrPageIndex = 300001,      // %1 index, %2 page count
    kGOErrNoPageTree = 300002,     // (no parameters)
    kGOErrPageBoxType = 300003,    // %1 type
    kGOErrBadPage = 300004,        // %1 reason
    kGOErrBadAnnotation = 300005,  // %1 reason
    kGOErrBadOutline = 300006,     // %1 reason
    kGOErrNoDocument = 300007,     // (no parameters)
    kGOErrBadMetadata = 300008,    // %1 reason
};

// Registers the texts of the ids (harmless when repeated).
void GORegisterDocStrings();
