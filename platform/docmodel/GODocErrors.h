#pragma once
#include <cstdint>

#include "GException.h"

// Error ids of the document level of the object model (documents, pages, annotations,
// outlines, optional content). Texts are in the string pool from the first use on.
enum GODocErrors : int32_t {
    kGOErrPageIndex = 300201,      // %1 index, %2 page count
    kGOErrNoPageTree = 300202,     // (no parameters)
    kGOErrPageBoxType = 300203,    // %1 type
    kGOErrBadPage = 300204,        // %1 reason
    kGOErrBadAnnotation = 300205,  // %1 reason
    kGOErrBadOutline = 300206,     // %1 reason
    kGOErrNoDocument = 300207,     // (no parameters)
    kGOErrBadMetadata = 300208,    // %1 reason
};

// Registers the texts of the ids (harmless when repeated).
void GORegisterDocStrings();
